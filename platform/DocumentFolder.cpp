#include "platform/DocumentFolder.h"

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <string>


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

// The process's umask, read without changing it (umask(2) would, for a moment, for every thread).
mode_t CurrentUmask()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("Umask:", 0) == 0)
            return static_cast<mode_t>(std::strtoul(line.c_str() + 6, nullptr, 8) & 0777);
    return 022;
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
    // The writer makes a temporary file in the folder and renames it: a trial file meets what it meets, as
    // this user with his groups. Whose the old file is and its mode do not matter to the rename.
    std::string trial = (folder / ".kalvor-XXXXXX").string();
    const int probe = ::mkstemp(trial.data());
    if (probe < 0)
        return errno;
    ::close(probe);
    ::unlink(trial.c_str());
    struct stat st {};
    if (::lstat(file.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        return EISDIR;
    return fallback;
}

mode_t DocumentFileMode(const fs::path& folder)
{
    const mode_t leftByUmask = 0666 & ~CurrentUmask();
    struct stat st {};
    const fs::path where = folder.empty() ? fs::path(".") : folder;
    if (::stat(where.c_str(), &st) == 0 && (st.st_mode & S_ISGID) != 0)
        return leftByUmask | 0660;
    return leftByUmask;
}

AtomicFileResult WriteDocumentFile(const fs::path& file, std::string_view text)
{
    // The temporary file made in a set-group-id folder is the folder's group's already.
    AtomicFileOptions options;
    options.mode = DocumentFileMode(file.parent_path());
    return ReplaceFileAtomically(file, text, options);
}
