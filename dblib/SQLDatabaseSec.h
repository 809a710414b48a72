#pragma once
// CSQLDatabaseSec: the rights layer. It implements the database interface around an inner ODBC database
// that holds the connection, and adds users, per-table and per-record rights, and its own error record.
//
// Rights model. The tables listed in Sys_Tables (Name, PrimKey) are watched. Each has a rights table
// Sec_<T> (RefIndex, UID, Rechte): the row with RefIndex -1 is the user's table-level row, where "n"
// allows inserting; any other RefIndex is the key of one record, where "r" allows reading, "w" changing
// and "d" deleting it. A record inserted through this layer gets "brwd" for its creator and, for every
// other user, the letters of that user's table-level row without "n".
//
// Reading. At login the layer creates for every watched table T the view Sec_<T>_<UID> of the records
// the user may read, and rewrites every select, view definition, set list and value list so that it
// reads these views instead of the tables. The statement is read as the engine will receive it: the
// caller's texts joined with the inner database's own into one statement, cut once under the connected
// engine's rules, ODBC escapes opened (SqlAccess.h). Table names are recognised in every clause without
// regard to case or quoting, text in literals is never touched, and a statement that the layer cannot
// account for, or that would read a watched table without such a view (or another user's rights view),
// is refused: the rewriting fails closed. The conditions of updates and deletes and SelectTest read all
// rows (reference checks need them); for everybody but administrators, Sys_Users is read without its
// Password and a rights table Sec_<T> only with the user's own rows, in every statement.
//
// Writing. Inserts, updates and deletes on watched tables are checked against the rights rows. An update
// or delete changes all the records its condition selects or none: when any of them may not be changed,
// nothing is and the result is -2; the records are fixed once by their keys inside one transaction,
// and both the check and the change act on exactly those keys. The rights tables themselves (Sys_Users,
// Sys_Groups, Sys_Tables, Sys_TableSec, Sys_SecInfo, Sec_*) and raw SQL are for administrators (group 1)
// only. Names given to the schema operations (tables, views, columns) are plain identifiers; tables and
// views named Sys_* or Sec_* are created, dropped and altered by administrators only.
//
// Users. Passwords are verified in the program against the stored Argon2id form (PasswordHash.h); a
// password never appears in SQL text, in an error record or in a message.
//
// Result codes: those of SQLResultCodes.h; -2 is a refusal by this layer, described by its own error
// record (GetErrorRecord, LoadDiagnostics). Other failures are described by the inner database.

#include "dblib/ISQLDatabase.h"
#include "dblib/SQLMessage.h"
#include "dblib/Table.h"
#include "platform/CString.h"

#include <memory>
#include <string>
#include <vector>

class CSQLDatabase;
class CSqlEngine;

class CSQLDatabaseSec : public ISQLDatabase, public CSQLMessage {
public:
    // The layer never deletes inner; inner must outlive it.
    explicit CSQLDatabaseSec(CSQLDatabase* inner);
    // Closes the inner database.
    ~CSQLDatabaseSec() override;
    CSQLDatabaseSec(const CSQLDatabaseSec&) = delete;
    CSQLDatabaseSec& operator=(const CSQLDatabaseSec&) = delete;

    // Connects the inner database and loads the watched tables. Without a readable Sys_Tables, or with
    // a row whose names are no plain identifiers, the inner database is closed again: -2 ("CONNECT").
    short Connect(CSQLString dsn, CSQLString user, CSQLString password) override;
    // Connects again and reloads the watched tables; the login stays while they can be loaded.
    short Reconnect() override;
    // Logs the user out (dropping the rights views), forgets the watched tables, closes.
    short Close() override;
    // Does not count as an operation: the last result stays.
    bool IsConnected() override;
    // The users' and rights tables' names (Sys_Users, ..., Sec_*) are for administrators only.
    short CreateTable(CSQLString table, CSQLString columnDefinitions) override;
    // Always refused with -2.
    short DeleteTable(CSQLString table) override;
    short AddColumn(CSQLString table, CSQLString columnDefinition) override;
    // Always refused with -2.
    short DeleteColumn(CSQLString table, CSQLString column) override;
    // from, columns, where and order are rewritten onto the user's rights views. Names beginning with
    // Sec_ belong to the rights layer: no view of that name is created or dropped through it.
    short CreateView(CSQLString view, CSQLString from, CSQLString columns, CSQLString where, CSQLString order) override;
    short DeleteView(CSQLString view) override;
    // A watched table needs "n" in every table-level row of the user. In transaction mode 0 the record
    // and its rights rows are one transaction; a key that cannot be read back fails the insert.
    short InsertGetId(CSQLString table, CSQLString columns, CSQLString values, long* newId) override;
    short Insert(CSQLString table, CSQLString columns, CSQLString values) override;
    // All or nothing: -2, nothing changed, when any selected record lacks "w" ("d") for the user.
    // 100 when the condition selects nothing.
    short Update(CSQLString table, CSQLString setList, CSQLString where) override;
    short Delete(CSQLString table, CSQLString where) override;
    // Holds the records of table that where selects and the user may read until the transaction ends
    // (CSQLDatabase::LockRows): a lock before a change, which needs the right to read the records, not to
    // change them, and writes nothing. 100 when where selects no record the user may read. The users'
    // and rights tables are for administrators only.
    short LockRows(CSQLString table, CSQLString where);
    short SelectAppend(CSQLString from, CSQLString columns, CSQLString targetColumns, CSQLString where,
                       CSQLString order, CResultset* target) override;
    short Select(CSQLString from, CSQLString columns, CSQLString where, CSQLString order, CResultset* result) override;

