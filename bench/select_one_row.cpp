// The small read that most of the program's windows and saves do: one customer read by his key, 1,000
// times (each time another of 1,000 customers), through the database as the program reads it, against
// the engine's own client library doing the same prepared read in this process on a warm connection, every
// value looked at once. Best of three runs each.
//
// Prints "seconds select_one_row_<engine> <s>" (ours, the 1,000 reads), "seconds
// select_one_row_libpq|sqlite3 <s>" (the library), "ratio select_one_row_vs_libpq|sqlite3 <x>" (ours / the
// library), and "count select_one_row_allocations_<engine> <n>" and "bytes select_one_row_allocated_<engine>
// <n>": what one read of ours asks of the heap (every allocation in the process, the driver's included).
#include "dblib/PreparedDatabase.h"
#include "dblib/SQLDatabase.h"

#include "fixtures/TestDatabase.h"

#include "BenchSupport.h"

#include <libpq-fe.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

// Every allocation of the process passes here; a counting pass switches the counter on.
extern "C" void* __libc_malloc(std::size_t);
extern "C" void* __libc_calloc(std::size_t, std::size_t);
extern "C" void* __libc_realloc(void*, std::size_t);

namespace {
bool g_counting = false;
long g_allocations = 0;
long g_allocatedBytes = 0;
void Count(std::size_t bytes)
{
    if (g_counting) {
        ++g_allocations;
        g_allocatedBytes += static_cast<long>(bytes);
    }
}
} // namespace

extern "C" void* malloc(std::size_t n)
{
    Count(n);
    return __libc_malloc(n);
}
extern "C" void* calloc(std::size_t n, std::size_t size)
{
    Count(n * size);
    return __libc_calloc(n, size);
}
extern "C" void* realloc(void* p, std::size_t n)
{
    Count(n);
    return __libc_realloc(p, n);
}

