#include "platform/PrivateFiles.h"
#include "platform/SystemMessage.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

std::string UserTempFolderPath()
{
    const char* tmp = std::getenv("TMPDIR");
    std::string base = tmp && *tmp == '/' ? tmp : "/tmp";
    while (base.size() > 1 && base.back() == '/')
        base.pop_back();
    return base + "/kalvor-" + std::to_string(::getuid());
}

bool EnsureUserTempFolder(std::string& error)
{
    const std::string folder = UserTempFolderPath();
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        error = "Der Ordner '" + folder + "' kann nicht angelegt werden: " + SystemMessageText(errno);
        return false;
    }
    // The temp folder is shared: a folder of this name that another user made, or a link, could let
    // that user read or redirect what this program writes.
    struct stat st {};
    if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) {
        error = "Der Ordner '" + folder + "' gehört nicht diesem Benutzer oder ist kein Ordner.";
        errno = EPERM;
        return false;
    }
    if ((st.st_mode & 0077) != 0 && ::chmod(folder.c_str(), 0700) != 0) {
        error = "Der Ordner '" + folder + "' kann nicht geschützt werden: " + SystemMessageText(errno);
        return false;
    }
    return true;
}

std::FILE* OpenPrivateFileForWriting(const std::string& path)
{
    // O_NONBLOCK: a FIFO at the path fails at once instead of hanging the program until a reader comes.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600);
    if (fd < 0)
        return nullptr;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        errno = EINVAL;
        return nullptr;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    std::FILE* file = ::fdopen(fd, "w");
    if (!file) {
        const int error = errno;
        ::close(fd);
        errno = error;
    }
    return file;
}
