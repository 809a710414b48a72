#include "kalvor/shell/UserSessions.h"

#include "dblib/SQLResultCodes.h"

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
    long id = -1;
    m_lastRenewal = Now();
    if (CSessionsService(*m_db).Insert(m_uid, m_host, m_pid, m_lastRenewal, &id) != kResultOk || id < 0)
        return false;
    m_sessionId = id;
    return true;
}

void CUserSessions::RemoveDeadRows(ISQLDatabase& db)
{
    CSessionsService(db).DeleteSeenLongerAgo(kExpiry);
    RemoveRowsOfEndedProcesses(db);
}

void CUserSessions::RemoveRowsOfEndedProcesses(ISQLDatabase& db)
{
    CSessionsService sessions(db);
    std::vector<SSessionRow> rows;
    if (sessions.ListOfHost(m_host, &rows) != kResultOk)
        return;
    std::vector<long> dead;
    for (const SSessionRow& row : rows) {
        if (row.sessionId == m_sessionId || row.pid == m_pid)
            continue;
        if (!(m_probe ? m_probe(row.pid) : ProcessRuns(row.pid)))
            dead.push_back(row.sessionId);
    }
    for (const long id : dead)
        sessions.Delete(id);
}

bool CUserSessions::Touch()
{
    if (!m_db)
        return false;
    // A heartbeat inside a transaction that a user action holds open would become part of it.
    if (m_db->GetTransactionMode() != 0)
        return false;
    return Renew();
}

bool CUserSessions::Restore()
{
    return m_db && Renew();
}

bool CUserSessions::IsRenewalDue() const
{
    if (!m_db)
        return false;
    const std::time_t now = Now();
    // A clock set back counts as due too: nothing tells how long ago the last renewal was.
    return now < m_lastRenewal || now - m_lastRenewal >= static_cast<std::time_t>(kHeartbeat.count());
}

bool CUserSessions::Renew()
{
    // Counted from the attempt: a server that does not answer is asked again at the next heartbeat, not at
    // every read.
    m_lastRenewal = Now();
    bool gone = false;
    CSessionsService(*m_db).Touch(m_sessionId, &gone);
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
    CSessionsService sessions(db);
    sessions.Delete(m_sessionId);
    m_sessionId = -1;
    RemoveRowsOfEndedProcesses(db);

    // Counted before the expired rows go: such a row may be another instance's whose server was away.
    int others = 0;
    const short counted = sessions.CountOfUser(m_uid, &others);
    sessions.DeleteSeenLongerAgo(kExpiry);
    return counted == kResultOk ? others : 0;
}
