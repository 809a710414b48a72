// The German sentence above the drivers' English failure texts, from the texts as the drivers word them
// and from real failed connects.
#include "dblib/DriverFailureText.h"

#include "dblib/SQLDatabase.h"
#include "dblib/SQLResultCodes.h"
#include "fixtures/TestDatabase.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <odbcinst.h>

#include <string>

namespace {

// Checks DriverFailureText, which puts a German sentence and a line break above a driver's text
// when it recognises the failure, and otherwise gives back the text alone. Two tests feed it fixed
// pairs of state and text; the other two provoke real failures through CSQLDatabase and look at
// the record that LoadDiagnostics fills. Both kinds compare with the constants that start here, so
// a sentence reworded in the library has to be reworded here too.
const std::string kWrongPassword = "Die Datenbank hat die Anmeldung abgelehnt: Benutzername oder Passwort ist falsch.";
const std::string kUnreachable = "Der Datenbankserver ist nicht erreichbar.";
const std::string kNoAnswer = "Der Datenbankserver antwortet nicht (Zeitüberschreitung).";
const std::string kNoDataSource = "Die Datenquelle ist auf diesem Computer nicht eingerichtet.";
const std::string kBusy =
    "Die Datenbank wird gerade von einem anderen Benutzer bearbeitet. Bitte versuchen Sie es gleich noch einmal.";
const std::string kEnded = "Die Verbindung zur Datenbank wurde beendet.";
const std::string kHostNotAllowed =
    "Der Datenbankserver lässt diesen Computer nicht zu: In seiner Datei pg_hba.conf steht keine Zeile für diesen "
    "Computer. Der Administrator des Servers trägt dort eine Zeile für die Adresse dieses Computers (mit Datenbank und "
    "Benutzer) ein und lässt den Server seine Einstellungen neu laden.";

// The state alone cannot choose the sentence: 08001 appears here with four different ones (wrong
// password, computer not allowed, unreachable, no answer), and HY000 stands both for a locked
// SQLite file and for a connection that the server closed. The wording of the driver's text has to
// decide between them.
TEST(DriverFailureText, KnownFailuresGetAGermanSentenceAboveTheDriversText)
{
    const struct Case {
        const char* state;
        const char* driverText;
        const std::string& sentence;
    } cases[] = {
        {"08001",
         "connection to server at \"127.0.0.1\", port 5432 failed: FATAL:  password authentication failed for user "
         "\"kalvor\"",
         kWrongPassword},
        {"28P01", "FATAL: Passwort-Authentifizierung für Benutzer »kalvor« fehlgeschlagen", kWrongPassword},
        // The server refuses a computer that its access file does not name with a refused login's state.
        {"08001",
         "connection to server at \"10.1.1.9\", port 5432 failed: FATAL:  no pg_hba.conf entry for host \"10.1.1.5\", "
         "user \"kalvor\", database \"kalvor\", no encryption",
         kHostNotAllowed},
        {"28000",
         "FATAL:  no pg_hba.conf entry for host \"10.1.1.5\", user \"kalvor\", database \"kalvor\", SSL off",
         kHostNotAllowed},
        {"28000", "FATAL:  pg_hba.conf rejects connection for host \"10.1.1.5\", user \"kalvor\", database \"kalvor\"",
         kHostNotAllowed},
        {"08001",
         "connection to server at \"10.1.1.9\", port 5432 failed: Connection refused\n\tIs the server running on "
         "that host and accepting TCP/IP connections?",
         kUnreachable},
        {"08001", "could not translate host name \"server\" to address: Name or service not known", kUnreachable},
        {"08001", "connection to server at \"10.1.1.9\", port 5432 failed: timeout expired", kNoAnswer},
        {"HYT00", "[unixODBC]Timeout expired", kNoAnswer},
        {"IM002", "[unixODBC][Driver Manager]Data source name not found and no default driver specified", kNoDataSource},
        {"HY000", "[SQLite]database is locked (5)", kBusy},
        {"55P03", "ERROR: canceling statement due to lock timeout", kBusy},
        {"08S01", "FATAL: terminating connection due to administrator command", kEnded},
        {"HY000",
         "server closed the connection unexpectedly\n\tThis probably means the server terminated abnormally",
         kEnded},
    };
    for (const Case& c : cases) {
        // Names the driver's text in a failure message; the cases share the same two checks, so
        // the source position would not tell which one failed.
        SCOPED_TRACE(c.driverText);
        // The whole result is compared, so the driver's text must follow unchanged, with the line
        // breaks and tabs that some of these texts contain.
        EXPECT_EQ(DriverFailureText(c.state, c.driverText), c.sentence + "\n" + c.driverText);
        // Read a second time (a text handed on), the sentence stays single.
        EXPECT_EQ(DriverFailureText(c.state, DriverFailureText(c.state, c.driverText)),
                  c.sentence + "\n" + c.driverText);
    }
}

TEST(DriverFailureText, AnUnknownFailureKeepsTheDriversTextAlone)
{
    // An unrecognised text comes back without a sentence and without a line break above it, so the
    // empty text stays empty.
    for (const char* text : {"ERROR: duplicate key value violates unique constraint \"pk\"",
                             "[SQLite]no such table: Kunden (1)", ""})
        EXPECT_EQ(DriverFailureText("HY000", text), text);
}

// Tries to connect with a new database object and hands back the record by value, because the
// object it was loaded from is destroyed on return. The check is an EXPECT, since googletest's
// ASSERT macros work only in functions that return void; a connect that succeeds is reported with
// its data source and the caller still gets a record.
CSQLErrorInfo FailedConnect(const std::string& dsn, const std::string& user, const std::string& password)
{
    CSQLDatabase database;
    EXPECT_NE(database.Connect(dsn, user, password), kResultOk) << dsn;
    CSQLErrorInfo record;
    database.LoadDiagnostics(&record);
    return record;
}

// What a connect that fails reads from the driver manager and the drivers themselves.
TEST(DriverFailureText, AFailedConnectReportsTheGermanSentenceWithTheDriversTextBeneath)
{
    const CSQLErrorInfo missing = FailedConnect("KALV_GIBT_ES_NICHT", "kalvor", "x");
    // rfind with position 0 can match only at the very start, so a result of 0 means that the text
    // begins with the sentence and its line break.
    EXPECT_EQ(missing.text.rfind(kNoDataSource + "\n", 0), 0u) << missing.text;
    EXPECT_NE(missing.text.find("Data source name not found"), std::string::npos) << missing.text;

    // A loopback port bound by this test but not listening: nobody answers there.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The port stays 0 in the zeroed address, which makes bind pick a free one; getsockname then
    // writes the chosen port back into the same structure.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length), 0);
    // The port is in network byte order, so ntohs turns it back before it is written as text.
    kvtest::RegisterDataSource("KALV_NIEMAND", {{"Driver", "PostgreSQL Unicode"},
                                                {"Servername", "127.0.0.1"},
                                                {"Port", std::to_string(ntohs(address.sin_port))},
                                                {"Database", "kalvor"}});
    // The socket is closed only after this connect has failed. While it is bound, no other program
    // can take the port and answer on it.
    const CSQLErrorInfo refused = FailedConnect("KALV_NIEMAND", "kalvor", "x");
    ::close(fd);
    EXPECT_EQ(refused.text.rfind(kUnreachable + "\n", 0), 0u) << refused.text;
}

// The server ending a workstation's connection (an administrator, a restart) is said in German.
TEST(DriverFailureText, AConnectionThePostgreSQLServerEndedIsSaidInGerman)
{
    if (!kvtest::PostgresAvailable())
        GTEST_SKIP() << "no PostgreSQL cluster (run through ctest, which starts one)";
    const kvtest::TestDatabase db = kvtest::CreateTestDatabase(kvtest::Engine::PostgreSQL);
    {
        // The inner scope destroys both connection objects before the test database is dropped; a
        // plain DROP DATABASE fails in PostgreSQL while other sessions use the database.
        CSQLDatabase database;
        ASSERT_EQ(database.Connect(db.dsn, db.user, db.password), kResultOk);
        kvtest::RawConnection admin(db);
        // Ends the sessions of this test's database only, and spares the one that runs the query,
        // which would otherwise cut itself off before it could report success.
        ASSERT_TRUE(admin.Exec("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = '" + db.name +
                               "' AND pid <> pg_backend_pid()"))
            << admin.LastError();
        // The client side learns of the ended session when it next uses the connection, so a plain
        // SELECT is enough to bring out the failure.
        EXPECT_NE(database.ExecuteSQL("SELECT 1"), kResultOk);
        CSQLErrorInfo record;
        database.LoadDiagnostics(&record);
        EXPECT_EQ(record.text.rfind(kEnded + "\n", 0), 0u) << record.text;
        // The + 1 is the line break after the sentence; a longer text has something beneath it.
        EXPECT_GT(record.text.size(), kEnded.size() + 1) << "the driver's own text is kept";
    }
    kvtest::DropTestDatabase(db);
}

} // namespace
