/*
 * Judges a file by its ending, its type, its first 512 bytes and its mode bits. ReasonNotToOpen
 * tests the name before it touches the file, then reads the head once through ReadHead and runs
 * the content tests on it, with the executable bits last. PrintPathOf uses the same head but looks
 * only at the opening signature. Nothing is kept between calls.
 */
#include "platform/OpenableDocument.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>

namespace {

constexpr std::size_t kHeadBytes = 512;

// substr stops at the end of a shorter text, which then compares unequal, so callers need no
// length check.
bool StartsWith(std::string_view text, std::string_view start)
{
    return text.substr(0, start.size()) == start;
}

std::string LowerExtension(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    const std::size_t dot = path.rfind('.');
    // A dot before the last slash belongs to a folder: "/scan.d/brief" has no extension. Only the
    // last ending counts, so "brief.pdf.EXE" yields "exe".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return {};
    std::string extension = path.substr(dot + 1);
    // tolower is undefined for negative values, which a plain char of a UTF-8 name can have; hence
    // the unsigned char.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

// Names that the desktop runs by their ending: desktop entries, programs of Windows run by an emulator,
// Java archives, installers and shell scripts.
bool NamedLikeProgram(const std::string& path)
{
    static constexpr std::array<std::string_view, 12> kProgramEndings = {
        "desktop", "exe", "com", "bat", "cmd", "msi", "jar", "sh", "run", "bin", "appimage", "py"};
    const std::string extension = LowerExtension(path);
    return std::find(kProgramEndings.begin(), kProgramEndings.end(), extension) != kProgramEndings.end();
}

// A desktop entry: its first line that is neither blank nor a comment is the group "[Desktop Entry]".
bool IsDesktopEntry(std::string_view head)
{
    // A byte order mark would hide the "[" of the first line.
    if (StartsWith(head, "\xEF\xBB\xBF"))
        head.remove_prefix(3);
    while (!head.empty()) {
        const std::size_t end = head.find('\n');
        std::string_view line = head.substr(0, end);
        while (!line.empty() && std::isspace(static_cast<unsigned char>(line.front())))
            line.remove_prefix(1);
        // The first line with content decides: the group is found after comments and blank lines,
        // but not after a line of other text. Leading white space includes "\r", so blank lines
        // with Windows endings are skipped too.
        if (!line.empty() && line.front() != '#')
            return StartsWith(line, "[Desktop Entry]");
        if (end == std::string_view::npos)
            break;
        head.remove_prefix(end + 1);
    }
    return false;
}

// A program of Windows: "MZ" and, where the header says, the signature "PE\0\0" (a text may begin with "MZ").
bool IsWindowsProgram(std::string_view head)
{
    // The offset field occupies bytes 0x3C to 0x3F, so the head must have at least 0x40 bytes.
    if (!StartsWith(head, "MZ") || head.size() < 0x40)
        return false;
    std::size_t offset = 0;
    // The field is little-endian and is read from its highest byte down: 80 00 00 00 gives 128.
    for (int i = 3; i >= 0; --i)
        offset = offset << 8 | static_cast<unsigned char>(head[0x3C + i]);
    // The offset comes from the file and may be any 32-bit number. Subtracting from the size,
    // which is at least 64 here, cannot wrap, and the test keeps substr within the head.
    return offset <= head.size() - 4 && head.substr(offset, 4) == std::string_view("PE\0\0", 4);
}

bool IsProgram(std::string_view head)
{
    // The literal is split because "E" is a hex digit and would be read as part of the \x escape.
    return StartsWith(head, "\x7F" "ELF") || StartsWith(head, "#!") || IsWindowsProgram(head);
}

bool IsKnownDocument(std::string_view head)
{
    // The last two entries state their length because they contain a zero byte, where a plain
    // literal would end.
    static constexpr std::array<std::string_view, 10> kDocumentStarts = {
        "%PDF-", "PK\x03\x04", "\xD0\xCF\x11\xE0", "{\\rtf", "%!PS", "\x89PNG", "\xFF\xD8\xFF", "GIF8",
        std::string_view("II*\0", 4), std::string_view("MM\0*", 4)};
    return std::any_of(kDocumentStarts.begin(), kDocumentStarts.end(),
                       [head](std::string_view start) { return StartsWith(head, start); });
}

enum class EHead { Read, Unreadable, NotRegular };

// The first bytes of a regular file, read without blocking: a named pipe in the folder must not hold up
// the window.
EHead ReadHead(const std::string& path, std::string* head, struct stat* info)
{
    // Opening follows links, so type and mode are those of the target. fstat and read then use
    // this one descriptor and speak of the same file.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return EHead::Unreadable;
    *info = {};
    head->assign(kHeadBytes, '\0');
    ssize_t read = -1;
    if (::fstat(fd, info) == 0 && S_ISREG(info->st_mode))
        read = ::read(fd, head->data(), head->size());
    ::close(fd);
    // Also taken when fstat fails, since info is still zeroed then.
    if (!S_ISREG(info->st_mode))
        return EHead::NotRegular;
    if (read < 0)
        return EHead::Unreadable;
    // Cuts the zero padding off, so that the tests see only bytes of the file; an empty file gives
    // an empty head, which matches no signature.
    head->resize(static_cast<std::size_t>(read));
    return EHead::Read;
}

} // namespace

std::string ReasonNotToOpen(const std::string& path)
{
    if (NamedLikeProgram(path))
        return "Die Datei ist nach ihrer Endung ein Programm oder eine Verknüpfung und wird nicht geöffnet.";
    struct stat info {};
    std::string head;
    switch (ReadHead(path, &head, &info)) {
    case EHead::Unreadable: return "Die Datei kann nicht gelesen werden.";
    case EHead::NotRegular: return "Die Datei ist keine gewöhnliche Datei und wird nicht geöffnet.";
    case EHead::Read: break;
    }
    if (IsDesktopEntry(head))
        return "Die Datei ist eine Verknüpfung des Desktops und wird nicht geöffnet.";
    if (IsProgram(head))
        return "Die Datei ist ein Programm oder ein Skript und wird nicht geöffnet.";
    // Any one of the three execute bits is enough. Coming last, this leaves scripts and programs
    // their more exact reason.
    if ((info.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) != 0 && !IsKnownDocument(head))
        return "Die Datei ist ausführbar und wird nicht geöffnet.";
    return {};
}

EPrintPath PrintPathOf(const std::string& path)
{
    struct stat info {};
    std::string head;
    // A file that cannot be read is left to the print system instead of being reported here.
    if (ReadHead(path, &head, &info) != EHead::Read)
        return EPrintPath::PrintSystem;
    if (StartsWith(head, "{\\rtf"))
        return EPrintPath::Rtf;
    if (StartsWith(head, "PK\x03\x04") || StartsWith(head, "\xD0\xCF\x11\xE0"))
        return EPrintPath::Office;
    return EPrintPath::PrintSystem;
}
