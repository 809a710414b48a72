/*
 * Builds and runs the statements on the session rows through a borrowed connection, which must
 * outlive the service. Insert and Touch stamp LastSeen with the expression from ServerNow, and
 * DeleteSeenLongerAgo compares against the same expression, so writing and expiry share one clock.
 * The single-row statements find their row through WhereKey with the key that Insert handed out.
 */
#include "kalvor/data/SessionsService.h"

#include "dblib/Resultset.h"
#include "dblib/SQLResultCodes.h"
#include "dblib/SqlEngine.h"
#include "dblib/SqlText.h"

namespace {

// ISO text, which both engines read into a timestamp column.
std::string IsoTime(std::time_t t)
{
    std::tm local {};
    localtime_r(&t, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

std::string WhereKey(long sessionId)
{
    return "SessionId = " + std::to_string(sessionId);
}

}  // namespace

std::string CSessionsService::ServerNow() const
{
    // This is SQL text, not a time: it goes unquoted into the statement, and the server evaluates
    // it there.
    return CSqlEngine::Create(m_db.GetDatabaseEngine())->NowSecondsExpression();
}

short CSessionsService::Insert(int uid, const std::string& host, int pid, std::time_t started, long* sessionId)
{
    long id = -1;
    const short code =
        m_db.InsertGetId(kSessionsTable, "UID, Host, Pid, Started, LastSeen",
                         std::to_string(uid) + ", " + SqlLiteral(host) + ", " + std::to_string(pid) + ", " +
                             SqlLiteral(IsoTime(started)) + ", " + ServerNow(),
                         &id);
    // *sessionId is written only on success, so a failed insert leaves the caller's value alone.
    if (code == kResultOk)
        *sessionId = id;
    return code;
}

short CSessionsService::Touch(long sessionId, bool* gone)
{
    // An engine may report a missing row as kResultNoData or as success with a row count of 0;
    // both mean gone. Other failures leave *gone false, since they say nothing about the row.
    const short code = m_db.Update(kSessionsTable, "LastSeen = " + ServerNow(), WhereKey(sessionId));
    *gone = code == kResultNoData || (code == kResultOk && m_db.GetRowCount() == 0);
    return code;
}

short CSessionsService::Delete(long sessionId)
{
    return m_db.Delete(kSessionsTable, WhereKey(sessionId));
}

short CSessionsService::DeleteSeenLongerAgo(std::chrono::seconds age)
{
    // An age of 90 seconds gives "LastSeen < now - 90", so a row exactly 90 seconds old stays.
    return m_db.Delete(kSessionsTable, "LastSeen < " + ServerNow() + " - " + std::to_string(age.count()));
}

short CSessionsService::ListOfHost(const std::string& host, std::vector<SSessionRow>* rows)
{
    CResultset result;
    const short code = m_db.Select(kSessionsTable, "SessionId, Pid", "Host = " + SqlLiteral(host), "", &result);
    if (code != kResultOk)
        return code;
    while (result.MoveNext())
        rows->push_back({result.GetLong("SessionId", -1), result.GetInt("Pid", -1)});
    return code;
}

short CSessionsService::CountOfUser(int uid, int* count)
{
    CResultset result;
    const short code = m_db.Select(kSessionsTable, "SessionId", "UID = " + std::to_string(uid), "", &result);
    if (code != kResultOk)
        return code;
    int rows = 0;
    while (result.MoveNext())
        ++rows;
    *count = rows;
    return code;
}
