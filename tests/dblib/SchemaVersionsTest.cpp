// Schema versions: an older database brought up to the scripts' version on both engines, exactly once,
// with its rows kept; a newer database refused; a failing script rolled back.
#include "dblib/PreparedDatabase.h"
#include "dblib/SQLDatabase.h"
#include "dblib/SQLDatabaseSync.h"
#include "dblib/SchemaVersions.h"

#include "fixtures/Describe.h"
#include "fixtures/TestDatabase.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

using kvtest::Engine;

using kvtest::Describe;

// A new script in the callers' dialect: a table with a row, and its field-copy bookkeeping.
constexpr const char* kProbeScript = "CREATE TABLE Probe (PrId counter, Text text(50));\n"
                                     "INSERT INTO Probe (Text) VALUES ('neu');\n"
                                     "INSERT INTO Sys_PrimKeyValues (SortKey, TableCol, LastKey) VALUES (900, 'Probe.PrId', 0);\n";

// The version of a database made before versions were recorded.
constexpr int kLegacyVersion = 39;

// Fixture for upgrades of a real database: each test gets a connected database, still without the
// schema, and its own script folder that ends at version 39. A test fills the database either
// through BuildWithoutVersions, which leaves no version records, or through
// CreatePreparedDatabase, which records each script, then adds numbered scripts and calls Upgrade.
// Results are mostly read back through a separate RawConnection, so a check sees what the database
// holds and not only what the upgrade reports.
class SchemaVersionsTest : public kvtest::EngineTest {
protected:
    void SetUp() override
    {
        kvtest::EngineTest::SetUp();
        // A skip in the base SetUp only marks the test and returns here, so without this check the
        // code below would go on to connect.
        if (IsSkipped())
            return;
        // The data source's name is part of the folder name, so databases with different names
        // don't share scripts, and clearing the folder first keeps files of an aborted run out of
        // the list. The copy loop's stoi reads the leading digits and stops at the first other
        // character: "39-sync-keys.sql" gives 39 and is copied, a name starting with 40 is not.
        ASSERT_EQ(database.Connect(db.dsn, db.user, db.password), kResultOk) << Describe(database);
        scripts = fs::path(kvtest::TestFolder()) / ("scripts-" + db.dsn);
        fs::remove_all(scripts);
        fs::create_directories(scripts);
        // The folder as it stood when versions came (the scripts 10 to 39): the tests add their own
        // next scripts 40 and 41, whatever db/ holds by now.
        for (const std::string& script : ListSchemaScripts(KALVOR_SCHEMA_DIR))
            if (std::stoi(fs::path(script).filename().string()) <= kLegacyVersion)
                fs::copy_file(script, scripts / fs::path(script).filename());
    }
    // Undoes SetUp in reverse: the connection is closed before the base class gets to clean up the
    // database it points to.
    void TearDown() override
    {
        database.Close();
        fs::remove_all(scripts);
        kvtest::EngineTest::TearDown();
    }

    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file, so an Upgrade on the next line reads the whole script. An existing file of that name
    // is overwritten.
    void AddScript(const std::string& name, const std::string& text) { std::ofstream(scripts / name) << text; }

    // The database as an earlier program made it: the scripts of db/ without version records, then a row
    // in every table that the scripts left empty.
    void BuildWithoutVersions()
    {
        // A failed ASSERT here leaves only this helper; the calling test runs on, with the failure
        // recorded.
        for (const std::string& script : ListSchemaScripts(scripts.string())) {
            CResultset errors;
            ASSERT_EQ(database.ExecuteScript(script, true, &errors), kResultOk) << script << " " << Describe(database);
        }
        kvtest::RawConnection raw(db);
        // Only tables with a count of "0" get a row of default values, so rows inserted by the
        // scripts stay as they are. With no table empty, a lost row shows up in any table's count.
        for (const std::string& table : Tables())
            if (raw.Scalar("SELECT COUNT(*) FROM " + table) == "0") {
                ASSERT_TRUE(raw.Exec("INSERT INTO " + table + " DEFAULT VALUES")) << table << ": " << raw.LastError();
            }
        // A recognisable value in Kunden lets the tests check that contents survive, which a row
        // count alone would not show.
        ASSERT_TRUE(raw.Exec("UPDATE Kunden SET Kundennr = '4711'"));
    }

