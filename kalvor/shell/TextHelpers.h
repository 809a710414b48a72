#pragma once
// Small helpers of the whole program: numbers and dates as the texts that dialogs show and statements
// carry, the program's string table, the date texts of lists, rounding of amounts, the installation
// folder, and the trace file (a debugging aid switched on by the command line "-v").

#include "platform/CString.h"
#include "platform/OleDateTime.h"

#include <cstdio>
#include <string>

// "%d".
CString IntToStr(int value);
// "%.2f" with a decimal point whatever the locale, no thousands separator: 1234.5 gives "1234.50".
CString DoubleToStr(double value);
// "%d.%m.%Y": 05.03.2008. The empty text for a date that is not valid.
CString DateToStr(const COleDateTime& date);
// The empty text for a null pointer, else DateToStr of the value.
CString DatePtrToStr(const COleDateTime* date);

// The text of the program's string table with the id; "Text konnte nicht geladen werden!" when there is none.
CString LoadStr(unsigned int id);
// The string table itself (StringTable.cpp): the text of the id, or null.
const char* FindStringTableText(unsigned int id);

// A date text of a list, "dd.mm.yyyy hh:mm:ss", read by position: the day from the first two characters,
// the month between the first two ".", the year from the four characters after the second ".", then after
// one separator the hour (two characters), the minute (the two after the first ":") and the second (the
// last two characters after that ":", so "10:30" gives 10:30:30). Each part reads as atoi does; a text with
// only a date gives midnight; an impossible date gives a value whose status is invalid.
COleDateTime ParseDateTime(const CString& text);

// Three-way comparison of two date texts of a list (ParseDateTime) for its header sort: -1, 0 or 1, the
// order reversed when not ascending. Equal dates give 0 and texts that are no valid date sort together
// before every date (after them when descending), so that "less" = result < 0 is a strict weak order
// that a sort may rely on.
short CompareDateStrings(const CString& a, const CString& b, bool ascending);

// floor(x * 100 + 0.5) * 0.01: halves round up (2.125 gives 2.13, -0.125 gives -0.12).
double Round2(double value);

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
