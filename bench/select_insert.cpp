// Select and insert through the ODBC database against the engines' own command-line clients, measured
// in the same run on the same data: 100,000 rows of a 10-column table read into a result set, and
// 10,000 single-row INSERT statements in one transaction. Best of three runs each.
//
// Prints "seconds <name> <s>" for every measurement, "ratio <name> <x>" (ours / client) and
// "bytes resultset_per_row <n>" (the heap a result set of the select holds per row). On PostgreSQL also
// "ratio select_100k_vs_libpq": the same select through the engine's client library in this process on
// a warm connection, every value read once (no process start, no printing: the driver's own share), and
// "ratio select_100k_vs_odbc_fetch": over the same ODBC driver fetched bare (columns bound, blocks of rows,
// nothing kept), which leaves our own cost above the driver.
#include "platform/LargeBuffers.h"
#include "dblib/SQLDatabase.h"

#include "fixtures/TestDatabase.h"

#include "BenchSupport.h"

#include <libpq-fe.h>
#include <malloc.h>
#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

using bench::BestOf;
using bench::Report;

constexpr int kSelectRows = 100000;
constexpr int kInsertRows = 10000;

const char* kCreate =
    "CREATE TABLE Bench (Id INTEGER PRIMARY KEY, Nummer INTEGER, Menge INTEGER, Stufe SMALLINT, Betrag DOUBLE "
    "PRECISION, Anteil DOUBLE PRECISION, Name VARCHAR(40), Ort VARCHAR(40), Notiz VARCHAR(80), Datum TIMESTAMP)";
const char* kColumns = "Id, Nummer, Menge, Stufe, Betrag, Anteil, Name, Ort, Notiz, Datum";

bool Shell(const std::string& command)
{
    return std::system(command.c_str()) == 0;
}

std::string Quote(const std::string& s)
{
    return "'" + s + "'";
}

std::string Values(int i)
{
    char text[256];
    std::snprintf(text, sizeof text,
                  "%d, %d, %d, %d, %.2f, %.4f, 'Müller %d', 'Köln', 'O''Brien & Söhne %d', '2026-12-31 10:00:00'", i,
                  1000 + i, i % 97, i % 7, i * 1.25, i / 3.0, i, i);
    return text;
}

bool Connect(CSQLDatabase& database, const kvtest::TestDatabase& db)
{
    if (database.Connect(db.dsn, db.user, db.password) == 0)
        return true;
    std::unique_ptr<CSQLErrorInfo> record(database.GetErrorRecord());
    std::fprintf(stderr, "connect failed: %s %s\n", record->command.c_str(), record->text.c_str());
    return false;
}

// The rows of the select, filled by the engine itself.
bool Fill(kvtest::RawConnection& raw, kvtest::Engine engine)
{
    const std::string values =
        "i, 1000 + i, i % 97, i % 7, i * 1.25, i / 3.0, 'Müller ' || i, 'Köln', 'O''Brien & Söhne ' || i, "
        "TIMESTAMP '2026-12-31 10:00:00'";
    if (engine == kvtest::Engine::SQLite)
        return raw.Exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                        std::to_string(kSelectRows) + ") INSERT INTO Bench SELECT i, 1000 + i, i % 97, i % 7, " +
                        "i * 1.25, i / 3.0, 'Müller ' || i, 'Köln', 'O''Brien & Söhne ' || i, " +
                        "'2026-12-31 10:00:00' FROM n");
    return raw.Exec("INSERT INTO Bench SELECT " + values + " FROM generate_series(1, " +
                    std::to_string(kSelectRows) + ") AS i");
}

// The select through the client library on a connection made and used once before: the rows arrive as
// texts, and each value is looked at once (its length and first byte), as a reader of them would.
double LibpqSelectSeconds(const kvtest::TestDatabase& db, const std::string& query)
{
    auto info = kvtest::PostgresClusterInfo();
    const std::string conninfo = "host='" + info["host"] + "' port='" + info["port"] + "' user='" + db.user +
                                 "' password='" + db.password + "' dbname='" + db.name + "'";
    PGconn* conn = PQconnectdb(conninfo.c_str());
    if (PQstatus(conn) != CONNECTION_OK) {
        std::fprintf(stderr, "libpq connect failed: %s\n", PQerrorMessage(conn));
        std::exit(1);
    }
    long touched = 0;
    const auto run = [&] {
        PGresult* result = PQexec(conn, query.c_str());
        const bool ok = PQresultStatus(result) == PGRES_TUPLES_OK && PQntuples(result) == kSelectRows;
        const int rows = PQntuples(result), cols = PQnfields(result);
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c)
                if (!PQgetisnull(result, r, c))
                    touched += PQgetlength(result, r, c) + PQgetvalue(result, r, c)[0];
        PQclear(result);
        return ok;
    };
    run();
    const double seconds = BestOf(run);
    PQfinish(conn);
    if (touched == 0)
        std::exit(1);
    return seconds;
}