    // Table names come back in the engine's own spelling, so callers that compare them must allow
    // for lower case. EXPECT is used since ASSERT can't be used in a function that returns a
    // value.
    std::vector<std::string> Tables()
    {
        CResultset rows;
        EXPECT_EQ(database.ListTables(&rows, 1), kResultOk) << Describe(database);
        std::vector<std::string> names;
        rows.ResetCursor();
        while (rows.MoveNext())
            names.push_back(rows.GetString("TABLE_NAME", ""));
        return names;
    }

    // Counts are kept as the text Scalar returns; two of these maps compare equal only if both the
    // table names and the counts agree.
    std::map<std::string, std::string> RowCounts()
    {
        kvtest::RawConnection raw(db);
        std::map<std::string, std::string> counts;
        for (const std::string& table : Tables())
            counts[table] = raw.Scalar("SELECT COUNT(*) FROM " + table);
        return counts;
    }

    // Version: Script, in version order.
    std::string Recorded()
    {
        // Each record becomes "version:script" with a blank after it, also after the last, so
        // expected texts need that trailing blank. A record without a script name shows as
        // "<NULL>".
        kvtest::RawConnection raw(db);
        std::string text;
        for (const auto& row : raw.Query("SELECT Version, Script FROM Sys_SchemaVersion ORDER BY Version"))
            text += row.at(0) + ":" + row.at(1) + " ";
        return text;
    }

    // Without a target the option stays at -1 and the tests expect the upgrade to go to the
    // folder's last script. The legacy description is what lets a database without version records
    // be recognised as version 39.
    SchemaUpgrade Upgrade(CSQLDatabase& on, int target = -1)
    {
        SchemaUpgradeOptions options;
        options.target = target;
        options.legacy = &PreparedDatabaseBeforeVersions();
        return UpgradeSchema(on, scripts.string(), options);
    }

    CSQLDatabase database;
    fs::path scripts;
};

TEST_P(SchemaVersionsTest, ADatabaseWithoutVersionsIsRecognisedKeepsItsRowsAndGetsANewScriptOnce)
{
    BuildWithoutVersions();
    // Taken before the upgrade, so this map has neither Probe nor the version table in it.
    const std::map<std::string, std::string> before = RowCounts();
    int version = -1;
    ASSERT_EQ(ReadSchemaVersion(database, &PreparedDatabaseBeforeVersions(), &version), kResultOk);
    EXPECT_EQ(version, 39);
    AddScript("40-probe.sql", kProbeScript);

    const SchemaUpgrade first = Upgrade(database);
    ASSERT_EQ(first.outcome, SchemaUpgrade::Outcome::Upgraded) << first.Message();
    EXPECT_EQ(first.before, 39);
    EXPECT_EQ(first.after, 40);
    EXPECT_EQ(first.applied, std::vector<int>{40});
    // Version 39 was recognised and not run, so its record has no script name; 40 was run and
    // carries its file name.
    EXPECT_EQ(Recorded(), "39:<NULL> 40:40-probe.sql ");

    // Every row kept; the script's table and its bookkeeping row are new.
    std::map<std::string, std::string> expected = before;
    // The probe script adds one row to the key table, so that count alone goes up by one. Both
    // spellings are tested because map keys are case-sensitive and PostgreSQL reports names in
    // lower case; the erase below lists both for the same reason, and erasing an absent key does
    // nothing.
    for (auto& [table, count] : expected)
        if (table == "Sys_PrimKeyValues" || table == "sys_primkeyvalues")
            count = std::to_string(std::stoi(count) + 1);
    std::map<std::string, std::string> after = RowCounts();
    for (const char* added : {"Probe", "probe", "Sys_SchemaVersion", "sys_schemaversion"})
        after.erase(added);
    EXPECT_EQ(after, expected);
    EXPECT_EQ(kvtest::RawConnection(db).Scalar("SELECT COUNT(*) FROM Probe"), "1");
    EXPECT_EQ(kvtest::RawConnection(db).Scalar("SELECT Kundennr FROM Kunden"), "4711");

    const SchemaUpgrade second = Upgrade(database);
    EXPECT_EQ(second.outcome, SchemaUpgrade::Outcome::Current) << second.Message();
    EXPECT_TRUE(second.applied.empty());
    EXPECT_EQ(second.after, 40);
    EXPECT_EQ(kvtest::RawConnection(db).Scalar("SELECT COUNT(*) FROM Probe"), "1");
    EXPECT_EQ(Recorded(), "39:<NULL> 40:40-probe.sql ");
}

