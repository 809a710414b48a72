#pragma once
// CSQLDatabaseSync: the database of a field-service copy. A copy is an SQLite file made from the master
// database; a laptop takes it away, works on it, and later hands it back: Synchronize replays what was
// made on the copy into the master, then replaces the copy by a fresh one of the master.
//
// What counts as made on the copy:
//   - new rows: every row whose key is greater than the table's LastKey in Sys_PrimKeyValues (PrepareSync
//     records the highest key of every table when the copy is made). The master gives them new keys;
//     references to them (Sys_References) are rewritten to those keys.
//   - edits and deletions: the change log. While it is on, every UPDATE writes one Sys_EditRecordset row
//     per changed record and every DELETE one Sys_DeleteRecordset row per deleted record, in the same
//     transaction as the change itself.
//
// Nothing made on the copy is lost. A run replays everything in one master transaction together with its
// own status: either all of it reaches the master, or none of it does and the copy stays as it was, with
// its rows and logs, and the failure is reported. The copy is replaced only after its run has reached
// the master.
//
// Several copies may hand back at the same time; they take turns through the master's Sys_Synchronization
// (Status 0 runs, 1 waits, 2 done), registered under a lock so that two never run at once. A waiting or
// finished instance polls on the wait window's timer; the program keeps its event loop, this object and
// the master object alive until SYNCMSG_FINISHED or an error ends the synchronisation.

#include "dblib/SQLDatabase.h"
#include "dblib/SyncWaitWnd.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

// Progress notifications (ISyncObserver::OnSyncProgress).
enum SyncMessage : int {
    SYNCMSG_STARTED = 0xC01,   // Synchronize begins
    SYNCMSG_TOTAL = 0xC02,     // value: the number of steps of the run
    SYNCMSG_NEW_ROWS = 0xC03,  // the phase of new rows begins
    SYNCMSG_EDITS = 0xC04,     // the phase of logged edits begins
    SYNCMSG_DELETIONS = 0xC05, // the phase of logged deletions begins
    SYNCMSG_TABLE = 0xC07,     // text: the table whose work begins
    SYNCMSG_STEP = 0xC08,      // one row or log row is done
    SYNCMSG_ERROR = 0xC09,     // value: a SyncError code; text: what failed
    SYNCMSG_WAITING = 0xC0A,   // another instance runs; this one waits for its turn
    SYNCMSG_RUN_DONE = 0xC0B,  // this instance's run reached the master; it waits for the others
    SYNCMSG_FINISHED = 0xC0C,  // the copy was replaced by a fresh one of the master and prepared again
};

// Codes of SYNCMSG_ERROR.
enum SyncError : int {
    SYNCERR_COLLECT = 0,           // the new rows or the references of the copy could not be read
    SYNCERR_NO_WAIT_WINDOW = 0xD01, // no timer to wait with; nothing was registered
    SYNCERR_MASTER = 0xD02,        // the master's Sys_Synchronization could not be read or written
    SYNCERR_REPLAY = 0xD03,        // the run failed; the master is unchanged, the copy kept everything
    SYNCERR_COPY = 0xD04,          // the run reached the master, but the copy could not be replaced
    SYNCERR_LOCAL = 0xD05,         // the run reached the master, but the copy could not record it
};

// Receives the progress of a synchronisation, on the thread that runs it, while it happens. Texts are
// the receiver's own copies; a receiver that handles them later keeps them. A receiver must not destroy
// the synchronising object from within a notification (the poll is still on the call stack): it posts
// that to its event loop.
class ISyncObserver {
public:
    virtual ~ISyncObserver() = default;
    // value: SYNCMSG_TOTAL's step count, SYNCMSG_ERROR's code, else 0. text: SYNCMSG_TABLE's table,
    // SYNCMSG_ERROR's description, else empty.
    virtual void OnSyncProgress(int message, long value, const std::string& text) = 0;
};

// The command of a copy's failure when another connection's lock kept the engine from the source.
inline constexpr const char* kCopyBusy = "BUSY";

class CSQLDatabaseSync : public CSQLDatabase {
public:
    CSQLDatabaseSync();
    // Stops the timer. Touches neither the master (it may be gone) nor its Sys_Synchronization row: a
    // registration left behind is cleared by the next Synchronize of this copy.
    ~CSQLDatabaseSync() override;

