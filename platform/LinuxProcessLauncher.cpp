#include "platform/LinuxProcessLauncher.h"

#include "platform/Process.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <mutex>

// This glibc's header declares the pidfd calls without C linkage.
extern "C" {
#include <sys/pidfd.h>
}

namespace {

using Clock = std::chrono::steady_clock;

// Children started here whose end nobody waits for any more. Each is collected the first time it is
// seen ended, on a later call of the launcher.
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

// Waits until the pidfd says its process ended, or until deadline; false at the deadline.
bool PollForEnd(int pidfd, Clock::time_point deadline)
{
    for (;;) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            return false;
        pollfd watch{pidfd, POLLIN, 0};
        const int ready = ::poll(&watch, 1, static_cast<int>(std::min<long long>(left, 1 << 30)));
        if (ready > 0)
            return true;
        if (ready < 0 && errno != EINTR)
            return false;
    }
}

// Waits for the child's end and collects its status (-1 when it cannot be had); false when it still
// runs after timeout (kNoTimeout: no limit), with the child left running.
bool WaitForEnd(pid_t pid, IProcessLauncher::Timeout timeout, int* status)
{
    if (timeout != IProcessLauncher::kNoTimeout) {
        // A pidfd becomes readable when its process ends, so poll can wait for that with a limit.
        // Without one (no descriptor left) the limit cannot be kept, and the wait below takes as long
        // as the child runs.
        if (const int fd = ::pidfd_open(pid, 0); fd >= 0) {
            const bool ended = PollForEnd(fd, Clock::now() + timeout);
            ::close(fd);
            if (!ended)
                return ::waitpid(pid, status, WNOHANG) == pid;
        }
    }
    while (::waitpid(pid, status, 0) < 0) {
        if (errno != EINTR) {
            *status = -1;
            break;
        }
    }
    return true;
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

// The program's name and args as one argument vector.
std::vector<std::string> Command(const std::string& program, const std::vector<std::string>& args)
{
    std::vector<std::string> argv;
    argv.reserve(args.size() + 1);
    argv.push_back(program);
    argv.insert(argv.end(), args.begin(), args.end());
    return argv;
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

std::string OpenFailure(int exitCode)
{
    switch (exitCode) {
    case 2:
        return "Die Datei wurde nicht gefunden.";
    case 3:
        return "Es ist kein Programm eingerichtet, das sie öffnen kann.";
    case 4:
        return "Das Programm, das sie öffnen sollte, hat einen Fehler gemeldet.";
    default:
        return "xdg-open endete mit dem Code " + std::to_string(exitCode) + ".";
    }
}

}  // namespace

std::vector<std::string> CLinuxProcessLauncher::OpenCommand(const std::string& pathOrUrl)
{
    return {"xdg-open", pathOrUrl};
}

std::vector<std::string> CLinuxProcessLauncher::PrintCommand(const std::string& path, const std::string& printer)
{
    std::vector<std::string> argv = {"lp"};
    if (!printer.empty()) {
        argv.push_back("-d");
        argv.push_back(printer);
    }
    // After "--" a file name that begins with a dash is still a file name.
    argv.push_back("--");
    argv.push_back(path);
    return argv;
}

bool CLinuxProcessLauncher::Open(const std::string& pathOrUrl, std::string* error)
{
    CollectAbandoned();
    const std::vector<std::string> argv = OpenCommand(pathOrUrl);
    pid_t pid = 0;
    std::string reason;
    if (!Process::SpawnChild(argv[0], argv, &pid, &reason)) {
        if (error)
            *error = pathOrUrl + " kann nicht geöffnet werden. " + reason;
        return false;
    }
    int status = 0;
    if (!WaitForEnd(pid, kOpenAnswerTime, &status)) {
        // Still running: it shows the file itself.
        Abandon(pid);
        return true;
    }
    const RunResult result = Ended(argv[0], status);
    if (result.outcome == RunResult::Exited && result.exitCode == 0)
        return true;
    if (error)
        *error = pathOrUrl + " kann nicht geöffnet werden: " +
                 (result.outcome == RunResult::Exited ? OpenFailure(result.exitCode) : result.error);
    return false;
}

bool CLinuxProcessLauncher::Print(const std::string& path, const std::string& printer, std::string* error)
{
    const std::vector<std::string> argv = PrintCommand(path, printer);
    const RunResult result = Run(argv[0], std::vector<std::string>(argv.begin() + 1, argv.end()), kPrintTimeout);
    if (result.outcome == RunResult::Exited && result.exitCode == 0)
        return true;
    if (error) {
        *error = "Die Datei " + path + " kann nicht gedruckt werden. ";
        *error += result.outcome == RunResult::Exited
                      ? "Das Drucksystem hat den Auftrag nicht angenommen (lp endete mit dem Code " +
                            std::to_string(result.exitCode) + ")."
                      : result.error;
    }
    return false;
}

RunResult CLinuxProcessLauncher::Run(const std::string& program, const std::vector<std::string>& args,
                                     Timeout timeout)
{
    CollectAbandoned();
    RunResult result;
    pid_t pid = 0;
    if (!Process::SpawnChild(program, Command(program, args), &pid, &result.error))
        return result;
    int status = 0;
    if (WaitForEnd(pid, timeout, &status))
        return Ended(program, status);
    ::kill(pid, SIGKILL);
    WaitForEnd(pid, kNoTimeout, &status);
    result.outcome = RunResult::TimedOut;
    result.error = "Das Programm " + program + " wurde abgebrochen, weil es in der vorgesehenen Zeit nicht endete.";
    return result;
}

std::unique_ptr<IWatchedProcess> CLinuxProcessLauncher::Spawn(const std::string& program,
                                                              const std::vector<std::string>& args,
                                                              std::string* error)
{
    CollectAbandoned();
    pid_t pid = 0;
    if (!Process::SpawnChild(program, Command(program, args), &pid, error))
        return nullptr;
    return std::make_unique<CChildProcess>(pid);
}