TEST_P(SchemaVersionsTest, ANewDatabaseRecordsEveryScriptAndTheProgramsVersionIsTheLastScript)
{
    CResultset errors;
    ASSERT_EQ(CreatePreparedDatabase(database, KALVOR_SCHEMA_DIR, &errors), kResultOk);
    std::string expected;
    for (const std::string& script : ListSchemaScripts(KALVOR_SCHEMA_DIR)) {
        const std::string name = fs::path(script).filename().string();
        // Builds the same text as Recorded, for example "39:39-sync-keys.sql ". Going through stoi
        // and back drops leading zeros, as the recorded version is a number.
        expected += std::to_string(std::stoi(name)) + ":" + name + " ";
    }
    EXPECT_EQ(Recorded(), expected);
    int version = -1;
    // With nullptr there is no legacy description to fall back on, so the version has to come from
    // the records.
    ASSERT_EQ(ReadSchemaVersion(database, nullptr, &version), kResultOk);
    EXPECT_EQ(version, kSchemaVersion);
    // Made once more: every script is recorded, nothing runs twice.
    EXPECT_EQ(CreatePreparedDatabase(database, KALVOR_SCHEMA_DIR, &errors), kResultOk);
    // A second run of the scripts that insert the groups would show here as more than two rows.
    EXPECT_EQ(kvtest::RawConnection(db).Scalar("SELECT COUNT(*) FROM Sys_Groups"), "2");
}

// What the start is refused with: the database's and the program's version, or the folder.
TEST_P(SchemaVersionsTest, ANewerDatabaseOrMissingScriptsAreRefusedAndNothingChanges)
{
    CResultset errors;
    ASSERT_EQ(CreatePreparedDatabase(database, scripts.string(), &errors), kResultOk);
    {
        kvtest::RawConnection raw(db);
        // Stands for an upgrade by a later program: the record says 41 although the folder ends at
        // 39. The block ends the raw connection before the upgrade starts.
        ASSERT_TRUE(raw.Exec("INSERT INTO Sys_SchemaVersion (Version, Script) VALUES (41, '41-neu.sql')"));
    }
    const SchemaUpgrade newer = Upgrade(database, kLegacyVersion);
    EXPECT_EQ(newer.outcome, SchemaUpgrade::Outcome::Newer);
    EXPECT_NE(newer.Message().find("Version 41"), std::string::npos) << newer.Message();
    EXPECT_NE(newer.Message().find("Version 39"), std::string::npos) << newer.Message();

    {
        kvtest::RawConnection raw(db);
        // Removes the records 33 to 39 and the 41 from above, so the database claims version 32
        // while its tables stay as they were.
        ASSERT_TRUE(raw.Exec("DELETE FROM Sys_SchemaVersion WHERE Version > 32"));
    }
    fs::remove(scripts / "39-sync-keys.sql");
    // Target 39 can't be reached from either folder: the first lacks script 39, the second doesn't
    // exist. The version must stay at 32 in both cases, so scripts above 32 that are still in the
    // first folder must not run either.
    for (const fs::path& folder : {scripts, scripts / "fehlt"}) {
        SCOPED_TRACE(folder);
        SchemaUpgradeOptions options;
        options.target = kLegacyVersion;
        const SchemaUpgrade missing = UpgradeSchema(database, folder.string(), options);
        EXPECT_EQ(missing.outcome, SchemaUpgrade::Outcome::ScriptsMissing);
        EXPECT_EQ(missing.after, 32);
        EXPECT_NE(missing.Message().find(folder.string()), std::string::npos) << missing.Message();
    }
    EXPECT_EQ(Recorded().find("39:"), std::string::npos);
}

