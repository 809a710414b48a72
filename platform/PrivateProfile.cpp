#include "platform/PrivateProfile.h"

#include "platform/AtomicFile.h"
#include "platform/RegularFile.h"
#include "platform/TextCase.h"
#include "platform/Utf8.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::size_t kProfileTextBuffer = 1024;

std::string_view Trim(std::string_view text)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

bool HasLineBreak(std::string_view text)
{
    return text.find_first_of("\r\n") != std::string_view::npos;
}

// Everything from the descriptor's start.
bool ReadAll(int fd, std::string& text)
{
    text.clear();
    char buffer[16384];
    for (off_t at = 0;;) {
        const ssize_t n = ::pread(fd, buffer, sizeof buffer, at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        text.append(buffer, static_cast<std::size_t>(n));
        at += n;
    }
}

std::string Journal(const std::string& file)
{
    return file + ".journal";
}

// A journal a writer that died left behind: the whole new content, which stands for the file. Only a regular
// file of its own counts (OpenRegularFile).
bool ReadJournal(const std::string& file, std::string& text)
{
    const int fd = OpenRegularFile(Journal(file), O_RDONLY);
    if (fd < 0)
        return false;
    const bool read = ReadAll(fd, text);
    ::close(fd);
    return read;
}

// The file open for reading (or, writing, for reading and writing): only a regular file of its own, never
// through a link, a pipe or a second name that anyone of the office may put in the profiles' folder
// (OpenRegularFile); -1 with errno.
int OpenProfile(const std::string& file, bool writing)
{
    return OpenRegularFile(file, writing ? O_RDWR : O_RDONLY);
}

// The file's content under a shared lock on it (a writer holds the exclusive one while it rewrites the file);
// false when it exists but cannot be read. A missing file is empty.
bool ReadFile(const std::string& file, std::string& text, bool& exists)
{
    text.clear();
    const int fd = OpenProfile(file, false);
    exists = fd >= 0 || errno != ENOENT;
    if (fd < 0)
        return !exists;
    while (::flock(fd, LOCK_SH) != 0 && errno == EINTR) {
    }
    const bool read = ReadJournal(file, text) || ReadAll(fd, text);
    ::close(fd);
    return read;
}

// Rewrites the open file in place, under its exclusive lock, so that it keeps its owner, group and mode
// whoever writes it. The whole text goes to the journal first (synced, renamed into place, with the file's
// group and mode): readers take it for the file should this writer die midway, and the next writer finishes.
bool RewriteInPlace(const std::string& file, int fd, const std::function<std::string(const std::string&)>& change)
{
    while (::flock(fd, LOCK_EX) != 0)
        if (errno != EINTR)
            return false;
    std::string content;
    if (!ReadJournal(file, content) && !ReadAll(fd, content))
        return false;
    const std::string text = change(content);
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return false;
    AtomicFileOptions options;
    options.mode = st.st_mode & 07777;
    options.lockedSuffix = ".new"; // the lock on the file lets one writer at a time use it
    int journalFd = -1;
    if (!ReplaceFileAtomically(Journal(file), text, options, &journalFd).Ok())
        return false;
    (void)!::fchown(journalFd, static_cast<uid_t>(-1), st.st_gid);
    (void)!::fchmod(journalFd, st.st_mode & 07777);
    ::close(journalFd);
    bool ok = OverwriteFileInPlace(fd, text);
    // The value is saved either way: a journal that stays stands for the file until a writer succeeds.
    if (ok)
        ::unlink(Journal(file).c_str());
    return true;
}

} // namespace

void CPrivateProfileText::Parse(std::string_view text)
{
    m_lines.clear();
    std::string section;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view raw = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (!raw.empty() && raw.back() == '\r')
            raw.remove_suffix(1);
        Line line;
        line.text = std::string(raw);
        const std::string_view trimmed = Trim(raw);
        if (trimmed.size() >= 2 && trimmed.front() == '[' && trimmed.find(']') != std::string_view::npos) {
            section = std::string(Trim(trimmed.substr(1, trimmed.find(']') - 1)));
            line.isHeader = true;
        } else if (!trimmed.empty() && trimmed.front() != ';' && trimmed.find('=') != std::string_view::npos) {
            const std::size_t equals = trimmed.find('=');
            line.key = std::string(Trim(trimmed.substr(0, equals)));
            line.value = std::string(Trim(trimmed.substr(equals + 1)));
            line.isKey = !line.key.empty();
        }
        line.section = section;
        m_lines.push_back(std::move(line));
    }
}

std::string CPrivateProfileText::Serialize() const
{
    std::string text;
    for (const Line& line : m_lines)
        text += line.text + "\n";
    return text;
}

const std::string* CPrivateProfileText::Find(std::string_view section, std::string_view key) const
{
    for (const Line& line : m_lines) {
        if (line.isKey && TextCase::EqualNoCase(line.section, section) && TextCase::EqualNoCase(line.key, key))
            return &line.value;
    }
    return nullptr;
}