namespace {

using bench::BestOf;
using bench::Describe;
using bench::Fail;
using bench::Report;

constexpr int kCustomers = 1000;
constexpr int kReads = 1000;

// Every column of a customer, as his window reads them.
constexpr const char* kColumns =
    "KdId, pid, AnId, AgId, Kundennr, BeId, StId, Arbeitsverhaeltnis, NaID, Familienstand, Beruf, Geburtsdatum, "
    "Kontonr, BLZ, Bank, Kontonr2, BLZ2, Bank2";
constexpr int kColumnCount = 18;

void Prepare(const kvtest::TestDatabase& db)
{
    CSQLDatabase admin;
    if (admin.Connect(db.dsn, db.user, db.password) != 0)
        Fail("connect failed: " + Describe(admin));
    CResultset errors;
    if (CreatePreparedDatabase(admin, KALVOR_SCHEMA_DIR, &errors) != 0)
        Fail("prepared database failed");
    admin.SetTransactionMode(1);
    for (int i = 1; i <= kCustomers; ++i) {
        const std::string n = std::to_string(i);
        if (admin.Insert("Kunden",
                         "pid, AnId, AgId, Kundennr, BeId, StId, Arbeitsverhaeltnis, NaID, Familienstand, Beruf, "
                         "Geburtsdatum, Kontonr, BLZ, Bank, Kontonr2, BLZ2, Bank2",
                         n + ", 1, 2, '" + n + "', 3, 1, 2, 1, 'verheiratet', 'Elektroinstallateur', "
                         "'1970-05-1" + std::to_string(i % 10) + " 00:00:00', 'DE02120300000000" + n +
                         "', '12030000', 'Sparkasse Köln-Bonn', NULL, NULL, NULL") != 0)
            Fail("customer failed: " + Describe(admin));
    }
    if (admin.Commit() != 0)
        Fail("commit failed: " + Describe(admin));
    admin.Close();
}

// A key that walks all customers.
int Key(int read)
{
    return 1 + (read * 617) % kCustomers;
}

double Ours(CSQLDatabase& database)
{
    return BestOf([&] {
        for (int i = 0; i < kReads; ++i) {
            CResultset row;
            if (database.Select("Kunden", kColumns, "KdId = " + std::to_string(Key(i)), "", &row) != 0 ||
                !row.MoveNext() || row.GetLong(1, 0) != Key(i))
                return false;
        }
        return true;
    });
}

// What one read asks of the heap, counted over a few reads after a warm one.
void CountAllocations(CSQLDatabase& database, const std::string& engineName)
{
    constexpr int kCounted = 10;
    for (int i = 0; i <= kCounted; ++i) {
        g_counting = i > 0;
        CResultset row;
        if (database.Select("Kunden", kColumns, "KdId = " + std::to_string(Key(i)), "", &row) != 0 ||
            !row.MoveNext())
            Fail("read failed: " + Describe(database));
    }
    g_counting = false;
    Report("count", "select_one_row_allocations_" + engineName, static_cast<double>(g_allocations) / kCounted);
    Report("bytes", "select_one_row_allocated_" + engineName, static_cast<double>(g_allocatedBytes) / kCounted);
    g_allocations = g_allocatedBytes = 0;
}

const std::string kQuery = std::string("SELECT ") + kColumns + " FROM Kunden WHERE KdId = ";

double Libpq(const kvtest::TestDatabase& db)
{
    auto info = kvtest::PostgresClusterInfo();
    const std::string conninfo = "host='" + info["host"] + "' port='" + info["port"] + "' user='" + db.user +
                                 "' password='" + db.password + "' dbname='" + db.name + "'";
    PGconn* conn = PQconnectdb(conninfo.c_str());
    if (PQstatus(conn) != CONNECTION_OK)
        Fail(std::string("libpq connect failed: ") + PQerrorMessage(conn));
    PGresult* prepared = PQprepare(conn, "one", (kQuery + "$1").c_str(), 0, nullptr);
    if (PQresultStatus(prepared) != PGRES_COMMAND_OK)
        Fail(std::string("libpq prepare failed: ") + PQerrorMessage(conn));
    PQclear(prepared);
    long touched = 0;
    const auto run = [&] {
        for (int i = 0; i < kReads; ++i) {
            const std::string key = std::to_string(Key(i));
            const char* values[] = {key.c_str()};
            PGresult* result = PQexecPrepared(conn, "one", 1, values, nullptr, nullptr, 0);
            const bool ok = PQresultStatus(result) == PGRES_TUPLES_OK && PQntuples(result) == 1;
            for (int c = 0; ok && c < PQnfields(result); ++c)
                if (!PQgetisnull(result, 0, c))
                    touched += PQgetlength(result, 0, c) + PQgetvalue(result, 0, c)[0];
            PQclear(result);
            if (!ok)
                return false;
        }
        return true;
    };
    run();
    const double seconds = BestOf(run);
    PQfinish(conn);
    if (touched == 0)
        Fail("libpq read nothing");
    return seconds;
}

double Sqlite3(const kvtest::TestDatabase& db)
{
    sqlite3* conn = nullptr;
    if (sqlite3_open_v2(db.file.c_str(), &conn, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        Fail("sqlite3 open failed");
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(conn, (kQuery + "?").c_str(), -1, &stmt, nullptr) != SQLITE_OK)
        Fail(std::string("sqlite3 prepare failed: ") + sqlite3_errmsg(conn));
    long touched = 0;
    const auto run = [&] {
        for (int i = 0; i < kReads; ++i) {
            sqlite3_bind_int(stmt, 1, Key(i));
            int rows = 0;
            while (sqlite3_step(stmt) == SQLITE_ROW) {
                ++rows;
                for (int c = 0; c < kColumnCount; ++c)
                    if (sqlite3_column_type(stmt, c) != SQLITE_NULL) {
                        const unsigned char* text = sqlite3_column_text(stmt, c);
                        touched += sqlite3_column_bytes(stmt, c) + text[0];
                    }
            }
            sqlite3_reset(stmt);
            if (rows != 1)
                return false;
        }
        return true;
    };
    run();
    const double seconds = BestOf(run);
    sqlite3_finalize(stmt);
    sqlite3_close(conn);
    if (touched == 0)
        Fail("sqlite3 read nothing");
    return seconds;
}

void Measure(kvtest::Engine engine)
{
    const kvtest::TestDatabase db = kvtest::CreateTestDatabase(engine);
    Prepare(db);
    const std::string engineName = kvtest::EngineName(engine);
    CSQLDatabase database;
    if (database.Connect(db.dsn, db.user, db.password) != 0)
        Fail("connect failed: " + Describe(database));
    Ours(database); // warm: the catalogue answers the engine step asks are cached per connection
    const double ours = Ours(database);
    Report("seconds", "select_one_row_" + engineName, ours);
    CountAllocations(database, engineName);
    database.Close();

    const bool sqlite = engine == kvtest::Engine::SQLite;
    const std::string library = sqlite ? "sqlite3" : "libpq";
    const double theirs = sqlite ? Sqlite3(db) : Libpq(db);
    Report("seconds", "select_one_row_" + library, theirs);
    Report("ratio", "select_one_row_vs_" + library, ours / theirs);
    kvtest::DropTestDatabase(db);
}

} // namespace

int main()
{
    Measure(kvtest::Engine::SQLite);
    if (kvtest::PostgresAvailable())
        Measure(kvtest::Engine::PostgreSQL);
    else
        std::printf("# no PostgreSQL cluster (KALVOR_PG_INFO): libpq comparison skipped\n");
    return 0;
}
