// Handing a field copy back to a PostgreSQL master: 10,000 rows made on the copy and 10,000 logged edits,
// against the same 10,000 inserts and 10,000 updates applied to the master directly through the ODBC
// database in one transaction, in the same run. The replacement of the copy by a new copy of the master
// (rebuilt from the master's tables) is timed apart.
//
// Prints "seconds <name> <s>" for every measurement, "ratio sync_vs_bulk_insert <x>" (sync / direct)
// and "seconds sync_copy_rebuild <s>".
#include "dblib/PreparedDatabase.h"
#include "dblib/SQLDatabaseSync.h"

#include "fixtures/TestDatabase.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

namespace {

// Serves as the size of the starting table and also as the number of inserts and of edits, so
// changing it scales both sides of the ratio alike. The result names with "10k" are fixed text and
// do not follow it.
constexpr int kRows = 10000;

// The order must match the values built by NewValues. PId is left out because it is the table's
// counter column.
const char* kColumns = "Nummer, Name, Ort, Betrag, Datum";

[[noreturn]] void Die(ISQLDatabase& database, const char* what)
{
    std::unique_ptr<CSQLErrorInfo> record(database.GetErrorRecord());
    std::fprintf(stderr, "%s failed: %s %s\n", what, record->command.c_str(), record->text.c_str());
    std::exit(1);
}

// Code 0 means success. Pass the database that ran the call, since Die reads the error record from
// it.
void Check(ISQLDatabase& database, short code, const char* what)
{
    if (code != 0)
        Die(database, what);
}

double Seconds(const std::function<void()>& run)
{
    const auto start = std::chrono::steady_clock::now();
    run();
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    return took.count();
}

void Report(const char* kind, const char* name, double value)
{
    std::printf("%s %s %.3f\n", kind, name, value);
    std::fflush(stdout);
}

// For i = 30 the values are 100030, 'Neu 30', 'Köln', 37.50, '03.07.2026'. The day stays within 1
// to 28, so the date exists in every month, and Nummer starts above the filled rows' 1 to 10000.
std::string NewValues(int i)
{
    char text[200];
    std::snprintf(text, sizeof text, "%d, 'Neu %d', 'Köln', %.2f, '%02d.%02d.2026'", 100000 + i, i, i * 1.25,
                  1 + i % 28, 1 + i % 12);
    return text;
}

// The master's schema and kRows rows that exist when the copy is made.
void PrepareMaster(CSQLDatabase& master, const kvtest::TestDatabase& db)
{
    Check(master, master.Connect(db.dsn, db.user, db.password), "connect");
    CResultset errors;
    Check(master, CreatePreparedDatabase(master, KALVOR_SCHEMA_DIR, &errors), "schema");
    Check(master, master.CreateTable("Posten", "PId counter, Nummer int, Name text(50), Ort text(50), Betrag double, "
                                               "Datum datetime"),
          "create");
    Check(master, master.Insert("Sys_PrimKeyValues", "SortKey, TableCol, LastKey", "20, 'Posten.PId', 0"), "key row");
    // One statement fills the table on the server over a connection of its own. Its failures are
    // therefore read from raw, not through Check.
    kvtest::RawConnection raw(db);
    if (!raw.Exec("INSERT INTO Posten (Nummer, Name, Ort, Betrag, Datum) SELECT i, 'Alt ' || i, 'Bonn', i * 0.5, "
                  "TIMESTAMP '2025-06-30 00:00:00' FROM generate_series(1, " + std::to_string(kRows) + ") AS i")) {
        std::fprintf(stderr, "fill failed: %s\n", raw.LastError().c_str());
        std::exit(1);
    }
}

struct Done : ISyncObserver {
    bool runDone = false, finished = false;
    std::string error;
    void OnSyncProgress(int message, long value, const std::string& text) override
    {
        // Or-ing keeps a flag set when other messages follow; a plain assignment would clear it
        // again.
        runDone = runDone || message == SYNCMSG_RUN_DONE;
        finished = finished || message == SYNCMSG_FINISHED;
        if (message == SYNCMSG_ERROR)
            error = std::to_string(value) + " " + text;
    }
};

} // namespace

