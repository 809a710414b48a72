// CSQLDatabase: handles, the connection, statements that run once, transactions, the catalogue and its
// cache, diagnostics. The selects and their prepared statements are in SQLDatabaseSelect.cpp, the fill of
// a result set in SQLDatabaseFill.cpp.

#include "dblib/SQLDatabaseDetail.h"
#include "dblib/EmbeddedDatabaseFiles.h"

#include "dblib/DriverFailureText.h"
#include "dblib/SqlText.h"
#include "platform/TextCase.h"
#include "platform/WipeSecret.h"

#include <limits>
#include <string_view>
#include <vector>

using namespace SqlDetail;

namespace {

constexpr const char* kNotConnectedText = "Die Verbindung zur Datenbank wurde getrennt.";
constexpr const char* kKeyNotReadText = "Der Schlüssel des neuen Datensatzes konnte nicht gelesen werden.";

std::string UpperName(std::string_view s)
{
    std::string out(s);
    TextCase::MakeUpper(out);
    return out;
}

// PostgreSQL keeps unquoted names in lower case, and its catalogue calls match names exactly.
std::string LowerAscii(std::string_view s)
{
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// The embedded engine's own tables (sqlite_sequence, sqlite_stat1): the driver lists them as tables,
// but they hold no user data and must never be synchronised or dropped.
bool IsEngineTable(std::string_view name)
{
    return name.size() > 7 && TextCase::EqualNoCase(name.substr(0, 7), "sqlite_");
}

bool IsDateType(SQLSMALLINT type)
{
    switch (type) {
    case SQL_TYPE_DATE: case SQL_TYPE_TIME: case SQL_TYPE_TIMESTAMP:
    case SQL_DATETIME: case SQL_TIME: case SQL_TIMESTAMP:
        return true;
    default:
        return false;
    }
}

// A text column of a catalogue result; empty for NULL.
std::string CatalogueText(SQLHSTMT stmt, SQLUSMALLINT column)
{
    char buffer[1024];
    std::string whole;
    const char* data = nullptr;
    std::size_t length = 0;
    if (!ReadWhole(stmt, column, SQL_C_CHAR, buffer, sizeof buffer, whole, data, length))
        return {};
    return std::string(data, length);
}

// Copies the rows of from that keep says to keep into to (catalogue results: a handful of rows).
template <class Keep>
void CopyRows(CResultset& from, CResultset& to, Keep keep)
{
    to.SetTableName("");
    const int columns = from.GetColumnCount();
    for (int c = 1; c <= columns; ++c)
        to.AddColumn(from.GetColumnName(c), from.GetColumnType(c));
    from.ResetCursor();
    while (from.MoveNext()) {
        if (!keep(from))
            continue;
        to.AddRowAndMove();
        for (int c = 1; c <= columns; ++c) {
            if (!from.GetValuePtr(c))
                continue;
            switch (from.GetColumnType(c)) {
            case SqlType::kChar: case SqlType::kVarChar: case SqlType::kLongVarChar: {
                const CSQLString text = from.GetString(c, "");
                to.SetCellString(c, text.data(), text.size());
                break;
            }
            case SqlType::kSmallInt: to.SetCellShort(c, from.GetShort(c, 0)); break;
            case SqlType::kInteger: to.SetCellInt(c, from.GetInt(c, 0)); break;
            case SqlType::kBigInt: to.SetCellLong(c, from.GetLong(c, 0)); break;
            case SqlType::kReal: to.SetCellFloat(c, from.GetFloat(c, 0)); break;
            case SqlType::kFloat: case SqlType::kDouble: to.SetCellDouble(c, from.GetDouble(c, 0)); break;
            case SqlType::kTimestamp: to.SetCellDateTime(c, from.GetDateTime(c, COleDateTime())); break;
            case SqlType::kBit: to.SetCellBool(c, from.GetBool(c, 0)); break;
            case SqlType::kTinyInt: to.SetCellChar(c, from.GetChar(c, 0)); break;
            default: to.SetCellBinary(c, from.GetValuePtr(c), static_cast<std::size_t>(from.GetValueSize(c))); break;
            }
        }
    }
    to.ResetCursor();
}

} // namespace

// ---- Handles -------------------------------------------------------------------------------------

short CSQLDatabase::Handle::Allocate(short type, void* parent)
{
    Reset();
    SQLHANDLE handle = SQL_NULL_HANDLE;
    const SQLRETURN rc = SQLAllocHandle(type, parent, &handle);
    if (SQL_SUCCEEDED(rc)) {
        m_handle = handle;
        m_type = type;
    }
    return rc;
}

void CSQLDatabase::Handle::Take(Handle& other)
{
    Reset();
    m_handle = other.m_handle;
    m_type = other.m_type;
    m_connected = other.m_connected;
    m_closeFirst = other.m_closeFirst;
    other.m_handle = nullptr;
    other.m_connected = false;
    other.m_closeFirst = false;
}

void CSQLDatabase::Handle::Reset()
{
    if (!m_handle)
        return;
    if (m_type == SQL_HANDLE_DBC && m_connected)
        SQLDisconnect(m_handle);
    // The PostgreSQL driver keeps part of a prepared statement's failure unless its cursor is closed.
    if (m_type == SQL_HANDLE_STMT && m_closeFirst)
        SQLFreeStmt(m_handle, SQL_CLOSE);
    SQLFreeHandle(m_type, m_handle);
    m_handle = nullptr;
    m_connected = false;
    m_closeFirst = false;
}

// ---- Catalogue cache for the engine step ------------------------------------------------------------

// Catalogue calls run on a statement handle of their own: the engine asks while the statement it
// adapts already has its handle. In mode 0 the statement's own commit or rollback ends what they read.
bool CSQLDatabase::Catalogue::IsDateColumn(const std::string& table, const std::string& column)
{
    if (!m_db.m_bConnected || table.empty())
        return false;
    const std::string key = UpperName(table);
    auto it = m_dateColumns.find(key);
    if (it == m_dateColumns.end()) {
        std::set<std::string> dates;
        bool tableSeen = false;
        for (const std::string& name : {table, LowerAscii(table)}) {
            Handle stmt;
            if (!SQL_SUCCEEDED(stmt.Allocate(SQL_HANDLE_STMT, m_db.m_hDbc.Get())))
                break;
            // The table argument is a search pattern ("_" matches any character): keep exact names only.
            if (!SQL_SUCCEEDED(SQLColumns(stmt.Get(), nullptr, 0, nullptr, 0, Text(name), SQL_NTS, nullptr, 0)))
                break;
            while (SQL_SUCCEEDED(SQLFetch(stmt.Get()))) {
                if (!TextCase::EqualNoCase(CatalogueText(stmt.Get(), 3), table))
                    continue;
                tableSeen = true;
                const std::string columnName = CatalogueText(stmt.Get(), 4);
                SQLSMALLINT type = 0;
                SQLLEN indicator = 0;
                if (SQL_SUCCEEDED(SQLGetData(stmt.Get(), 5, SQL_C_SSHORT, &type, 0, &indicator)) &&
                    indicator != SQL_NULL_DATA && IsDateType(type))
                    dates.insert(UpperName(columnName));
            }
            if (tableSeen || name == LowerAscii(table))
                break;
        }
        it = m_dateColumns.emplace(key, std::move(dates)).first;
    }
    return it->second.count(UpperName(column)) > 0;
}

bool CSQLDatabase::Catalogue::IsView(const std::string& name)
{
    if (!m_db.m_bConnected)
        return false;
    if (!m_viewsLoaded) {
        m_viewsLoaded = true;
        Handle stmt;
        static const std::string kView = "VIEW";
        if (SQL_SUCCEEDED(stmt.Allocate(SQL_HANDLE_STMT, m_db.m_hDbc.Get())) &&
            SQL_SUCCEEDED(SQLTables(stmt.Get(), nullptr, 0, nullptr, 0, nullptr, 0, Text(kView), SQL_NTS)))
            while (SQL_SUCCEEDED(SQLFetch(stmt.Get())))
                m_views.insert(UpperName(CatalogueText(stmt.Get(), 3)));
    }
    return m_views.count(UpperName(name)) > 0;
}

bool CSQLDatabase::Catalogue::KeyColumn(const std::string& table, std::string& column) const
{
    const auto it = m_keyColumns.find(UpperName(table));
    if (it == m_keyColumns.end())
        return false;
    column = it->second;
    return true;
}

void CSQLDatabase::Catalogue::SetKeyColumn(const std::string& table, const std::string& column)
{
    m_keyColumns[UpperName(table)] = column;
}

void CSQLDatabase::Catalogue::Drop()
{
    m_keyColumns.clear();
    m_dateColumns.clear();
    m_views.clear();
    m_viewsLoaded = false;
}

// ---- Construction, results, errors ------------------------------------------------------------------

CSQLDatabase::CSQLDatabase() = default;

CSQLDatabase::~CSQLDatabase()
{
    Close();
    ReleaseHandles();
    WipeSecret(m_strPassword);
}

short CSQLDatabase::Finish(short code)
{
    m_nLastResult = code;
    m_bOwnError = false;
    if (code == kResultOdbcError && m_bConnected && !m_bLinkLost)
        CheckLink();
    return code;
}

void CSQLDatabase::CheckLink()
{
    CSQLErrorInfo record;
    if (!ReadDiagnostics(SQL_HANDLE_STMT, Statement(), record))
        ReadDiagnostics(SQL_HANDLE_DBC, m_hDbc.Get(), record);
    // Class 08 is the standard's "connection exception". The PostgreSQL driver reports the first call
    // after the server went away with the server's own state (57P01 and its kin) and knows the
    // connection dead from then on; the embedded engine's driver never says dead.
    SQLUINTEGER dead = SQL_CD_FALSE;
    const bool stateSaysLost = record.command.rfind("08", 0) == 0;
    if (!stateSaysLost &&
        (!SQL_SUCCEEDED(SQLGetConnectAttr(m_hDbc.Get(), SQL_ATTR_CONNECTION_DEAD, &dead, 0, nullptr)) ||
         dead != SQL_CD_TRUE))
        return;
    m_bLinkLost = true;
    m_linkLost = record;
    if (m_onLinkLost)
        m_onLinkLost();
}

short CSQLDatabase::RecordError(short code, const CSQLString& command, const CSQLString& text)
{
    m_LastError = CSQLErrorInfo(code, command, text);
    m_nLastResult = code;
    m_bOwnError = true;
    return code;
}

short CSQLDatabase::NotConnected(const char* operation)
{
    return RecordError(kResultNotConnected, operation, kNotConnectedText);
}

short CSQLDatabase::EndTransaction(bool commit)
{
    const short code = ResultOf(SQLEndTran(SQL_HANDLE_DBC, m_hDbc.Get(), commit ? SQL_COMMIT : SQL_ROLLBACK));
    // A rollback takes back a schema change of this connection's that the data version never counted,
    // and that the selects prepared since were prepared on.
    m_schemaFoundAt.reset();
    if (!commit && m_schemaChangedInTransaction)
        DropPrepared();
    m_schemaChangedInTransaction = false;
    // Back in mode 0 once the transaction that a layer opened by hand is over.
    ApplyMode();
    return code;
}

short CSQLDatabase::ApplyMode()
{
    const bool autocommit = m_nTransactionMode == 0;
    if (autocommit == m_autocommit || !m_hDbc)
        return kResultOk;
    // Switching autocommit on commits what is open; every caller has ended its transaction before.
    const SQLRETURN rc = SQLSetConnectAttr(m_hDbc.Get(), SQL_ATTR_AUTOCOMMIT,
                                           reinterpret_cast<SQLPOINTER>(autocommit ? SQL_AUTOCOMMIT_ON
                                                                                   : SQL_AUTOCOMMIT_OFF),
                                           0);
    if (SQL_SUCCEEDED(rc))
        m_autocommit = autocommit;
    return ResultOf(rc);
}

short CSQLDatabase::NewStatement()
{
    m_currentPrepared = nullptr;
    const short code = ResultOf(m_hStmt.Allocate(SQL_HANDLE_STMT, m_hDbc.Get()));
    m_stmtColumns.reset();
    return code;
}

void CSQLDatabase::ReleaseHandles()
{
    // Statement handles go before their connection.
    DropPrepared();
    m_hStmt.Reset();
    m_stmtColumns.reset();
    m_hDbc.Reset();
    m_engineLink.reset();
    m_hEnv.Reset();
}

// ---- Connection -------------------------------------------------------------------------------------

short CSQLDatabase::Connect(CSQLString dsn, CSQLString user, CSQLString password)
{
    m_strDataSource = dsn;
    m_strUser = user;
    m_strPassword = password;
    if (m_bConnected)
        Close();
    m_bLinkLost = false;
    // A failed attempt kept its handles for LoadDiagnostics; a new attempt replaces them.
    ReleaseHandles();
    m_engine.reset();
    m_catalogue.Drop();
    // Never through a link, pipe or second name a clerk put at the embedded engine's files: the engine would
    // write where it leads and report nothing but a missing table.
    if (const std::string refused = ForeignDatabaseFileText(EmbeddedDatabaseFile(m_strDataSource));
        !refused.empty())
        return RecordError(kResultRefused, "CONNECT", refused);

    SQLRETURN rc = m_hEnv.Allocate(SQL_HANDLE_ENV, SQL_NULL_HANDLE);
    if (SQL_SUCCEEDED(rc))
        rc = SQLSetEnvAttr(m_hEnv.Get(), SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    if (SQL_SUCCEEDED(rc))
        rc = m_hDbc.Allocate(SQL_HANDLE_DBC, m_hEnv.Get());
    if (SQL_SUCCEEDED(rc)) {
        m_autocommit = m_nTransactionMode == 0;
        SQLSetConnectAttr(m_hDbc.Get(), SQL_ATTR_AUTOCOMMIT,
                          reinterpret_cast<SQLPOINTER>(m_autocommit ? SQL_AUTOCOMMIT_ON : SQL_AUTOCOMMIT_OFF), 0);
        CEmbeddedEngineLink::Catch engineConnection;
        rc = SQLConnect(m_hDbc.Get(), Text(m_strDataSource), SQL_NTS, Text(m_strUser), SQL_NTS, Text(m_strPassword),
                        SQL_NTS);
        m_hDbc.SetConnected(SQL_SUCCEEDED(rc));
        if (SQL_SUCCEEDED(rc))
            m_engineLink = engineConnection.Take();
    }
    if (SQL_SUCCEEDED(rc))
        rc = m_hStmt.Allocate(SQL_HANDLE_STMT, m_hDbc.Get());
    if (!SQL_SUCCEEDED(rc))
        return Finish(ResultOf(rc));

    SQLCHAR dbms[256] = {0};
    SQLSMALLINT length = 0;
    SQLGetInfo(m_hDbc.Get(), SQL_DBMS_NAME, dbms, sizeof dbms, &length);
    m_engine = CSqlEngine::Create(reinterpret_cast<const char*>(dbms));
    if (!m_engine->IsEmbedded())
        m_engineLink.reset();
    SQLUINTEGER getData = 0;
    m_blockFetch = SQL_SUCCEEDED(SQLGetInfo(m_hDbc.Get(), SQL_GETDATA_EXTENSIONS, &getData, sizeof getData, nullptr)) &&
                   (getData & SQL_GD_BLOCK) != 0;
    m_bConnected = true;

    // The engine's session settings, committed at once so that no transaction stays open.
    short code = kResultOk;
    std::vector<std::string> settings = m_engine->ConnectStatements();
    if (const std::string wait = m_engine->LockWaitStatement(m_lockWait); !wait.empty())
        settings.push_back(wait);
    for (const std::string& statement : settings)
        if ((code = ExecCommand(statement)) != kResultOk)
            break;
    if (code == kResultOk)
        code = EndTransaction(true);
    if (code != kResultOk) {
        // Not usable without its settings; the handles stay for LoadDiagnostics until the next Connect.
        EndTransaction(false);
        m_bConnected = false;
        m_engine.reset();
    }
    return Finish(code);
}

short CSQLDatabase::Reconnect()
{
    return Connect(m_strDataSource, m_strUser, m_strPassword);
}

short CSQLDatabase::Close()
{
    if (m_bConnected) {
        // SQLDisconnect refuses while a transaction is open ("incomplete transaction" on SQLite), and
        // also while any statement handle lives ("unfinished statements"); what the caller did not
        // commit is dropped.
        EndTransaction(false);
        ReleaseHandles();
        m_bConnected = false;
        m_engine.reset();
        m_catalogue.Drop();
    }
    m_bLinkLost = false;
    return Finish(kResultOk);
}

bool CSQLDatabase::IsConnected()
{
    return m_bConnected;
}

// ---- Statements -------------------------------------------------------------------------------------

short CSQLDatabase::ExecCommand(const CSQLString& statement, const std::string& suffix)
{
    if (!m_bConnected)
        return NotConnected("EXEC COMMAND");
    short code = ApplyMode();
    if (code != kResultOk)
        return Finish(code);
    NewStatement();
    // What this connection writes moves the data version only at its commit; what it changes of the
    // schema before is found by the schema's version.
    m_schemaFoundAt.reset();
    const bool ddl = CSqlEngine::IsDdl(statement);
    // A prepared select may read a table that changes now; nor may one keep the embedded engine's
    // schema from changing.
    if (ddl) {
        DropPrepared();
        m_schemaChangedInTransaction = m_schemaChangedInTransaction || !m_autocommit;
    }
    std::string sql = m_engine->Adapt(statement, m_catalogue);
    sql += suffix;
    SQLHSTMT stmt = m_hStmt.Get();
    // In mode 0 the statement is its own transaction: the server commits it, or undoes all of it.
    const SQLRETURN rc = SQLExecDirect(stmt, Text(sql), static_cast<SQLINTEGER>(sql.size()));
    if (ddl)
        m_catalogue.Drop();

    if (rc == SQL_NO_DATA) {
        // An UPDATE or DELETE that matched no row: no failure.
        m_nRowCount = 0;
        code = kResultNoData;
    } else if (!SQL_SUCCEEDED(rc)) {
        code = ResultOf(rc);
    } else {
        SQLLEN count = -1;
        m_nRowCount = -1;
        code = ResultOf(SQLRowCount(stmt, &count));
        if (code == kResultOk)
            m_nRowCount = static_cast<int>(count);
    }
    return Finish(code);
}

short CSQLDatabase::CreateTable(CSQLString table, CSQLString columnDefinitions)
{
    if (!m_bConnected)
        return NotConnected("CREATE TABLE");
    return ExecCommand("CREATE TABLE " + table + " (" + columnDefinitions + ")");
}

short CSQLDatabase::DeleteTable(CSQLString table)
{
    if (!m_bConnected)
        return NotConnected("DELETE TABLE");
    return ExecCommand("DROP TABLE " + table);
}

short CSQLDatabase::AddColumn(CSQLString table, CSQLString columnDefinition)
{
    if (!m_bConnected)
        return NotConnected("ADD COLUMN");
    return ExecCommand("ALTER TABLE " + table + " ADD " + columnDefinition);
}

short CSQLDatabase::DeleteColumn(CSQLString table, CSQLString column)
{
    if (!m_bConnected)
        return NotConnected("DELETE COLUMN");
    return ExecCommand("ALTER TABLE " + table + " DROP " + column);
}

short CSQLDatabase::CreateView(CSQLString view, CSQLString from, CSQLString columns, CSQLString where,
                               CSQLString order)
{
    if (!m_bConnected)
        return NotConnected("CREATE VIEW");
    CSQLString sql = "CREATE VIEW " + view + " AS SELECT " + columns + " FROM " + from;
    if (!where.empty())
        sql += " WHERE " + where;
    if (!order.empty())
        sql += " ORDER BY " + order;
    return ExecCommand(sql);
}

short CSQLDatabase::DeleteView(CSQLString view)
{
    if (!m_bConnected)
        return NotConnected("DELETE VIEW");
    return ExecCommand(m_engine->DropViewStatement(view));
}

short CSQLDatabase::InsertStatement(const CSQLString& table, const CSQLString& columns, const CSQLString& values)
{
    return ExecCommand("INSERT INTO " + table + " (" + columns + ") VALUES (" + values + ")");
}

short CSQLDatabase::Insert(CSQLString table, CSQLString columns, CSQLString values)
{
    if (!m_bConnected)
        return NotConnected("INSERT INTO");
    return InsertStatement(table, columns, values);
}

short CSQLDatabase::Update(CSQLString table, CSQLString setList, CSQLString where)
{
    if (!m_bConnected)
        return NotConnected("UPDATE");
    CSQLString sql = "UPDATE " + table + " SET " + setList;
    if (!where.empty())
        sql += " WHERE " + RewriteNullComparisons(where);
    return ExecCommand(sql);
}

short CSQLDatabase::Delete(CSQLString table, CSQLString where)
{
    if (!m_bConnected)
        return NotConnected("DELETE");
    CSQLString sql = "DELETE FROM " + table;
    if (!where.empty())
        sql += " WHERE " + RewriteNullComparisons(where);
    return ExecCommand(sql);
}

short CSQLDatabase::ExecuteSQL(CSQLString statement)
{
    if (!m_bConnected)
        return NotConnected("EXECUTESQL");
    return ExecCommand(statement);
}

short CSQLDatabase::LockSchema(const CSQLString& versionTable)
{
    if (!m_bConnected)
        return NotConnected("LOCK");
    const std::string statement = m_engine->SchemaLockStatement(versionTable);
    if (statement.empty())
        return kResultOk;
    // The SQLite lock is a write that matches no row.
    const short code = ExecCommand(statement);
    return Succeeded(code) || code == kResultNoData ? kResultOk : code;
}

short CSQLDatabase::LockRows(const CSQLString& table, const CSQLString& where)
{
    if (!m_bConnected)
        return NotConnected("LOCK");
    const std::vector<std::string> statements =
        m_engine->RowLockStatements(table, where.empty() ? std::string("1 = 1") : RewriteNullComparisons(where));
    for (std::size_t i = 0; i + 1 < statements.size(); ++i)
        if (const short code = ExecCommand(statements[i]); !Succeeded(code) && code != kResultNoData)
            return code;
    short code = ExecCommand(statements.back());
    if (code != kResultOk)
        return code;
    CResultset rows;
    code = FillResultset(&rows);
    if (code != kResultOk && code != kResultNoData)
        return Finish(code);
    return Finish(rows.MoveNext() ? kResultOk : kResultNoData);
}

short CSQLDatabase::SetLockWait(std::chrono::milliseconds wait)
{
    m_lockWait = wait;
    if (!m_bConnected)
        return kResultOk;
    const std::string statement = m_engine->LockWaitStatement(wait);
    return statement.empty() ? Finish(kResultOk) : ExecCommand(statement);
}

// The key of this insert comes from the connection (last_insert_rowid, RETURNING), never from MAX(key),
// which is another workstation's key as soon as someone inserts in between. In mode 0 the insert and
// the key read are one transaction, so a row whose key cannot be reported is not left behind.
short CSQLDatabase::InsertGetId(CSQLString table, CSQLString columns, CSQLString values, long* newId)
{
    if (!m_bConnected)
        return NotConnected("INSERT INTO");
    // The key column is looked up once per table and connection; a schema change forgets it.
    std::string keyColumn;
    if (!m_catalogue.KeyColumn(table, keyColumn)) {
        CSQLString found;
        const short looked = GetPrimaryKeyColumn(table, &found);
        keyColumn = found;
        if (looked == kResultOk)
            m_catalogue.SetKeyColumn(table, keyColumn);
    }
    const std::string returning = keyColumn.empty() ? std::string() : m_engine->KeyReturningClause(keyColumn);

    const int mode = m_nTransactionMode;
    if (mode == 0)
        m_nTransactionMode = 1;
    auto restore = [&](bool commit) -> short {
        if (mode != 0)
            return kResultOk;
        m_nTransactionMode = 0;
        return EndTransaction(commit);
    };

    short code = ExecCommand("INSERT INTO " + table + " (" + columns + ") VALUES (" + values + ")", returning);
    if (code != kResultOk) {
        restore(false);
        return code;
    }
    if (newId)
        *newId = -1;
    long key = -1;
    const short read = returning.empty() ? ReadKey(m_engine->KeyQuery(table, keyColumn), key) : ReadKey({}, key);
    if (read != kResultOk) {
        restore(false);
        return RecordError(kResultOdbcError, "INSERT INTO", kKeyNotReadText);
    }
    if ((code = restore(true)) != kResultOk)
        return Finish(code);
    if (newId)
        *newId = key;
    return Finish(kResultOk);
}

// Runs the key query (in the caller's transaction; none: the rows of the statement just run) and reads
// its single value, which must be a number.
short CSQLDatabase::ReadKey(const std::string& query, long& key)
{
    short code = query.empty() ? kResultOk : ExecCommand(query);
    if (code != kResultOk)
        return code;
    CResultset value;
    code = FillResultset(&value);
    if (code != kResultNoData)
        return code;
    if (!value.MoveNext() || !value.GetValuePtr(1))
        return kResultOdbcError;
    constexpr long kNoNumber = std::numeric_limits<long>::min();
    key = value.GetLong(1, kNoNumber);
    return key == kNoNumber ? kResultOdbcError : kResultOk;
}

// ---- Transactions -----------------------------------------------------------------------------------

void CSQLDatabase::SetTransactionMode(int mode)
{
    if (m_nTransactionMode == 1 && mode == 0 && m_bConnected)
        EndTransaction(true);
    m_nTransactionMode = mode;
    if (m_bConnected)
        ApplyMode();
}

int CSQLDatabase::GetTransactionMode()
{
    return m_nTransactionMode;
}

short CSQLDatabase::Commit()
{
    if (!m_bConnected)
        return NotConnected("COMMIT");
    return Finish(m_nTransactionMode == 1 ? EndTransaction(true) : kResultOk);
}

short CSQLDatabase::Rollback()
{
    if (!m_bConnected)
        return NotConnected("ROLLBACK");
    return Finish(m_nTransactionMode == 1 ? EndTransaction(false) : kResultOk);
}

int CSQLDatabase::GetRowCount()
{
    return m_nRowCount;
}

// ---- Catalogue --------------------------------------------------------------------------------------

// One catalogue call (SQLTables or SQLPrimaryKeys) filled into result. A name that finds nothing is
// tried once more in lower case, PostgreSQL's form of an unquoted name. Returns the fill's code.
short CSQLDatabase::RunCatalogue(CResultset* result, bool primaryKeys, const std::string& name, const char* tableType)
{
    const std::string lower = LowerAscii(name);
    short code = ApplyMode();
    if (code != kResultOk)
        return code;
    for (const std::string* candidate : {&name, &lower}) {
        NewStatement();
        SQLHSTMT stmt = m_hStmt.Get();
        SQLCHAR* table = name.empty() ? nullptr : Text(*candidate);
        const SQLSMALLINT tableLength = name.empty() ? 0 : SQL_NTS;
        const std::string type = tableType ? tableType : "";
        SQLRETURN rc = primaryKeys ? SQLPrimaryKeys(stmt, nullptr, 0, nullptr, 0, table, tableLength)
                                   : SQLTables(stmt, nullptr, 0, nullptr, 0, table, tableLength,
                                               tableType ? Text(type) : nullptr, tableType ? SQL_NTS : 0);
        if (!SQL_SUCCEEDED(rc))
            return ResultOf(rc);
        code = FillResultset(result);
        if (code != kResultNoData || name.empty() || lower == name)
            return code;
        // Both calls answer with TABLE_NAME in column 3; SQLTables takes the name as a pattern.
        result->ResetCursor();
        while (result->MoveNext())
            if (TextCase::EqualNoCase(result->GetString(3, ""), name)) {
                result->ResetCursor();
                return code;
            }
    }
    return code;
}

short CSQLDatabase::ListTables(CResultset* result, int kind)
{
    if (!m_bConnected)
        return NotConnected("SQLTables");
    if (!result)
        return RecordError(kResultOdbcError, "SQLTables", kNoResultsetText);
    const char* type = kind == 1 ? "TABLE" : kind == 2 ? "VIEW" : kind == 3 ? "SYSTEM TABLE" : nullptr;
    CResultset all;
    short code = RunCatalogue(&all, false, "", type);
    if (code != kResultOk && code != kResultNoData)
        return Finish(code);
    const bool userTablesOnly = kind != 2 && kind != 3;
    CopyRows(all, *result, [&](CResultset& row) { return !userTablesOnly || !IsEngineTable(row.GetString(3, "")); });
    return Finish(code == kResultNoData ? kResultOk : code);
}

short CSQLDatabase::GetPrimaryKeyColumn(CSQLString table, CSQLString* column)
{
    if (!m_bConnected)
        return NotConnected("SqlSpecialColumns");
    CResultset keys;
    short code = RunCatalogue(&keys, true, table, nullptr);
    if (code != kResultOk && code != kResultNoData)
        return Finish(code);
    // The first column of the key (KEY_SEQ 1); rows come ordered by table and KEY_SEQ.
    keys.ResetCursor();
    while (keys.MoveNext())
        if (TextCase::EqualNoCase(keys.GetString("TABLE_NAME", ""), table) && keys.GetInt("KEY_SEQ", 1) == 1) {
            if (column)
                *column = keys.GetString("COLUMN_NAME", "");
            break;
        }
    return Finish(kResultOk);
}

int CSQLDatabase::GetTableType(CSQLString table)
{
    if (!m_bConnected) {
        NotConnected("SQLTables");
        return 0;
    }
    CResultset found;
    const short code = RunCatalogue(&found, false, table, nullptr);
    Finish(code);
    if (code != kResultOk && code != kResultNoData)
        return 0;
    found.ResetCursor();
    while (found.MoveNext()) {
        const CSQLString name = found.GetString("TABLE_NAME", "");
        if (!TextCase::EqualNoCase(name, table))
            continue;
        const CSQLString type = found.GetString("TABLE_TYPE", "");
        if (type.CompareNoCase("SYSTEM TABLE") == 0 || (type.CompareNoCase("TABLE") == 0 && IsEngineTable(name)))
            return 3;
        if (type.CompareNoCase("TABLE") == 0)
            return 1;
        if (type.CompareNoCase("VIEW") == 0)
            return 2;
        return 0;
    }
    return 0;
}

CSQLString CSQLDatabase::GetInfoText(unsigned short info, const char* operation)
{
    if (!m_bConnected) {
        NotConnected(operation);
        return CSQLString("\xFD"); // the low byte of -3: the one-byte answer callers test for
    }
    SQLCHAR buffer[1024] = {0};
    SQLSMALLINT length = 0;
    const short code = Finish(ResultOf(SQLGetInfo(m_hDbc.Get(), info, buffer, sizeof buffer, &length)));
    return code == kResultOk ? CSQLString(reinterpret_cast<const char*>(buffer)) : CSQLString();
}

CSQLString CSQLDatabase::GetDatabaseName()
{
    return GetInfoText(SQL_DATABASE_NAME, "DATABASE NAME");
}

CSQLString CSQLDatabase::GetDatabaseEngine()
{
    return GetInfoText(SQL_DBMS_NAME, "DATABASE ENGINE");
}

CSQLString CSQLDatabase::GetDatabaseVersion()
{
    return GetInfoText(SQL_DBMS_VER, "DATABASE VERSION");
}

CSQLString CSQLDatabase::GetServerName()
{
    return GetInfoText(SQL_SERVER_NAME, "SERVER NAME");
}

// ---- Diagnostics ------------------------------------------------------------------------------------

bool CSQLDatabase::ReadDiagnostics(short type, void* handle, CSQLErrorInfo& record)
{
    if (!handle)
        return false;
    SQLCHAR state[6] = {0};
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    std::vector<SQLCHAR> text(1024);
    SQLRETURN rc = SQLGetDiagRec(type, handle, 1, state, &native, text.data(), static_cast<SQLSMALLINT>(text.size()),
                                 &length);
    if (rc == SQL_SUCCESS_WITH_INFO && length >= static_cast<SQLSMALLINT>(text.size())) {
        // A long message (PostgreSQL quotes whole statements): read it again with room for all of it.
        text.assign(static_cast<std::size_t>(length) + 1, 0);
        rc = SQLGetDiagRec(type, handle, 1, state, &native, text.data(), static_cast<SQLSMALLINT>(text.size()),
                           &length);
    }
    if (!SQL_SUCCEEDED(rc))
        return false;
    record.code = native;
    record.command = reinterpret_cast<const char*>(state);
    // The German sentence for a known failure first, the driver's own text beneath it.
    record.text = DriverFailureText(record.command, reinterpret_cast<const char*>(text.data()));
    return true;
}

bool CSQLDatabase::LoadDiagnostics(CSQLErrorInfo* record)
{
    if (!record)
        return false;
    if (m_nLastResult != kResultOk && (m_bOwnError || m_nLastResult < kResultOdbcError)) {
        *record = m_LastError;
        return true;
    }
    // The statement first; a failed commit, rollback or connect leaves its record on the connection.
    if (ReadDiagnostics(SQL_HANDLE_STMT, Statement(), *record) ||
        ReadDiagnostics(SQL_HANDLE_DBC, m_hDbc.Get(), *record) ||
        ReadDiagnostics(SQL_HANDLE_ENV, m_hEnv.Get(), *record))
        return true;
    record->SetNoDetails();
    return false;
}

CSQLErrorInfo* CSQLDatabase::GetErrorRecord()
{
    auto* record = new CSQLErrorInfo();
    if (m_nLastResult != kResultOk)
        LoadDiagnostics(record);
    return record;
}
