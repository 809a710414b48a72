#pragma once
// CSQLDatabase: the database interface on ODBC (unixODBC), for the embedded SQLite files and the shared
// PostgreSQL master alike.
//
// One environment and one connection; every statement runs on a freshly allocated statement handle (but
// the reads by key below) and a select is read completely before the call returns, so no cursor outlives
// a call. In transaction mode 0
// the connection runs in autocommit: every statement is its own transaction, so a write is committed or
// undone by the server and a read leaves no transaction open, without a COMMIT of its own. In mode 1
// autocommit is off and the caller ends transactions with Commit or Rollback. The connection follows
// the mode right before each statement (m_nTransactionMode may be changed directly by the layers built
// on this object). Statements run once through SQLExecDirect, except the read that most windows and
// saves do again and again with other keys: a select whose condition is nothing but "<column> = <whole
// number>", ANDed, is prepared once per connection with its numbers as parameters and run again on its
// statement handle (the driver's plan and the server's with it), a few such selects kept at a time.
// A change of the schema (by any connection), Connect and Close drop them (both drivers keep a prepared
// select through a rollback, even one that the select was prepared in); one that fails is dropped,
// and in mode 0 the select then runs once more as any other statement, which reports its own failure.
//
// Every statement text passes through the engine step (CSqlEngine, chosen at connect from the driver's
// DBMS name) right before it is prepared; the engine asks this object's catalogue cache which columns
// hold dates and which names are views.
//
// Result codes are those of SQLResultCodes.h. Operations that need the connection fail with -3 and the
// text "Die Verbindung zur Datenbank wurde getrennt." while it is closed; the command of that error record
// names the operation ("SELECT", "INSERT INTO", ...).
//
// A connection whose link to the server is gone (the server stopped or restarted, the network dropped
// it) is marked lost at the first call that fails for that reason: an SQLSTATE of class 08, or a driver
// that reports the connection dead after a failure (the PostgreSQL driver gives 57P01 "terminating
// connection" first and 08S01 afterwards). It stays lost, every further call failing, until the next
// Connect, Reconnect or Close; nothing reconnects by itself, since a transaction cut off on the server
// is gone and only the program can say what to do about it.

