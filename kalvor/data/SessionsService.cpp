#include "kalvor/data/SessionsService.h"

#include "dblib/Resultset.h"
#include "dblib/SQLResultCodes.h"
#include "dblib/SqlText.h"

namespace {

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

std::string WhereKey(long sessionId)
{
    return "SessionId = " + std::to_string(sessionId);
}

}  // namespace

short CSessionsService::Insert(int uid, const std::string& host, int pid, std::time_t now, long* sessionId)
{
    long id = -1;
    const short code =
        m_db.InsertGetId(kSessionsTable, "UID, Host, Pid, Started, LastSeen",
                         std::to_string(uid) + ", " + SqlLiteral(host) + ", " + std::to_string(pid) + ", " +
                             SqlLiteral(IsoTime(now)) + ", " + Seconds(now),
                         &id);
    if (code == kResultOk)
        *sessionId = id;
    return code;
}

short CSessionsService::Touch(long sessionId, std::time_t now, bool* gone)
{
    const short code = m_db.Update(kSessionsTable, "LastSeen = " + Seconds(now), WhereKey(sessionId));
    *gone = code == kResultNoData || (code == kResultOk && m_db.GetRowCount() == 0);
    return code;
}

short CSessionsService::Delete(long sessionId)
{
    return m_db.Delete(kSessionsTable, WhereKey(sessionId));
}

short CSessionsService::DeleteSeenBefore(std::time_t cutoff)
{
    return m_db.Delete(kSessionsTable, "LastSeen < " + Seconds(cutoff));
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