    // ---- Change log ----------------------------------------------------------------------------------

    // Off after construction. On, Update and Delete of a table with a Sys_PrimKeyValues row write the log;
    // other tables (the Sys_ tables among them) pass unlogged, since the synchronisation cannot replay them.
    void SetLogChanges(bool on) { m_logChanges = on; }
    bool GetLogChanges() const { return m_logChanges; }

    // With the log on: only the columns whose new value differs from the stored one in some matched row
    // are set (values compared as values: 12.5 equals 12.500000, '31.12.2026' equals the stored date; an
    // expression always counts as a change). When nothing changes, nothing is executed, the result is 0
    // and GetRowCount reads -3; a condition that matches no row gives 100, as without the log. The UPDATE
    // and its log rows form one transaction (in transaction mode 1 a savepoint inside the caller's): when
    // a log row cannot be written the UPDATE is undone and the failure returned. A table text naming
    // several tables gives -1.
    short Update(CSQLString table, CSQLString setList, CSQLString where) override;
    // With the log on: the DELETE and one log row per deleted record form one transaction, as above.
    short Delete(CSQLString table, CSQLString where) override;

    // The assignments of a SET list as (name, value text) pairs. Commas and "=" inside quoted texts,
    // quoted names, parentheses and {...} escapes belong to the value. Names and values are trimmed.
    static std::vector<std::pair<CSQLString, CSQLString>> ParseSetList(const CSQLString& setList);

    // ---- Preparation of a copy -------------------------------------------------------------------------

    // Records the highest key of every user table as its LastKey. 0; -1 when a synchronisation table is
    // missing, a TableCol is not "table.key" of two plain names, or a user table has no Sys_PrimKeyValues
    // row (the other rows are updated all the same); -2 when the catalogue cannot be listed; -3 when a
    // TableCol names a table the database lacks or names one twice; else the failing statement's code.
    short PrepareSync();
    // The key column of the table from Sys_PrimKeyValues (names compared case-free); empty when unknown.
    CSQLString GetKeyColumn(CSQLString table);
    // The table's LastKey; 0 when unknown.
    long GetLastKey(CSQLString table);
    // Whether the table can be read.
    bool TableExists(CSQLString owner, CSQLString table);

    // Writes a new copy of the master into a new SQLite file at path (which must not exist). A master on
    // the embedded engine is copied whole by the engine itself (VACUUM INTO: a byte copy of a live file
    // misses what sits in its write-ahead log); any other master is rebuilt: the schema from the scripts
    // of schemaFolder, then every table's rows with their keys, read in one repeatable-read transaction
    // of the master. Logs and registrations of the master are not copied. The file is complete when the
    // result is 0; on failure no file is left and error describes the failure.
    static short BuildCopyFile(ISQLDatabase* master, const std::string& path, const std::string& schemaFolder,
                               CSQLErrorInfo* error);
    // Writes a copy of the SQLite database file source into a new file at path (which must not exist), made
    // by the engine from one consistent snapshot of the source, what sits in its write-ahead log included.
    // Nothing of the source is changed; a read-only source will do. The copy uses the rollback journal
    // until a connection switches it to WAL. The file is complete when the result is 0; on failure no file
    // is left and error describes the failure; its command is kCopyBusy when another connection's lock
    // kept the engine from the source for as long as it waits (five seconds).
    static short CopyDatabaseFile(const std::string& source, const std::string& path, CSQLErrorInfo* error);
    // A whole copy of the embedded database file source at target, made by the engine (VACUUM INTO), so
    // that what still sits in the source's write-ahead log is in the copy; every table comes along, logs
    // included. Needs no data source: the file is opened directly and must exist. An older file at target
    // is replaced only by the complete copy, which only its owner may read. 0; on failure target is as it
    // was and error describes the failure.
    static short SaveFileCopy(const std::string& source, const std::string& target, CSQLErrorInfo* error);

    // ---- Synchronisation ---------------------------------------------------------------------------------

