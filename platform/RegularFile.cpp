#include "platform/RegularFile.h"

#include <cerrno>

#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

int OpenRegularFile(const fs::path& path, int flags, mode_t mode)
{
    const int fd = ::open(path.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, mode);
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
        const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
        struct stat dir {};
        if (::stat(folder.c_str(), &dir) != 0 || dir.st_gid != st.st_gid)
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
