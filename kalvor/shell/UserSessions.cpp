#include "kalvor/shell/UserSessions.h"

#include "dblib/Resultset.h"
#include "dblib/SQLResultCodes.h"
#include "dblib/SqlText.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <vector>

namespace {

// kill(pid, 0) asks without sending: EPERM means the process exists but belongs to someone else.
bool ProcessRuns(int pid)
{
    if (pid <= 0)
        return false;
    return ::kill(pid, 0) == 0 || errno == EPERM;
}

std::string Seconds(std::time_t t)
{
    return std::to_string(static_cast<long long>(t));
}

// ISO text, which both engines read into a timestamp column.
std::string IsoTime(std::time_t t)
{
    std::tm local {};
    localtime_r(&t, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

}  // namespace

std::string CUserSessions::HostName()
{
    char name[HOST_NAME_MAX + 1] = {0};
    if (::gethostname(name, sizeof name - 1) != 0)
        return "localhost";
    return name;
}

std::time_t CUserSessions::Now() const
{
    return m_clock ? m_clock() : std::time(nullptr);
}

bool CUserSessions::Begin(ISQLDatabase& db, int uid)
{
    m_db = &db;
    m_uid = uid;
    m_sessionId = -1;
    if (m_host.empty())
        m_host = HostName();
    if (m_pid < 0)
        m_pid = static_cast<int>(::getpid());
    RemoveDeadRows(db);
    if (!Insert()) {
        m_db = nullptr;
        return false;
    }
    return true;
}

bool CUserSessions::Insert()
{
    const std::time_t now = Now();
    long id = -1;
    const short code =
        m_db->InsertGetId(kSessionsTable, "UID, Host, Pid, Started, LastSeen",
                          std::to_string(m_uid) + ", " + SqlLiteral(m_host) + ", " + std::to_string(m_pid) + ", " +
                              SqlLiteral(IsoTime(now)) + ", " + Seconds(now),
                          &id);
    if (code != kResultOk || id < 0)
        return false;
    m_sessionId = id;
    return true;
}

void CUserSessions::RemoveDeadRows(ISQLDatabase& db)
{
    const std::time_t cutoff = Now() - static_cast<std::time_t>(kExpiry.count());
    db.Delete(kSessionsTable, "LastSeen < " + Seconds(cutoff));

    CResultset rows;
    if (db.Select(kSessionsTable, "SessionId, Pid", "Host = " + SqlLiteral(m_host), "", &rows) != kResultOk)
        return;
    std::vector<long> dead;
    while (rows.MoveNext()) {
        const long id = rows.GetLong("SessionId", -1);
        const int pid = rows.GetInt("Pid", -1);
        if (id == m_sessionId || pid == m_pid)
            continue;
        if (!(m_probe ? m_probe(pid) : ProcessRuns(pid)))
            dead.push_back(id);
    }
    for (const long id : dead)
        db.Delete(kSessionsTable, "SessionId = " + std::to_string(id));
}

bool CUserSessions::Touch()
{
    if (!m_db)
        return false;
    // A heartbeat inside a transaction that a user action holds open would become part of it.
    if (m_db->GetTransactionMode() != 0)
        return false;
    const short code =
        m_db->Update(kSessionsTable, "LastSeen = " + Seconds(Now()), "SessionId = " + std::to_string(m_sessionId));
    const bool gone = code == kResultNoData || (code == kResultOk && m_db->GetRowCount() == 0);
    if (!gone)
        return false;
    return Insert();
}

int CUserSessions::End()
{
    if (!m_db)
        return 0;
    ISQLDatabase& db = *m_db;
    m_db = nullptr;
    db.Delete(kSessionsTable, "SessionId = " + std::to_string(m_sessionId));
    m_sessionId = -1;
    RemoveDeadRows(db);

    CResultset rows;
    if (db.Select(kSessionsTable, "SessionId", "UID = " + std::to_string(m_uid), "", &rows) != kResultOk)
        return 0;
    int others = 0;
    while (rows.MoveNext())
        ++others;
    return others;
}
