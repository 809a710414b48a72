#include "platform/Process.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

extern char** environ;

namespace Process {

namespace {

enum class Lookup { ExactPath, SearchPath };

int Spawn(const std::string& program, const std::vector<std::string>& argv, Lookup lookup, short flags,
          pid_t* pid, std::vector<int> keep = {})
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
    std::sort(keep.begin(), keep.end());
    int code = 0;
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
    default: {
        char text[256];
        reason = strerror_r(code, text, sizeof text);
    }
    }
    return "Das Programm " + program + " kann nicht gestartet werden: " + reason;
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
    if (int code = Spawn(path, argv, Lookup::ExactPath, POSIX_SPAWN_SETSID, &pid, keep); code != 0) {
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

}  // namespace Process
