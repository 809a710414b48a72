#pragma once
// Small helpers of the whole program: the program's string table, the installation folder, the private
// temp folder, and the trace file (a debugging aid switched on by the command line "-v"). The number and
// date texts live in platform/TextFormat.h (Zelvar and Setup use them too).

#include "platform/CString.h"
#include "platform/OleDateTime.h"
#include "platform/TextFormat.h"

#include <cstdio>
#include <string>

// The text of the program's string table with the id; "Text konnte nicht geladen werden!" when there is none.
CString LoadStr(unsigned int id);
// The string table itself (StringTable.cpp): the text of the id, or null.
const char* FindStringTableText(unsigned int id);

// A copy of the InstallDir setting (Common section; trailing separators removed at loading).
CString GetInstallDir();

// This user's private folder for the program log and the trace file: $TMPDIR (else /tmp) + "/kalvor-<uid>".
std::string UserTempFolderPath();
// Creates the folder with mode 0700 when missing and checks that it is a real folder of this user that no
// one else may enter (a wider mode of our own folder is narrowed). False with a message otherwise.
bool EnsureUserTempFolder(std::string& error);

// Opens a file for writing, created with mode 0600 or emptied, refusing a symbolic link at the path;
// null on failure (errno set).
std::FILE* OpenPrivateFileForWriting(const std::string& path);

// The text with the values of password assignments ("PWD=...", "Password = '...'", case-free, at a word
// start) replaced by "***", for texts that go into the log or the trace file.
std::string MaskPasswords(std::string text);

// The trace switch: on when the whole command line is "-v".
extern bool g_bTrace;

// The trace file: the TraceFile value of the Common section in the user's own scope of the registry, else
// KV_Error.Prot in UserTempFolderPath(). A user's own scope, because whoever may set the path chooses
// which file a trace run empties: the machine scope is writable by the whole office.
CString GetTraceFilePath();
// Creates or empties the trace file and opens it; its name, or the empty text when
// it cannot be opened (a missing folder, a link at the path).
CString OpenTraceFile();
// With the switch on and the file open: the text and a line feed, flushed at once. Otherwise nothing.
void TraceLine(const CString& text);
// With the switch on and the file open: closes it.
void CloseTraceFile();
