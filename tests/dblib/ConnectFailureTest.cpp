// Telling a database server that is not there from one that refuses the login: what the PostgreSQL
// driver reports for a port where nothing listens, and how that report is settled.
#include "dblib/ConnectFailure.h"

#include "dblib/SQLDatabase.h"
#include "dblib/SQLResultCodes.h"
#include "fixtures/TestDatabase.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <odbcinst.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// A loopback port held by a socket of this test: listening, it answers; bound only, nothing listens
// there and nobody else can start listening on it meanwhile.
class LoopbackPort {
public:
    explicit LoopbackPort(bool listening)
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
            || (listening && ::listen(m_fd, 4) != 0)
            || ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            ADD_FAILURE() << "no loopback port";
        port = ntohs(address.sin_port);
    }
    ~LoopbackPort() { ::close(m_fd); }
    LoopbackPort(const LoopbackPort&) = delete;
    LoopbackPort& operator=(const LoopbackPort&) = delete;

    int port = 0;

private:
    int m_fd = -1;
};

void RegisterServer(const std::string& dsn, int port, const std::string& database = "kalvor")
{
    kvtest::RegisterDataSource(dsn, {{"Driver", "PostgreSQL Unicode"},
                                     {"Servername", "127.0.0.1"},
                                     {"Port", std::to_string(port)},
                                     {"Database", database}});
}

CSQLErrorInfo FailedConnect(const std::string& dsn)
{
    CSQLDatabase database;
    const short code = database.Connect(dsn, "kalvor", "falsch");
    CSQLErrorInfo record;
    EXPECT_NE(code, kResultOk) << dsn;
    database.LoadDiagnostics(&record);
    return record;
}

TEST(ConnectFailure, AServerWhereNothingListensIsUnreachable)
{
    const LoopbackPort nothing(false);
    RegisterServer("KALV_TOT", nothing.port);
    const CSQLErrorInfo record = FailedConnect("KALV_TOT");
    // The driver's report says no more than "connection error", as it does for a wrong password.
    EXPECT_EQ(record.command, "08001") << record.text;
    EXPECT_TRUE(IsServerUnreachable("KALV_TOT", record)) << record.text;
    EXPECT_FALSE(DatabaseServerAnswers("127.0.0.1", nothing.port));
}

TEST(ConnectFailure, ARefusalFromAServerThatAnswersIsNoneAndNeitherIsAFileDatabase)
{
    const LoopbackPort nothing(false);
    const LoopbackPort listening(true);
    RegisterServer("KALV_TOT", nothing.port);
    RegisterServer("KALV_DA", listening.port);
    kvtest::RegisterDataSource("KALV_DATEI", {{"Driver", "SQLite3"},
                                              {"Database", kvtest::TestFolder() + "/fehlt/kalvor.db"}});
    EXPECT_TRUE(DatabaseServerAnswers("127.0.0.1", listening.port));

    const struct Case {
        const char* name;
        const char* dsn;
        const char* state;
    } cases[] = {
        {"server answers", "KALV_DA", "08001"},
        {"authorisation refused", "KALV_TOT", "28P01"},
        {"data source unknown", "KALV_FEHLT", "08001"},
        {"file database", "KALV_DATEI", "08001"},
        {"no connection state", "KALV_TOT", "HY000"},
    };
    for (const Case& c : cases)
        EXPECT_FALSE(IsServerUnreachable(c.dsn, CSQLErrorInfo(101, c.state, "Fehler"))) << c.name;
}

// The real server, asked for a database it does not have: the same state as a server that is down,
// but it answered, so a password prompt may still help.
TEST(ConnectFailure, ThePostgreSQLServerRefusingADatabaseIsReachable)
{
    if (!kvtest::PostgresAvailable())
        GTEST_SKIP() << "no PostgreSQL cluster (run through ctest, which starts one)";
    const kvtest::TestDatabase db = kvtest::CreateTestDatabase(kvtest::Engine::PostgreSQL);
    char port[32] = {0};
    SQLGetPrivateProfileString(db.dsn.c_str(), "Port", "", port, sizeof port, "odbc.ini");
    RegisterServer("KALV_OHNE_DB", std::atoi(port), "gibt_es_nicht");
    const CSQLErrorInfo record = FailedConnect("KALV_OHNE_DB");
    EXPECT_EQ(record.command, "08001") << record.text;
    EXPECT_FALSE(IsServerUnreachable("KALV_OHNE_DB", record)) << record.text;
    kvtest::DropTestDatabase(db);
}

} // namespace
