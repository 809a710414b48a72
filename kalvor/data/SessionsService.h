#pragma once
// CSessionsService: the rows of Sys_Sessions, one per running instance of the program on a database
// (UID, Host, Pid, Started, LastSeen; the key SessionId). When an instance writes, renews and removes its
// row, and which rows count as dead, decides the shell (kalvor/shell/UserSessions.h).
//
// The rows are the program's own bookkeeping: they are written through the connection itself, not the
// rights layer, and nothing here reports a failure; every function returns the code of its statement.
#include "dblib/ISQLDatabase.h"

#include <ctime>
#include <string>
#include <vector>

inline constexpr const char* kSessionsTable = "Sys_Sessions";

// One row as the search for dead rows needs it.
struct SSessionRow {
    long sessionId = -1;
    int pid = -1;
};

class CSessionsService {
public:
    explicit CSessionsService(ISQLDatabase& db) : m_db(db) {}

    // Inserts the row of an instance of user uid on host with process pid, started and last seen now
    // (Started as local time, LastSeen in seconds since 1970). *sessionId is the new key after success
    // (-1 when it could not be read back). The insert's code.
    short Insert(int uid, const std::string& host, int pid, std::time_t now, long* sessionId);
    // Renews LastSeen of row sessionId; *gone tells whether the row no longer exists. The update's code
    // (100 also when the row is gone).
    short Touch(long sessionId, std::time_t now, bool* gone);
    // Deletes row sessionId. The delete's code.
    short Delete(long sessionId);
    // Deletes every row last seen before cutoff. The delete's code.
    short DeleteSeenBefore(std::time_t cutoff);
    // The rows of host, in the order the table delivers them. The Select's code (0: read).
    short ListOfHost(const std::string& host, std::vector<SSessionRow>* rows);
    // The number of rows of user uid. The Select's code (0: counted).
    short CountOfUser(int uid, int* count);

private:
    ISQLDatabase& m_db;
};
