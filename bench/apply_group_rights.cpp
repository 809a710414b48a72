// A group's rights copied to its users through the catalogue against the engine's own command-line
// client writing the same rows set-based, in the same run on copies of the same data: a watched table of
// 10,000 records and 20 users of the group (and 5 of another), the letters "nrwd" and then "rw" in one
// transaction, 200,020 rights rows. Best of three runs each, every run on emptied rights rows.
//
// Prints "seconds <name> <s>", "rows <name> <n>" and "ratio apply_group_rights_200k_vs_<client> <x>"
// (ours / client) per engine.
#include "dblib/RightsCatalogue.h"
#include "dblib/SQLDatabase.h"
#include "dblib/SQLDatabaseSec.h"

#include "fixtures/TestDatabase.h"

#include "BenchSupport.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <string>

namespace {

using bench::Fail;
using bench::Report;

constexpr int kRecords = 10000;
constexpr int kUsers = 20;
constexpr int kRuns = 3;
// One table-level row (RefIndex -1) and one row per record for each of the group's users: 20 *
// (10,000 + 1) = 200,020. Applying the second letters must rewrite these rows, not add to them.
constexpr long kExpectedRows = static_cast<long>(kUsers) * (kRecords + 1);

// Ends the program on any code but 0, the 100 of an empty delete included, so Ours checks its
// delete by hand.
void Check(short code, CSQLDatabase& database, const char* what)
{
    if (code != 0)
        Fail(std::string(what) + ": " + bench::Describe(database));
}

// The watched table, its records and the users, made through the library as the rights administration
// makes them.
void Prepare(const kvtest::TestDatabase& db)
{
    CSQLDatabase database;
    Check(database.Connect(db.dsn, db.user, db.password), database, "connect");
    Check(database.CreateTable("Sys_Tables", "TID counter, Name text(64), PrimKey text(64)"), database, "Sys_Tables");
    Check(database.CreateTable("Sys_Users", "UID counter, pid int, GID int, Password text(128), MustChangePassword int"),
          database, "Sys_Users");
    Check(database.CreateTable("Akten", "AkId counter, Titel text(50)"), database, "Akten");
    Check(WatchTable(database, "Akten", "AkId"), database, "watch");
    // Users 1 to 20 get group 3, 21 to 25 group 4. The last five must end without rights: one row
    // for any of them would push the count past kExpectedRows.
    for (int i = 1; i <= kUsers + 5; ++i)
        Check(database.Insert("Sys_Users", "pid, GID, MustChangePassword",
                              std::to_string(100 + i) + ", " + (i <= kUsers ? "3" : "4") + ", 0"),
              database, "user");
    database.Close();

    // The records are filled by one set-based statement per engine, with AkId given as 1 to
    // 10,000. PostgreSQL is then analysed, so that its planner knows the table sizes before
    // anything is timed.
    kvtest::RawConnection raw(db);
    const std::string n = std::to_string(kRecords);
    const bool filled =
        db.engine == kvtest::Engine::SQLite
            ? raw.Exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + n +
                       ") INSERT INTO Akten (AkId, Titel) SELECT i, 'Akte ' || i FROM n")
            : raw.Exec("INSERT INTO Akten (AkId, Titel) SELECT i, 'Akte ' || i FROM generate_series(1, " + n + ") AS i") &&
                  raw.Exec("ANALYZE");
    if (!filled)
        Fail("fill: " + raw.LastError());
}

// Counts the whole table, whoever the rows belong to, so rows for a wrong user or duplicates show
// up in the total as well.
long RightsRows(const kvtest::TestDatabase& db)
{
    kvtest::RawConnection raw(db);
    return std::stol(raw.Scalar("SELECT COUNT(*) FROM Sec_Akten"));
}

void EmptyRights(const kvtest::TestDatabase& db)
{
    kvtest::RawConnection raw(db);
    if (!raw.Exec("DELETE FROM Sec_Akten"))
        Fail("empty: " + raw.LastError());
}

// The library's side. Connecting, loading the catalogue and emptying the rows stay outside the
// time; both applications and the commit are inside it. The rows of the last run remain for
// RightsRows.
double Ours(const kvtest::TestDatabase& db)
{
    CSQLDatabase database;
    Check(database.Connect(db.dsn, db.user, db.password), database, "connect");
    CTables catalogue;
    if (!catalogue.Load(database))
        Fail("catalogue: " + bench::Describe(database));
    double best = std::numeric_limits<double>::max();
    for (int run = 0; run < kRuns; ++run) {
        const short emptied = database.Delete("Sec_Akten", "");
        // 100 is ODBC's "no data", which a delete may answer when no row matched, so it counts as
        // emptied.
        if (emptied != 0 && emptied != 100)
            Fail("empty: " + bench::Describe(database));
        const auto start = std::chrono::steady_clock::now();
        database.SetTransactionMode(1);
        // On emptied rows the first call has to create the rows and the second finds them there,
        // so one run covers both inserting and changing. The second call is skipped when the first
        // fails.
        if (!catalogue.ApplyGroupRights("Akten", "nrwd", "GID = 3", 1, database) ||
            !catalogue.ApplyGroupRights("Akten", "rw", "GID = 3", 1, database))
            Fail("apply: " + bench::Describe(database));
        Check(database.Commit(), database, "commit");
        // Back to mode 0 before the next run, whose delete is not followed by a commit of its own.
        database.SetTransactionMode(0);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        best = std::min(best, took.count());
    }
    database.Close();
    return best;
}

