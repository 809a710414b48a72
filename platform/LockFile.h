#pragma once
// A flock on a lock file beside what it guards, held from Acquire until the object goes. The kernel drops
// the lock with a process that ends, so a holder that crashed never blocks the others for good. The file
// stays: removing it while another holder has it open would let a third one lock a new file beside him.

#include <filesystem>
#include <string>

#include <sys/types.h>

class CLockFile {
public:
    enum class Kind { Shared, Exclusive };

    CLockFile() = default;
    ~CLockFile();
    CLockFile(const CLockFile&) = delete;
    CLockFile& operator=(const CLockFile&) = delete;

    // An exclusive lock must be had: the file is created with mode (whatever the umask) when missing, and
    // false comes back with a German reason in error when it cannot be opened or locked. A shared lock is
    // taken where the file can be opened; a reader that finds none, or may not open it, reads without one
    // (writers replace their files by rename, so he still reads a whole file) and true comes back.
    // Without wait a lock that another holder has is refused at once rather than waited for. Something at
    // the name that is no regular file of its own (OpenRegularFile) is refused for either kind, named with
    // the command that removes it.
    bool Acquire(const std::filesystem::path& path, Kind kind, mode_t mode, std::string& error, bool wait = true);
    bool IsHeld() const { return m_fd >= 0; }
    // The errno of the last refused Acquire (IsForeignFileError tells the refusals of what is at the name).
    int Error() const { return m_error; }

private:
    int m_fd = -1;
    int m_error = 0;
};
