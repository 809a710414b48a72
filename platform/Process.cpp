#include "platform/Process.h"

#include "platform/SystemMessage.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <mutex>

// This glibc's header declares the pidfd calls without C linkage.
extern "C" {
#include <sys/pidfd.h>
}

extern char** environ;

namespace Process {

namespace {

enum class Lookup { ExactPath, SearchPath };

// outputFd other than -1 becomes the new process's standard output and error.
int Spawn(const std::string& program, const std::vector<std::string>& argv, Lookup lookup, short flags,
          pid_t* pid, int outputFd = -1, std::vector<int> keep = {})
{
    if (program.empty() || argv.empty())
        return EINVAL;

    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    if (int code = posix_spawn_file_actions_init(&actions); code != 0)
        return code;
    if (int code = posix_spawnattr_init(&attributes); code != 0) {
        posix_spawn_file_actions_destroy(&actions);
        return code;
    }
    // Descriptors opened without close-on-exec (by a driver, say) would otherwise keep this process's
    // sockets and locks alive in the new one. Below the highest descriptor to keep, every other one is
    // closed singly (closing one that is not open is no error); from above it, all at once.
    int code = 0;
    if (outputFd >= 0) {
        code = posix_spawn_file_actions_adddup2(&actions, outputFd, STDOUT_FILENO);
        if (code == 0)
            code = posix_spawn_file_actions_adddup2(&actions, outputFd, STDERR_FILENO);
    }
    std::sort(keep.begin(), keep.end());
    int from = 3;
    for (int fd : keep) {
        if (fd < from)
            continue;
        for (; code == 0 && from < fd; ++from)
            code = posix_spawn_file_actions_addclose(&actions, from);
        from = fd + 1;
    }
    if (code == 0)
        code = posix_spawn_file_actions_addclosefrom_np(&actions, from);
    if (code == 0 && flags != 0)
        code = posix_spawnattr_setflags(&attributes, flags);
    if (code == 0)
        code = lookup == Lookup::SearchPath
                   ? posix_spawnp(pid, program.c_str(), &actions, &attributes, args.data(), environ)
                   : posix_spawn(pid, program.c_str(), &actions, &attributes, args.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return code;
}

// The reasons a user meets (missing, not allowed, not a program) in German, the rest as the system
// words them.
std::string StartFailure(const std::string& program, int code)
{
    std::string reason;
    switch (code) {
    case ENOENT:
        reason = "Die Datei wurde nicht gefunden.";
        break;
    case EACCES:
    case EPERM:
        reason = "Die Berechtigung zum Ausführen fehlt.";
        break;
    case ENOEXEC:
        reason = "Die Datei ist kein ausführbares Programm.";
        break;
    default:
        reason = SystemMessageText(code);
    }
    return "Das Programm " + program + " kann nicht gestartet werden: " + reason;
}

using Clock = std::chrono::steady_clock;

// Children started here whose end nobody waits for any more. Each is collected the first time it is
// seen ended, on a later start or run.
std::mutex g_abandonedLock;
std::vector<pid_t> g_abandoned;

void Abandon(pid_t pid)
{
    std::lock_guard<std::mutex> lock(g_abandonedLock);
    g_abandoned.push_back(pid);
}

void CollectAbandoned()
{
    std::lock_guard<std::mutex> lock(g_abandonedLock);
    std::erase_if(g_abandoned, [](pid_t pid) { return ::waitpid(pid, nullptr, WNOHANG) != 0; });
}

// Waits for the child's end and collects its status; -1 when it cannot be had.
int WaitForStatus(pid_t pid)
{
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return -1;
    }
    return status;
}

RunResult Ended(const std::string& program, int status)
{
    RunResult result;
    if (status != -1 && WIFEXITED(status)) {
        result.outcome = RunResult::Exited;
        result.exitCode = WEXITSTATUS(status);
    } else if (status != -1 && WIFSIGNALED(status)) {
        result.error = "Das Programm " + program + " wurde durch das Signal " + std::to_string(WTERMSIG(status)) +
                       " beendet.";
    } else {
        result.error = "Das Ende des Programms " + program + " kann nicht festgestellt werden.";
    }
    return result;
}

class CChildProcess : public IWatchedProcess {
public:
    explicit CChildProcess(pid_t pid) : m_pid(pid) {}
    ~CChildProcess() override
    {
        if (m_running)
            Abandon(m_pid);
    }

    bool IsRunning() override
    {
        if (!m_running)
            return false;
        int status = 0;
        const pid_t done = ::waitpid(m_pid, &status, WNOHANG);
        if (done == 0 || (done < 0 && errno == EINTR))
            return true;
        m_running = false;
        if (done == m_pid && WIFEXITED(status))
            m_exitCode = WEXITSTATUS(status);
        return false;
    }

    int ExitCode() const override { return m_exitCode; }

private:
    pid_t m_pid;
    bool m_running = true;
    int m_exitCode = -1;
};

// Appends what can be read from fd now; false at its end (or a failure).
bool ReadAvailable(int fd, std::string* output)
{
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got > 0) {
            output->append(buffer, static_cast<std::size_t>(got));
            continue;
        }
        if (got < 0 && errno == EINTR)
            continue;
        return got < 0 && errno == EAGAIN;
    }
}

}  // namespace

