#pragma once
// CAppDatabase: the program's database. It is the rights layer with write wrappers that report every
// failure themselves (error box and program log), and a message sink that writes the layer's reports to
// the program log. Windows read through the inherited operations (Select, MoveNext, the getters) and
// write through Delete, Update, InsertGetId and InsertNoId (and lock rows through LockRows), so that a
// failed write is always shown; the wrappers still return the layer's result unchanged, and callers that
// must act on a failure test it.
//
// Several writes that form one user action (a row with its dependent rows) run in one transaction
// through a CDbAction: either all of them are stored or none. Inside an action each wrapper still reports
// its own failure, once; the action's writes are undone at that moment, and every later wrapper call of
// the action does nothing and returns that failure, so the user sees one box per action.
//
// A lost link to the server (CSQLDatabase::IsLinkLost) is reported once, through a log line and the
// program's link-lost handler, not per call: until a successful Connect or Reconnect every call fails the
// same way (a failed reconnect attempt leaves the connection closed, which is no news either), and the
// wrappers leave their per-table box away.
//
// The program has one object of it, theDatabase, over the synchronising database theSyncDatabase that
// holds the connection. Both are static and used by the GUI thread only.

#include "dblib/SQLDatabaseSec.h"
#include "dblib/SQLDatabaseSync.h"
#include "platform/CString.h"

#include <functional>
#include <string>
#include <vector>

class CDbAction;

class CAppDatabase : public CSQLDatabaseSec {
public:
    explicit CAppDatabase(CSQLDatabase* inner);
    ~CAppDatabase() override;

    // As the layer's; a success ends a lost link's state, and so does Close.
    short Connect(CSQLString dsn, CSQLString user, CSQLString password) override;
    short Reconnect() override;
    short Close() override;

    // As the layer's, after the before-read step.
    short Select(CSQLString from, CSQLString columns, CSQLString where, CSQLString order, CResultset* result) override;
    // What runs before every read (the program's session renews its row and views when they may be gone);
    // not while it runs itself, nor while the link is lost. Null: nothing.
    void SetBeforeRead(std::function<void()> step) { m_beforeRead = std::move(step); }

    // The write wrappers. Each reports a failure through ReportDbError with the table of the call: a
    // refusal of the rights layer (-2) as a warning, any other failure as an error with the driver's
    // native error code (the result code when the driver gives none).
    // Fails on anything but 0 and 100 (a delete that found no row is no failure).
    virtual short Delete(CString table, CString where);
    // Fails on anything but 0 and 100 (100: no row matched; the caller decides what that means).
    virtual short Update(CString table, CString setList, CString where);
    // The layer's lock (needs the right to read, not to change); fails on anything but 0 and 100 (no row
    // the user may read matched). A lock is no write: a failed commit's report does not name its table.
    short LockRows(CString table, CString where);
    // Reports a read that failed (result) as the wrappers report a failed write: the box with the table,
    // the open action undone. For a read that a write of the same action depends on (the re-read after a
    // lock). Returns result.
    short ReportReadFailure(short result, const CString& table);
    // Fails on anything but 0.
    virtual short InsertNoId(CString table, CString columns, CString values);
    // The reporting core of both inserts: the layer's InsertGetId. newId as that leaves it.
    virtual short InsertCore(CString table, CString columns, CString values, long* newId);
    // Writes newId only after a successful insert: the new row's key, or -1 when it could not be read
    // back. After a failure newId keeps its value.
    virtual short InsertGetId(CString table, CString columns, CString values, long* newId);

    // One program-log line "Fehler in Datenbankfunktion <text>: <record text> (<record code>)" for a
    // message with a record (the record is freed); nothing for one without. Texts that concern the users'
    // table are not logged: a statement on it carries a password hash.
    void OnMessage(CSQLErrorInfo* record, CSQLString text) override;

    // Whether a CDbAction is open on this object.
    bool InAction() const { return m_actionDepth > 0; }

    // Whether the link to the server was lost and no connect has succeeded since; the driver's record
    // of the failure that showed it.
    bool LinkLost() const { return m_linkLost; }
    const CSQLErrorInfo& LinkLostRecord() const { return m_linkLostRecord; }
    // Called once per loss, after the log line, from inside the call that found it; null: only the log.
    void SetLinkLostHandler(std::function<void()> handler) { m_linkLostHandler = std::move(handler); }

private:
    friend class CDbAction;

    void BeginAction();
    // Ends the innermost action; the outermost one commits (commit and no failure) or rolls back, and
    // gives the transaction mode back. The code of the failure that kept it from committing, else 0.
    short EndAction(bool commit);
    // Records a failed wrapper call: reads the details, undoes an open action, shows and logs them.
    void ReportFailure(short result, const CString& table);
    // The failure an open action has met (0: none); wrappers called after it do nothing.
    short ActionFailure() const { return m_actionDepth > 0 ? m_actionFailure : kResultOk; }
    void NoteActionTable(const CString& table);
    void OnLinkLost();

    CSQLDatabase* m_inner;
    std::function<void()> m_linkLostHandler;
    std::function<void()> m_beforeRead;
    bool m_inBeforeRead = false;
    bool m_linkLost = false;
    CSQLErrorInfo m_linkLostRecord;
    int m_actionDepth = 0;
    short m_actionFailure = kResultOk;
    int m_actionSavedMode = 0;
    std::vector<std::string> m_actionTables; // tables the open action writes, for a failed commit's report
};

// One user action of several writes in one transaction (transaction mode 1):
//
//     CDbAction action(theDatabase);
//     if (theDatabase.InsertGetId("Adressen", ..., &id) != 0 || theDatabase.Update("Persadr", ...) != 0)
//         return;            // already reported; leaving undoes the action
//     if (action.Commit() != 0)
//         return;            // nothing was stored
//
// An action opened inside another joins it: its Commit commits nothing yet, and when it ends without
// Commit the whole action fails (-1, nothing shown: whoever left it has said why) and is undone.
class CDbAction {
public:
    explicit CDbAction(CAppDatabase& db);
    // Without Commit: undoes the action's writes (the outermost action) and gives the mode back.
    ~CDbAction();
    CDbAction(const CDbAction&) = delete;
    CDbAction& operator=(const CDbAction&) = delete;

    // Ends the action. The outermost one commits; a commit that fails is reported like a failed write
    // (with the tables the action wrote) and undone. 0 when the writes are stored (or, inside another
    // action, still may be); else the code of the failure: the first failed wrapper call of the action,
    // which was reported then, or the failed commit. A second call returns the result of the first.
    short Commit();

private:
    CAppDatabase& m_db;
    bool m_ended = false;
    short m_result = kResultOk;
};

extern CSQLDatabaseSync theSyncDatabase;
extern CAppDatabase theDatabase;
