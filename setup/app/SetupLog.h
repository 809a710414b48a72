#pragma once
// The installation log, Setup's one error state and the status sink of its steps.
//
// Everything Setup does is written line by line, each line beginning with the time, into
// "Kalvor_Install.log" in the user's private temp folder (never the shared one: other users could read or
// replace it); the final page of the wizard shows it. Lines are UTF-8 with Linux line ends.

#include "platform/CString.h"

// What failed last: the number (an errno value, -1 for Setup's own errors, or a caller's code), what
// failed, the system's text of the number and what happens now.
struct CSetupError {
    int nNumber = 0;
    CString strMessage;
    CString strSystemText;
    CString strConsequence;
};

CSetupError& SetupError();
// Set once an error was reported; the uninstall reads it.
extern bool g_bErrorReported;

// The log's path: the user's private temp folder + "/Kalvor_Install.log".
CString SetupLogPath();

// Creates (or empties) the log and writes its start banner; true at once when it is open already. False
// with the error state set when it cannot be created (nothing is shown: the caller does).
bool OpenLog();
// Writes one line: the time, a blank and the text formatted by printf rules. Data such as a path goes in
// as an argument ("%s"), never as the format, so a "%" in it stays. False with the error state set when
// the log is not open.
bool WriteLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Writes the end banner and closes the log; false with the error state set when it is closed already.
bool CloseLog();

// The system's German text for an errno value; empty for 0 and for numbers the system has no text for.
CString SystemErrorText(int number);

// Fills the error state, logs it, shows the error box and sets g_bErrorReported.
void ReportSetupError(int number, const char* format, const char* consequence, ...)
    __attribute__((format(printf, 2, 4)));
// ReportSetupError with errno at the call as the number.
void ReportLastError(const char* format, const char* consequence, ...) __attribute__((format(printf, 1, 3)));
// The error box for the current error state (nothing is logged).
void ShowSetupError();

// The status sink: each step reports what it does, and a failure after it; each report becomes a log
// line, a failure one naming the action that failed.
class CInstallStatus {
public:
    enum Status {
        Start = 1,
        Failed = 2,
        Text = 3,
        End = 4,
        CreateFolder = 5,
        CopyFile = 6,
        SaveSettings = 7,
        CreateShortcut = 8,
        CreateDataSource = 9,
        LoadSettings = 10,
        SaveFile = 11,
        RegisterFile = 14,
        CheckFiles = 51,
        ListFolder = 52,
        DeleteFolder = 53,
        CreateFile = 54
    };

    virtual ~CInstallStatus() = default;

    // Records the report (a report other than a failure also as the current action) and logs its text.
    virtual void Report(int status, int step, const CString& text, int error);
    // The log text of the current report.
    CString StatusText() const;

private:
    int m_nStatus = 0;
    int m_nStep = 0;
    int m_nError = 0;
    CString m_strText;
    int m_nActionStatus = 0;
    int m_nActionStep = 0;
    int m_nActionError = 0;
    CString m_strActionText;
};
