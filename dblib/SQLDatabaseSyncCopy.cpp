// CSQLDatabaseSync: making a copy file of the master and putting it in place of the copy; a whole copy of a
// database file for safe keeping.
//
// A new copy is always written beside the old one and renamed over it only when complete, after this
// object's connection is closed and the old copy's -wal and -shm files are gone: SQLite would otherwise
// replay the old file's write-ahead log into the new one.

#include "dblib/SQLDatabaseSync.h"

#include "dblib/DataSources.h"
#include "dblib/SQLDatabaseSyncDetail.h"
#include "dblib/SchemaVersions.h"
#include "dblib/SqlEngine.h"
#include "dblib/SqlText.h"
#include "platform/SystemMessage.h"
#include "platform/TextCase.h"

#include <sql.h>
#include <sqlext.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>

namespace fs = std::filesystem;
using namespace SyncDetail;

namespace {

constexpr std::size_t kRowsPerInsert = 100;

// Tables whose rows belong to the database they are in, not to a copy of it.
// Tables whose rows belong to one database and never travel into a copy: the synchronisation's own
// bookkeeping and the running program instances.
bool IsLocalBookkeeping(std::string_view table)
{
    return TextCase::EqualNoCase(table, kSynchronization) || TextCase::EqualNoCase(table, kEditLog) ||
           TextCase::EqualNoCase(table, kDeleteLog) || TextCase::EqualNoCase(table, "Sys_Sessions");
}

void RemoveDatabaseFiles(const std::string& path)
{
    std::error_code ignored;
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        fs::remove(path + suffix, ignored);
}

// A connection to an SQLite file outside the library's database object, with the driver's autocommit
// on: VACUUM cannot run inside a transaction, and with autocommit off the driver opens one before
// every statement.
class DirectSqlite {
public:
    DirectSqlite() = default;
    ~DirectSqlite()
    {
        if (m_dbc) {
            SQLDisconnect(m_dbc);
            SQLFreeHandle(SQL_HANDLE_DBC, m_dbc);
        }
        if (m_env)
            SQLFreeHandle(SQL_HANDLE_ENV, m_env);
    }
    DirectSqlite(const DirectSqlite&) = delete;
    DirectSqlite& operator=(const DirectSqlite&) = delete;

