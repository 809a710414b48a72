#pragma once
// The running instances of Kalvor on one database, one row per instance in Sys_Sessions. A user may
// work in two instances at once (two windows on one computer, or two computers on the master); both
// read the same per-user views and rights views, whose names end in his id. The shut-down of one must
// not drop what the other still reads, so an instance drops them only when it is the user's last.
//
// An instance that ended without its shut-down (a crash, a power cut) leaves its row behind. Such a
// row counts no more once it is seen to be dead:
//  - a row of this computer whose process is gone is dead at once;
//  - any row whose LastSeen is older than kExpiry is taken for dead; a live instance renews its row
//    every kHeartbeat (Touch), so only an instance that stopped running, or could not reach the server,
//    for that long looks dead. LastSeen and its age are the database server's time (CSessionsService):
//    a workstation whose clock runs minutes behind the others' does not make its live row look old.
// Dead rows are removed by whoever sees them. Nothing is lost by a row wrongly taken for dead: the views
// are replaced at every start, and an instance that finds its own row gone (at its heartbeat, when it
// has reconnected, or before a read once a heartbeat is overdue, as after the computer slept) registers
// again and makes its views anew.
//
// Only a row of a process gone from this computer proves that its instance ended. An instance whose server
// was away for a while, or that stood still, is alive with an old row; so an ending instance keeps the
// views while the user has any other row, an expired one included (it removes that row all the same).
//
// Without the table (a database made before it existed) every instance counts as the only one, and the
// views are dropped at every shut-down, as before.
//
// Rows are written through the connection itself, not the rights layer: they are the program's own
// bookkeeping, and a failure here must never show an error box. The rows' statements are
// CSessionsService's.

#include "kalvor/data/SessionsService.h"

#include "dblib/ISQLDatabase.h"

#include <chrono>
#include <ctime>
#include <functional>
#include <string>

class CUserSessions {
public:
    static constexpr std::chrono::seconds kHeartbeat{60};
    static constexpr std::chrono::seconds kExpiry{300};

    using Clock = std::function<std::time_t()>;
    using ProcessProbe = std::function<bool(int pid)>;

    CUserSessions() = default;

    // Registers this instance for the user on the database (connected) and removes dead rows. False
    // when the row cannot be written; the instance then counts as the user's only one.
    bool Begin(ISQLDatabase& db, int uid);
    // Renews the row. When it is gone (taken for dead by another instance) it is written again and the
    // result is true: the caller makes its views anew, since they may have been dropped meanwhile.
    // Nothing happens inside an open transaction (the heartbeat's case).
    bool Touch();
    // The same after a reconnect, whatever the transaction mode: the new connection holds nothing open.
    bool Restore();
    // Whether a heartbeat is overdue by this computer's clock (the program stood still, or the computer
    // slept): the row may have been taken for dead meanwhile, and the caller renews it (Touch) before it
    // reads again. False when no row is registered.
    bool IsRenewalDue() const;
    // Removes the row and returns how many other instances of the user may still run: every other row of
    // the user but those of processes gone from this computer, expired rows included (dead rows are
    // removed). 0 also when the table cannot be read: the caller then drops the views. Forgets the
    // database.
    int End();

    bool IsActive() const { return m_db != nullptr; }
    long GetSessionId() const { return m_sessionId; }
    int GetUID() const { return m_uid; }

    // For tests: this computer's clock (seconds since 1970; it dates Started and measures the time since the
    // last renewal) and the liveness check of a process on this computer.
    void SetClock(Clock clock) { m_clock = std::move(clock); }
    void SetProcessProbe(ProcessProbe probe) { m_probe = std::move(probe); }
    // For tests: the computer name and process id this instance registers with.
    void SetIdentity(const std::string& host, int pid)
    {
        m_host = host;
        m_pid = pid;
    }

    // This computer's name as rows record it.
    static std::string HostName();

private:
    std::time_t Now() const;
    bool Insert();
    // Deletes the rows of ended instances (of every user): the expired rows, and the rows of this computer
    // whose process is gone.
    void RemoveDeadRows(ISQLDatabase& db);
    void RemoveRowsOfEndedProcesses(ISQLDatabase& db);
    bool Renew();

    ISQLDatabase* m_db = nullptr;
    int m_uid = -1;
    long m_sessionId = -1;
    std::string m_host;
    int m_pid = -1;
    std::time_t m_lastRenewal = 0; // this computer's time of the last insert or renewal attempt
    Clock m_clock;
    ProcessProbe m_probe;
};