    void CloseResult(CResultset* result) override;
    int GetRowCount() override;
    int GetRecordCount(CResultset* result) override;
    int GetColumnType(CResultset* result, CSQLString name) override;
    int GetColumnType(CResultset* result, int column) override;
    CSQLString GetColumnName(CResultset* result, int column) override;
    bool MoveNext(CResultset* result) override;
    bool MovePrev(CResultset* result) override;
    bool MoveTo(CResultset* result, int row) override;
    bool NextColumn(CResultset* result) override;
    bool PrevColumn(CResultset* result) override;
    bool FindColumn(CResultset* result, CSQLString name) override;
    bool SetColumn(CResultset* result, int column) override;
    COleDateTime GetDateTime(CResultset* result, CSQLString name, COleDateTime defaultValue) override;
    COleDateTime GetDateTime(CResultset* result, int column, COleDateTime defaultValue) override;
    CSQLString GetString(CResultset* result, CSQLString name, CSQLString defaultValue) override;
    CSQLString GetString(CResultset* result, int column, CSQLString defaultValue) override;
    double GetDouble(CResultset* result, CSQLString name, double defaultValue) override;
    double GetDouble(CResultset* result, int column, double defaultValue) override;
    long GetLong(CResultset* result, CSQLString name, long defaultValue) override;
    long GetLong(CResultset* result, int column, long defaultValue) override;
    int GetInt(CResultset* result, CSQLString name, int defaultValue) override;
    int GetInt(CResultset* result, int column, int defaultValue) override;
    short GetShort(CResultset* result, CSQLString name, short defaultValue) override;
    short GetShort(CResultset* result, int column, short defaultValue) override;
    char GetChar(CResultset* result, CSQLString name, char defaultValue) override;
    char GetChar(CResultset* result, int column, char defaultValue) override;
    unsigned char GetBool(CResultset* result, CSQLString name, unsigned char defaultValue) override;
    unsigned char GetBool(CResultset* result, int column, unsigned char defaultValue) override;
    const void* GetValuePtr(CResultset* result, CSQLString name) override;
    const void* GetValuePtr(CResultset* result, int column) override;
    const void* GetCurrentValuePtr(CResultset* result) override;

    void SetTransactionMode(int mode) override;
    // Not rewritten: reference checks before a delete must see the rows the user's views hide. Without
    // a login false; when the test itself fails, true (a reference may exist) with the failure recorded.
    bool SelectTest(CSQLString from, CSQLString columns, CSQLString where) override;
    CSQLErrorInfo* GetErrorRecord() override;
    bool LoadDiagnostics(CSQLErrorInfo* record) override;
    short ListTables(CResultset* result, int kind) override;
    // Administrators only: raw statements pass no rights check.
    short ExecuteSQL(CSQLString statement) override;
    short Commit() override;
    short Rollback() override;
    short GetPrimaryKeyColumn(CSQLString table, CSQLString* column) override;
    // Administrators only, as ExecuteSQL.
    short ExecuteScript(CSQLString path, bool stopOnError, CResultset* errors) override;
    CSQLString GetDatabaseName() override;
    CSQLString GetDatabaseEngine() override;
    CSQLString GetDatabaseVersion() override;
    // The inner database's server (CSQLDatabase::GetServerName).
    CSQLString GetServerName();
    int GetTransactionMode() override;
    int GetTableType(CSQLString table) override;

    // ---- The layer's own operations; they need no login unless said ----

