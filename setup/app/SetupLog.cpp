/*
 * Keeps Setup's log file and its one shared error state, and turns failures and installation
 * progress into German text. A reported error runs through ReportV, which formats the message,
 * logs it, stores it in SetupError and then shows it in a box. Progress runs through
 * CInstallStatus::Report, which stores the step and logs the sentence StatusText builds for it.
 * OpenLog has to succeed before WriteLog or CloseLog can; until then both return false and
 * overwrite the shared error state.
 */
#include "setup/app/SetupLog.h"

#include "setup/app/SetupFehlerDlg.h"

#include "platform/PrivateFiles.h"
#include "platform/SystemMessage.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

// Set by ReportV once its box has closed, and not reset here. Failures of OpenLog, WriteLog and
// CloseLog fill SetupError but leave this flag alone.
bool g_bErrorReported = false;

namespace {

// Null means closed: OpenLog, WriteLog and CloseLog decide by this pointer alone.
std::FILE* g_log = nullptr;

constexpr const char* kDashes = "-----------------------------------------------------";

// Formats in two passes, first measuring, then writing. An empty result and a formatting error
// both come back as an empty string.
CString FormatV(const char* format, va_list arguments)
{
    va_list copy;
    // The measuring pass uses up its argument list, so it gets a copy and the original stays valid
    // for the second pass.
    va_copy(copy, arguments);
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (length <= 0)
        return CString();
    // vsnprintf's length leaves out the terminating zero: "42" measures 2 and needs 3 bytes.
    std::vector<char> buffer(static_cast<std::size_t>(length) + 1);
    std::vsnprintf(buffer.data(), buffer.size(), format, arguments);
    return CString(buffer.data());
}

CString Now(const char* format)
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // The longest format used here, date and time with " um " between, gives 22 characters; a
    // longer one must still fit in 64 with its zero.
    char text[64];
    std::strftime(text, sizeof text, format, &local);
    return CString(text);
}

void SetError(int number, const CString& message, const CString& systemText, const CString& consequence)
{
    SetupError() = CSetupError{number, message, systemText, consequence};
}

// The consequence is used as it stands, without formatting, and must not be null because it is
// logged through %s.
void ReportV(int number, const char* format, const char* consequence, va_list arguments)
{
    const CString message = FormatV(format, arguments);
    const CString systemText = SystemErrorText(number);
    // Logged before the error state is set: a log that is not open sets its own error, which must not
    // replace the one the box is about to show.
    WriteLog("FEHLER - Nummer: %d (%s %s %s)", number, message.GetString(), systemText.GetString(), consequence);
    SetError(number, message, systemText, CString(consequence));
    ShowSetupError();
    g_bErrorReported = true;
}

}  // namespace

CSetupError& SetupError()
{
    static CSetupError error;
    return error;
}

CString SetupLogPath()
{
    return CString((UserTempFolderPath() + "/Kalvor_Install.log").c_str());
}

bool OpenLog()
{
    // A second call keeps the open file and writes no new header.
    if (g_log)
        return true;
    const CString path = SetupLogPath();
    std::string problem;
    // Cleared so that a value left by some earlier call is not reported as the reason; if the
    // failure sets none, EACCES stands in below.
    errno = 0;
    if (EnsureUserTempFolder(problem))
        g_log = OpenPrivateFileForWriting(path.Str());
    if (!g_log) {
        const int number = errno != 0 ? errno : EACCES;
        CString message("Die Protokolldatei '");
        message += path + "' konnte nicht erstellt werden.";
        SetError(number, message, SystemErrorText(number), CString("Das Setup-Programm wird wieder beendet."));
        return false;
    }
    WriteLog("%s", kDashes);
    WriteLog("Protokollstart am %s", Now("%d.%m.%Y um %H:%M:%S").GetString());
    WriteLog("%s", kDashes);
    WriteLog("%s", "");
    return true;
}

bool WriteLog(const char* format, ...)
{
    if (!g_log) {
        SetError(-1, CString("Die Protokolldatei ist nicht offen."), CString(), CString());
        return false;
    }
    va_list arguments;
    va_start(arguments, format);
    const CString text = FormatV(format, arguments);
    va_end(arguments);
    std::fprintf(g_log, "%s %s\n", Now("%H:%M:%S").GetString(), text.GetString());
    // Flushed after each line, so that the lines written so far survive a crash of Setup.
    std::fflush(g_log);
    return true;
}

