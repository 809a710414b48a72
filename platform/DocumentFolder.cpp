#include "platform/DocumentFolder.h"
#include "platform/RegularFile.h"
#include "platform/SystemMessage.h"

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The process's umask, read without changing it (umask(2) would, for a moment, for every thread).
mode_t CurrentUmask()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("Umask:", 0) == 0)
            return static_cast<mode_t>(std::strtoul(line.c_str() + 6, nullptr, 8) & 0777);
    return 022;
}

fs::path FolderOf(const fs::path& file)
{
    return file.has_parent_path() ? file.parent_path() : fs::path(".");
}

// The mode of a file written into the open folder fd (-1: one that could not be opened).
mode_t FileModeIn(int fd)
{
    const mode_t leftByUmask = 0666 & ~CurrentUmask();
    struct stat st {};
    if (fd >= 0 && ::fstat(fd, &st) == 0 && (st.st_mode & S_ISGID) != 0)
        return leftByUmask | 0660;
    return leftByUmask;
}

// Makes the missing step name in parentFd as said in the header; the walk then opens and judges it.
int MakeStep(int parentFd, const char* name, bool last, bool withParents)
{
    if (!last && !withParents)
        return ENOENT;
    if (::mkdirat(parentFd, name, 0777) != 0)
        return errno == EEXIST ? 0 : errno; // another clerk may have made it a moment ago
    struct stat parent {};
    if (::fstat(parentFd, &parent) != 0 || (parent.st_mode & S_ISGID) == 0)
        return 0;
    // Changed through what was opened: a link put at the new name meanwhile is refused by the walk, not followed.
    const int fd = ::openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOTDIR || errno == ELOOP ? 0 : errno;
    struct stat made {};
    int error = 0;
    if (::fstat(fd, &made) != 0 || (made.st_uid == ::geteuid() && ::fchmod(fd, 02770) != 0))
        error = errno;
    ::close(fd);
    return error;
}

} // namespace

int MakeDocumentFolder(const fs::path& given, bool withParents, fs::path* stop)
{
    fs::path folder = given.lexically_normal();
    if (!folder.has_filename() && folder.has_parent_path())
        folder = folder.parent_path(); // "a/b/" names "a/b"
    const int fd = OpenFolderWithoutLinks(folder, stop, [withParents](int parentFd, const char* name, bool last) {
        return MakeStep(parentFd, name, last, withParents);
    });
    if (fd < 0)
        return errno;
    ::close(fd);
    return 0;
}

std::string LinkRefusalText(const fs::path& stop)
{
    return ForeignFolderText(stop, "es wird nichts darin abgelegt");
}

int WriteObstacle(const fs::path& file, int fallback, fs::path* stop)
{
    const int fd = OpenFolderWithoutLinks(FolderOf(file), stop);
    if (fd < 0)
        return errno;
    // The writer makes a temporary file in the folder and renames it: a trial file meets what it meets, as
    // this user with his groups. Whose the old file is and its mode do not matter to the rename.
    int error = 0;
    for (int attempt = 0;; ++attempt) {
        const std::string trial = ".kalvor-" + std::to_string(::getpid()) + "-" + std::to_string(attempt);
        const int probe = ::openat(fd, trial.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (probe >= 0) {
            ::close(probe);
            ::unlinkat(fd, trial.c_str(), 0);
            break;
        }
        if (errno != EEXIST || attempt == 100) {
            error = errno;
            break;
        }
    }
    struct stat st {};
    if (error == 0 && ::fstatat(fd, file.filename().c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode))
        error = EISDIR;
    ::close(fd);
    return error != 0 ? error : fallback;
}

mode_t DocumentFileMode(const fs::path& folder)
{
    const int fd = OpenFolderWithoutLinks(folder.empty() ? fs::path(".") : folder);
    const mode_t mode = FileModeIn(fd);
    if (fd >= 0)
        ::close(fd);
    return mode;
}

AtomicFileResult WriteDocumentFile(const fs::path& file, std::string_view text, bool replace)
{
    fs::path stop;
    const int fd = OpenFolderWithoutLinks(FolderOf(file), &stop);
    if (fd < 0) {
        const int error = errno;
        return {error, error == ELOOP ? LinkRefusalText(stop)
                                      : "Die Datei '" + file.string() + "' kann nicht geschrieben werden: " +
                                            SystemMessageText(error)};
    }
    // The temporary file made in a set-group-id folder is the folder's group's already.
    AtomicFileOptions options;
    options.mode = FileModeIn(fd);
    options.keepExisting = !replace;
    AtomicFileResult result = ReplaceFileAtomicallyAt(fd, file.filename().string(), file, text, options);
    ::close(fd);
    return result;
}
