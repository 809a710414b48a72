/*
 * Opens files and folders by descriptor and judges what was really opened, so a name swapped
 * between check and use changes nothing. The folder walk goes down step by step from "/" or the
 * current folder, holding one descriptor and a stack of steps to go, onto which a permitted link
 * puts its target. The file side opens first, then tests type, link count, owner and group with
 * fstat on that descriptor. Both report through errno, which the text functions turn into a German
 * message with the removal command, so errno must be read before another call changes it.
 */
#include "platform/RegularFile.h"

#include <cerrno>
#include <climits>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Whether a link in the open folder fd may be followed: nobody but root and this user can have put it there.
bool OnlyOwnWritersIn(int fd)
{
    // A failed fstat counts as no, so the link is then not followed.
    struct stat st {};
    return ::fstat(fd, &st) == 0 && (st.st_uid == 0 || st.st_uid == ::geteuid()) &&
           (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// The links one path may pass, as the system counts them.
constexpr int kMaxLinks = 40;

// The steps of path that lead somewhere, in order ("", "." and the root left out).
std::vector<std::string> StepsOf(const fs::path& path)
{
    // ".." stays in the list: the walk opens it like a folder, relative to the descriptor it has
    // reached.
    std::vector<std::string> steps;
    for (const fs::path& step : path.relative_path())
        if (!step.empty() && step != ".")
            steps.push_back(step.string());
    return steps;
}

int OpenStep(int fd, const std::string& name)
{
    // With O_DIRECTORY beside O_NOFOLLOW a link gives ENOTDIR, as a plain file does; the caller
    // tells them apart with fstatat.
    return ::openat(fd, name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

} // namespace

int OpenRegularFile(const fs::path& path, int flags, mode_t mode)
{
    return OpenRegularFileAt(AT_FDCWD, path, flags, mode);
}

int OpenFolderWithoutLinks(const fs::path& folder, fs::path* stop, const MissingFolderMaker& make)
{
    fs::path reached = folder.is_absolute() ? fs::path("/") : fs::path();
    int fd = ::open(folder.is_absolute() ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC);
    std::vector<std::string> todo; // the steps still to go, the next one last
    const auto push = [&todo](const fs::path& path) {
        // Pushed in reverse, as steps are taken from the back: with "c" still to go, a link to
        // "a/b" leaves c, b, a, and a is opened next.
        const std::vector<std::string> steps = StepsOf(path);
        todo.insert(todo.end(), steps.rbegin(), steps.rend());
    };
    push(folder);
    int links = 0;
    int error = fd < 0 ? errno : 0;
    while (error == 0 && !todo.empty()) {
        const std::string name = todo.back();
        todo.pop_back();
        reached = name == ".." ? reached.parent_path() : reached / name;
        int next = OpenStep(fd, name);
        if (next < 0 && errno == ENOENT && make) {
            if (const int made = make(fd, name.c_str(), todo.empty()); made != 0) {
                error = made;
                break;
            }
            // Opened under the same rules as before, since another program may have put something
            // else at the name meanwhile.
            next = OpenStep(fd, name);
        }
        const int failure = next < 0 ? errno : 0;
        struct stat st {};
        if (failure == ENOTDIR && ::fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISLNK(st.st_mode)) {
            char target[PATH_MAX];
            // The count spans the whole walk, so links that point at each other end at the 41st
            // with ELOOP. readlinkat adds no zero byte and cuts silently, so a length that fills
            // the buffer is refused as possibly cut.
            const ssize_t length = ++links <= kMaxLinks && OnlyOwnWritersIn(fd)
                                       ? ::readlinkat(fd, name.c_str(), target, sizeof target)
                                       : -1;
            if (length <= 0 || static_cast<std::size_t>(length) >= sizeof target) {
                error = ELOOP;
                break;
            }
            const fs::path to(std::string(target, static_cast<std::size_t>(length)));
            // A relative target counts from the folder holding the link, so fd stays and only the
            // link's name leaves reached; an absolute one starts again at "/".
            reached = reached.parent_path();
            if (to.is_absolute()) {
                ::close(fd);
                fd = ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
                error = fd < 0 ? errno : 0;
                reached = "/";
            }
            push(to);
            continue;
        }
        if (next < 0) {
            error = failure;
            break;
        }
        ::close(fd);
        fd = next;
    }
    if (error == 0)
        return fd;
    if (fd >= 0)
        ::close(fd);
    if (stop)
        *stop = reached;
    // Set last, because close may change errno.
    errno = error;
    return -1;
}

int OpenRegularFileAt(int folderFd, const fs::path& path, int flags, mode_t mode)
{
    // O_NONBLOCK keeps open from waiting for a pipe's other end. O_NOFOLLOW covers only the last
    // step of path. O_TRUNC does not belong in flags: it would empty the file before the checks
    // below.
    const int fd = ::openat(folderFd, path.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, mode);
    if (fd < 0) {
        // A folder opened for writing says EISDIR already; ENXIO is a pipe without a reader for O_WRONLY.
        if (errno == ENXIO)
            errno = EINVAL;
        return -1;
    }
    struct stat st {};
    int error = 0;
    if (::fstat(fd, &st) != 0) {
        error = errno;
    } else if (S_ISDIR(st.st_mode)) {
        error = EISDIR;
    } else if (!S_ISREG(st.st_mode)) {
        error = EINVAL;
    } else if (st.st_nlink != 1) {
        error = EMLINK; // the other name may be anywhere on the file system, a file nobody of the office may read
    } else if (st.st_uid != ::geteuid() && st.st_uid != 0) {
        // A file of user 1001 and group 50 passes in a folder of group 50, but not in one of group
        // 100. A bare name is judged by folderFd itself, through ".".
        const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
        struct stat dir {};
        if (::fstatat(folderFd, folder.c_str(), &dir, 0) != 0 || dir.st_gid != st.st_gid)
            error = kForeignOwnerError;
    }
    if (error != 0) {
        ::close(fd);
        errno = error;
        return -1;
    }
    if (const int state = ::fcntl(fd, F_GETFL); state >= 0)
        ::fcntl(fd, F_SETFL, state & ~O_NONBLOCK);
    return fd;
}

bool IsForeignFileError(int error)
{
    return error == ELOOP || error == EISDIR || error == EINVAL || error == EMLINK || error == kForeignOwnerError;
}

std::string RemoveCommand(const fs::path& path, int error)
{
    return (error == EISDIR ? "rm -r " : "rm ") + path.string();
}

std::string ForeignFileText(const fs::path& path, int error, const std::string& purpose)
{
    // Ask IsForeignFileError first: any other error, such as EACCES, would end in the default
    // text.
    std::string text = "'" + path.string() + "' ";
    switch (error) {
    case ELOOP:
        text += "ist keine gewöhnliche Datei, sondern ein Verweis";
        break;
    case EISDIR:
        text += "ist keine gewöhnliche Datei, sondern ein Ordner";
        break;
    case EMLINK:
        text += "ist keine gewöhnliche Datei: sie hat noch einen anderen Namen";
        break;
    case kForeignOwnerError:
        text += "gehört weder diesem Benutzer noch root noch der Gruppe ihres Ordners";
        break;
    default:
        text += "ist keine gewöhnliche Datei";
        break;
    }
    if (!purpose.empty())
        text += "; " + purpose;
    return text + ". Der Systemverwalter entfernt es mit dem Befehl: " + RemoveCommand(path, error);
}

std::string ForeignFolderText(const fs::path& path, const std::string& purpose)
{
    std::string text = "'" + path.string() + "' ist kein Ordner, sondern ein Verweis";
    if (!purpose.empty())
        text += "; " + purpose;
    // ELOOP selects plain "rm", which removes the link and leaves its target alone.
    return text + ". Der Systemverwalter entfernt ihn mit dem Befehl: " + RemoveCommand(path, ELOOP);
}
