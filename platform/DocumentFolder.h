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
//
// Every clerk may write "Dokumente" and what is made in it, and so put a link in place of a customer's folder,
// "Auswertungen" or "Briefe": root's program would then write where the link leads. Each folder is therefore
// opened one step at a time without following such a link (OpenFolderWithoutLinks), and the file is
// written relative to what was opened; a link on the way is refused and named (ELOOP, LinkRefusalText).

#include "platform/AtomicFile.h"

#include <filesystem>
#include <string>
#include <string_view>

#include <sys/types.h>

// Makes folder when it is missing (with its missing parents when withParents, else its parent must be
// there), each folder it makes as said above. 0 when the folder is there, else the errno of the step that
// failed: ENOTDIR when something that is no folder is in the way, ELOOP for a link on the way; *stop, when
// given, names that step.
int MakeDocumentFolder(const std::filesystem::path& folder, bool withParents = false,
                       std::filesystem::path* stop = nullptr);

// The German text for a link at stop on the way to a document folder, with the command that removes it.
std::string LinkRefusalText(const std::filesystem::path& stop);

// The mode of a file written into folder, as said above.
mode_t DocumentFileMode(const std::filesystem::path& folder);

// Writes text as file, replacing one that is there as a whole (ReplaceFileAtomicallyAt), with
// DocumentFileMode of its folder; with replace false a file that is there is left as it is (EEXIST). A link
// in the file's place is replaced, not followed; a link on the way to its folder is refused (ELOOP, the
// message names it).
AtomicFileResult WriteDocumentFile(const std::filesystem::path& file, std::string_view text, bool replace = true);

// Why file cannot be written by this user as WriteDocumentFile writes it: the errno of the first obstacle
// it meets (the folder missing or no folder, a link on the way to it, named in *stop when given, no new
// file allowed in it, the file a folder); fallback when none stands in the way (a full disk, a write that
// failed later). It tries a new file in the folder, removed again at once.
int WriteObstacle(const std::filesystem::path& file, int fallback, std::filesystem::path* stop = nullptr);
