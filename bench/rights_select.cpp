// A select through the rights layer against the same select on the plain ODBC database, in the same
// run on the same data: 100,000 rows of a watched table, all of which the logged-in user may read
// (his rights view filters through the rights table, which also holds another user's 100,000 rows).
// Embedded database (SQLite). Best of three runs each.
//
// Prints "seconds <name> <s>" for both selects and "ratio rights_select_vs_plain <x>" (layer / plain).
#include "dblib/PasswordHash.h"
#include "dblib/PreparedDatabase.h"
#include "dblib/SQLDatabase.h"
#include "dblib/SQLDatabaseSec.h"
#include "dblib/SqlText.h"

#include "fixtures/TestDatabase.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>
#include <string>

namespace {

constexpr int kRows = 100000;
constexpr int kRuns = 3;
constexpr const char* kPassword = "Bench-Kennwort-1";

[[noreturn]] void Fail(const std::string& what, ISQLDatabase* database = nullptr)
{
    std::string detail;
    if (database) {
        CSQLErrorInfo* record = database->GetErrorRecord();
        detail = ": " + record->command + " " + record->text;
        delete record;
    }
    std::fprintf(stderr, "rights_select: %s%s\n", what.c_str(), detail.c_str());
    std::exit(1);
}

double Seconds(const std::function<int()>& run)
{
    const auto start = std::chrono::steady_clock::now();
    const int rows = run();
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    if (rows != kRows)
        Fail("a select read " + std::to_string(rows) + " rows instead of " + std::to_string(kRows));
    return took.count();
}

int SelectAll(ISQLDatabase& database)
{
    CResultset rows;
    if (database.Select("Werte", "WtId, Name, Ort, Betrag", "", "", &rows) != 0)
        Fail("select", &database);
    return rows.GetRecordCount();
}

} // namespace

int main()
{
    const kvtest::TestDatabase db = kvtest::CreateTestDatabase(kvtest::Engine::SQLite);
    CSQLDatabase plain;
    if (plain.Connect(db.dsn, db.user, db.password) != 0)
        Fail("connect", &plain);
    CResultset errors;
    if (CreatePreparedDatabase(plain, KALVOR_SCHEMA_DIR, &errors) != 0)
        Fail("prepared database", &plain);
    if (plain.CreateTable("Werte", "WtId counter, Name text(40), Ort text(40), Betrag double") != 0 ||
        WatchTable(plain, "Werte", "WtId") != 0)
        Fail("watched table", &plain);

    long pid = -1, uid = -1;
    if (plain.InsertGetId("Persadr", "Vorname, Nachname", "'Bea', 'Bench'", &pid) != 0 ||
        plain.InsertGetId("Sys_Users", "pid, GID, Password, MustChangePassword",
                          std::to_string(pid) + ", 2, " + SqlLiteral(HashUserPassword(kPassword)) + ", 0", &uid) != 0)
        Fail("user", &plain);
    {
        // Bulk rows straight through the driver, in one statement each.
        kvtest::RawConnection raw(db);
        const std::string numbers =
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(kRows) + ") ";
        if (!raw.Exec("INSERT INTO Werte (Name, Ort, Betrag) " + numbers +
                      "SELECT 'Müller ' || i, 'Köln', i * 1.25 FROM n") ||
            !raw.Exec("INSERT INTO Sec_Werte (UID, RefIndex, Rechte) SELECT " + std::to_string(uid) +
                      ", WtId, 'rw' FROM Werte") ||
            !raw.Exec("INSERT INTO Sec_Werte (UID, RefIndex, Rechte) SELECT " + std::to_string(uid + 1) +
                      ", WtId, 'r' FROM Werte") ||
            !raw.Exec("ANALYZE"))
            Fail("rows: " + raw.LastError());
    }

    CSQLDatabase inner;
    CSQLDatabaseSec rights(&inner);
    if (rights.Connect(db.dsn, db.user, db.password) != 0)
        Fail("connect through the rights layer", &rights);
    if (rights.Login(static_cast<int>(pid), kPassword, nullptr, true) != 0)
        Fail("login", &rights);

    // The two selects take turns, so that a change in the machine's load falls on both alike.
    double plainSeconds = std::numeric_limits<double>::max();
    double rightsSeconds = std::numeric_limits<double>::max();
    for (int i = 0; i < kRuns; ++i) {
        plainSeconds = std::min(plainSeconds, Seconds([&] { return SelectAll(plain); }));
        rightsSeconds = std::min(rightsSeconds, Seconds([&] { return SelectAll(rights); }));
    }
    std::printf("seconds plain_select %.3f\n", plainSeconds);
    std::printf("seconds rights_select %.3f\n", rightsSeconds);
    std::printf("ratio rights_select_vs_plain %.2f\n", rightsSeconds / plainSeconds);

    rights.Logout();
    rights.Close();
    plain.Close();
    kvtest::DropTestDatabase(db);
    return 0;
}