// The select through the ODBC driver alone, on a connection made and used once before: the ten columns
// bound to arrays of kFetchBlock rows in their C types, the rows fetched block by block and dropped; each
// block's first row is looked at once, so that the fetch cannot be left out.
constexpr SQLULEN kFetchBlock = 1000;

template <class T>
using Column = std::vector<T>;

double BareFetchSeconds(const kvtest::TestDatabase& db, const std::string& query)
{
    SQLHENV env = SQL_NULL_HENV;
    SQLHDBC dbc = SQL_NULL_HDBC;
    auto check = [](SQLRETURN result, const char* what) {
        if (!SQL_SUCCEEDED(result))
            bench::Fail(std::string("bare ODBC fetch: ") + what + " failed");
    };
    check(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env), "SQLAllocHandle(ENV)");
    check(SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0),
          "SQLSetEnvAttr");
    check(SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc), "SQLAllocHandle(DBC)");
    check(SQLConnect(dbc, (SQLCHAR*)db.dsn.c_str(), SQL_NTS, (SQLCHAR*)db.user.c_str(), SQL_NTS,
                     (SQLCHAR*)db.password.c_str(), SQL_NTS),
          "SQLConnect");

    Column<SQLINTEGER> id(kFetchBlock), nummer(kFetchBlock), menge(kFetchBlock);
    Column<SQLSMALLINT> stufe(kFetchBlock);
    Column<SQLDOUBLE> betrag(kFetchBlock), anteil(kFetchBlock);
    constexpr SQLLEN kNameBytes = 4 * 40 + 1, kNotizBytes = 4 * 80 + 1;
    Column<SQLCHAR> name(kFetchBlock * kNameBytes), ort(kFetchBlock * kNameBytes), notiz(kFetchBlock * kNotizBytes);
    Column<SQL_TIMESTAMP_STRUCT> datum(kFetchBlock);
    Column<SQLLEN> lengths(kFetchBlock * 10);
    SQLULEN fetched = 0;
    long rows = 0, touched = 0;

    const auto run = [&] {
        SQLHSTMT stmt = SQL_NULL_HSTMT;
        check(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt), "SQLAllocHandle(STMT)");
        check(SQLSetStmtAttr(stmt, SQL_ATTR_ROW_BIND_TYPE, reinterpret_cast<SQLPOINTER>(SQL_BIND_BY_COLUMN), 0),
              "SQL_ATTR_ROW_BIND_TYPE");
        check(SQLSetStmtAttr(stmt, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(kFetchBlock), 0),
              "SQL_ATTR_ROW_ARRAY_SIZE");
        check(SQLSetStmtAttr(stmt, SQL_ATTR_ROWS_FETCHED_PTR, &fetched, 0), "SQL_ATTR_ROWS_FETCHED_PTR");
        const struct {
            SQLSMALLINT type;
            SQLPOINTER values;
            SQLLEN bytes;
        } columns[] = {
            {SQL_C_SLONG, id.data(), sizeof(SQLINTEGER)},
            {SQL_C_SLONG, nummer.data(), sizeof(SQLINTEGER)},
            {SQL_C_SLONG, menge.data(), sizeof(SQLINTEGER)},
            {SQL_C_SSHORT, stufe.data(), sizeof(SQLSMALLINT)},
            {SQL_C_DOUBLE, betrag.data(), sizeof(SQLDOUBLE)},
            {SQL_C_DOUBLE, anteil.data(), sizeof(SQLDOUBLE)},
            {SQL_C_CHAR, name.data(), kNameBytes},
            {SQL_C_CHAR, ort.data(), kNameBytes},
            {SQL_C_CHAR, notiz.data(), kNotizBytes},
            {SQL_C_TYPE_TIMESTAMP, datum.data(), sizeof(SQL_TIMESTAMP_STRUCT)},
        };
        for (SQLUSMALLINT c = 0; c < 10; ++c)
            check(SQLBindCol(stmt, c + 1, columns[c].type, columns[c].values, columns[c].bytes,
                             lengths.data() + c * kFetchBlock),
                  "SQLBindCol");
        check(SQLExecDirect(stmt, (SQLCHAR*)query.c_str(), SQL_NTS), "SQLExecDirect");
        long count = 0;
        SQLRETURN result;
        while (SQL_SUCCEEDED(result = SQLFetch(stmt))) {
            count += static_cast<long>(fetched);
            touched += id[0] + name[0] + datum[0].year;
        }
        SQLFreeHandle(SQL_HANDLE_STMT, stmt);
        rows = count;
        return result == SQL_NO_DATA && count == kSelectRows;
    };
    run();
    const double seconds = BestOf(run);
    SQLDisconnect(dbc);
    SQLFreeHandle(SQL_HANDLE_DBC, dbc);
    SQLFreeHandle(SQL_HANDLE_ENV, env);
    if (touched == 0 || rows != kSelectRows)
        std::exit(1);
    return seconds;
}