    // Sys_SecInfo.CanChange of the first row; false when it cannot be read or there is no row.
    virtual bool GetCanChange();
    // Writes CanChange into every row. Clearing it needs nobody logged in (a field copy is locked so
    // before anybody logs in to it); setting it needs a logged-in administrator. The result is recorded.
    virtual void SetCanChange(bool canChange);
    // The pid of the first person with that first and last name; -1 when there is none or on failure.
    virtual int FindUserPid(CSQLString firstName, CSQLString lastName);
    // Checks the password against the user's stored hash and logs the user in; with createViews the
    // user's rights views are (re)created. Whoever was logged in before is not any more, whatever the
    // outcome: a refused or failed login leaves nobody logged in and none of its views behind.
    //   0 logged in; -2 refused ("LOGON": no such user, wrong or empty password, a rights view that
    //   cannot be created); other codes: the user or table list could not be read.
    // While mustChange is reported true every checked operation is refused until ChangePassword.
    virtual short Login(int pid, CSQLString password, bool* mustChange, bool createViews);
    // Drops the user's rights views and forgets the user. Always 0.
    virtual short Logout();
    // Forgets the user but leaves the rights views in place: another instance of the same user still
    // reads them. Always 0.
    short LogoutKeepingViews();
    // Makes the logged-in user's rights views anew, as the login does: another instance of the same user
    // that ended may have dropped them. The login stays whatever the outcome. 0, or the failure (recorded).
    short RestoreUserViews();
    // Whether the logged-in user's selects of table read only the records his rights rows let him read.
    // That is settled when his rights views are made (at the login, or RestoreUserViews): the watched
    // tables are learnt at the connect and the login only, so a table put under watch later is not read
    // through record rights in this session. Rights rows changed later show in the views' reads at once.
    bool AppliesRecordRights(const std::string& table) const;
    // Changes the password of the person pid after checking the old one. Needs a login (a pending
    // change is enough); a user changes only his own password, an administrator anybody's.
    //   0 changed (the pending change of the own password is done); 100 wrong old password;
    //   -2 refused (not logged in, someone else's password, empty new password, no such user).
    // The result is recorded, so GetErrorRecord describes it.
    virtual short ChangePassword(int pid, CSQLString oldPassword, CSQLString newPassword);
    // Appends (pid, "Nachname, Vorname") of every user with a person, ordered by last and first name.
    // condition, when not empty, is ANDed to the join condition; it may only filter by group (GID
    // compared with numbers, joined with AND, OR, NOT, IN): anything else is refused with -2.
    virtual short ListUsers(CTable<int, int, CString, CString>* users, CSQLString condition);
    // Fills a place of the interface that nothing calls: -1.
    virtual short UnsupportedOperation(int, CSQLString, int, CResultset*);

    // The logged-in user's Sys_Users.UID; -1 when nobody is logged in.
    int GetUID() const { return m_nUID; }

    // Rewrites the four texts of a select in place onto the user's rights views. False, with the texts
    // unchanged, when they read a watched table for which the user has no view, or another user's
    // rights view (refused then names it), or cannot be accounted for (refused then says why).
    bool RewriteStatement(CSQLString& from, CSQLString& columns, CSQLString& where, CSQLString& order,
                          std::string* refused = nullptr) const;

    // One text of a statement as the inner database will build it: the inner database's own texts
    // (keywords) and the caller's, which are checked and rewritten.
    struct StatementPart {
        std::string text;
        bool caller = false; // a caller's text
        bool views = false;  // a caller's text whose watched tables are read through the rights views
    };
    // Checks and rewrites the caller's parts of the statement for the logged-in user. False, with the
    // parts unchanged, when the statement cannot be accounted for (problem says why) or reads a watched
    // table without a rights view or another user's rights view (table names it).
    bool RewriteParts(std::vector<StatementPart>& parts, std::string& table, std::string& problem) const;

    // Whether text is a plain SQL name ([A-Za-z_][A-Za-z0-9_]*), the only form in which names taken
    // from the catalogue or from rows go into statements.
    static bool IsIdentifier(const std::string& text);

protected:
    struct WatchedTable {
        std::string name; // as in Sys_Tables.Name (trimmed); the rights table is Sec_<name>
        std::string key;  // the primary-key column; empty: read through a view, writes unchecked
    };
    struct UserView {
        std::string table; // Sys_Tables.Name
        std::string view;  // Sec_<table>_<UID>
        bool records = false; // filtered by the user's record rights (the table has its key column)
    };