    // An existing file only (NoCreat).
    bool Open(const std::string& path)
    {
        if (path.find_first_of(";{}") != std::string::npos) {
            m_error = "Ungeeigneter Dateiname: " + path;
            return false;
        }
        SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &m_env);
        SQLSetEnvAttr(m_env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
        SQLAllocHandle(SQL_HANDLE_DBC, m_env, &m_dbc);
        const std::string connect =
            std::string("DRIVER={") + kSqliteDriverName + "};Database=" + path + ";NoCreat=1;Timeout=5000";
        const SQLRETURN rc = SQLDriverConnect(m_dbc, nullptr, reinterpret_cast<SQLCHAR*>(const_cast<char*>(connect.c_str())),
                                              SQL_NTS, nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
        if (!SQL_SUCCEEDED(rc)) {
            Diagnose(SQL_HANDLE_DBC, m_dbc);
            SQLFreeHandle(SQL_HANDLE_DBC, m_dbc);
            m_dbc = nullptr;
            return false;
        }
        return true;
    }

    bool Exec(const std::string& sql)
    {
        SQLHSTMT stmt = nullptr;
        SQLAllocHandle(SQL_HANDLE_STMT, m_dbc, &stmt);
        const SQLRETURN rc = SQLExecDirect(stmt, reinterpret_cast<SQLCHAR*>(const_cast<char*>(sql.c_str())), SQL_NTS);
        const bool ok = SQL_SUCCEEDED(rc) || rc == SQL_NO_DATA;
        if (!ok)
            Diagnose(SQL_HANDLE_STMT, stmt);
        SQLFreeHandle(SQL_HANDLE_STMT, stmt);
        return ok;
    }

    const std::string& Error() const { return m_error; }
    // Whether the last failure was another connection's lock, held longer than the data source waits.
    bool Busy() const { return m_busy; }

private:
    void Diagnose(SQLSMALLINT type, SQLHANDLE handle)
    {
        SQLCHAR state[6] = {0}, text[1024] = {0};
        SQLINTEGER native = 0;
        SQLSMALLINT length = 0;
        m_error = "Fehler";
        m_busy = false;
        if (SQL_SUCCEEDED(SQLGetDiagRec(type, handle, 1, state, &native, text, sizeof text, &length))) {
            // The driver passes the engine's code on: SQLITE_BUSY or SQLITE_LOCKED, extended or not.
            m_busy = (native & 0xff) == 5 || (native & 0xff) == 6;
            m_error.assign(1, '[');
            m_error.append(reinterpret_cast<char*>(state)).append("] ").append(reinterpret_cast<char*>(text));
        }
    }

    SQLHENV m_env = nullptr;
    SQLHDBC m_dbc = nullptr;
    std::string m_error;
    bool m_busy = false;
};

short Failed(CSQLErrorInfo* error, short code, const CSQLString& text)
{
    if (code == kResultOk || code == kResultNoData)
        code = kResultOdbcError;
    if (error)
        *error = CSQLErrorInfo(code, "COPY", text);
    return code;
}

CSQLString Diagnostics(ISQLDatabase& db, const CSQLString& what)
{
    CSQLErrorInfo record;
    db.LoadDiagnostics(&record);
    return what + ": " + (record.command.empty() ? CSQLString() : "[" + record.command + "] ") + record.text;
}

// The column type, in the callers' dialect, of a column the copy's scripts do not create.
CSQLString DialectType(int type, bool key)
{
    if (key)
        return "counter";
    switch (type) {
    case SqlType::kBit: case SqlType::kTinyInt: case SqlType::kSmallInt: return "short";
    case SqlType::kInteger: case SqlType::kBigInt: return "int";
    case SqlType::kReal: return "single";
    case SqlType::kFloat: case SqlType::kDouble: return "double";
    case SqlType::kTimestamp: return "datetime";
    case SqlType::kChar: case SqlType::kVarChar: case SqlType::kLongVarChar: return "memo";
    default: return "blob";
    }
}

// The embedded engine copies itself: one consistent snapshot, whatever sits in the write-ahead log
// included.
// The snapshot of the file source into the new file path, by the engine.
// Ends the writing of a new database file that code tells of. Closing the last connection folds the
// write-ahead log into the file; one left over means the file is not complete by itself. A failed or
// incomplete file goes with its side files; a complete one keeps only itself.
short SettleWrittenFile(short code, const std::string& path, const char* incomplete, CSQLErrorInfo* error)
{
    std::error_code ec;
    if (code == kResultOk && fs::file_size(path + "-wal", ec) > 0 && !ec)
        code = Failed(error, kResultOdbcError, incomplete);
    if (code != kResultOk) {
        RemoveDatabaseFiles(path);
        return code;
    }
    fs::remove(path + "-wal", ec);
    fs::remove(path + "-shm", ec);
    return kResultOk;
}

short VacuumInto(const std::string& source, const std::string& path, const char* what, CSQLErrorInfo* error)
{
    DirectSqlite from;
    if (source.empty() || !from.Open(source))
        return Failed(error, kResultOdbcError, std::string(what) + " kann nicht geöffnet werden: " + from.Error());
    if (!from.Exec("VACUUM INTO " + std::string(SqlLiteral(path)))) {
        const short code = Failed(error, kResultOdbcError, std::string(what) + " kann nicht kopiert werden: " + from.Error());
        if (error && from.Busy())
            error->command = kCopyBusy;
        return code;
    }
    return kResultOk;
}

short CopyEmbeddedMaster(ISQLDatabase* master, const std::string& path, CSQLErrorInfo* error)
{
    if (short code = VacuumInto(master->GetDatabaseName(), path, "Die Hauptdatenbank", error); code != kResultOk)
        return code;
    DirectSqlite to;
    if (!to.Open(path))
        return Failed(error, kResultOdbcError, "Die neue Kopie kann nicht geöffnet werden: " + to.Error());
    for (const char* table : {kSynchronization, kEditLog, kDeleteLog})
        if (!to.Exec(std::string("DELETE FROM ") + table))
            return Failed(error, kResultOdbcError, "Die neue Kopie kann nicht bereinigt werden: " + to.Error());
    return kResultOk;
}

// Copies one table of the master into the copy, keys kept; creates what the scripts did not.
short CopyTable(ISQLDatabase* master, CSQLDatabase& copy, const std::string& table, bool exists, CSQLErrorInfo* error)
{
    CResultset rows;
    short code = master->Select(table, "*", "", "", &rows);
    if (code != kResultOk)
        return Failed(error, code, Diagnostics(*master, "Tabelle " + table + " der Hauptdatenbank"));
    const int columns = rows.GetColumnCount();
    std::vector<CSQLString> names;
    for (int c = 1; c <= columns; ++c) {
        names.push_back(rows.GetColumnName(c));
        if (!IsPlainName(names.back()))
            return Failed(error, kResultOdbcError, "Ungültiger Spaltenname in " + table + ": " + names.back());
    }

    CSQLString key;
    master->GetPrimaryKeyColumn(table, &key);
    if (!exists) {
        std::vector<CSQLString> definitions;
        for (int c = 1; c <= columns; ++c)
            definitions.push_back(names[c - 1] + " " +
                                  DialectType(rows.GetColumnType(c), TextCase::EqualNoCase(names[c - 1], key)));
        if ((code = copy.CreateTable(table, Join(definitions))) != kResultOk)
            return Failed(error, code, Diagnostics(copy, "Tabelle " + table + " der Kopie anlegen"));
    } else {
        // Columns that a program added to the master after the scripts.
        CResultset header;
        if ((code = copy.Select(table, "*", "1 = 0", "", &header)) != kResultOk)
            return Failed(error, code, Diagnostics(copy, "Tabelle " + table + " der Kopie"));
        std::set<std::string> present;
        for (int c = 1; c <= header.GetColumnCount(); ++c)
            present.insert(Upper(header.GetColumnName(c)));
        for (int c = 1; c <= columns; ++c)
            if (!present.count(Upper(names[c - 1])) &&
                (code = copy.AddColumn(table, names[c - 1] + " " + DialectType(rows.GetColumnType(c), false))) != kResultOk)
                return Failed(error, code, Diagnostics(copy, "Spalte " + table + "." + names[c - 1] + " der Kopie anlegen"));
    }

    const CSQLString head = "INSERT INTO " + table + " (" + Join(names) + ") VALUES ";
    CSQLString sql;
    std::size_t pending = 0;
    auto flush = [&]() -> short {
        if (pending == 0)
            return kResultOk;
        pending = 0;
        const short result = copy.ExecuteSQL(sql);
        return result == kResultOk ? kResultOk : Failed(error, result, Diagnostics(copy, "Zeilen von " + table + " kopieren"));
    };
    rows.ResetCursor();
    while (rows.MoveNext()) {
        sql = pending == 0 ? head : sql + ", ";
        sql += "(";
        for (int c = 1; c <= columns; ++c) {
            CSQLString literal;
            if (!CellLiteral(rows, c, literal))
                return Failed(error, kResultOdbcError, "Spalte " + table + "." + names[c - 1] + " kann nicht kopiert werden.");
            if (c > 1)
                sql += ", ";
            sql += literal;
        }
        sql += ")";
        if (++pending == kRowsPerInsert && (code = flush()) != kResultOk)
            return code;
    }
    return flush();
}

// Any other master is rebuilt into a new file: the schema from the scripts, then every table's rows with
// their keys, read in one repeatable-read transaction so that the copy is one state of the master.
// Inserting explicit keys also moves the file's AUTOINCREMENT counters past them.
short RebuildMaster(ISQLDatabase* master, const std::string& path, const std::string& schemaFolder, CSQLErrorInfo* error)
{
    if (schemaFolder.empty())
        return Failed(error, kResultOdbcError, "Kein Ordner mit dem Schema der Datenbank angegeben.");
    static std::atomic<int> counter{0};
    const std::string dsn = "KALVOR_KOPIE_" + std::to_string(getpid()) + "_" + std::to_string(++counter);
    if (!CreateAccessDataSource(dsn, "Kalvor: neue Außendienstkopie", path, ""))
        return Failed(error, kResultOdbcError, "Die Datenquelle der neuen Kopie kann nicht angelegt werden.");
    struct RemoveSource {
        std::string name;
        ~RemoveSource() { RemoveDataSource(name); }
    } removeSource{dsn};

    // The copy gets the master's schema version: the scripts up to it, recorded as the master has them.
    // A master not recognised at all gets every script, as before versions were recorded.
    int masterVersion = 0;
    short code = ReadSchemaVersion(*master, &PreparedDatabaseBeforeVersions(), &masterVersion);
    if (code != kResultOk)
        return Failed(error, code, Diagnostics(*master, "Version der Hauptdatenbank"));

    CSQLDatabase copy;
    code = copy.Connect(dsn, "", "");
    if (code != kResultOk)
        return Failed(error, code, Diagnostics(copy, "Neue Kopie öffnen"));
    SchemaUpgradeOptions options;
    options.target = masterVersion > 0 ? masterVersion : -1;
    const SchemaUpgrade built = UpgradeSchema(copy, schemaFolder, options);
    if (!built.Succeeded())
        return Failed(error, built.code, "Das Schema der Kopie kann nicht angelegt werden: " + built.Message());

    copy.SetTransactionMode(1);
    CResultset copyTables;
    if ((code = copy.ListTables(&copyTables, 1)) != kResultOk)
        return Failed(error, code, Diagnostics(copy, "Tabellen der Kopie"));
    std::set<std::string> existing;
    copyTables.ResetCursor();
    while (copyTables.MoveNext()) {
        const std::string name = copyTables.GetString("TABLE_NAME", "");
        existing.insert(Upper(name));
        // The versions the copy was just built to; a master made before they were recorded has none to copy.
        if (TextCase::EqualNoCase(name, kSchemaVersionTable))
            continue;
        // The scripts' reference rows come again from the master, as the master has them now.
        if ((code = copy.Delete(name, "")) != kResultOk && code != kResultNoData)
            return Failed(error, code, Diagnostics(copy, "Tabelle " + name + " der Kopie leeren"));
    }

    const int masterMode = master->GetTransactionMode();
    master->SetTransactionMode(1);
    master->Commit();
    auto restore = [&] {
        master->Rollback();
        master->SetTransactionMode(masterMode);
    };
    if ((code = master->ExecuteSQL("SET TRANSACTION ISOLATION LEVEL REPEATABLE READ")) != kResultOk) {
        const short failed = Failed(error, code, Diagnostics(*master, "Lesetransaktion der Hauptdatenbank"));
        restore();
        return failed;
    }
    CResultset masterTables;
    if ((code = master->ListTables(&masterTables, 1)) != kResultOk) {
        const short failed = Failed(error, code, Diagnostics(*master, "Tabellen der Hauptdatenbank"));
        restore();
        return failed;
    }
    masterTables.ResetCursor();
    while (masterTables.MoveNext()) {
        const std::string table = masterTables.GetString("TABLE_NAME", "");
        if (table.empty() || IsLocalBookkeeping(table) || TextCase::EqualNoCase(table, kSchemaVersionTable))
            continue;
        if (!IsPlainName(table)) {
            restore();
            return Failed(error, kResultOdbcError, "Ungültiger Tabellenname der Hauptdatenbank: " + table);
        }
        if ((code = CopyTable(master, copy, table, existing.count(Upper(table)) > 0, error)) != kResultOk) {
            restore();
            return code;
        }
    }
    restore();
    if ((code = copy.Commit()) != kResultOk)
        return Failed(error, code, Diagnostics(copy, "Neue Kopie speichern"));
    copy.SetTransactionMode(0);
    copy.Close();
    return kResultOk;
}

} // namespace

short CSQLDatabaseSync::BuildCopyFile(ISQLDatabase* master, const std::string& path, const std::string& schemaFolder,
                                      CSQLErrorInfo* error)
{
    if (!master || !master->IsConnected())
        return Failed(error, kResultNotConnected, "Die Verbindung zur Hauptdatenbank wurde getrennt.");
    std::error_code ec;
    if (path.empty() || fs::exists(path, ec))
        return Failed(error, kResultOdbcError, "Die neue Kopie darf noch nicht bestehen: " + path);
    const bool embedded = CSqlEngine::Create(master->GetDatabaseEngine())->IsEmbedded();
    const short code = embedded ? CopyEmbeddedMaster(master, path, error) : RebuildMaster(master, path, schemaFolder, error);
    return SettleWrittenFile(code, path, "Die neue Kopie ist nicht vollständig geschrieben.", error);
}

short CSQLDatabaseSync::CopyDatabaseFile(const std::string& source, const std::string& path, CSQLErrorInfo* error)
{
    std::error_code ec;
    if (path.empty() || fs::exists(path, ec))
        return Failed(error, kResultOdbcError, "Die neue Kopie darf noch nicht bestehen: " + path);
    if (!fs::is_regular_file(source, ec))
        return Failed(error, kResultOdbcError, "Die Datenbank ist keine Datei: " + source);
    return SettleWrittenFile(VacuumInto(source, path, "Die Datenbank", error), path,
                             "Die neue Kopie ist nicht vollständig geschrieben.", error);
}

short CSQLDatabaseSync::SaveFileCopy(const std::string& source, const std::string& target, CSQLErrorInfo* error)
{
    const fs::path to(target);
    if (target.empty() || !to.is_absolute() || !to.has_filename())
        return Failed(error, kResultOdbcError, "Ungültiges Ziel der Kopie: " + target);
    // VACUUM INTO writes only into a new or empty file: an empty one of a fresh name beside the target.
    std::string fresh = target + ".XXXXXX";
    const int fd = ::mkstemp(fresh.data());
    if (fd < 0)
        return Failed(error, kResultOdbcError, "Die Kopie kann nicht angelegt werden: " + target);
    ::close(fd);
    const short code = SettleWrittenFile(VacuumInto(source, fresh, "Die Datenbank", error), fresh,
                                         "Die Kopie ist nicht vollständig geschrieben.", error);
    if (code != kResultOk)
        return code;
    if (std::rename(fresh.c_str(), target.c_str()) != 0) {
        RemoveDatabaseFiles(fresh);
        return Failed(error, kResultOdbcError, "Die Kopie kann nicht nach " + target + " gelegt werden.");
    }
    return kResultOk;
}

short CSQLDatabaseSync::ReplaceCopy()
{
    const std::string path = GetDatabaseName();
    std::error_code ec;
    if (path.empty() || !fs::is_regular_file(path, ec)) {
        m_syncError = CSQLErrorInfo(kResultOdbcError, "COPY", "Die Kopie ist keine Datei: " + path);
        return kResultOdbcError;
    }
    const std::string fresh = path + ".neu";
    RemoveDatabaseFiles(fresh);
    short code = BuildCopyFile(m_master, fresh, m_schemaFolder, &m_syncError);
    if (code != kResultOk)
        return code;

    // No connection to the old file may be open while it is replaced, and its -wal/-shm files must go
    // first: SQLite would read them as belonging to the new file.
    Close();
    for (const char* suffix : {"-wal", "-shm", "-journal"})
        fs::remove(path + suffix, ec);
    fs::rename(fresh, path, ec);
    if (ec) {
        RemoveDatabaseFiles(fresh);
        Reconnect();
        m_syncError = CSQLErrorInfo(kResultOdbcError, "COPY",
                                    "Die Kopie kann nicht ersetzt werden: " + SystemMessageText(ec.value()));
        return kResultOdbcError;
    }
    if ((code = Reconnect()) != kResultOk) {
        m_syncError = CSQLErrorInfo(code, "COPY", Describe(this, "Die neue Kopie kann nicht geöffnet werden"));
        return code;
    }
    return kResultOk;
}
