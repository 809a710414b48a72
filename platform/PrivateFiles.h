#pragma once
// Files that only this user may read: the user's private folder below the shared temp folder (for the
// program log and the trace file), and a file opened for writing that nobody else can read or redirect.

#include <cstdio>
#include <string>

// This user's private folder for the program log and the trace file: $TMPDIR (else /tmp) + "/kalvor-<uid>".
std::string UserTempFolderPath();
// Creates the folder with mode 0700 when missing and checks that it is a real folder of this user that no
// one else may enter (a wider mode of our own folder is narrowed). False with a message otherwise.
bool EnsureUserTempFolder(std::string& error);

// Opens a file for writing, created with mode 0600 or emptied, refusing a symbolic link at the path;
// null on failure (errno set).
std::FILE* OpenPrivateFileForWriting(const std::string& path);
