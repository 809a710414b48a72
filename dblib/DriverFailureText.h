#pragma once
// German words for the failures that the database drivers and the driver manager report in English: a
// wrong password, a server that cannot be reached or does not answer, a server that does not let this
// computer in, a data source that is not set up, a database busy with another user, a connection the
// server ended. The user reads the German sentence
// first; the driver's own text stays beneath it as the detail, for whoever has to look into it.

#include <string>

enum class DriverFailure {
    Other,             // nothing known: the driver's text stands alone
    WrongPassword,
    HostNotAllowed, // the server's access file (pg_hba.conf) has no line that lets this computer in
    ServerUnreachable,
    NoAnswer,
    DataSourceMissing,
    DriverMissing,
    DatabaseBusy,
    ConnectionEnded,
};

// The kind of a failure from its SQLSTATE and the driver's text.
DriverFailure ClassifyDriverFailure(const std::string& state, const std::string& driverText);

// The German sentence of a kind; empty for Other.
const char* DriverFailureSentence(DriverFailure kind);

// The text to show for a failure: the German sentence, a line end and the driver's text; the driver's text
// alone when the kind is not known or the text is German already.
std::string DriverFailureText(const std::string& state, const std::string& driverText);
