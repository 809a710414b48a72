#pragma once
// The trace file: a debugging aid switched on by the command line "-v". Every traced line goes into the
// file at once, with passwords masked.

#include "platform/CString.h"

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