    // Receiver of the progress notifications; null for none. It must outlive the synchronisation or be
    // taken away first.
    void SetObserver(ISyncObserver* observer) { m_observer = observer; }
    // Where the wait window's timer comes from. Without one Synchronize reports SYNCERR_NO_WAIT_WINDOW.
    void SetTimerFactory(SyncTimerFactory factory) { m_timerFactory = std::move(factory); }
    // The schema scripts that a rebuilt copy is made from (a master that is not an embedded file).
    void SetSchemaFolder(std::string folder) { m_schemaFolder = std::move(folder); }

    // Registers this copy with the master (connected; owned by the caller, which keeps it alive until
    // the synchronisation ends) and runs at once when no other instance runs or waits, else waits for
    // its turn. 0 when registered (running done or waiting); the failure's code otherwise, after
    // SYNCMSG_ERROR. A copy whose earlier run reached the master without being recorded on the copy is
    // not replayed again: it only waits for the others and is replaced.
    short Synchronize(ISQLDatabase* master);
    // The replay; called by Synchronize and by the poll. 0 when everything reached the master.
    short RunSynchronisation();
    // One poll: 0 the own turn came and the run was made; 1 still waiting; 2 own run done, others not yet;
    // 3 finished (or failed to finish); -1 the own row could not be read (polled again); -2 the own row
    // is gone from the master (the synchronisation ends with SYNCERR_MASTER).
    int OnWaitTimer();
    // The end: the own registration is removed, the copy is replaced by a new copy of the master and
    // prepared again, SYNCMSG_FINISHED. On failure the old copy stays (SYNCERR_COPY). 0 or the failure.
    short FinishSynchronisation();
    // Ends a synchronisation that has not finished: the registration is removed (a waiting instance gets
    // the turn when this one had it) and the timer stops. What the run already did stays.
    short CancelSynchronisation();

    // The wait window of the synchronisation in progress; null when none.
    CSyncWaitWnd* GetWaitWindow() const { return m_waitWindow.get(); }
    // The description of the last failure of a synchronisation (code 0 when none).
    const CSQLErrorInfo& GetSyncError() const { return m_syncError; }

private:
    struct SyncTable;
    struct SyncReference;
    class RunState;

    void Notify(int message, long value = 0, const std::string& text = std::string());
    // Fails the synchronisation step: records the error, notifies SYNCMSG_ERROR, returns the code.
    short Fail(int syncCode, short code, const CSQLString& text);
    // The error record of the last failure of db, with what it was doing in front.
    static CSQLString Describe(ISQLDatabase* db, const CSQLString& what);

    // Change log helpers.
    short LoggedUpdate(const CSQLString& table, const CSQLString& setList, const CSQLString& where,
                       const CSQLString& keyColumn);
    short LoggedDelete(const CSQLString& table, const CSQLString& where, const CSQLString& keyColumn);
    short WriteLogRows(const char* logTable, const CSQLString& table, const std::vector<long>& keys,
                       const CSQLString* editColumns);

    class LogTransaction;

    // Registration and turns on the master.
    short Register(bool& waiting);
    short LockMaster();
    short HandOver();
    short Deregister();
    void EndSession();

    // The replay.
    short LoadTables(std::vector<SyncTable>& tables, std::vector<SyncReference>& references);
    short CountSteps(const std::vector<SyncTable>& tables, long& steps);
    short ReplayDeletions(RunState& run);
    short ReplayNewRows(RunState& run);
    short ReplayEdits(RunState& run);
    short RecordRunOnCopy(RunState& run);

    // Finishing.
    short ReplaceCopy();

    bool m_logChanges = false;
    ISyncObserver* m_observer = nullptr;
    ISQLDatabase* m_master = nullptr;
    std::unique_ptr<CSyncWaitWnd> m_waitWindow;
    // Wait windows whose synchronisation ended while they were on the call stack: freed at the next
    // Synchronize or with this object.
    std::vector<std::unique_ptr<CSyncWaitWnd>> m_retired;
    SyncTimerFactory m_timerFactory;
    std::string m_schemaFolder;
    bool m_replayDone = false; // the own run reached the master before this session began
    bool m_inTimer = false;    // a poll is on the call stack
    CSQLErrorInfo m_syncError;
};
