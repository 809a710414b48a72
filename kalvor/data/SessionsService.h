#pragma once
// CSessionsService: the rows of Sys_Sessions, one per running instance of the program on a database
// (UID, Host, Pid, Started, LastSeen; the key SessionId). When an instance writes, renews and removes its
// row, and which rows count as dead, decides the shell (kalvor/shell/UserSessions.h).
//
// The rows are the program's own bookkeeping: they are written through the connection itself, not the
// rights layer, and nothing here reports a failure; every function returns the code of its statement.
//
// LastSeen is the database server's time (seconds since 1970) when the row was written or renewed, and
// ages are measured on that clock too: the workstations' clocks may differ by minutes, and a row written
// by one that runs behind would look expired to the others.
#include "dblib/ISQLDatabase.h"

#include <chrono>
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

    // Inserts the row of an instance of user uid on host with process pid, started at the workstation's
    // time started (Started, for people to read) and last seen now on the server. *sessionId is the new key
    // after success (-1 when it could not be read back). The insert's code.
    short Insert(int uid, const std::string& host, int pid, std::time_t started, long* sessionId);
    // Renews LastSeen of row sessionId to the server's time; *gone tells whether the row no longer exists.
    // The update's code (100 also when the row is gone).
    short Touch(long sessionId, bool* gone);
    // Deletes row sessionId. The delete's code.
    short Delete(long sessionId);
    // Deletes every row last seen longer than age ago on the server's clock. The delete's code.
    short DeleteSeenLongerAgo(std::chrono::seconds age);
    // The rows of host, in the order the table delivers them. The Select's code (0: read).
    short ListOfHost(const std::string& host, std::vector<SSessionRow>* rows);
    // The number of rows of user uid. The Select's code (0: counted).
    short CountOfUser(int uid, int* count);

private:
    // The server's time, as the connected engine writes it.
    std::string ServerNow() const;

    ISQLDatabase& m_db;
};