// The same rows written by hand: per letter set the table-level rows and the record rows (never a
// creator's) updated, then inserted where missing.
// On SQLite with the synchronous setting of the program's data source (the journal mode is the file's).
std::string ClientScript(kvtest::Engine engine)
{
    const std::string users = "SELECT UID FROM Sys_Users WHERE GID = 3 AND UID > 0";
    std::string script = engine == kvtest::Engine::SQLite ? "PRAGMA synchronous = NORMAL;\nBEGIN;\n" : "BEGIN;\n";
    for (const char* letters : {"nrwd", "rw"}) {
        // The record rows carry no "n": "nrwd" for the table becomes "rwd" for its records, while
        // "rw" is the same for both.
        const std::string table = letters, record = std::string(letters) == "nrwd" ? "rwd" : "rw";
        // Update comes before insert, so rows just inserted are not written twice. With "nrwd" the
        // update finds nothing and the insert adds 20 rows; with "rw" the update changes those 20
        // and the insert adds none.
        script += "UPDATE Sec_Akten SET Rechte = '" + table + "' WHERE RefIndex = -1 AND UID IN (" + users + ");\n";
        script += "INSERT INTO Sec_Akten (UID, RefIndex, Rechte) SELECT UID, -1, '" + table +
                  "' FROM Sys_Users WHERE GID = 3 AND UID > 0 AND NOT EXISTS (SELECT 1 FROM Sec_Akten s WHERE "
                  "s.UID = Sys_Users.UID AND s.RefIndex = -1);\n";
        // NOT LIKE gives NULL for a NULL Rechte, which would drop the row from the update, hence
        // the separate IS NULL test.
        script += "UPDATE Sec_Akten SET Rechte = '" + record + "' WHERE UID IN (" + users +
                  ") AND RefIndex IN (SELECT AkId FROM Akten WHERE AkId > 0) AND (Rechte NOT LIKE '%b%' OR Rechte IS "
                  "NULL);\n";
        // Users and records are crossed: 20 * 10,000 = 200,000 rows in the first pass, none in the
        // second. A row with "b" does not count as existing here, so it would stay and get an
        // ordinary row beside it.
        script += "INSERT INTO Sec_Akten (UID, RefIndex, Rechte) SELECT u.UID, t.AkId, '" + record +
                  "' FROM Sys_Users u, Akten t WHERE u.UID IN (" + users +
                  ") AND t.AkId > 0 AND NOT EXISTS (SELECT 1 FROM Sec_Akten s WHERE s.UID = u.UID AND s.RefIndex = "
                  "t.AkId AND (s.Rechte NOT LIKE '%b%' OR s.Rechte IS NULL));\n";
    }
    return script + "COMMIT;\n";
}

// The time covers the whole command, starting the shell and the client included; the emptying
// before it is left out. A non-zero exit status ends the program.
double Client(const kvtest::TestDatabase& db, const std::string& command)
{
    double best = std::numeric_limits<double>::max();
    for (int run = 0; run < kRuns; ++run) {
        EmptyRights(db);
        const auto start = std::chrono::steady_clock::now();
        if (std::system(command.c_str()) != 0)
            Fail("client: " + command);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        best = std::min(best, took.count());
    }
    return best;
}

void Measure(kvtest::Engine engine)
{
    const kvtest::TestDatabase original = kvtest::CreateTestDatabase(engine);
    Prepare(original);
    // Copied after Prepare and before any rights are applied, so both sides start from the same
    // data and neither sees the other's rows.
    const kvtest::TestDatabase copy = kvtest::CopyTestDatabase(original);

    const std::string script = kvtest::TestFolder() + "/apply_group_rights.sql";
    // The temporary stream is closed at the end of this statement, so the script is complete on
    // disk before the client reads it.
    std::ofstream(script) << ClientScript(engine);
    std::string clientName, command;
    if (engine == kvtest::Engine::SQLite) {
        clientName = "sqlite3";
        // Without -bail here and ON_ERROR_STOP below, the client would carry on after a failed
        // statement. psql's -X keeps a personal startup file from influencing the run.
        command = "sqlite3 -bail '" + copy.file + "' < '" + script + "' > /dev/null";
    } else {
        auto info = kvtest::PostgresClusterInfo();
        clientName = "psql";
        command = "psql -X -q -v ON_ERROR_STOP=1 -h " + info["host"] + " -p " + info["port"] + " -U " + copy.user +
                  " -d " + copy.name + " -f '" + script + "' > /dev/null";
    }

    const std::string engineName = kvtest::EngineName(engine);
    const double ours = Ours(original);
    const double client = Client(copy, command);
    // Each run empties the rows before it starts, not after it ends, so these are the counts of
    // the last run on either side.
    const long ourRows = RightsRows(original), clientRows = RightsRows(copy);
    Report("seconds", "apply_group_rights_200k_" + engineName, ours);
    Report("seconds", "apply_group_rights_200k_" + clientName, client);
    std::printf("rows apply_group_rights_200k_%s %ld\nrows apply_group_rights_200k_%s %ld\n", engineName.c_str(),
                ourRows, clientName.c_str(), clientRows);
    // The counts are printed first, so a mismatch can be read from the output; the ratio appears
    // only when both sides wrote the expected number.
    if (ourRows != kExpectedRows || clientRows != kExpectedRows)
        Fail("row counts differ from " + std::to_string(kExpectedRows));
    Report("ratio", "apply_group_rights_200k_vs_" + clientName, ours / client);
    kvtest::DropTestDatabase(copy);
    kvtest::DropTestDatabase(original);
}

} // namespace

int main()
{
    // SQLite is always measured. A missing PostgreSQL cluster only leaves a note in the output,
    // and the program still ends with 0.
    Measure(kvtest::Engine::SQLite);
    if (kvtest::PostgresAvailable())
        Measure(kvtest::Engine::PostgreSQL);
    else
        std::printf("# no PostgreSQL cluster (KALVOR_PG_INFO): psql comparison skipped\n");
    return 0;
}
