#pragma once
// A mutex that running instances of a program share by name, kept as a lock file in this user's runtime
// folder. Making the object opens (or creates) the file and takes nothing; Lock takes the mutex and may
// wait for another holder, Unlock gives it up. A process that ends holding it gives it up with it: the
// kernel drops the lock with the last descriptor, so a crashed holder never blocks the others for good.
//
// The lock is held per object, not per process: two objects of one name exclude each other also inside
// one process. Lock counts: an object that holds the mutex may lock it again, and keeps it until as many
// Unlock calls have followed.
//
// The file stays when the object goes: removing it while another instance has it open would let a third
// one lock a new file of the same name beside a holder of the old one.
//
// Folder: $XDG_RUNTIME_DIR when it names an absolute path, else "<$TMPDIR or /tmp>/kalvor-<uid>" (created
// with mode 0700, refused when it is not a folder of this user that only he may enter). File name: the
// mutex name (letters, digits, "_", "-", "." only) + ".lock".

#include <chrono>
#include <string>

class CNamedMutex {
public:
    // Opens the mutex; with initiallyOwned it is locked at once (waiting as Lock does). IsValid tells
    // whether the file could be opened; an invalid mutex refuses every Lock.
    explicit CNamedMutex(const std::string& name, bool initiallyOwned = false);
    // Gives the mutex up when held and closes the file.
    ~CNamedMutex();
    CNamedMutex(const CNamedMutex&) = delete;
    CNamedMutex& operator=(const CNamedMutex&) = delete;

    bool IsValid() const { return m_fd >= 0; }
    const std::string& GetName() const { return m_name; }
    // The lock file's path; empty when the name or the folder was refused.
    const std::string& GetPath() const { return m_path; }
    // Why the mutex is invalid, for the log.
    const std::string& GetError() const { return m_error; }

    // Takes the mutex, waiting for another holder without limit (a negative timeout) or up to the
    // timeout. False when it could not be had in time or the mutex is invalid.
    bool Lock(std::chrono::milliseconds timeout = std::chrono::milliseconds(-1));
    // Lock without waiting.
    bool TryLock() { return Lock(std::chrono::milliseconds(0)); }
    // Gives up one Lock; the mutex is free again after the last. False when it was not held.
    bool Unlock();
    bool IsLocked() const { return m_lockCount > 0; }

    // The folder of the lock files as the environment names it now; empty with error set when it cannot
    // be used.
    static std::string RuntimeFolder(std::string& error);

private:
    std::string m_name;
    std::string m_path;
    std::string m_error;
    int m_fd = -1;
    int m_lockCount = 0;
};
