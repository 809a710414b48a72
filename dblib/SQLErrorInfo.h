#pragma once
// CSQLErrorInfo: the library's error record. A record that reports success holds code 0, an empty
// command and kSqlSuccessText; every database object keeps one as its last error and starts with it.

#include "dblib/SQLString.h"

#include <utility>

// Text of a record that reports success.
inline constexpr const char* kSqlSuccessText = "Operation erfolgreich durchgeführt.";
// Text that LoadDiagnostics leaves (with code 0, empty command) when it finds no details.
inline constexpr const char* kSqlNoDetailsText = "Fehlerinformationen konnten nicht geladen werden!";

class CSQLErrorInfo {
public:
    // A success record.
    CSQLErrorInfo() : code(0), text(kSqlSuccessText) {}
    CSQLErrorInfo(int errorCode, CSQLString errorCommand, CSQLString errorText)
        : code(errorCode), command(std::move(errorCommand)), text(std::move(errorText))
    {
    }

    // Back to the success values.
    void SetSuccess()
    {
        code = 0;
        command = "";
        text = kSqlSuccessText;
    }
    // The values LoadDiagnostics leaves when it finds no details.
    void SetNoDetails()
    {
        code = 0;
        command = "";
        text = kSqlNoDetailsText;
    }

    // The driver's native error code for an ODBC failure, or a negative result code of the library.
    int code;
    // The five-character SQLSTATE for an ODBC failure, else the name of the failed operation
    // ("SELECT", "EXEC COMMAND"); empty when nothing is known.
    CSQLString command;
    // The message text.
    CSQLString text;
};