TEST_P(SchemaVersionsTest, AFailingScriptIsRolledBackAndTheVersionStays)
{
    CResultset errors;
    ASSERT_EQ(CreatePreparedDatabase(database, scripts.string(), &errors), kResultOk);
    AddScript("40-probe.sql", kProbeScript);
    // The failing statement comes last on purpose: by then the script has created a table,
    // inserted a row and changed existing rows, and all three must be undone.
    AddScript("41-kaputt.sql", "CREATE TABLE Kaputt (n int);\nINSERT INTO Kaputt (n) VALUES (1);\n"
                               "UPDATE Sys_Groups SET Name = 'geändert';\nINSERT INTO Fehlt (n) VALUES (1);\n");

    const SchemaUpgrade upgrade = Upgrade(database);
    EXPECT_EQ(upgrade.outcome, SchemaUpgrade::Outcome::Failed);
    // Script 40 stays applied although 41 fails, so a failure takes back its own script and not
    // the ones before it.
    EXPECT_EQ(upgrade.applied, std::vector<int>{40});
    EXPECT_EQ(upgrade.after, 40);
    EXPECT_EQ(upgrade.script, "41-kaputt.sql");
    EXPECT_NE(upgrade.Message().find("41-kaputt.sql"), std::string::npos) << upgrade.Message();
    EXPECT_NE(upgrade.Message().find("Version 40"), std::string::npos) << upgrade.Message();

    // Reconnecting makes the checks below read what was really stored, not a state that only the
    // old connection could see.
    database.Close();
    ASSERT_EQ(database.Connect(db.dsn, db.user, db.password), kResultOk);
    EXPECT_EQ(database.GetTableType("Kaputt"), 0);
    kvtest::RawConnection raw(db);
    // The failed script had renamed every group, so finding this name again shows that changed
    // rows were restored as well as the new table removed.
    EXPECT_EQ(raw.Scalar("SELECT COUNT(*) FROM Sys_Groups WHERE Name = 'Administratoren'"), "1");
    EXPECT_EQ(raw.Scalar("SELECT MAX(Version) FROM Sys_SchemaVersion"), "40");
}

TEST_P(SchemaVersionsTest, TwoProgramsUpgradingAtOnceRunTheScriptOnce)
{
    BuildWithoutVersions();
    // Long enough that both programs are inside the upgrade together.
    AddScript("40-probe.sql", std::string(kProbeScript) +
                                  (GetParam() == Engine::PostgreSQL
                                       ? "SELECT pg_sleep(0.5);\n"
                                       : "SELECT COUNT(*) FROM (WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 "
                                         "FROM n WHERE x < 2000000) SELECT x FROM n) AS t;\n"));

    CSQLDatabase other;
    ASSERT_EQ(other.Connect(db.dsn, db.user, db.password), kResultOk) << Describe(other);
    SchemaUpgrade mine, theirs;
    // Each thread has its own connection and writes its own result; theirs may be read only after
    // the join.
    std::thread second([&] { theirs = Upgrade(other); });
    mine = Upgrade(database);
    second.join();
    other.Close();

    EXPECT_TRUE(mine.Succeeded()) << mine.Message();
    EXPECT_TRUE(theirs.Succeeded()) << theirs.Message();
    // Either program may win, so only the sum is fixed: one applies script 40, the other finds it
    // done and still reports success at version 40.
    EXPECT_EQ(mine.applied.size() + theirs.applied.size(), 1u);
    EXPECT_EQ(mine.after, 40);
    EXPECT_EQ(theirs.after, 40);
    kvtest::RawConnection raw(db);
    EXPECT_EQ(raw.Scalar("SELECT COUNT(*) FROM Probe"), "1");
    // The two records are 39 and 40; a second row for the recognised version would make it three.
    EXPECT_EQ(raw.Scalar("SELECT COUNT(*) FROM Sys_SchemaVersion"), "2");
}