#include "dblib/EmbeddedEngineLink.h"
#include "dblib/ISQLDatabase.h"
#include "dblib/SqlEngine.h"

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class CSQLDatabase : public ISQLDatabase {
public:
    CSQLDatabase();
    ~CSQLDatabase() override;
    CSQLDatabase(const CSQLDatabase&) = delete;
    CSQLDatabase& operator=(const CSQLDatabase&) = delete;

    short Connect(CSQLString dsn, CSQLString user, CSQLString password) override;
    short Reconnect() override;
    // Rolls back whatever transaction is open, then disconnects. Always 0.
    short Close() override;
    bool IsConnected() override;
    short CreateTable(CSQLString table, CSQLString columnDefinitions) override;
    short DeleteTable(CSQLString table) override;
    short AddColumn(CSQLString table, CSQLString columnDefinition) override;
    short DeleteColumn(CSQLString table, CSQLString column) override;
    // The condition is used as written (no NULL-comparison rewriting).
    short CreateView(CSQLString view, CSQLString from, CSQLString columns, CSQLString where, CSQLString order) override;
    short DeleteView(CSQLString view) override;
    // Inserts the row and reads back the key this insert produced (not the table's largest key). In
    // transaction mode 0 insert and key read form one transaction: when the key cannot be read the
    // insert is rolled back and the result is -1 (error command "INSERT INTO"). In mode 1 the caller's
    // transaction is left open either way. newId is -1 whenever no key was read; it is left untouched
    // when the insert itself fails.
    short InsertGetId(CSQLString table, CSQLString columns, CSQLString values, long* newId) override;
    short Insert(CSQLString table, CSQLString columns, CSQLString values) override;
    // An update or delete that matches no row returns 100 (and a row count of 0).
    short Update(CSQLString table, CSQLString setList, CSQLString where) override;
    short Delete(CSQLString table, CSQLString where) override;
    short SelectAppend(CSQLString from, CSQLString columns, CSQLString targetColumns, CSQLString where,
                       CSQLString order, CResultset* target) override;
    // Fills result (see FillResultset for the column types); 0 also when there are no rows.
    short Select(CSQLString from, CSQLString columns, CSQLString where, CSQLString order, CResultset* result) override;
    int GetRowCount() override;
    // Switching from 1 to 0 commits the open transaction.
    void SetTransactionMode(int mode) override;
    bool SelectTest(CSQLString from, CSQLString columns, CSQLString where) override;
    CSQLErrorInfo* GetErrorRecord() override;
    // The library's own error when the last failure was one (not connected, a key that could not be
    // read, ...); else the first diagnostic record of the statement, then of the connection, then of the
    // environment. Messages of any length are taken whole.
    bool LoadDiagnostics(CSQLErrorInfo* record) override;
    // The driver's catalogue columns (TABLE_CAT, TABLE_SCHEM, TABLE_NAME, TABLE_TYPE, REMARKS). The
    // embedded engine's own sqlite_* tables are no user tables and are left out of kinds 1 and "all".
    short ListTables(CResultset* result, int kind) override;
    short ExecuteSQL(CSQLString statement) override;
    // Act in transaction mode 1 only; in mode 0 they do nothing and return 0.
    short Commit() override;
    short Rollback() override;
    // The first column of the table's primary key; column is left as it was when the table has none.
    short GetPrimaryKeyColumn(CSQLString table, CSQLString* column) override;
    short ExecuteScript(CSQLString path, bool stopOnError, CResultset* errors) override;
    // The driver's SQL_DATABASE_NAME (the file of an SQLite database), SQL_DBMS_NAME ("SQLite",
    // "PostgreSQL") and SQL_DBMS_VER. Closed: the one-byte text "\xFD" and -3; a failed call: "".
    CSQLString GetDatabaseName() override;
    CSQLString GetDatabaseEngine() override;
    CSQLString GetDatabaseVersion() override;
    // The driver's SQL_SERVER_NAME: the host of a server's database. Closed and failed as above.
    CSQLString GetServerName();
    int GetTransactionMode() override;
    // 1 table, 2 view, 3 system table (the embedded engine's sqlite_* tables among them), 0 otherwise;
    // 0 on a closed database.
    int GetTableType(CSQLString table) override;

    // The schema upgrade's lock (the engine's SchemaLockStatement), run as the first statement of a
    // transaction in mode 1 and held until Commit or Rollback. 0 also when the engine needs none.
    short LockSchema(const CSQLString& versionTable);

    // Holds the rows of table that where selects until the transaction ends (the engine's
    // RowLockStatements), without writing: no other connection changes or deletes them meanwhile, and
    // what is read after it is what a write in the same transaction replaces. Run it in mode 1 (in mode 0
    // the lock ends with the call). 0 when rows are held; 100 when where selects none; a lock that is
    // not granted within the lock wait fails as the engine reports it.
    short LockRows(const CSQLString& table, const CSQLString& where);

    // How long a statement waits for another connection's lock before it fails: the engine's
    // LockWaitStatement, run at every connect and at once when connected (inside an open transaction in
    // mode 1). kLockWait unless set: about as long as the embedded engine waits, whose wait is its data
    // source's Timeout (CreateAccessDataSource), which this setting does not change.
    static constexpr std::chrono::milliseconds kLockWait{10000};
    short SetLockWait(std::chrono::milliseconds wait);
    std::chrono::milliseconds LockWait() const { return m_lockWait; }

    // Writes the rows of a writable result set into its table (appended after the interface).
    virtual short SetData(CResultset* data, CSQLString key, int flags, CResultset* errors);

    // Whether the link to the server was found lost (see above), and the driver's record of the failure
    // that showed it.
    bool IsLinkLost() const { return m_bLinkLost; }
    const CSQLErrorInfo& LinkLostRecord() const { return m_linkLost; }
    // Called once when the connection is found lost, right after the failing call has recorded its
    // result; it must not call into this object's statements.
    void SetLinkLostHandler(std::function<void()> handler) { m_onLinkLost = std::move(handler); }

    // The code of the last operation. A wrapping layer that answers for this object sets it before it
    // asks for diagnostics.
    short GetLastResult() const { return m_nLastResult; }
    void SetLastResult(short code) { m_nLastResult = code; }

protected:
    // Runs one statement on a new statement handle: adapt, prepare, execute, row count, and in mode 0
    // the end of the transaction (commit, or rollback after a failure). SQL_SUCCESS_WITH_INFO counts as
    // success; SQL_NO_DATA (an UPDATE or DELETE that matched nothing) gives 100.
    // suffix is appended after the engine step (a clause the engine itself produced).
    short ExecCommand(const CSQLString& statement, const std::string& suffix = {});
    // Reads every row of the statement just executed into result, in blocks of rows where the driver
    // allows it (bound columns; long texts and binaries through SQLGetData). A block holds the rows the
    // driver says the statement returns, up to a bound (one row when it cannot say, growing from there),
    // in buffers that this object keeps for the next statement. Returns 100 after the last row, or the
    // code of a failed fetch (the rows read so far stay).
    //   dates, times and timestamps -> date-time cells, column type 93 (a time alone lies on 30.12.1899)
    //   NUMERIC, DECIMAL            -> double, column type 8
    //   wide texts (-8, -9, -10)    -> texts, column types 1, 12, -1; texts of any length are read whole
    //   BIGINT                      -> 64-bit cells
    //   other unlisted types        -> bytes with their count
    // Expression columns (no base table) that the engine may report as text keep whole numbers as
    // 64-bit numbers, so that COUNT and MAX read as numbers however the driver typed them.
    short FillResultset(CResultset* result);

    // Records a failure of the library itself as the last error and result; returns code.
    short RecordError(short code, const CSQLString& command, const CSQLString& text);

    int m_nRowCount = -1;
    short m_nLastResult = 0;
    int m_nTransactionMode = 0;
    CSQLErrorInfo m_LastError;

private:
    // An ODBC handle that frees itself (a connection handle disconnects first when it is connected).
    class Handle {
    public:
        Handle() = default;
        ~Handle() { Reset(); }
        Handle(const Handle&) = delete;
        Handle& operator=(const Handle&) = delete;
        // Frees the present handle and allocates a new one of type below parent; the ODBC return code.
        short Allocate(short type, void* parent);
        void Reset();
        void* Get() const { return m_handle; }
        short Type() const { return m_type; }
        explicit operator bool() const { return m_handle != nullptr; }
        void SetConnected(bool connected) { m_connected = connected; }
        // Frees the present handle and takes over other's (other is left empty).
        void Take(Handle& other);
        // A statement handle whose cursor is closed before it is freed (a prepared statement's).
        void CloseFirst() { m_closeFirst = true; }

    private:
        void* m_handle = nullptr;
        short m_type = 0;
        bool m_connected = false;
        bool m_closeFirst = false;
    };

    // The catalogue answers that the engine step needs, cached until the schema may have changed.
    class Catalogue : public ISqlCatalogue {
    public:
        explicit Catalogue(CSQLDatabase& db) : m_db(db) {}
        bool IsDateColumn(const std::string& table, const std::string& column) override;
        bool IsView(const std::string& name) override;
        // The table's key column as GetPrimaryKeyColumn found it (empty: the table has none); false
        // when not known yet.
        bool KeyColumn(const std::string& table, std::string& column) const;
        void SetKeyColumn(const std::string& table, const std::string& column);
        void Drop();

    private:
        std::map<std::string, std::string> m_keyColumns;            // upper-case table -> key column
        CSQLDatabase& m_db;
        std::map<std::string, std::set<std::string>> m_dateColumns; // upper-case table -> its date columns
        std::set<std::string> m_views;                              // upper-case view names
        bool m_viewsLoaded = false;
    };

    // A keyed select prepared on a handle of its own: text is the select before the engine step, with
    // "?" for each number; keys are the bound values, written before each run.
    struct Description;
    struct PreparedSelect {
        PreparedSelect();
        ~PreparedSelect();
        std::string text;
        Handle stmt;
        std::vector<int> keys;
        // Its columns as the driver described them, once they are known not to change from run to run.
        std::unique_ptr<Description> columns;
        // A select that is not run again (its handle is freed): one whose columns a driver describes by
        // the first run's values, which another run's values may not match.
        bool runsOnce = false;
    };
    static constexpr std::size_t kPreparedSelects = 16;
    // Runs text (from KeyedCondition) with keys through its prepared statement, preparing it first when
    // it is not kept, and fills result. False when the select must run as any other statement (nothing
    // was reported); true with the result in code otherwise.
    bool RunPrepared(const std::string& text, const std::vector<int>& keys, CResultset* result, short& code);
    // Prepares text with keyCount parameters on a handle of its own: Kept when it is now the last kept
    // select, AsAnyOther when it must run as any other statement, Answered when its failure is the answer
    // (in code).
    enum class Prepared { Kept, AsAnyOther, Answered };
    Prepared PrepareSelect(const std::string& text, std::size_t keyCount, short& code);
    // Runs the last kept select with keys and fills result; as RunPrepared.
    bool RunKept(PreparedSelect& prepared, const std::vector<int>& keys, CResultset* result, short& code);
    void DropPrepared();
    // Whether the schema is still the one the kept selects were prepared on (see SchemaVersionQuery; on
    // the embedded engine first its data version); when not, they are dropped. False also when the
    // version cannot be read.
    bool SchemaUnchanged();
    // The handle of the statement that ran last: a prepared select's, or m_hStmt.
    void* Statement() const { return m_currentPrepared ? m_currentPrepared->stmt.Get() : m_hStmt.Get(); }

    short NotConnected(const char* operation);
    short Finish(short code);
    short EndTransaction(bool commit);
    short NewStatement();
    // Switches the connection's autocommit to what the transaction mode asks (on in mode 0).
    short ApplyMode();
    short RunCatalogue(CResultset* result, bool primaryKeys, const std::string& name, const char* tableType);
    short InsertStatement(const CSQLString& table, const CSQLString& columns, const CSQLString& values);
    short ReadKey(const std::string& query, long& key);
    CSQLString GetInfoText(unsigned short info, const char* operation);
    bool ReadDiagnostics(short type, void* handle, CSQLErrorInfo& record);
    // After a failed driver call: marks the connection lost when the failure says the link is gone.
    void CheckLink();
    void ReleaseHandles();

    Handle m_hEnv;
    Handle m_hDbc;
    Handle m_hStmt;
    std::string m_strDataSource;
    std::string m_strUser;
    std::string m_strPassword;
    bool m_bConnected = false;
    bool m_autocommit = true; // the connection's SQL_ATTR_AUTOCOMMIT as last set
    bool m_blockFetch = false; // the driver reads long values from any row of a fetched block
    bool m_bOwnError = false; // the last failure is described by m_LastError, not by the driver
    bool m_bLinkLost = false;
    CSQLErrorInfo m_linkLost;
    std::function<void()> m_onLinkLost;
    std::unique_ptr<CSqlEngine> m_engine;
    Catalogue m_catalogue{*this};
    std::string m_text; // buffer for long texts while filling
    struct FillBuffers;
    std::unique_ptr<FillBuffers> m_fill; // kept from fill to fill
    struct FillRun;                      // one FillResultset's steps
    std::chrono::milliseconds m_lockWait = kLockWait;
    std::vector<std::unique_ptr<PreparedSelect>> m_prepared; // the one used last at the end
    PreparedSelect* m_currentPrepared = nullptr;             // set while a prepared select is the last statement
    std::unique_ptr<Description> m_stmtColumns;              // bound buffers of a failed prepared select's handle
    Handle m_schemaVersionStmt;                              // the engine's SchemaVersionQuery, prepared
    long m_schemaVersion = -1;                               // what it read when the first kept select was prepared
    // The embedded engine's connection, when the driver's is reachable (see EmbeddedEngineLink), and its
    // data version when the schema was last found unchanged: while the version stays, so does the schema.
    std::shared_ptr<CEmbeddedEngineLink> m_engineLink;
    std::optional<unsigned> m_schemaFoundAt;
    bool m_schemaChangedInTransaction = false; // by a statement of this connection's, in the open transaction
    int m_versionRead = -1;                                  // where it writes the version it reads
    long m_versionIndicator = 0;
};
