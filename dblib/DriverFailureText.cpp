#include "dblib/DriverFailureText.h"

#include "dblib/ConnectFailure.h"

#include <cctype>
#include <initializer_list>
#include <string_view>

namespace {

// Whether the lower-cased text holds one of the (lower-case) phrases.
bool Mentions(const std::string& lowerText, std::initializer_list<std::string_view> phrases)
{
    for (const std::string_view phrase : phrases)
        if (lowerText.find(phrase) != std::string::npos)
            return true;
    return false;
}

bool StartsWith(const std::string& state, std::string_view prefix)
{
    return state.rfind(prefix, 0) == 0;
}

} // namespace

DriverFailure ClassifyDriverFailure(const std::string& state, const std::string& driverText)
{
    // The drivers' texts are English (or already German, which matches none of the phrases).
    std::string text = driverText;
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // The driver manager's own states, whatever the text says.
    if (state == "IM002" || Mentions(text, {"data source name not found"}))
        return DriverFailure::DataSourceMissing;
    if (state == "IM003" || Mentions(text, {"can't open lib", "driver could not be loaded"}))
        return DriverFailure::DriverMissing;
    // Before the password: the server refuses such a computer with the state of a refused login, but no
    // password would help.
    if (Mentions(text, {"no pg_hba.conf entry", "pg_hba.conf rejects connection"}))
        return DriverFailure::HostNotAllowed;
    // The PostgreSQL driver reports a refused password as 08001 with libpq's text.
    if (StartsWith(state, "28") ||
        Mentions(text, {"password authentication failed", "authentication failed for user", "no password supplied",
                        "fe_sendauth"}))
        return DriverFailure::WrongPassword;
    // Before the timeouts: a lock that was not granted in time is a busy database, not a silent server.
    if (state == "55P03" || state == "40P01" ||
        Mentions(text, {"database is locked", "database table is locked", "lock timeout", "could not obtain lock",
                        "deadlock detected"}))
        return DriverFailure::DatabaseBusy;
    if (state == "HYT00" || state == "HYT01" || state == "S1T00" ||
        Mentions(text, {"timeout expired", "timed out"}))
        return DriverFailure::NoAnswer;
    if (Mentions(text, {"connection refused", "could not connect to server", "could not translate host name",
                        "no route to host", "network is unreachable", "name or service not known"}))
        return DriverFailure::ServerUnreachable;
    if (state == "08S01" || state == "08003" || state == "57P01" ||
        Mentions(text, {"terminating connection", "server closed the connection", "connection to server was lost",
                        "no connection to the server", "could not send data to server",
                        "could not receive data from server"}))
        return DriverFailure::ConnectionEnded;
    return DriverFailure::Other;
}

const char* DriverFailureSentence(DriverFailure kind)
{
    switch (kind) {
    case DriverFailure::WrongPassword:
        return "Die Datenbank hat die Anmeldung abgelehnt: Benutzername oder Passwort ist falsch.";
    case DriverFailure::HostNotAllowed:
        return "Der Datenbankserver lässt diesen Computer nicht zu: In seiner Datei pg_hba.conf steht keine Zeile "
               "für diesen Computer. Der Administrator des Servers trägt dort eine Zeile für die Adresse dieses "
               "Computers (mit Datenbank und Benutzer) ein und lässt den Server seine Einstellungen neu laden.";
    case DriverFailure::ServerUnreachable:
        return kServerUnreachableText;
    case DriverFailure::NoAnswer:
        return "Der Datenbankserver antwortet nicht (Zeitüberschreitung).";
    case DriverFailure::DataSourceMissing:
        return "Die Datenquelle ist auf diesem Computer nicht eingerichtet.";
    case DriverFailure::DriverMissing:
        return "Der Datenbanktreiber der Datenquelle ist nicht installiert.";
    case DriverFailure::DatabaseBusy:
        return "Die Datenbank wird gerade von einem anderen Benutzer bearbeitet. Bitte versuchen Sie es gleich "
               "noch einmal.";
    case DriverFailure::ConnectionEnded:
        return "Die Verbindung zur Datenbank wurde beendet.";
    case DriverFailure::Other:
        break;
    }
    return "";
}

std::string DriverFailureText(const std::string& state, const std::string& driverText)
{
    const std::string sentence = DriverFailureSentence(ClassifyDriverFailure(state, driverText));
    // A text that carries the sentence already (read twice) gets it only once.
    if (sentence.empty() || driverText.rfind(sentence, 0) == 0)
        return driverText;
    return sentence + "\n" + driverText;
}