int main()
{
    if (!kvtest::PostgresAvailable()) {
        std::printf("# no PostgreSQL cluster (KALVOR_PG_INFO): nothing measured\n");
        return 0;
    }

    // Directly: the same inserts and updates on a master of its own, in one transaction.
    const kvtest::TestDatabase direct = kvtest::CreateTestDatabase(kvtest::Engine::PostgreSQL);
    CSQLDatabase bulk;
    PrepareMaster(bulk, direct);
    // PrepareMaster has already run, so only the 20,000 single statements and the commit are
    // timed.
    const double bulkSeconds = Seconds([&] {
        bulk.SetTransactionMode(1);
        for (int i = 1; i <= kRows; ++i)
            Check(bulk, bulk.Insert("Posten", kColumns, NewValues(i)), "insert");
        for (int i = 1; i <= kRows; ++i)
            Check(bulk, bulk.Update("Posten", "Betrag = " + std::to_string(i) + ".5, Name = 'Alt " + std::to_string(i) + " x'",
                                    "PId = " + std::to_string(i)),
                  "update");
        Check(bulk, bulk.Commit(), "commit");
        bulk.SetTransactionMode(0);
    });
    Report("seconds", "direct_10k_inserts_10k_updates", bulkSeconds);

    // Through a copy.
    const kvtest::TestDatabase masterDb = kvtest::CreateTestDatabase(kvtest::Engine::PostgreSQL);
    CSQLDatabase master;
    PrepareMaster(master, masterDb);
    const kvtest::TestDatabase copyDb = kvtest::CreateTestDatabase(kvtest::Engine::SQLite);
    CSQLErrorInfo error;
    // The failure text arrives in error, not in a database's own record, so Check is not used
    // here.
    if (CSQLDatabaseSync::BuildCopyFile(&master, copyDb.file, KALVOR_SCHEMA_DIR, &error) != 0) {
        std::fprintf(stderr, "copy failed: %s\n", error.text.c_str());
        return 1;
    }
    CSQLDatabaseSync copy;
    Check(copy, copy.Connect(copyDb.dsn, copyDb.user, copyDb.password), "connect copy");
    Check(copy, copy.PrepareSync(), "prepare");
    // Switched on before the first insert, so that the new rows and the edits are logged for
    // Synchronize.
    copy.SetLogChanges(true);
    copy.SetTransactionMode(1);
    for (int i = 1; i <= kRows; ++i)
        Check(copy, copy.Insert("Posten", kColumns, NewValues(i)), "insert on the copy");
    // One statement edits all the old rows: Betrag 3.5 and Name 'Alt 7' become 4.5 and 'Alt 7 x'.
    // Work on the copy is not timed.
    Check(copy, copy.Update("Posten", "Betrag = Betrag + 1, Name = Name || ' x'", "PId <= " + std::to_string(kRows)),
          "edits on the copy");
    Check(copy, copy.Commit(), "commit on the copy");
    copy.SetTransactionMode(0);

    // With these timers the waiting period passes only when Advance is called, which keeps the
    // rebuild out of the synchronisation's time.
    CManualSyncTimers timers;
    Done done;
    copy.SetObserver(&done);
    copy.SetTimerFactory(timers.Factory());
    copy.SetSchemaFolder(KALVOR_SCHEMA_DIR);
    // Success is read from the observer's runDone afterwards, not from the call itself.
    const double syncSeconds = Seconds([&] { copy.Synchronize(&master); });
    if (!done.runDone) {
        std::fprintf(stderr, "synchronisation failed: %s\n", done.error.c_str());
        return 1;
    }
    Report("seconds", "sync_10k_new_10k_edits", syncSeconds);
    Report("ratio", "sync_vs_bulk_insert", syncSeconds / bulkSeconds);

    // Advancing by one whole period runs the finishing step inside this call without really
    // waiting, so finished can be tested straight afterwards.
    const double rebuildSeconds = Seconds([&] { timers.Advance(CSyncWaitWnd::kPeriodMs); });
    if (!done.finished) {
        std::fprintf(stderr, "finishing failed: %s\n", done.error.c_str());
        return 1;
    }
    Report("seconds", "sync_copy_rebuild", rebuildSeconds);

    // Connections are closed first because PostgreSQL refuses to drop a database that still has
    // sessions.
    copy.Close();
    master.Close();
    bulk.Close();
    kvtest::DropTestDatabase(copyDb);
    kvtest::DropTestDatabase(masterDb);
    kvtest::DropTestDatabase(direct);
    return 0;
}
