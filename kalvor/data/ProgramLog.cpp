/*
 * Keeps the process's single error record and its single open log. Each reporting function fills
 * ErrorRecord, then has it logged, then passes it to the box handler, so the handler sees the
 * record that was logged. The log functions share one file handle: OpenLogFile sets it,
 * WriteLogLine needs it and CloseLogFile clears it. A log function that fails describes its own
 * failure in the same record, without opening the box.
 */
#include "kalvor/data/ProgramLog.h"

#include "dblib/DatabaseErrorText.h"
#include "platform/PrivateFiles.h"
#include "platform/SystemMessage.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

CErrorRecord ErrorRecord;

namespace {

std::FILE* g_log = nullptr;
std::string g_logPath;
ErrorBoxHandler g_boxHandler = nullptr;
LogClock g_clock = nullptr;

const std::string kDashes(53, '-');

// Local time, from the set clock when there is one. strftime returns 0 when the result does not
// fit the 64 characters, and the caller then gets an empty string.
std::string FormatNow(const char* format)
{
    const std::time_t now = g_clock ? g_clock() : std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char buffer[64];
    const std::size_t n = std::strftime(buffer, sizeof buffer, format, &tm);
    return std::string(buffer, n);
}

// Formats in two passes: the first only measures, the second writes. A null format, an empty
// result and a formatting error (negative length) all give an empty string.
std::string FormatArgs(const char* format, va_list args)
{
    if (!format)
        return std::string();
    // The measuring pass uses up its argument list, so it works on a copy and args stays fresh for
    // the second pass.
    va_list copy;
    va_copy(copy, args);
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (length <= 0)
        return std::string();
    // One extra character for the terminating zero: a text of 4 characters needs a buffer of 5,
    // and 4 are returned.
    std::vector<char> buffer(static_cast<std::size_t>(length) + 1);
    std::vsnprintf(buffer.data(), buffer.size(), format, args);
    return std::string(buffer.data(), static_cast<std::size_t>(length));
}

// The log's own failures replace every field of the record but the warning flag.
void RecordLogFailure(int number, const std::string& message, const CString& systemText)
{
    ErrorRecord.number = number;
    ErrorRecord.message = CString(message);
    ErrorRecord.systemText = systemText;
    ErrorRecord.consequence.Empty();
}

void Report(int number, bool warning, const CString& message, const CString& systemText, const CString& consequence)
{
    ErrorRecord.number = number;
    ErrorRecord.warning = warning;
    ErrorRecord.message = message;
    ErrorRecord.systemText = systemText;
    ErrorRecord.consequence = consequence;
    // The record is reused, so a flag left by an earlier ReportDbError must be cleared, or
    // ErrorBoxText would replace this message with a database sentence.
    ErrorRecord.databaseText = false;
    LogErrorRecord();
    ShowErrorBox();
}

} // namespace

bool OpenLogFile()
{
    // A second call keeps the open file and writes no second banner.
    if (g_log)
        return true;
    // %S is the second within the minute: a start at 14:05:07 gives Kalvor07.log, so names repeat
    // between runs.
    const std::string path = UserTempFolderPath() + FormatNow("/Kalvor%S.log");
    std::string folderError;
    std::FILE* file = nullptr;
    int error = 0;
    if (!EnsureUserTempFolder(folderError))
        error = errno;
    else if (!(file = OpenPrivateFileForWriting(path)))
        error = errno;
    if (!file) {
        // A failure that left errno at 0 still needs an error number, since 0 has no system text.
        if (error == 0)
            error = EPERM;
        RecordLogFailure(error, "Die Protokolldatei '" + path + "' konnte nicht erstellt werden.", FormatSystemMessage(error));
        return false;
    }
    // Must be set before the banner, because WriteLogLine refuses to write without an open file.
    g_log = file;
    g_logPath = path;
    const std::string stamp = FormatNow("%d.%m.%Y um %H:%M:%S");
    WriteLogLine("%s", kDashes.c_str());
    WriteLogLine("Protokollstart am %s", stamp.c_str());
    WriteLogLine("%s", kDashes.c_str());
    WriteLogLine("%s", "");
    return true;
}

