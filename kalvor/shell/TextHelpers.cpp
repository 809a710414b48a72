/*
 * Serves program texts, a private temp folder for the current user, and a trace file whose lines
 * have password values masked. OpenTraceFile takes its path from GetTraceFilePath, prepares the
 * folder for the default path and opens through OpenPrivateFileForWriting. TraceLine and
 * CloseTraceFile then share that stream and act while both it and g_bTrace are set.
 */
#include "kalvor/shell/TextHelpers.h"

#include "kalvor/shell/Registry.h"
#include "kalvor/shell/Settings.h"
#include "platform/TextCase.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::FILE* g_traceFile = nullptr;

// ASCII ranges, independent of the locale: a byte of a UTF-8 umlaut is no word character, so a key
// straight after one still counts as a word start.
bool IsWordChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

std::size_t SkipBlanks(const std::string& text, std::size_t i)
{
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    return i;
}

// End of the value that starts at i: a quoted SQL literal (with '' inside), an ODBC {braced} value, or
// up to the next separator.
std::size_t ValueEnd(const std::string& text, std::size_t i)
{
    if (i >= text.size())
        return i;
    if (text[i] == '\'') {
        std::size_t k = i + 1;
        // In 'a''b' the quote at index 2 has a twin, so the search resumes at 4 and the result is
        // 6, just behind the closing quote. An unclosed literal runs to the end of the text.
        for (;;) {
            k = text.find('\'', k);
            if (k == std::string::npos)
                return text.size();
            if (k + 1 < text.size() && text[k + 1] == '\'') {
                k += 2;
                continue;
            }
            return k + 1;
        }
    }
    if (text[i] == '{') {
        const std::size_t close = text.find('}', i);
        return close == std::string::npos ? text.size() : close + 1;
    }
    const std::size_t end = text.find_first_of(";, \t\r\n)", i);
    return end == std::string::npos ? text.size() : end;
}

} // namespace

bool g_bTrace = false;

CString LoadStr(unsigned int id)
{
    const char* text = FindStringTableText(id);
    return CString(text ? text : "Text konnte nicht geladen werden!");
}

CString GetInstallDir()
{
    return theSettings.Common.InstallDir;
}

std::string UserTempFolderPath()
{
    const char* tmp = std::getenv("TMPDIR");
    // An empty or relative TMPDIR falls back to /tmp. With "/var/tmp/" and uid 1000 the result is
    // "/var/tmp/kalvor-1000".
    std::string base = tmp && *tmp == '/' ? tmp : "/tmp";
    while (base.size() > 1 && base.back() == '/')
        base.pop_back();
    return base + "/kalvor-" + std::to_string(::getuid());
}

bool EnsureUserTempFolder(std::string& error)
{
    const std::string folder = UserTempFolderPath();
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        error = "Der Ordner '" + folder + "' kann nicht angelegt werden: " + std::strerror(errno);
        return false;
    }
    // The temp folder is shared: a folder of this name that another user made, or a link, could let
    // that user read or redirect what this program writes.
    struct stat st {};
    // lstat examines a link itself, not its target, so a link to a directory fails S_ISDIR.
    if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) {
        error = "Der Ordner '" + folder + "' gehört nicht diesem Benutzer oder ist kein Ordner.";
        errno = EPERM;
        return false;
    }
    if ((st.st_mode & 0077) != 0 && ::chmod(folder.c_str(), 0700) != 0) {
        error = "Der Ordner '" + folder + "' kann nicht geschützt werden: " + std::strerror(errno);
        return false;
    }
    return true;
}

std::FILE* OpenPrivateFileForWriting(const std::string& path)
{
    // O_NONBLOCK: a FIFO at the path fails at once instead of hanging the program until a reader comes.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600);
    if (fd < 0)
        return nullptr;
    struct stat st {};
    // Asked of the open descriptor, so the answer concerns the very file that will be written,
    // whatever happens to the path meanwhile.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        // Set after close, which may change errno itself.
        errno = EINVAL;
        return nullptr;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // On success the stream owns the descriptor, and fclose closes both.
    std::FILE* file = ::fdopen(fd, "w");
    if (!file) {
        const int error = errno;
        ::close(fd);
        errno = error;
    }
    return file;
}

std::string MaskPasswords(std::string text)
{
    static constexpr std::string_view kKeys[] = {"PASSWORD", "PWD"};
    for (std::size_t i = 0; i < text.size(); ++i) {
        // In "UID=x;PWD=abc" the key matches at index 6 behind the semicolon and the value spans
        // 10 to 13, giving "UID=x;PWD=***". "MYPWD=abc" stays as it is, because a word character
        // precedes the key.
        if (i > 0 && IsWordChar(text[i - 1]))
            continue;
        for (const std::string_view key : kKeys) {
            if (!TextCase::EqualNoCase(std::string_view(text).substr(i, key.size()), key))
                continue;
            std::size_t j = SkipBlanks(text, i + key.size());
            if (j >= text.size() || text[j] != '=')
                continue;
            j = SkipBlanks(text, j + 1);
            const std::size_t end = ValueEnd(text, j);
            if (end > j) {
                text.replace(j, end - j, "***");
                // Index of the last star: the loop's increment then goes on behind the masked
                // value.
                i = j + 2;
            }
            break;
        }
    }
    return text;
}

CString GetTraceFilePath()
{
    CRegistry registry;
    registry.SetKey(HKEY_CURRENT_USER, kSettingsKey);
    const CString path = registry.ReadString("Common", "TraceFile");
    if (registry.TakeError() == 0 && !path.IsEmpty())
        return path;
    return CString(UserTempFolderPath() + "/KV_Error.Prot");
}

CString OpenTraceFile()
{
    if (g_traceFile) {
        std::fclose(g_traceFile);
        g_traceFile = nullptr;
    }
    const CString path = GetTraceFilePath();
    std::string error;
    // The folder is created just for the default path; the folder of a configured path must
    // already exist.
    if (path.Str() == UserTempFolderPath() + "/KV_Error.Prot" && !EnsureUserTempFolder(error))
        return CString();
    g_traceFile = OpenPrivateFileForWriting(path.Str());
    return g_traceFile ? path : CString();
}

void TraceLine(const CString& text)
{
    if (!g_bTrace || !g_traceFile)
        return;
    std::fprintf(g_traceFile, "%s\n", MaskPasswords(text.Str()).c_str());
    std::fflush(g_traceFile);
}

void CloseTraceFile()
{
    // g_bTrace must still be on here, or the stream stays open.
    if (!g_bTrace || !g_traceFile)
        return;
    std::fclose(g_traceFile);
    g_traceFile = nullptr;
}
