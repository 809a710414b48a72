#include "platform/Process.h"

#include <spawn.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

extern char** environ;

namespace Process {

namespace {

enum class Lookup { ExactPath, SearchPath };

int Spawn(const std::string& program, const std::vector<std::string>& argv, Lookup lookup, short flags,
          pid_t* pid)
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
    // sockets and locks alive in the new one.
    int code = posix_spawn_file_actions_addclosefrom_np(&actions, 3);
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

bool SpawnDetached(const std::string& path, const std::vector<std::string>& argv, std::string* error)
{
    pid_t pid = 0;
    // Its own session: the new process must not end with this one's terminal or process group.
    if (int code = Spawn(path, argv, Lookup::ExactPath, POSIX_SPAWN_SETSID, &pid); code != 0) {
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

}  // namespace Process
