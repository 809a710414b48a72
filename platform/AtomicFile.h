#pragma once
// Replacing a file as a whole. The new content goes into a temporary file in the target's folder, which is
// synced and renamed over the target, and the folder is synced after it: a reader sees the old file or the
// new one, never half of either, and after a power cut the target holds one of them. When a step fails the
// temporary file is removed and the target stays as it was.
//
// A link at the target is replaced, not followed: a caller that means the file behind it resolves it first.

#include <filesystem>
#include <string>
#include <string_view>

#include <sys/types.h>

struct AtomicFileOptions {
    mode_t mode = 0600;     // the new file's mode, whatever the umask
    bool keepMode = false;  // a target that is there passes its own mode on instead
    bool keepGroup = false; // a target that is there passes its group on, where the user may give it
    // A writer that holds a lock of its own may name the temporary file "<target><lockedSuffix>", so that
    // each one clears what a writer that died there left behind. Without it the name is unique, and hidden.
    const char* lockedSuffix = nullptr;
    bool keepExisting = false; // a file that is there already is left as it is: the result is EEXIST
    bool umaskMode = false;    // the new file gets the mode the umask leaves of 0666 instead of mode
};

struct AtomicFileResult {
    int error = 0;       // the errno of the step that failed; 0 when the target holds the text
    std::string message; // why, in German, naming the target
    bool Ok() const { return error == 0; }
};

// Replaces target by a file that holds text. With openFile the new file stays open on success and its
// descriptor is handed over for the caller to close (-1 on failure).
AtomicFileResult ReplaceFileAtomically(const std::filesystem::path& target, std::string_view text,
                                       const AtomicFileOptions& options = {}, int* openFile = nullptr);
// The same for the file name in the open folder folderFd (an O_PATH descriptor will do); target names the
// file in the messages. Nothing of the folder's path is looked up again: what a link put there since it was
// opened would lead to is never written.
AtomicFileResult ReplaceFileAtomicallyAt(int folderFd, const std::string& name, const std::filesystem::path& target,
                                         std::string_view text, const AtomicFileOptions& options = {},
                                         int* openFile = nullptr);

// Writes text over the open file fd from its start, cuts the file there and syncs it. The file keeps its
// inode and so its owner, group and mode, which a rename would give to the writer: for files of the office
// that every clerk writes (the settings store, Zelvar's profiles), each behind a journal of its own against a
// crash halfway. false when a step failed (errno says which).
bool OverwriteFileInPlace(int fd, std::string_view text);
