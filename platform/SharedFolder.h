#pragma once
// The office's shared folder on the file server, where the documents of all workstations lie. The
// system mounts it (fstab, an automounter); the program never mounts or unmounts anything. "Connecting"
// checks that the folder is there and answers, and names it: the name is the folder's path, which
// takes the place of a drive name in the rest of the program. "Cancelling" forgets the name again and
// leaves the mount alone, so it can never cut off another program's open files.
//
// A network mount whose server has gone away can block stat(2) for minutes (a hard NFS mount forever).
// The check therefore runs on a helper thread and is given up after a time bound; a thread that is
// still blocked is left to finish on its own.

#include <chrono>
#include <functional>
#include <string>

namespace SharedFolder {

// Where the folder is mounted when the settings name none.
inline constexpr const char* kDefaultFolder = "/mnt/kalvor";
inline constexpr std::chrono::milliseconds kDefaultTimeout{5000};

enum class Status {
    Connected,
    NotAbsolute,  // empty or a relative path: it would depend on the working folder
    Missing,      // nothing at that path
    NotAFolder,
    NoAccess,     // the folder cannot be read, searched and written by this user
    NoAnswer,     // the check did not finish within the time bound
    Failed        // any other system error (a dropped connection, a stale handle)
};

struct Result {
    Status status = Status::Failed;
    std::string name;    // Connected: the folder's path, without a trailing "/"
    std::string message; // otherwise: a German text for the user that names the folder
    int error = 0;       // the errno behind Missing, NoAccess and Failed
};

// Checks the folder and, when it is usable, records its name as connected.
Result Connect(const std::string& folder, std::chrono::milliseconds timeout = kDefaultTimeout);

// Forgets a connected name; nothing happens for a name that is not connected (or empty).
void Cancel(const std::string& name);

bool IsConnected(const std::string& name);

// What the check does with the folder's path: 0 when it is a folder this user may read, search and
// write, else an errno (ENOTDIR for something that is no folder). The default is stat(2) and
// access(2); a test puts a slow or failing one in place. An empty function restores the default.
using Probe = std::function<int(const std::string& path)>;
void SetProbe(Probe probe);

}  // namespace SharedFolder