bool CloseLog()
{
    if (!g_log) {
        SetError(-1, CString("Die Protokolldatei ist bereits geschlossen."), CString(), CString());
        return false;
    }
    WriteLog("Protokollende am %s", Now("%d.%m.%Y um %H:%M:%S").GetString());
    WriteLog("%s", kDashes);
    std::fclose(g_log);
    // Lets OpenLog start again, and makes a second CloseLog return false instead of closing the
    // file twice.
    g_log = nullptr;
    return true;
}

CString SystemErrorText(int number)
{
    return CString(SystemMessageText(number));
}

// The values for format come after consequence: format "Datei %s", consequence "Abbruch." and then
// "a.txt" give the message "Datei a.txt".
void ReportSetupError(int number, const char* format, const char* consequence, ...)
{
    va_list arguments;
    va_start(arguments, consequence);
    ReportV(number, format, consequence, arguments);
    va_end(arguments);
}

void ReportLastError(const char* format, const char* consequence, ...)
{
    // Read before anything else, since formatting and logging may change errno. The caller's
    // argument expressions run even earlier, so they must not change it either.
    const int number = errno;
    va_list arguments;
    va_start(arguments, consequence);
    ReportV(number, format, consequence, arguments);
    va_end(arguments);
}

void ShowSetupError()
{
    const CSetupError& error = SetupError();
    CSetupFehlerDlg box;
    // -1 marks an error of Setup's own, which has no number to show.
    box.SetTexts(error.nNumber == -1 ? CString() : CString(std::to_string(error.nNumber).c_str()),
                 error.strMessage + "\n" + error.strSystemText + "\n\n" + error.strConsequence);
    box.exec();
}

void CInstallStatus::Report(int status, int step, const CString& text, int error)
{
    // A failure leaves the last action in place, so that StatusText can tell what failed. Any
    // other report replaces it, even a plain Text: a failure right after that reads "Unbekannter
    // Status".
    if (status != Failed) {
        m_nActionStatus = status;
        m_nActionStep = step;
        m_strActionText = text;
        m_nActionError = error;
    }
    m_nStatus = status;
    m_nStep = step;
    m_strText = text;
    m_nError = error;
    // Passed as an argument, not as the format, because a percent sign in a file name would
    // otherwise be taken for a conversion.
    WriteLog("%s", StatusText().GetString());
}

CString CInstallStatus::StatusText() const
{
    switch (m_nStatus) {
    case Start:
        return CString("Installationsstart...");
    case Text:
        return m_strText;
    case End:
        return CString("Installationsende");
    case CreateFolder:
        return "Ordner (" + m_strText + ") erstellen...";
    case CopyFile:
        return "Datei (" + m_strText + ") kopieren...";
    case SaveSettings:
        return CString("Einstellungen sichern...");
    case CreateShortcut:
        return CString("Verknüpfung erstellen...");
    case CreateDataSource:
        return CString("ODBC Verbindung erstellen...");
    case LoadSettings:
        return CString("Einstellungen laden...");
    case SaveFile:
        return CString("Datei speichern...");
    case RegisterFile:
        return "Datei (" + m_strText + ") registrieren...";
    case CheckFiles:
        return CString("Vorhandene Dateien überprüfen...");
    case ListFolder:
        return "Dateien aus dem Ordner (" + m_strText + ") auflisten...";
    case DeleteFolder:
        return "Ordner (" + m_strText + ") löschen...";
    case CreateFile:
        return CString("Datei erstellen...");
    case Failed:
        break;
    default:
        return CString("Unbekannter Status");
    }
    const CString system = SystemErrorText(m_nError);
    // Wording follows the remembered action, the error number the failure itself. CopyFile with
    // "a.txt", then Failed with "/opt/x", gives "Die Datei a.txt konnte nicht nach /opt/x kopiert
    // werden.", so a failed copy must be reported with its target as text. CheckFiles also names
    // the failure's own text.
    switch (m_nActionStatus) {
    case CreateFolder:
        return "Der Ordner " + m_strActionText + " konnte nicht erstellt werden. " + system;
    case CopyFile:
        return "Die Datei " + m_strActionText + " konnte nicht nach " + m_strText + " kopiert werden. " + system;
    case SaveSettings:
        return "Die Einstellung konnte nicht gesetzt werden. " + system;
    case CreateShortcut:
        return "Die Verknüpfung konnte nicht erstellt werden. " + system;
    case CreateDataSource:
        return "Die ODBC-Verbindung " + m_strActionText + " konnte nicht eingerichtet werden. " + system;
    case RegisterFile:
        return "Die Datei (" + m_strActionText + ") konnte nicht registriert werden.";
    case CheckFiles:
        return "Bei der Überprüfung der Datei (" + m_strText + ") ist ein Fehler aufgetreten.";
    default:
        return CString("Unbekannter Status");
    }
}
