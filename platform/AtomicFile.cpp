#include "platform/AtomicFile.h"
#include "platform/SystemMessage.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <random>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

bool WriteAll(int fd, std::string_view text)
{
    while (!text.empty()) {
        const ssize_t n = ::write(fd, text.data(), text.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = EIO;
            return false;
        }
        text.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

AtomicFileResult Failure(const char* what, const fs::path& target, int error)
{
    return {error, "Die Datei '" + target.string() + "' kann nicht " + what + " werden: " + SystemMessageText(error)};
}

// Opens the temporary file beside the target in folderFd. O_EXCL|O_NOFOLLOW: never write through a planted link.
int OpenTemporary(int folderFd, const std::string& name, const AtomicFileOptions& options, std::string& temp)
{
    const mode_t mode = options.umaskMode ? 0666 : 0600;
    const int flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
    if (options.lockedSuffix) {
        temp = name + options.lockedSuffix;
        ::unlinkat(folderFd, temp.c_str(), 0);
        return ::openat(folderFd, temp.c_str(), flags, mode);
    }
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        temp = "." + name + ".";
        for (int i = 0; i < 6; ++i)
            temp += kLetters[random() % (sizeof kLetters - 1)];
        const int fd = ::openat(folderFd, temp.c_str(), flags, mode);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

// Gives the written temporary file the target's name: replacing what is there, or only while the name is
// free (a hard link takes a name that is free and fails on one that is not, on every file system).
int GiveName(int folderFd, const std::string& temp, const std::string& name, bool keepExisting)
{
    if (!keepExisting)
        return ::renameat(folderFd, temp.c_str(), folderFd, name.c_str()) == 0 ? 0 : errno;
    const int error = ::linkat(folderFd, temp.c_str(), folderFd, name.c_str(), 0) == 0 ? 0 : errno;
    ::unlinkat(folderFd, temp.c_str(), 0);
    return error;
}

} // namespace

AtomicFileResult ReplaceFileAtomically(const fs::path& target, std::string_view text, const AtomicFileOptions& options,
                                       int* openFile)
{
    if (openFile)
        *openFile = -1;
    if (!target.has_filename())
        return Failure("geschrieben", target, EISDIR);
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    const int folderFd = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (folderFd < 0)
        return Failure("geschrieben", target, errno);
    AtomicFileResult result = ReplaceFileAtomicallyAt(folderFd, target.filename().string(), target, text, options, openFile);
    ::close(folderFd);
    return result;
}

AtomicFileResult ReplaceFileAtomicallyAt(int folderFd, const std::string& name, const fs::path& target,
                                         std::string_view text, const AtomicFileOptions& options, int* openFile)
{
    if (openFile)
        *openFile = -1;
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos)
        return Failure("geschrieben", target, EISDIR);
    std::string temp;
    const int fd = OpenTemporary(folderFd, name, options, temp);
    if (fd < 0)
        return Failure("geschrieben", target, errno);

    // Mode and group pass on from a regular file only: never from what a link at the target leads to.
    struct stat old {};
    const bool replaces = ::fstatat(folderFd, name.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(old.st_mode);
    bool ok = true;
    if (options.keepMode && replaces)
        ok = ::fchmod(fd, old.st_mode & 07777) == 0;
    else if (!options.umaskMode)
        ok = ::fchmod(fd, options.mode) == 0;
    if (ok && options.keepGroup && replaces)
        (void)!::fchown(fd, static_cast<uid_t>(-1), old.st_gid); // refused where he is no member: his own group then
    ok = ok && WriteAll(fd, text) && ::fsync(fd) == 0;
    int error = ok ? 0 : errno;
    if ((!ok || !openFile) && ::close(fd) != 0 && ok) {
        ok = false;
        error = errno; // a full disk may only show here, on a network folder
    }
    if (!ok) {
        ::unlinkat(folderFd, temp.c_str(), 0);
        return Failure("geschrieben", target, error);
    }
    if (const int named = GiveName(folderFd, temp, name, options.keepExisting); named != 0) {
        if (openFile)
            ::close(fd);
        ::unlinkat(folderFd, temp.c_str(), 0);
        return Failure(options.keepExisting ? "angelegt" : "ersetzt", target, named);
    }
    if (const int dirFd = ::openat(folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC); dirFd >= 0) {
        ::fsync(dirFd); // the rename itself survives a power cut
        ::close(dirFd);
    }
    if (openFile)
        *openFile = fd;
    return {};
}

bool OverwriteFileInPlace(int fd, std::string_view text)
{
    for (std::size_t done = 0; done < text.size();) {
        const ssize_t n = ::pwrite(fd, text.data() + done, text.size() - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = EIO;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return ::ftruncate(fd, static_cast<off_t>(text.size())) == 0 && ::fsync(fd) == 0;
}
