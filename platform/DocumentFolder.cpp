#include "platform/DocumentFolder.h"

#include <cerrno>
#include <cstdlib>
#include <string>

#include <fcntl.h>

#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// 0 for a folder, ENOTDIR for something else, else the errno of stat(2).
int FolderOrErrno(const fs::path& folder)
{
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0)
        return errno;
    return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
}

} // namespace

int MakeDocumentFolder(const fs::path& given, bool withParents)
{
    fs::path folder = given.lexically_normal();
    if (!folder.has_filename() && folder.has_parent_path())
        folder = folder.parent_path(); // "a/b/" names "a/b"
    const int state = FolderOrErrno(folder);
    if (state != ENOENT)
        return state;
    const fs::path parent = folder.has_parent_path() ? folder.parent_path() : fs::path(".");
    if (withParents && parent != folder) {
        if (const int code = MakeDocumentFolder(parent, true); code != 0)
            return code;
    }
    if (::mkdir(folder.c_str(), 0777) != 0)
        // Another clerk may have made it a moment ago.
        return errno == EEXIST ? FolderOrErrno(folder) : errno;
    struct stat parentStat {};
    if (::stat(parent.c_str(), &parentStat) == 0 && (parentStat.st_mode & S_ISGID) != 0 &&
        ::chmod(folder.c_str(), 02770) != 0)
        return errno;
    return 0;
}

int WriteObstacle(const fs::path& file, int fallback)
{
    const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
    if (const int state = FolderOrErrno(folder); state != 0)
        return state;
    // A writer makes its file (or the temporary one it renames) in the folder: a trial file meets what it
    // met, as this user with his groups.
    std::string trial = (folder / ".kalvor-XXXXXX").string();
    const int probe = ::mkstemp(trial.data());
    if (probe < 0)
        return errno;
    ::close(probe);
    ::unlink(trial.c_str());
    struct stat st {};
    if (::stat(file.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode))
            return EISDIR;
        const int existing = ::open(file.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
        if (existing < 0)
            return errno;
        ::close(existing);
    }
    return fallback;
}