bool CloseLogFile()
{
    if (!g_log) {
        RecordLogFailure(-1, "Die Protokolldatei ist bereits geschlossen.", CString());
        return false;
    }
    // The end banner has to go out before the handle is cleared.
    const std::string stamp = FormatNow("%d.%m.%Y um %H:%M:%S");
    WriteLogLine("Protokollende am %s", stamp.c_str());
    WriteLogLine("%s", kDashes.c_str());
    std::fclose(g_log);
    g_log = nullptr;
    g_logPath.clear();
    return true;
}

bool WriteLogLine(const char* format, ...)
{
    if (!g_log) {
        RecordLogFailure(-1, "Die Protokolldatei ist nicht offen.", CString());
        return false;
    }
    va_list args;
    va_start(args, format);
    const std::string text = FormatArgs(format, args);
    va_end(args);
    // Masking runs on the finished text, so it also covers what came in through the arguments.
    const std::string line = FormatNow("%H:%M:%S") + " " + MaskPasswords(text) + "\n";
    std::fputs(line.c_str(), g_log);
    std::fflush(g_log);
    return true;
}

bool IsLogFileOpen()
{
    return g_log != nullptr;
}

CString GetLogFilePath()
{
    return CString(g_logPath);
}

CString FormatSystemMessage(int number)
{
    return CString(SystemMessageText(number));
}

CString GetErrorSystemText()
{
    // Looked up anew from the number; the record's systemText may hold table names instead.
    return FormatSystemMessage(ErrorRecord.number);
}

void LogErrorRecord()
{
    if (!g_log)
        return; // the box that follows shows the report; a "log not open" record would replace it
    // Error 2 becomes "F: 2 (message systemText consequence)". An empty consequence leaves a space
    // before the bracket.
    WriteLogLine("%s: %d (%s %s %s)", ErrorRecord.warning ? "W" : "F", ErrorRecord.number,
                 ErrorRecord.message.GetString(), ErrorRecord.systemText.GetString(),
                 ErrorRecord.consequence.GetString());
}

void ShowErrorBox()
{
    if (g_boxHandler)
        g_boxHandler(ErrorRecord);
}

void ReportErrorCode(int number, const char* format, const char* consequence, ...)
{
    va_list args;
    // The variable arguments belong to format, though consequence stands between them; consequence
    // is taken literally.
    va_start(args, consequence);
    const std::string message = FormatArgs(format, args);
    va_end(args);
    Report(number, false, CString(message), FormatSystemMessage(number), CString(consequence));
}

void ReportError(const char* format, const char* consequence, ...)
{
    const int number = errno; // before formatting, which may change it
    va_list args;
    va_start(args, consequence);
    const std::string message = FormatArgs(format, args);
    va_end(args);
    // The finished message is taken as it stands: "%" in it is never formatted a second time.
    Report(number, false, CString(message), FormatSystemMessage(number), CString(consequence));
}

void ReportDbError(int number, const CString& message, const CString& tables, bool warning)
{
    ErrorRecord.number = number;
    ErrorRecord.warning = warning;
    ErrorRecord.message = message;
    ErrorRecord.systemText = "Betroffene Tabellen: " + tables;
    ErrorRecord.consequence = CString();
    // A refusal of the rights layer is its own German text; anything else comes from the driver.
    ErrorRecord.databaseText = !warning;
    LogErrorRecord();
    ShowErrorBox();
}

ErrorBoxHandler SetErrorBoxHandler(ErrorBoxHandler handler)
{
    // The previous handler is returned so that a caller can put it back later.
    const ErrorBoxHandler previous = g_boxHandler;
    g_boxHandler = handler;
    return previous;
}

CString ErrorBoxCaption(const CErrorRecord& record)
{
    return CString(record.warning ? "Kalvor Warnung" : "Kalvor Fehler");
}

CString ErrorBoxNumberText(const CErrorRecord& record)
{
    return CString(std::to_string(record.number));
}

CString ErrorBoxText(const CErrorRecord& record)
{
    // Only the returned text is translated; the record keeps the driver's wording.
    const CString message = record.databaseText ? CString(DatabaseErrorSentence(record.message.Str())) : record.message;
    return message + "\r\n" + record.systemText + "\r\n\r\n" + record.consequence;
}

void SetLogClock(LogClock clock)
{
    g_clock = clock;
}
