/*
 * Builds the mutex on flock over a descriptor that stays open for the object's lifetime. The
 * constructor checks the name, finds the folder and opens the file; the first step that fails ends
 * it with m_fd at -1 and the reason in m_error. Lock and Unlock call the kernel only when
 * m_lockCount moves between 0 and 1, nested calls just count. The count is a plain int, so threads
 * sharing one object need their own guard around it.
 */
#include "platform/NamedMutex.h"
#include "platform/SystemMessage.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace {

// The name becomes part of a path, so a slash must not get through: "a/b" is refused, "import-1.2"
// passes.
bool IsPlainName(const std::string& name)
{
    if (name.empty() || name == "." || name == "..")
        return false;
    for (const char c : name) {
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
                        c == '-' || c == '.';
        if (!ok)
            return false;
    }
    return true;
}

std::string SystemText(int error)
{
    return SystemMessageText(error);
}

// A folder of this user that nobody else may enter; a wider mode of our own folder is narrowed.
bool EnsurePrivateFolder(const std::string& folder, std::string& error)
{
    // An existing folder is no error here; the checks below decide whether it may be used.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        error = "Der Ordner " + folder + " kann nicht angelegt werden: " + SystemText(errno);
        return false;
    }
    struct stat info {};
    // lstat does not follow a link, so a symbolic link under this name fails the folder test even
    // when it points to a folder of this user.
    if (::lstat(folder.c_str(), &info) != 0) {
        error = "Der Ordner " + folder + " ist nicht lesbar: " + SystemText(errno);
        return false;
    }
    if (!S_ISDIR(info.st_mode) || info.st_uid != ::getuid()) {
        error = "Der Ordner " + folder + " gehört nicht diesem Benutzer.";
        return false;
    }
    if ((info.st_mode & 077) != 0 && ::chmod(folder.c_str(), 0700) != 0) {
        error = "Der Ordner " + folder + " ist für andere Benutzer offen.";
        return false;
    }
    return true;
}

}  // namespace

std::string CNamedMutex::RuntimeFolder(std::string& error)
{
    // An unset, relative or missing folder falls through to the temporary one without an error.
    // Instances exclude each other only when they arrive at the same folder.
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && *runtime == '/') {
        struct stat info {};
        if (::stat(runtime, &info) == 0 && S_ISDIR(info.st_mode))
            return runtime;
    }
    // /tmp is shared by every user: a fixed name there could be taken over by someone else first.
    const char* tmp = std::getenv("TMPDIR");
    std::string folder = (tmp && *tmp == '/') ? tmp : "/tmp";
    folder += "/kalvor-" + std::to_string(::getuid());
    if (!EnsurePrivateFolder(folder, error))
        return {};
    return folder;
}

CNamedMutex::CNamedMutex(const std::string& name, bool initiallyOwned) : m_name(name)
{
    if (!IsPlainName(name)) {
        m_error = "Ungültiger Name des Mutex: " + name;
        return;
    }
    const std::string folder = RuntimeFolder(m_error);
    if (folder.empty())
        return;
    m_path = folder + "/" + name + ".lock";
    // O_CLOEXEC keeps the descriptor out of started programs, which would otherwise hold the lock
    // on after this object is gone.
    m_fd = ::open(m_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (m_fd < 0) {
        m_error = "Die Sperrdatei " + m_path + " kann nicht geöffnet werden: " + SystemText(errno);
        return;
    }
    if (initiallyOwned)
        Lock();
}

CNamedMutex::~CNamedMutex()
{
    if (m_fd >= 0) {
        if (m_lockCount > 0)
            ::flock(m_fd, LOCK_UN);
        ::close(m_fd);
    }
}

bool CNamedMutex::Lock(std::chrono::milliseconds timeout)
{
    if (m_fd < 0)
        return false;
    if (m_lockCount > 0) {
        ++m_lockCount;
        return true;
    }
    if (timeout.count() < 0) {
        int result;
        // A signal may interrupt the wait; without the retry it would look like a failed lock.
        while ((result = ::flock(m_fd, LOCK_EX)) != 0 && errno == EINTR) {
        }
        if (result != 0)
            return false;
        m_lockCount = 1;
        return true;
    }
    // flock has no timeout of its own: try, and sleep a little between the tries.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // The try comes before the clock, so a timeout of 0 still gets one attempt. With 50 ms the
    // tries fall at about 0, 20, 40 and 50 ms.
    for (;;) {
        if (::flock(m_fd, LOCK_EX | LOCK_NB) == 0) {
            m_lockCount = 1;
            return true;
        }
        if (errno != EWOULDBLOCK && errno != EINTR)
            return false;
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline)
            return false;
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(deadline - now,
                                                                                  std::chrono::milliseconds(20)));
    }
}

bool CNamedMutex::Unlock()
{
    if (m_lockCount == 0)
        return false;
    if (--m_lockCount == 0)
        ::flock(m_fd, LOCK_UN);
    return true;
}