    // The condition that a record of table (named in the statement as qualifier) has a rights row of
    // the logged-in user holding the letter right.
    std::string BuildRightsCondition(const WatchedTable& table, const std::string& qualifier, char right) const;
    // Appends to condition the rights conditions of the watched tables among the comma-separated
    // names, so that the right applies to every row the condition selects.
    void BuildRightsFilter(const std::string& tables, std::string& condition, char right) const;
    // Drops every view of the logged-in user whose name has the form of a rights view, reporting
    // progress through OnMessage.
    void DeleteUserSecViews();

private:
    bool LoggedIn() const { return m_nUID != -1 && !m_bMustChangePassword; }
    bool IsAdministrator() const { return m_nUID != -1 && m_nGID == 1; }
    const WatchedTable* FindTable(const std::string& name) const;
    const WatchedTable* FindWatched(const std::string& name) const;
    const UserView* FindView(const std::string& table) const;
    // Whether name has the form Sec_<watched table>_<number>.
    bool IsRightsViewName(const std::string& name) const;
    // Whether name is one of the users' and rights tables, or begins with Sec_ (rights tables and views).
    static bool IsRightsTable(const std::string& name);
    // Whether name is reserved to the rights layer for schema operations: Sys_* and Sec_*.
    static bool IsProtectedName(const std::string& name);
    // Checks a name given to a schema operation; refuses (recorded) and returns false when it is no
    // plain identifier or a protected name and the user no administrator.
    bool CheckSchemaName(const CSQLString& name, const char* operation);
    // Checks a caller's text that goes into a schema statement (column definitions).
    bool CheckSchemaText(const std::string& before, const CSQLString& text, const std::string& after,
                         const char* operation, bool singleDefinition);
    // Rewrites the parts of a select-like statement; refuses (recorded) when it may not run.
    bool RewriteRecorded(std::vector<StatementPart>& parts, const char* operation);

    short Record(short code);
    // Records the layer's own error record.
    short Refuse(short code, const char* command, const std::string& text);
    // Keeps the inner database's description of its last failure as the layer's own, for operations
    // that make further inner calls (commit, rollback) after the failure.
    short KeepInnerError(short code);
    short NotLoggedIn(const char* operation);
    short NeedsAdministrator(const char* operation);

    short LoadWatchedTables(const char* operation);
    short ConnectedLoadWatchedTables();
    void ForgetLogin();
    short CreateUserViews();
    // The plain table name of a write's table argument; false (refused and recorded) when it is none
    // or names a rights table that only an administrator may change.
    bool CheckWriteTarget(const CSQLString& table, const char* operation, std::string& name);
    short ChangeRows(bool isDelete, const CSQLString& table, const CSQLString& setList, const CSQLString& where);
    short ChangeWatchedRows(bool isDelete, const WatchedTable& table, const std::string& setList,
                            const std::string& where);
    short WriteRecordRights(const WatchedTable& table, long key);
    short RefuseReading(const char* operation, const std::string& table);

    bool m_bMustChangePassword = false;
    int m_nUID = -1;
    short m_nLastResult = 0;
    CSQLDatabase* m_pInner;
    CSQLErrorInfo m_LastError;
    std::vector<WatchedTable> m_WatchedTables;
    std::vector<UserView> m_UserViews;
    int m_nGID = -1;          // the logged-in user's group; 1 = administrators
    int m_nPid = -1;          // the logged-in user's person
    bool m_bOwnError = false; // the last result is described by m_LastError, not by the inner database
    std::unique_ptr<CSqlEngine> m_engine; // the connected engine's rules for reading statements
};

// Puts table under watch, as the rights administration does: creates its rights table Sec_<table>
// (with an index on UID and RefIndex, which the rights views read) and its Sys_Tables row, in one
// transaction. Nobody holds rights on it until rights rows are written. With synchronised the rights
// table also gets its rows in the synchronisation catalogue (Sys_PrimKeyValues after every other table,
// Sys_References from the table's key to RefIndex). Both names must be plain identifiers (-2 otherwise);
// else the result of the first failing statement.
short WatchTable(CSQLDatabase& db, const std::string& table, const std::string& keyColumn,
                 bool synchronised = false);
// Takes table off watch, in one transaction: drops every user's rights view of it, its group rights,
// its Sys_Tables row, its rights table and, with synchronised, the rights table's rows in the
// synchronisation catalogue. -2 for a name that is no plain identifier, 100 when the table is not
// watched (nothing written); else the result of the first failing statement.
short UnwatchTable(CSQLDatabase& db, const std::string& table, bool synchronised = false);
