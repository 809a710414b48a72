#include "platform/LockFile.h"
#include "platform/SystemMessage.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string Reason(const char* what, const std::filesystem::path& path, int error)
{
    return "Die Sperrdatei '" + path.string() + "' kann nicht " + what + " werden: " + SystemMessageText(error);
}

int OpenExclusive(const std::filesystem::path& path, mode_t mode)
{
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd >= 0) {
        ::fchmod(fd, mode); // the umask must not keep the office's group out
        return fd;
    }
    if (errno != EEXIST)
        return -1;
    // A lock file another user made may be locked through a descriptor for reading.
    fd = ::open(path.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    return fd >= 0 ? fd : ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
}

} // namespace

CLockFile::~CLockFile()
{
    if (m_fd >= 0)
        ::close(m_fd); // releases the lock
}

bool CLockFile::Acquire(const std::filesystem::path& path, Kind kind, mode_t mode, std::string& error, bool wait)
{
    const bool exclusive = kind == Kind::Exclusive;
    const int fd = exclusive ? OpenExclusive(path, mode) : ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (!exclusive)
            return true;
        error = Reason("geöffnet", path, errno);
        return false;
    }
    while (::flock(fd, (exclusive ? LOCK_EX : LOCK_SH) | (wait ? 0 : LOCK_NB)) != 0) {
        if (errno == EINTR)
            continue;
        error = Reason("gesperrt", path, errno);
        ::close(fd);
        return false;
    }
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = fd;
    return true;
}
