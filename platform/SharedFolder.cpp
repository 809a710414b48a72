/*
 * Checks whether a folder can be used and remembers the names of those that passed. Connect
 * normalizes the path, runs the probe on a detached thread, waits for a limited time and turns the
 * errno into a status with a message. Connect, Cancel and IsConnected share one set of names, and
 * all of them go through Name, so different spellings of a path meet in one entry.
 */
#include "platform/SharedFolder.h"

#include "platform/SystemMessage.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <future>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

namespace SharedFolder {
namespace {

// Guards both the set and the probe. Connect does not hold it while waiting, so a dead server does
// not hold up the other functions.
std::mutex g_mutex;
std::set<std::string> g_connected;
Probe g_probe;

int StatAndAccess(const std::string& path)
{
    struct stat info {};
    if (stat(path.c_str(), &info) != 0)
        return errno;
    if (!S_ISDIR(info.st_mode))
        return ENOTDIR;
    // Documents are filed there too, so a folder that can only be read is of no use. An empty mount point
    // left behind by a mount that failed usually belongs to root, which makes this check catch it.
    if (access(path.c_str(), R_OK | W_OK | X_OK) != 0)
        return errno;
    return 0;
}

std::string Name(const std::string& folder)
{
    // Works on the text alone and never touches the disk, so it cannot block on a dead mount.
    // "/mnt/a/../b//" becomes "/mnt/b", while "/" stays as it is.
    std::string name = std::filesystem::path(folder).lexically_normal().string();
    while (name.size() > 1 && name.back() == '/')
        name.pop_back();
    return name;
}

Result Refused(Status status, std::string message, int error = 0)
{
    Result result;
    result.status = status;
    result.message = std::move(message);
    result.error = error;
    return result;
}

}  // namespace

Result Connect(const std::string& folder, std::chrono::milliseconds timeout)
{
    if (folder.empty())
        return Refused(Status::NotAbsolute, "Es ist kein freigegebener Ordner für die Dokumente eingestellt.");
    if (folder.front() != '/')
        return Refused(Status::NotAbsolute,
                       "Der freigegebene Ordner muss mit vollständigem Pfad angegeben werden (" + folder + ").");

    const std::string name = Name(folder);
    Probe probe;
    {
        std::lock_guard lock(g_mutex);
        // The copy lets a running check keep its probe when SetProbe changes the shared one.
        probe = g_probe ? g_probe : Probe(&StatAndAccess);
    }
    // The task is shared with the thread, so a thread that outlives the wait still has what it runs on.
    auto task = std::make_shared<std::packaged_task<int()>>([probe, name] { return probe(name); });
    // The future of a packaged_task does not wait in its destructor, unlike one from std::async,
    // so returning on a timeout does not block.
    std::future<int> answer = task->get_future();
    std::thread([task] { (*task)(); }).detach();
    if (answer.wait_for(timeout) != std::future_status::ready)
        return Refused(Status::NoAnswer,
                       "Der freigegebene Ordner antwortet nicht (" + name + "). Der Dateiserver ist nicht erreichbar.");

    const int error = answer.get();
    switch (error) {
    case 0:
        break;
    case ENOENT:
        return Refused(Status::Missing,
                       "Der freigegebene Ordner ist nicht vorhanden oder nicht eingebunden (" + name + ").", error);
    case ENOTDIR:
        return Refused(Status::NotAFolder, "Der Pfad des freigegebenen Ordners führt nicht zu einem Ordner (" + name + ").", error);
    case EACCES:
    case EPERM:
    // A read-only mount fails the write check with EROFS and so counts as missing access.
    case EROFS:
        return Refused(Status::NoAccess,
                       "Auf den freigegebenen Ordner besteht kein Lese- und Schreibzugriff (" + name + ").", error);
    default:
        return Refused(Status::Failed,
                       "Der freigegebene Ordner ist nicht erreichbar (" + name + "): " + SystemMessageText(error), error);
    }

    std::lock_guard lock(g_mutex);
    // A set holds each name once, so a single Cancel undoes repeated connects.
    g_connected.insert(name);
    Result result;
    result.status = Status::Connected;
    result.name = name;
    return result;
}

void Cancel(const std::string& name)
{
    std::lock_guard lock(g_mutex);
    g_connected.erase(Name(name));
}

bool IsConnected(const std::string& name)
{
    std::lock_guard lock(g_mutex);
    return g_connected.count(Name(name)) != 0;
}

void SetProbe(Probe probe)
{
    std::lock_guard lock(g_mutex);
    g_probe = std::move(probe);
}

}  // namespace SharedFolder
