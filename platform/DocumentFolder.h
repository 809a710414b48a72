#pragma once
// The folders the programs make for documents below the installation's "Dokumente": the customers'
// folders, the reports' "Auswertungen", the letters' "Briefe" and the folders a user makes in a customer's
// folder. In an office installation Setup gives "Dokumente" to the office's group with the set-group-id bit
// (2770), and every clerk of the group writes into what the programs make there, whoever made it: a folder
// made inside a set-group-id folder becomes the group's the same way, 2770, whatever the clerk's umask
// would leave. A one-user installation's "Dokumente" (0700, without the bit) gives the folders made in it
// the mode the umask leaves.
//
// The files the programs write there (reports, evaluation lists, letters, documents copied in) follow the
// folders: in a set-group-id folder a file is the group's and the group may write it, so that another
// clerk may print a customer's sheet again or edit a letter another clerk merged; and it is written beside
// its target and renamed over it, which the folder allows any clerk of the group whoever owns the old file.
// In a folder without the bit a file gets the mode the umask leaves.

#include "platform/AtomicFile.h"

#include <filesystem>
#include <string_view>

#include <sys/types.h>

// Makes folder when it is missing (with its missing parents when withParents, else its parent must be
// there), each folder it makes as said above. 0 when the folder is there, else the errno of the step that
// failed: ENOTDIR when something that is no folder is in the way.
int MakeDocumentFolder(const std::filesystem::path& folder, bool withParents = false);

// The mode of a file written into folder, as said above.
mode_t DocumentFileMode(const std::filesystem::path& folder);

// Writes text as file, replacing one that is there as a whole (ReplaceFileAtomically), with
// DocumentFileMode of its folder. A link in the file's place is replaced, not followed.
AtomicFileResult WriteDocumentFile(const std::filesystem::path& file, std::string_view text);

// Why file cannot be written by this user as WriteDocumentFile writes it: the errno of the first obstacle
// it meets (the folder missing or no folder, no new file allowed in it, the file a folder); fallback when
// none stands in the way (a full disk, a write that failed later). It tries a new file in the folder,
// removed again at once.
int WriteObstacle(const std::filesystem::path& file, int fallback);