// A field copy stands at its master's version: a copy rebuilt from the scripts runs those up to it and
// no further, whatever else the folder holds.
TEST_P(SchemaVersionsTest, AFieldCopyStandsAtTheMastersVersion)
{
    BuildWithoutVersions();
    AddScript("40-probe.sql", kProbeScript);
    for (const int masterVersion : {39, 40}) {
        SCOPED_TRACE(masterVersion);
        // In the first pass the master is still at 39 while script 40 already lies in the folder.
        // In the second the master is upgraded before script 41 is added; the other way round,
        // Upgrade, having no target, would run 41 too.
        if (masterVersion == 40) {
            ASSERT_TRUE(Upgrade(database).Succeeded());
            AddScript("41-spaeter.sql", "CREATE TABLE Spaeter (n int);\n");
        }
        // The copy is an SQLite file whichever engine the master runs on.
        kvtest::TestDatabase copy = kvtest::CreateTestDatabase(Engine::SQLite);
        CSQLErrorInfo error;
        ASSERT_EQ(CSQLDatabaseSync::BuildCopyFile(&database, copy.file, scripts.string(), &error), kResultOk)
            << error.text;
        CSQLDatabase opened;
        ASSERT_EQ(opened.Connect(copy.dsn, copy.user, copy.password), kResultOk) << Describe(opened);
        int version = -1;
        EXPECT_EQ(ReadSchemaVersion(opened, &PreparedDatabaseBeforeVersions(), &version), kResultOk);
        EXPECT_EQ(version, masterVersion);
        // Type 1 means the table is there and 0 that it isn't: Probe exists only in the copy of
        // the version 40 master, Spaeter in neither.
        EXPECT_EQ(opened.GetTableType("Probe"), masterVersion >= 40 ? 1 : 0);
        EXPECT_EQ(opened.GetTableType("Spaeter"), 0);
        EXPECT_EQ(kvtest::RawConnection(copy).Scalar("SELECT Kundennr FROM Kunden"), "4711");
        // The copy's connection is closed before the database under it is dropped.
        opened.Close();
        kvtest::DropTestDatabase(copy);
    }
}

KALVOR_INSTANTIATE_ENGINES(SchemaVersionsTest);

TEST(SchemaScripts, NumbersOrderTheScriptsAndMustBeThereAndUnique)
{
    const fs::path folder = fs::path(kvtest::TestFolder()) / "numbered-scripts";
    fs::remove_all(folder);
    fs::create_directories(folder);
    // Chosen so that text order and number order differ: sorted as text, "10-b.sql" and
    // "100-c.sql" would come before "9-a.sql".
    for (const char* name : {"9-a.sql", "10-b.sql", "100-c.sql"})
        std::ofstream(folder / name) << "";
    std::vector<SchemaScript> scripts;
    std::string reason;
    ASSERT_TRUE(ListVersionedScripts(folder.string(), scripts, reason)) << reason;
    ASSERT_EQ(scripts.size(), 3u);
    EXPECT_EQ(scripts[0].version, 9);
    EXPECT_EQ(scripts[1].version, 10);
    EXPECT_EQ(scripts[2].version, 100);

    // One name repeats number 10, the other has no number. Each file is removed again before the
    // next pass, so each refusal has a single cause, and the reason must name that file. On the
    // first pass the vector still holds the three scripts from above, so the empty check shows
    // that a refusal clears it.
    for (const char* wrong : {"10-doppelt.sql", "ohne-nummer.sql"}) {
        SCOPED_TRACE(wrong);
        std::ofstream(folder / wrong) << "";
        EXPECT_FALSE(ListVersionedScripts(folder.string(), scripts, reason));
        EXPECT_TRUE(scripts.empty());
        EXPECT_NE(reason.find(wrong), std::string::npos) << reason;
        fs::remove(folder / wrong);
    }

    // The program's versions are the last scripts of db/ and of db/letters/.
    ASSERT_TRUE(ListVersionedScripts(KALVOR_SCHEMA_DIR, scripts, reason)) << reason;
    ASSERT_FALSE(scripts.empty());
    // Ties the constant to the folder: adding a script without raising the constant, or the
    // reverse, fails here. The letters folder is numbered separately and has its own constant.
    EXPECT_EQ(scripts.back().version, kSchemaVersion);
    ASSERT_TRUE(ListVersionedScripts(std::string(KALVOR_SCHEMA_DIR) + "/letters", scripts, reason)) << reason;
    ASSERT_FALSE(scripts.empty());
    EXPECT_EQ(scripts.back().version, kLetterSchemaVersion);
    fs::remove_all(folder);
}

}  // namespace
