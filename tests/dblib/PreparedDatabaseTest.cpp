// The prepared database: the scripts of db/ on both engines, with their reference rows and the field
// copy's bookkeeping of every table.
#include "dblib/PreparedDatabase.h"
#include "dblib/SQLDatabase.h"
#include "dblib/SQLDatabaseSync.h"

#include "fixtures/Describe.h"
#include "fixtures/TestDatabase.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using kvtest::Describe;

// Lets table and column names be compared whatever case they are written in. The cast to unsigned
// char is needed because toupper is undefined for negative values, which a plain char can hold.
std::string Upper(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// Puts each failed statement on a line of its own for the test's message. It walks the result set
// from the start and leaves its cursor at the end, so callers must position it again before
// reading.
std::string ScriptErrors(CResultset& errors)
{
    std::string text;
    errors.ResetCursor();
    while (errors.MoveNext())
        text += errors.GetString("scriptfile", "") + ": " + errors.GetString("command", "") + ": " +
                errors.GetString("errortext", "") + "\n";
    return text;
}

// CSQLDatabaseSync, since its PrepareSync checks that every user table has its Sys_PrimKeyValues row.
class PreparedDatabaseTest : public kvtest::EngineTest {
protected:
    void SetUp() override
    {
        kvtest::EngineTest::SetUp();
        // A skip in the base class only ends the base class's SetUp, so it has to be checked again
        // here before connecting.
        if (IsSkipped())
            return;
        ASSERT_EQ(database.Connect(db.dsn, db.user, db.password), kResultOk) << Describe(database);
        CResultset errors;
        ASSERT_EQ(CreatePreparedDatabase(database, KALVOR_SCHEMA_DIR, &errors), kResultOk) << ScriptErrors(errors);
        EXPECT_LE(errors.GetRecordCount(), 0) << ScriptErrors(errors);
    }
    void TearDown() override
    {
        // Runs after a skipped or failed SetUp as well. The connection goes first, then the base
        // class, in the reverse order of SetUp.
        database.Close();
        kvtest::EngineTest::TearDown();
    }

    CSQLDatabaseSync database;
};

TEST_P(PreparedDatabaseTest, EveryTableAndEveryReferenceIsKnownToTheFieldCopy)
{
    // Fails when a user table lacks its Sys_PrimKeyValues row or a row names a missing table.
    EXPECT_EQ(database.PrepareSync(), kResultOk) << Describe(database);

    CResultset keys;
    ASSERT_EQ(database.Select("Sys_PrimKeyValues", "TableCol", "", "", &keys), kResultOk) << Describe(database);
    // Holds the entries as TABLE.COLUMN in capitals, the form in which the references below are
    // looked up.
    std::set<std::string> tableKeys;
    keys.ResetCursor();
    while (keys.MoveNext())
        tableKeys.insert(Upper(keys.GetString("TableCol", "")));

    // A misspelt reference would be skipped silently by the synchronisation: every one names a
    // column that exists and a key the synchronisation renumbers.
    CResultset references;
    ASSERT_EQ(database.Select("Sys_References", "MainTab, MainKey, RefTab, RefKey", "", "", &references), kResultOk);
    // With no references at all the loop would check nothing and the test would pass.
    ASSERT_GT(references.GetRecordCount(), 0);
    references.ResetCursor();
    while (references.MoveNext()) {
        const std::string mainTab = references.GetString("MainTab", ""), mainKey = references.GetString("MainKey", "");
        const std::string refTab = references.GetString("RefTab", ""), refKey = references.GetString("RefKey", "");
        SCOPED_TRACE(mainTab + "." + mainKey + " <- " + refTab + "." + refKey);
        EXPECT_EQ(tableKeys.count(Upper(mainTab + "." + mainKey)), 1u);
        CResultset probe;
        // The condition selects no row, but the engine still has to resolve the table and the
        // column, so a wrong name in either makes the statement fail.
        EXPECT_EQ(database.Select(refTab, refKey, "1 = 0", "", &probe), kResultOk) << Describe(database);
    }
}

TEST_P(PreparedDatabaseTest, ReferenceListsAndCounterRowAreThereAndKeysGoOn)
{
    CResultset counter;
    ASSERT_EQ(database.Select("Sys_Kundennummer", "KdId, Kundennummer, KundenStart, KundenMax, LfdVorl", "", "",
                              &counter),
              kResultOk)
        << Describe(database);
    ASSERT_EQ(counter.GetRecordCount(), 1);
    counter.MoveTo(1);
    EXPECT_EQ(counter.GetLong("KdId", -1), 1);
    // The fallback of -1 differs from the expected 0, so a value that cannot be read does not pass
    // for a correct one.
    for (const char* column : {"Kundennummer", "KundenStart", "KundenMax", "LfdVorl"})
        EXPECT_EQ(counter.GetLong(column, -1), 0) << column;

    struct List {
        const char* table;
        const char* key;
        const char* text;
        const char* firstEntry;
    };
    for (const List& list : {List{"Arbeitsverhaeltnis", "AbId", "Arbeitsverhaeltnis", "Angestellte(r)"},
                             List{"Nationalitaeten", "NaID", "Nationalitaet", "deutsch"},
                             List{"Kundenart", "StId", "Status", "Privatkunde"}}) {
        SCOPED_TRACE(list.table);
        CResultset rows;
        const std::string key(list.key);
        ASSERT_EQ(database.Select(list.table, key + ", " + list.text, "", key + " ASC", &rows),
                  kResultOk)
            << Describe(database);
        const int count = rows.GetRecordCount();
        ASSERT_GT(count, 2);
        rows.MoveTo(1);
        EXPECT_EQ(rows.GetString(list.text, ""), list.firstEntry);
        for (int row = 1; row <= count; ++row) {
            rows.MoveTo(row);
            // Rows are counted from 1 and sorted by key, so this requires the delivered keys to
            // run from 1 to count without a gap.
            EXPECT_EQ(rows.GetLong(list.key, 0), row);
        }
        // The office's own entries get keys after the delivered ones.
        long added = -1;
        ASSERT_EQ(database.InsertGetId(list.table, list.text, "'Eigener Eintrag'", &added), kResultOk)
            << Describe(database);
        // With delivered keys 1 to 5, for example, the new row must get 6. A counter that did not
        // know the delivered rows would hand out a key already taken.
        EXPECT_EQ(added, count + 1);
    }
}

KALVOR_INSTANTIATE_ENGINES(PreparedDatabaseTest);

// Without scripts a database would look made and hold no table.
TEST(PreparedDatabaseFolder, MissingOrEmptyFolderIsReported)
{
    const fs::path empty = fs::path(kvtest::TestFolder()) / "schema-empty";
    fs::create_directories(empty);
    // Both cases must give the same result. The database is never connected, so the folder has to
    // be reported without any use of a connection.
    for (const std::string& folder : {(fs::path(kvtest::TestFolder()) / "schema-missing").string(), empty.string()}) {
        SCOPED_TRACE(folder);
        CSQLDatabase database;
        CResultset errors;
        EXPECT_EQ(CreatePreparedDatabase(database, folder, &errors), -2);
        ASSERT_EQ(errors.GetRecordCount(), 1);
        errors.MoveTo(1);
        // There is no script to name, so the column for the script carries the folder.
        EXPECT_EQ(errors.GetString("scriptfile", ""), folder);
        EXPECT_FALSE(errors.GetString("errortext", "").empty());
    }
}

// Scripts run in the order of their numbers and the first failing statement ends the run; the failing
// script is rolled back as a whole, and the scripts before it stay recorded.
TEST(PreparedDatabaseFolder, RunsScriptsInNameOrderAndStopsAtAFailure)
{
    const kvtest::TestDatabase db = kvtest::CreateTestDatabase(kvtest::Engine::SQLite);
    const fs::path folder = fs::path(kvtest::TestFolder()) / ("schema-" + db.dsn);
    fs::create_directories(folder);
    // Written before 10-a.sql, so the order of creation differs from that of the names. Its first
    // statement works once 10-a has made the table, and its second fails on a missing table, which
    // puts the rollback to the test.
    std::ofstream(folder / "20-b.sql") << "INSERT INTO t (n) VALUES (2);\nINSERT INTO fehlt (n) VALUES (3);\n";
    std::ofstream(folder / "10-a.sql") << "CREATE TABLE t (n int);\nINSERT INTO t (n) VALUES (1);\n";
    // Comes after the failing script, so its 4 must never reach the table.
    std::ofstream(folder / "30-c.sql") << "INSERT INTO t (n) VALUES (4);\n";
    // Its text is not SQL and would add an error if files were not chosen by their extension.
    std::ofstream(folder / "liesmich.txt") << "kein Skript";

    CSQLDatabase database;
    ASSERT_EQ(database.Connect(db.dsn, db.user, db.password), kResultOk) << Describe(database);
    CResultset errors;
    EXPECT_NE(CreatePreparedDatabase(database, folder.string(), &errors), kResultOk);
    ASSERT_EQ(errors.GetRecordCount(), 1);
    errors.MoveTo(1);
    // Only the file name is compared, so it does not matter whether the column holds a full path.
    EXPECT_EQ(fs::path(errors.GetString("scriptfile", "").c_str()).filename(), "20-b.sql");
    database.Close();

    kvtest::RawConnection raw(db);
    const auto rows = raw.Query("SELECT n FROM t ORDER BY n");
    // Only the 1 of 10-a.sql remains: the 2 was inserted but rolled back with its script, and the
    // 4 was never run.
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0], "1");
    // The version is the number at the start of the file name. 20 is absent because the record of
    // a script must not outlive its rollback.
    EXPECT_EQ(raw.Scalar("SELECT MAX(Version) FROM Sys_SchemaVersion"), "10");
    kvtest::DropTestDatabase(db);
}

}  // namespace
