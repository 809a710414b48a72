#include "dblib/ConnectFailure.h"

#include "dblib/MessageSocket.h"

#include <odbcinst.h>

#include <cstdlib>

namespace {

constexpr int kStandardPort = 5432;

std::string DataSourceValue(const CSQLString& dsn, const char* key)
{
    // As a connect looks it up: the user's file first, then the system's.
    UWORD previous = ODBC_BOTH_DSN;
    if (!SQLGetConfigMode(&previous))
        previous = ODBC_BOTH_DSN;
    SQLSetConfigMode(ODBC_BOTH_DSN);
    char value[256] = {0};
    SQLGetPrivateProfileString(dsn.c_str(), key, "", value, sizeof value, "odbc.ini");
    SQLSetConfigMode(previous);
    return value;
}

bool IsConnectionState(const std::string& state)
{
    return state.rfind("08", 0) == 0 || state == "HYT00" || state == "S1T00";
}

} // namespace

bool DatabaseServerAnswers(const std::string& host, int port, std::chrono::milliseconds timeout)
{
    CMessageClientSocket probe;
    const bool answers = probe.Connect(CString(host), port, timeout);
    probe.CloseIfConnected();
    return answers;
}

bool IsServerUnreachable(const CSQLString& dsn, const CSQLErrorInfo& record, std::chrono::milliseconds timeout)
{
    if (!IsConnectionState(record.command))
        return false;
    const std::string host = DataSourceValue(dsn, "Servername");
    // No server named: a file database, or a server on this computer's local socket, which the probe
    // cannot reach by TCP; the driver's own answer stands.
    if (host.empty() || host.front() == '/')
        return false;
    const std::string portText = DataSourceValue(dsn, "Port");
    char* end = nullptr;
    const long port = portText.empty() ? kStandardPort : std::strtol(portText.c_str(), &end, 10);
    if (!portText.empty() && (*end != '\0' || port < 1 || port > 65535))
        return false;
    return !DatabaseServerAnswers(host, static_cast<int>(port), timeout);
}