void MeasureSelect(kvtest::Engine engine)
{
    const kvtest::TestDatabase db = kvtest::CreateTestDatabase(engine);
    kvtest::RawConnection raw(db);
    if (!raw.Exec(kCreate) || !Fill(raw, engine)) {
        std::fprintf(stderr, "fill failed: %s\n", raw.LastError().c_str());
        std::exit(1);
    }
    CSQLDatabase database;
    if (!Connect(database, db))
        std::exit(1);
    const std::string engineName = kvtest::EngineName(engine);
    const double ours = BestOf([&] {
        CResultset rows;
        return database.Select("Bench", kColumns, "", "", &rows) == 0 && rows.GetRecordCount() == kSelectRows;
    });
    Report("seconds", "select_100k_" + engineName, ours);
    if (engine == kvtest::Engine::SQLite) {
        // What a result set holds per row, beside nothing else: the heap in use before and after one
        // select (the driver's copy of the rows is released when the select returns). Buffers kept for
        // reuse are the heap's but hold no rows: they do not count.
        auto inUse = [] {
            const struct mallinfo2 m = mallinfo2();
            return static_cast<double>(m.uordblks + m.hblkhd) - static_cast<double>(LargeBuffers::KeptBytes());
        };
        const double before = inUse();
        CResultset rows;
        if (database.Select("Bench", kColumns, "", "", &rows) != 0 || rows.GetRecordCount() != kSelectRows)
            std::exit(1);
        Report("bytes", "resultset_per_row", (inUse() - before) / kSelectRows);
    }

    const std::string query = std::string("SELECT ") + kColumns + " FROM Bench";
    double client = 0;
    std::string clientName;
    if (engine == kvtest::Engine::SQLite) {
        clientName = "sqlite3";
        client = BestOf([&] { return Shell("sqlite3 " + Quote(db.file) + " " + Quote(query) + " > /dev/null"); });
    } else {
        auto info = kvtest::PostgresClusterInfo();
        clientName = "psql";
        // Unaligned, as the sqlite3 client prints: aligned output would time psql's own formatting.
        client = BestOf([&] {
            return Shell("psql -X -q -At -h " + info["host"] + " -p " + info["port"] + " -U " + db.user + " -d " +
                         db.name + " -c " + Quote(query) + " > /dev/null");
        });
    }
    Report("seconds", "select_100k_" + clientName, client);
    Report("ratio", "select_100k_vs_" + clientName, ours / client);
    if (engine == kvtest::Engine::PostgreSQL) {
        const double library = LibpqSelectSeconds(db, query);
        Report("seconds", "select_100k_libpq", library);
        Report("ratio", "select_100k_vs_libpq", ours / library);
        const double fetch = BareFetchSeconds(db, query);
        Report("seconds", "select_100k_odbc_fetch", fetch);
        Report("ratio", "select_100k_vs_odbc_fetch", ours / fetch);
    }
    database.Close();
    kvtest::DropTestDatabase(db);
}

void MeasureInsert()
{
    const kvtest::TestDatabase db = kvtest::CreateTestDatabase(kvtest::Engine::SQLite);
    CSQLDatabase database;
    if (!Connect(database, db) || database.ExecuteSQL(kCreate) != 0)
        std::exit(1);
    const double ours = BestOf([&] {
        const short emptied = database.ExecuteSQL("DELETE FROM Bench");
        if (emptied != 0 && emptied != 100)
            return false;
        database.SetTransactionMode(1);
        for (int i = 1; i <= kInsertRows; ++i)
            if (database.Insert("Bench", kColumns, Values(i)) != 0)
                return false;
        const bool ok = database.Commit() == 0;
        database.SetTransactionMode(0);
        return ok;
    });
    Report("seconds", "insert_10k_odbc", ours);
    database.Close();

    // The same statements for the client, into a table of its own in the same file.
    const std::string script = kvtest::TestFolder() + "/insert.sql";
    {
        std::ofstream out(script);
        out << "CREATE TABLE IF NOT EXISTS Bench2 (Id INTEGER PRIMARY KEY, Nummer INTEGER, Menge INTEGER, Stufe "
               "SMALLINT, Betrag DOUBLE PRECISION, Anteil DOUBLE PRECISION, Name VARCHAR(40), Ort VARCHAR(40), "
               "Notiz VARCHAR(80), Datum TIMESTAMP);\nDELETE FROM Bench2;\nBEGIN;\n";
        for (int i = 1; i <= kInsertRows; ++i)
            out << "INSERT INTO Bench2 (" << kColumns << ") VALUES (" << Values(i) << ");\n";
        out << "COMMIT;\n";
    }
    const double client = BestOf([&] { return Shell("sqlite3 " + Quote(db.file) + " < " + Quote(script)); });
    Report("seconds", "insert_10k_sqlite3", client);
    Report("ratio", "insert_10k_vs_sqlite3", ours / client);
    kvtest::DropTestDatabase(db);
}

} // namespace

int main()
{
    MeasureSelect(kvtest::Engine::SQLite);
    if (kvtest::PostgresAvailable())
        MeasureSelect(kvtest::Engine::PostgreSQL);
    else
        std::printf("# no PostgreSQL cluster (KALVOR_PG_INFO): psql comparison skipped\n");
    MeasureInsert();
    return 0;
}