std::string OwnExecutablePath()
{
    char buffer[PATH_MAX + 1];
    const ssize_t length = ::readlink(kOwnExecutable, buffer, PATH_MAX);
    if (length <= 0)
        return {};
    return std::string(buffer, static_cast<std::size_t>(length));
}

bool SpawnDetached(const std::string& path, const std::vector<std::string>& argv, std::string* error,
                   const std::vector<int>& keep)
{
    pid_t pid = 0;
    // Its own session: the new process must not end with this one's terminal or process group.
    if (int code = Spawn(path, argv, Lookup::ExactPath, POSIX_SPAWN_SETSID, &pid, -1, keep); code != 0) {
        if (error)
            *error = StartFailure(path, code);
        return false;
    }
    return true;
}

bool SpawnChild(const std::string& program, const std::vector<std::string>& argv, pid_t* pid,
                std::string* error)
{
    if (int code = Spawn(program, argv, Lookup::SearchPath, 0, pid); code != 0) {
        if (error)
            *error = StartFailure(program, code);
        return false;
    }
    return true;
}

int OpenOwnProcessHandle()
{
    const int fd = static_cast<int>(::syscall(SYS_pidfd_open, ::getpid(), 0));
    if (fd < 0)
        return -1;
    const int flags = ::fcntl(fd, F_GETFD);
    if (flags < 0 || ::fcntl(fd, F_SETFD, flags & ~FD_CLOEXEC) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool WaitForProcessHandle(const std::string& text)
{
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    const int fd = std::stoi(text);
    // Only a pidfd is waited on: any other descriptor (a file, the terminal) would end the wait at once
    // or never, and closing it would take it from whoever uses it.
    char target[64];
    const std::string link = "/proc/self/fd/" + text;
    const ssize_t length = ::readlink(link.c_str(), target, sizeof target - 1);
    if (length <= 0 || std::string(target, static_cast<std::size_t>(length)) != "anon_inode:[pidfd]")
        return false;
    pollfd handle{fd, POLLIN, 0};
    int result = 0;
    do
        result = ::poll(&handle, 1, -1);
    while (result < 0 && errno == EINTR);
    ::close(fd);
    return result > 0;
}

std::unique_ptr<IWatchedProcess> Start(const std::vector<std::string>& argv, std::string* error)
{
    CollectAbandoned();
    const std::string program = argv.empty() ? std::string() : argv.front();
    pid_t pid = 0;
    if (!SpawnChild(program, argv, &pid, error))
        return nullptr;
    return std::make_unique<CChildProcess>(pid);
}

RunResult RunAndWait(const std::vector<std::string>& argv, std::chrono::milliseconds timeout)
{
    CollectAbandoned();
    RunResult result;
    const std::string program = argv.empty() ? std::string() : argv.front();
    int pipeFds[2];
    // Only this end reads without blocking: the program's end must block as any output does.
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
        result.error = StartFailure(program, errno);
        return result;
    }
    if (::fcntl(pipeFds[0], F_SETFL, O_NONBLOCK) != 0) {
        result.error = StartFailure(program, errno);
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        return result;
    }
    pid_t pid = 0;
    const int code = Spawn(program, argv, Lookup::SearchPath, 0, &pid, pipeFds[1]);
    ::close(pipeFds[1]);
    if (code != 0) {
        ::close(pipeFds[0]);
        result.error = StartFailure(program, code);
        return result;
    }

    // The output is read while the program runs, so that a full pipe cannot stop it. Its end is seen
    // on its pidfd, not at the pipe's end: a program it started in the background may keep the pipe
    // open for much longer.
    const int pidfd = ::pidfd_open(pid, 0);
    const Clock::time_point deadline = Clock::now() + timeout;
    bool outputOpen = true;
    bool ended = false;
    bool timedOut = false;
    while (!ended && (outputOpen || pidfd >= 0)) {
        int wait = -1;
        if (timeout.count() > 0) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0) {
                timedOut = true;
                break;
            }
            wait = static_cast<int>(std::min<long long>(left, 1 << 30));
        }
        pollfd watch[2];
        nfds_t count = 0;
        if (outputOpen)
            watch[count++] = {pipeFds[0], POLLIN, 0};
        if (pidfd >= 0)
            watch[count++] = {pidfd, POLLIN, 0};
        const int ready = ::poll(watch, count, wait);
        if (ready < 0 && errno != EINTR)
            break;
        if (ready <= 0)
            continue;
        if (outputOpen && watch[0].revents != 0)
            outputOpen = ReadAvailable(pipeFds[0], &result.output);
        if (pidfd >= 0 && watch[count - 1].revents != 0)
            ended = true;
    }
    if (outputOpen)
        ReadAvailable(pipeFds[0], &result.output);
    ::close(pipeFds[0]);
    if (pidfd >= 0)
        ::close(pidfd);

    int status = -1;
    if (timedOut) {
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == 0) {
            ::kill(pid, SIGKILL);
            WaitForStatus(pid);
            result.outcome = RunResult::TimedOut;
            result.error =
                "Das Programm " + program + " wurde abgebrochen, weil es in der vorgesehenen Zeit nicht endete.";
            return result;
        }
        if (done != pid)
            status = -1;
    } else {
        status = WaitForStatus(pid);
    }
    std::string output = std::move(result.output);
    result = Ended(program, status);
    result.output = std::move(output);
    return result;
}

}  // namespace Process
