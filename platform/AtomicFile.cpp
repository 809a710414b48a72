#include "platform/AtomicFile.h"
#include "platform/SystemMessage.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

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

// Opens the temporary file beside the target. O_EXCL|O_NOFOLLOW: never write through a planted link.
int OpenTemporary(const fs::path& target, const AtomicFileOptions& options, std::string& temp)
{
    if (options.lockedSuffix) {
        temp = target.string() + options.lockedSuffix;
        ::unlink(temp.c_str());
        return ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    }
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    temp = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
    return ::mkostemp(temp.data(), O_CLOEXEC);
}

} // namespace

AtomicFileResult ReplaceFileAtomically(const fs::path& target, std::string_view text, const AtomicFileOptions& options,
                                       int* openFile)
{
    if (openFile)
        *openFile = -1;
    if (!target.has_filename())
        return Failure("geschrieben", target, EISDIR);
    std::string temp;
    const int fd = OpenTemporary(target, options, temp);
    if (fd < 0)
        return Failure("geschrieben", target, errno);

    // Mode and group pass on from a regular file only: never from what a link at the target leads to.
    struct stat old {};
    const bool replaces = ::lstat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode);
    bool ok = ::fchmod(fd, options.keepMode && replaces ? old.st_mode & 07777 : options.mode) == 0;
    if (ok && options.keepGroup && replaces)
        (void)!::fchown(fd, static_cast<uid_t>(-1), old.st_gid); // refused where he is no member: his own group then
    ok = ok && WriteAll(fd, text) && ::fsync(fd) == 0;
    int error = ok ? 0 : errno;
    if ((!ok || !openFile) && ::close(fd) != 0 && ok) {
        ok = false;
        error = errno; // a full disk may only show here, on a network folder
    }
    if (!ok) {
        ::unlink(temp.c_str());
        return Failure("geschrieben", target, error);
    }
    if (::rename(temp.c_str(), target.c_str()) != 0) {
        error = errno;
        if (openFile)
            ::close(fd);
        ::unlink(temp.c_str());
        return Failure("ersetzt", target, error);
    }
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    if (const int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dirFd >= 0) {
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
