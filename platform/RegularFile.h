#pragma once
// Opening a file that lies in a folder other accounts may write (the office's settings, Zelvar's profiles):
// whoever may write the folder may put a link, a pipe, a folder or a second name of another file at any
// name in it. A program, root's above all, must then neither read nor write what such a thing leads to,
// nor wait on a pipe. Only a regular file with this one name is taken, whose owner is this user or root, or
// whose group is the folder's (what a set-group-id folder gives every file made in it).

#include <cerrno>
#include <filesystem>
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

// Whether error is one OpenRegularFile gives for something that is there but no regular file of its own.
bool IsForeignFileError(int error);

// The German text for a file that OpenRegularFile refused with error (IsForeignFileError), naming it and
// the administrator's command that removes it ("rm -r" for a folder). purpose says what is not done
// through it (may be empty).
std::string ForeignFileText(const std::filesystem::path& path, int error, const std::string& purpose = {});

// The administrator's command that removes what lies at path: "rm -r PATH" for a folder, else "rm PATH".
std::string RemoveCommand(const std::filesystem::path& path, int error);
