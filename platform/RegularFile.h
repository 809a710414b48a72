#pragma once
// Opening a file that lies in a folder other accounts may write (the office's settings, Zelvar's profiles):
// whoever may write the folder may put a link, a pipe, a folder or a second name of another file at any
// name in it. A program, root's above all, must then neither read nor write what such a thing leads to,
// nor wait on a pipe. Only a regular file with this one name is taken, whose owner is this user or root, or
// whose group is the folder's (what a set-group-id folder gives every file made in it).

#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>

#include <fcntl.h>

// The errno for a file of another owner and group: one that open itself never gives, so that it is not taken
// for EPERM of a file that may not be changed (chattr +i).
inline constexpr int kForeignOwnerError = EOWNERDEAD;

// Opens path with flags (O_NOFOLLOW, O_NONBLOCK and O_CLOEXEC are added; the descriptor is left blocking)
// and checks what was opened. -1 with errno on failure: ENOENT when nothing is there, ELOOP for a link,
// EISDIR for a folder, EINVAL for a pipe, socket or device, EMLINK for a file with more than one name,
// kForeignOwnerError for a file of another owner and group; any other errno as open gave it. With O_CREAT a
// missing file is made with mode (the umask applies, as with open).
int OpenRegularFile(const std::filesystem::path& path, int flags, mode_t mode = 0);
// The same for name relative to the open folder folderFd (AT_FDCWD: the current folder).
int OpenRegularFileAt(int folderFd, const std::filesystem::path& name, int flags, mode_t mode = 0);

// Makes the missing folder name in the open folder parentFd for OpenFolderWithoutLinks; last says whether it
// is the folder asked for. 0 when it is there now (made, or made by another program a moment ago), else the
// errno that says why not.
using MissingFolderMaker = std::function<int(int parentFd, const char* name, bool last)>;

// Opens folder one step at a time, each step relative to the one before and without following a link, so
// that nobody who may write one of its folders leads the program elsewhere by a link put there. A link is
// followed only where the folder that holds it may be written by nobody but root and this user (the
// system's own links, an installation folder moved to another disk by its administrator). An O_PATH
// descriptor for the *at calls and fstat (enough for a folder the user may enter but not list), or -1 with
// errno: ELOOP for a link that is not followed, ENOTDIR for something else that is no folder, ENOENT for a
// missing step when make is empty or declines, any other as the system gave it. *stop, when given, is
// set to the step that failed. A missing step is handed to make when one is given.
int OpenFolderWithoutLinks(const std::filesystem::path& folder, std::filesystem::path* stop = nullptr,
                           const MissingFolderMaker& make = {});

// The German text for a step of a folder's path that OpenFolderWithoutLinks refused with ELOOP: naming it,
// purpose (what is not done through it, may be empty) and the administrator's command that removes it.
std::string ForeignFolderText(const std::filesystem::path& path, const std::string& purpose = {});

// Whether error is one OpenRegularFile gives for something that is there but no regular file of its own.
bool IsForeignFileError(int error);

// The German text for a file that OpenRegularFile refused with error (IsForeignFileError), naming it and
// the administrator's command that removes it ("rm -r" for a folder). purpose says what is not done
// through it (may be empty).
std::string ForeignFileText(const std::filesystem::path& path, int error, const std::string& purpose = {});

// The administrator's command that removes what lies at path: "rm -r PATH" for a folder, else "rm PATH".
std::string RemoveCommand(const std::filesystem::path& path, int error);