void CPrivateProfileText::Set(std::string_view section, std::string_view key, std::string_view value)
{
    Line entry;
    entry.section = std::string(section);
    entry.key = std::string(key);
    entry.value = std::string(value);
    entry.isKey = true;
    entry.text = entry.key + "=" + entry.value;

    // The key in place, else after the last non-blank line of the section's first block. The lines above
    // the first header are the section without a name, where the reader finds such keys first.
    std::size_t insertAt = section.empty() ? 0 : m_lines.size();
    bool inSection = section.empty();
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        Line& line = m_lines[i];
        if (line.isHeader) {
            if (inSection)
                break;
            inSection = TextCase::EqualNoCase(line.section, section);
            if (inSection)
                insertAt = i + 1;
            continue;
        }
        if (!inSection)
            continue;
        if (line.isKey && TextCase::EqualNoCase(line.key, key)) {
            // The key keeps the spelling it was first written with.
            line.value = entry.value;
            line.text = line.key + "=" + line.value;
            return;
        }
        if (!Trim(line.text).empty())
            insertAt = i + 1;
    }
    if (!inSection) {
        if (!m_lines.empty() && !Trim(m_lines.back().text).empty())
            m_lines.push_back(Line{});
        Line header;
        header.text = "[" + std::string(section) + "]";
        header.section = std::string(section);
        header.isHeader = true;
        m_lines.push_back(std::move(header));
        m_lines.push_back(std::move(entry));
        return;
    }
    m_lines.insert(m_lines.begin() + static_cast<std::ptrdiff_t>(insertAt), std::move(entry));
}

CString GetPrivateProfileString(const CString& section, const CString& key, const CString& defaultText,
                                const std::string& file)
{
    std::string text;
    bool exists = false;
    if (!ReadFile(file, text, exists) || !exists)
        return defaultText;
    CPrivateProfileText profile;
    profile.Parse(text);
    const std::string* value = profile.Find(section.Str(), key.Str());
    if (!value)
        return defaultText;
    std::string result = *value;
    if (result.size() > kProfileTextBuffer - 1) {
        // Cut before the character that would not fit whole; a byte that starts none counts alone.
        std::size_t cut = 0;
        for (;;) {
            const std::size_t next = cut + std::max<std::size_t>(1, Utf8SequenceLength(result, cut));
            if (next > kProfileTextBuffer - 1)
                break;
            cut = next;
        }
        result.resize(cut);
    }
    return CString(std::move(result));
}

int GetPrivateProfileInt(const CString& section, const CString& key, int defaultValue, const std::string& file)
{
    std::string text;
    bool exists = false;
    if (!ReadFile(file, text, exists) || !exists)
        return defaultValue;
    CPrivateProfileText profile;
    profile.Parse(text);
    const std::string* value = profile.Find(section.Str(), key.Str());
    if (!value)
        return defaultValue;
    const char* p = value->c_str();
    bool negative = false;
    if (*p == '-' || *p == '+')
        negative = *p++ == '-';
    long long number = 0;
    while (*p >= '0' && *p <= '9' && number <= 0x7FFFFFFFLL)
        number = number * 10 + (*p++ - '0');
    if (number > 0x7FFFFFFFLL)
        number = 0x7FFFFFFFLL;
    return static_cast<int>(negative ? -number : number);
}

bool WritePrivateProfileString(const CString& section, const CString& key, const CString& text,
                               const std::string& file)
{
    const std::string_view sectionName = Trim(section.Str());
    const std::string_view keyName = Trim(key.Str());
    if (keyName.empty() || HasLineBreak(section.Str()) || HasLineBreak(key.Str()) || HasLineBreak(text.Str())
        || sectionName.find(']') != std::string_view::npos || keyName.find('=') != std::string_view::npos
        || keyName.front() == '[' || keyName.front() == ';')
        return false;
    const auto change = [&](const std::string& content) {
        CPrivateProfileText profile;
        profile.Parse(content);
        profile.Set(sectionName, keyName, Trim(text.Str()));
        return profile.Serialize();
    };
    if (const int fd = OpenProfile(file, true); fd >= 0) {
        const bool written = RewriteInPlace(file, fd, change);
        ::close(fd);
        return written;
    }
    // A file that is not there yet is made anew. So is what someone put at its name in its stead (a link, a
    // pipe, a second name of another file): replaced whole by this writer's own file, from nothing of what
    // it leads to. A folder stays, and the write fails.
    if (errno != ENOENT && (errno == EISDIR || !IsForeignFileError(errno)))
        return false;
    AtomicFileOptions options;
    options.mode = 0660; // a new file: owner and office group
    return ReplaceFileAtomically(file, change(std::string()), options).Ok();
}
