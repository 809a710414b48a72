#pragma once
// Error reporting and the program log. A failure fills the global ErrorRecord, goes as one line into the
// program log and is shown in the error box. The log lives from the program's start to its end in this
// user's private temp folder (UserTempFolderPath) as "Kalvor<seconds>.log"; every line starts with the
// time "%H:%M:%S" and is flushed at once.
//
// The box itself is a window and is shown through the handler set with SetErrorBoxHandler; without one
// (tests, the start before the windows exist) a report is only recorded and logged.

#include "platform/CString.h"

#include <ctime>
#include <string>

struct CErrorRecord {
    int number = 0;      // operating-system error, database error code, or -1 for the log's own failures
    bool warning = false; // a refusal of the rights layer, not an error
    CString message;     // what failed
    CString systemText;  // the system's text for the number, or "Betroffene Tabellen: " + table
    CString consequence; // what follows from it; may be empty
    // The message is the database driver's own text, as it gave it: the log has it, the box shows its German
    // sentence instead (DatabaseErrorSentence, dblib/DatabaseErrorText.h).
    bool databaseText = false;
};

extern CErrorRecord ErrorRecord;

// Opens the log and writes the start banner; true also when it was open already. On failure the record
// tells why and the result is false.
bool OpenLogFile();
// Writes the end banner and closes the log; false (record -1) when it was not open.
bool CloseLogFile();
// Appends "<time> <text>", the text formatted from format and arguments, with passwords masked
// (MaskPasswords, dblib/DatabaseErrorText.h); false (record -1) when the log is not open.
bool WriteLogLine(const char* format, ...) __attribute__((format(printf, 1, 2)));
bool IsLogFileOpen();
// The full path of the open log; empty while it is closed.
CString GetLogFilePath();

// The system's German text for an error number (errno), without a line end; empty for 0 and for numbers
// the system does not know (database codes).
CString FormatSystemMessage(int number);
// FormatSystemMessage of the record's number.
CString GetErrorSystemText();

// Writes the record as "F|W: number (message systemText consequence)" when the log is open.
void LogErrorRecord();
// Shows the record in the error box (through the handler; nothing without one).
void ShowErrorBox();

// Fills the record as an error with the number and the formatted message, logs it and shows it.
void ReportErrorCode(int number, const char* format, const char* consequence, ...)
    __attribute__((format(printf, 2, 4)));
// As ReportErrorCode with errno as it was at the call as the number.
void ReportError(const char* format, const char* consequence, ...) __attribute__((format(printf, 1, 3)));
// Fills the record for a database failure (system text "Betroffene Tabellen: " + tables), logs it, shows it.
void ReportDbError(int number, const CString& message, const CString& tables, bool warning);

// The seam to the error box window.
using ErrorBoxHandler = void (*)(const CErrorRecord& record);
// Sets the handler; returns the one before. Null: no box.
ErrorBoxHandler SetErrorBoxHandler(ErrorBoxHandler handler);
// What the box shows: its caption, the number ("%d") and the text ("%s\r\n%s\r\n\r\n%s" of message,
// system text and consequence; for a driver's text its DatabaseErrorSentence).
CString ErrorBoxCaption(const CErrorRecord& record);
CString ErrorBoxNumberText(const CErrorRecord& record);
CString ErrorBoxText(const CErrorRecord& record);

// The clock of the log's file name, banners and line times; null: the system's clock.
using LogClock = std::time_t (*)();
void SetLogClock(LogClock clock);
