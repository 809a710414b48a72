#pragma once
// A file or folder that nobody may write while the object lives, for the faults of a read-only system file.

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

namespace setuptest {

// Root included (immutable); for another account read-only. Ok() false where the file system has no such flag.
class Unwritable {
public:
    explicit Unwritable(const std::filesystem::path& file) : m_file(file)
    {
        if (::geteuid() != 0) {
            struct stat info {};
            m_mode = ::stat(file.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
            m_ok = m_mode != 0 && ::chmod(file.c_str(), m_mode & ~0222) == 0;
            return;
        }
        m_ok = Immutable(true);
    }
    ~Unwritable()
    {
        if (!m_ok)
            return;
        if (::geteuid() != 0)
            ::chmod(m_file.c_str(), m_mode);
        else
            Immutable(false);
    }
    Unwritable(const Unwritable&) = delete;
    Unwritable& operator=(const Unwritable&) = delete;

    bool Ok() const { return m_ok; }

private:
    bool Immutable(bool on) const
    {
        const int fd = ::open(m_file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            return false;
        int flags = 0;
        bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        done = done && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        ::close(fd);
        return done;
    }

    std::filesystem::path m_file;
    mode_t m_mode = 0;
    bool m_ok = false;
};

}  // namespace setuptest
