#include "platform/LockFile.h"
#include "platform/RegularFile.h"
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

// Never a link, a pipe or a folder that anyone who may write the lock's folder put at its name
// (OpenRegularFile): a lock taken on what it leads to would guard nothing, and root's program would change it.
int OpenExclusive(const std::filesystem::path& path, mode_t mode)
{
    int fd = OpenRegularFile(path, O_RDWR | O_CREAT | O_EXCL, mode);
    if (fd >= 0) {
        ::fchmod(fd, mode); // the umask must not keep the office's group out
        return fd;
    }
    if (errno != EEXIST)
        return -1;
    // A lock file another user made may be locked through a descriptor for reading.
    fd = OpenRegularFile(path, O_RDWR);
    return fd >= 0 || errno != EACCES ? fd : OpenRegularFile(path, O_RDONLY);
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
    m_error = 0;
    const int fd = exclusive ? OpenExclusive(path, mode) : OpenRegularFile(path, O_RDONLY);
    if (fd < 0) {
        m_error = errno;
        if (IsForeignFileError(m_error)) {
            error = ForeignFileText(path, m_error, "sie sperrt nichts und wird nicht benutzt");
            return false;
        }
        if (!exclusive)
            return true;
        error = Reason("geöffnet", path, m_error);
        return false;
    }
    while (::flock(fd, (exclusive ? LOCK_EX : LOCK_SH) | (wait ? 0 : LOCK_NB)) != 0) {
        if (errno == EINTR)
            continue;
        m_error = errno;
        error = Reason("gesperrt", path, errno);
        ::close(fd);
        return false;
    }
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = fd;
    return true;
}
