// The start's upgrade of the database: brought up to the program's version before the login, or the
// start ends with the reason in the error box. Then the letter-template database's: an older one, with
// or without the version table, gets the later scripts on either engine, and the records of letters
// prepared before, which belong to no user, go; a failure there is shown and the start goes on.
#include "kalvor/data/ProgramLog.h"
#include "kalvor/shell/ConnectionValues.h"
#include "kalvor/shell/SchemaUpgrade.h"

#include "dblib/PreparedDatabase.h"
#include "dblib/SQLDatabase.h"
#include "dblib/SchemaVersions.h"

#include "ShellTestSupport.h"
#include "fixtures/LetterDatabase.h"
#include "fixtures/TestDatabase.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::vector<CErrorRecord> g_boxes;

void RecordUpgradeBox(const CErrorRecord& record)
{
    g_boxes.push_back(record);
}

class SchemaUpgradeTest : public shelltest::ShellTest {
protected:
    void SetUp() override
    {
        shelltest::ShellTest::SetUp();
        db = kvtest::CreateTestDatabase(kvtest::Engine::SQLite);
        SetConnectDsn(CString(db.dsn));
        SetConnectUser(CString(db.user));
        SetConnectPassword(CString(db.password));
        scripts = folder / "db";
        fs::create_directories(scripts);
        setenv("KALVOR_SCHEMA", scripts.c_str(), 1);
        previous = SetErrorBoxHandler(RecordUpgradeBox);
        g_boxes.clear();
    }
    void TearDown() override
    {
        SetErrorBoxHandler(previous);
        unsetenv("KALVOR_SCHEMA");
        kvtest::DropTestDatabase(db);
    }

    void Prepare()
    {
        CSQLDatabase admin;
        ASSERT_EQ(admin.Connect(db.dsn, db.user, db.password), kResultOk);
        CResultset errors;
        ASSERT_EQ(CreatePreparedDatabase(admin, KALVOR_SCHEMA_DIR, &errors), kResultOk);
    }

    // The scripts folder: db/'s scripts below the program's version, then one of the test's own in its
    // place.
    void ScriptsBelowWithLast(const std::string& text)
    {
        for (const std::string& script : ListSchemaScripts(KALVOR_SCHEMA_DIR))
            if (std::stoi(fs::path(script).filename().string()) < kSchemaVersion)
                fs::copy_file(script, scripts / fs::path(script).filename());
        shelltest::WriteText(scripts / LastProbe(), text);
    }
    static std::string LastProbe() { return std::to_string(kSchemaVersion) + "-probe.sql"; }
    // The version of db/'s script before the last.
    static int PreviousVersion()
    {
        int previous = 0;
        for (const std::string& script : ListSchemaScripts(KALVOR_SCHEMA_DIR))
            if (const int n = std::stoi(fs::path(script).filename().string()); n < kSchemaVersion)
                previous = n;
        return previous;
    }
    static std::string Version(int n) { return "Version " + std::to_string(n); }

    std::string Scalar(const std::string& sql) { return kvtest::RawConnection(db).Scalar(sql); }

    kvtest::TestDatabase db;
    fs::path scripts;
    ErrorBoxHandler previous = nullptr;
};

TEST_F(SchemaUpgradeTest, AnOlderDatabaseIsBroughtUpToTheProgramsVersion)
{
    Prepare();
    ASSERT_TRUE(kvtest::RawConnection(db).Exec("DELETE FROM Sys_SchemaVersion WHERE Version = " +
                                               std::to_string(kSchemaVersion)));
    ScriptsBelowWithLast("CREATE TABLE Probe (n int);\nINSERT INTO Probe (n) VALUES (7);\n");

    EXPECT_TRUE(BringDatabaseUpToDate());
    EXPECT_TRUE(g_boxes.empty());
    EXPECT_EQ(Scalar("SELECT MAX(Version) FROM Sys_SchemaVersion"), std::to_string(kSchemaVersion));
    EXPECT_EQ(Scalar("SELECT n FROM Probe"), "7");
}

// As an earlier "make run" left it: the prepared database of the scripts up to 39 without the version
// table. It gets the table and the scripts that came after.
TEST_F(SchemaUpgradeTest, ADatabaseWithoutTheVersionTableGetsItAndStarts)
{
    for (const std::string& script : ListSchemaScripts(KALVOR_SCHEMA_DIR))
        if (std::stoi(fs::path(script).filename().string()) <= 39)
            fs::copy_file(script, scripts / fs::path(script).filename());
    {
        CSQLDatabase admin;
        ASSERT_EQ(admin.Connect(db.dsn, db.user, db.password), kResultOk);
        CResultset errors;
        ASSERT_EQ(CreatePreparedDatabase(admin, scripts.string(), &errors), kResultOk);
    }
    ASSERT_TRUE(kvtest::RawConnection(db).Exec("DROP TABLE Sys_SchemaVersion"));
    setenv("KALVOR_SCHEMA", KALVOR_SCHEMA_DIR, 1);

    EXPECT_TRUE(BringDatabaseUpToDate());
    EXPECT_TRUE(g_boxes.empty());
    EXPECT_EQ(Scalar("SELECT MAX(Version) FROM Sys_SchemaVersion"), std::to_string(kSchemaVersion));
    EXPECT_EQ(Scalar("SELECT Script FROM Sys_SchemaVersion WHERE Version = 39"), "<NULL>");
}

// A database that got two rows of one contract's liability details: the start keeps the newest and writes
// into its log which row stayed and what the removed one held.
TEST_F(SchemaUpgradeTest, TheLogSaysWhichLineRowStayedAndWhatTheRemovedOneHeld)
{
    // The database as the scripts before the one that removes such rows left it.
    for (const std::string& script : ListSchemaScripts(KALVOR_SCHEMA_DIR))
        if (std::stoi(fs::path(script).filename().string()) < 55)
            fs::copy_file(script, scripts / fs::path(script).filename());
    {
        CSQLDatabase admin;
        ASSERT_EQ(admin.Connect(db.dsn, db.user, db.password), kResultOk);
        CResultset errors;
        ASSERT_EQ(CreatePreparedDatabase(admin, scripts.string(), &errors), kResultOk);
    }
    kvtest::RawConnection raw(db);
    ASSERT_TRUE(raw.Exec("INSERT INTO Haftpflicht (iHaId, iVtId, VorGesell, GrundStueck) VALUES (30, 12, 'Alte AG', "
                         "'Am Weiher 3')"));
    ASSERT_TRUE(raw.Exec("INSERT INTO Haftpflicht (iHaId, iVtId, VorVersNr) VALUES (31, 12, 'VS-1')"));
    setenv("KALVOR_SCHEMA", KALVOR_SCHEMA_DIR, 1);
    ASSERT_TRUE(OpenLogFile());

    EXPECT_TRUE(BringDatabaseUpToDate());
    const std::string log = shelltest::ReadText(GetLogFilePath().Str());
    CloseLogFile();
    EXPECT_EQ(Scalar("SELECT iHaId FROM Haftpflicht WHERE iVtId = 12"), "31");
    EXPECT_NE(log.find("Tabelle Haftpflicht: Vertrag 12 hatte mehr als eine Zeile; behalten wurde die neueste "
                       "(Schlüssel 31), entfernt wurde die Zeile 30 mit: VorGesell=Alte AG; GrundStueck=Am Weiher 3"),
              std::string::npos)
        << log;
}

TEST_F(SchemaUpgradeTest, TheStartEndsWithTheReasonWhenTheDatabaseCannotBeBroughtUpToDate)
{
    struct Case {
        const char* name;
        std::string change;         // on the prepared database
        const char* lastScript;     // the folder's last script; null: no scripts at all
        std::vector<std::string> said;
        std::string versionAfter;
    };
    const std::string missingFolder = (folder / "db").string();
    const int last = kSchemaVersion;
    const int previous = PreviousVersion();
    const std::string dropLast = "DELETE FROM Sys_SchemaVersion WHERE Version = " + std::to_string(last);
    const std::vector<Case> cases = {
        {"newer",
         "INSERT INTO Sys_SchemaVersion (Version, Script) VALUES (" + std::to_string(last + 1) + ", 'neu.sql')",
         nullptr, {Version(last + 1), Version(last), "älter"}, std::to_string(last + 1)},
        {"failing", dropLast, "CREATE TABLE Probe (n int);\nINSERT INTO Fehlt (n) VALUES (1);\n",
         {LastProbe(), Version(previous)}, std::to_string(previous)},
        {"missing", dropLast, nullptr, {missingFolder, Version(previous)}, std::to_string(previous)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kvtest::DropTestDatabase(db);
        db = kvtest::CreateTestDatabase(kvtest::Engine::SQLite);
        SetConnectDsn(CString(db.dsn));
        fs::remove_all(scripts);
        fs::create_directories(scripts);
        Prepare();
        ASSERT_TRUE(kvtest::RawConnection(db).Exec(c.change));
        if (c.lastScript)
            ScriptsBelowWithLast(c.lastScript);
        g_boxes.clear();

        EXPECT_FALSE(BringDatabaseUpToDate());
        ASSERT_EQ(g_boxes.size(), 1u);
        const std::string text = g_boxes[0].message.Str();
        for (const std::string& part : c.said)
            EXPECT_NE(text.find(part), std::string::npos) << part << " in: " << text;
        EXPECT_EQ(Scalar("SELECT MAX(Version) FROM Sys_SchemaVersion"), c.versionAfter);
        EXPECT_EQ(Scalar("SELECT COUNT(*) FROM sqlite_master WHERE name = 'Probe'"), "0");
    }
}

// What is wrong with them the login's connect says, as before.
TEST_F(SchemaUpgradeTest, AnUnreachableOrForeignDatabaseIsLeftToTheLogin)
{
    EXPECT_TRUE(BringDatabaseUpToDate()); // empty: no table of the program
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM sqlite_master"), "0");
    SetConnectDsn("Gibt_Es_Nicht");
    EXPECT_TRUE(BringDatabaseUpToDate());
    EXPECT_TRUE(g_boxes.empty());
}

TEST_F(SchemaUpgradeTest, TheScriptsComeFromTheEnvironmentElseTheInstallationFolder)
{
    EXPECT_EQ(DatabaseScriptFolder(), scripts.string());
    unsetenv("KALVOR_SCHEMA");
    const std::string folderOfInstall = DatabaseScriptFolder();
    EXPECT_GE(folderOfInstall.size(), 3u);
    EXPECT_EQ(folderOfInstall.substr(folderOfInstall.size() - 3), "/db");
}

// ---- The letter-template database ----

constexpr int kFirstLetterVersion = 10;

// As an installation left it: the first script's tables with a record of an earlier letter, with the
// version table or (made before versions were recorded) without it.
void MakeOlder(const kvtest::TestDatabase& db, bool withVersionTable)
{
    letterstest::MakeLetterDatabaseAt(db, kFirstLetterVersion);
    kvtest::RawConnection raw(db);
    ASSERT_TRUE(raw.Exec("INSERT INTO Sys_SelBrief (pid, Nachname) VALUES (7, 'Alt')")) << raw.LastError();
    if (!withVersionTable)
        ASSERT_TRUE(raw.Exec("DROP TABLE Sys_SchemaVersion")) << raw.LastError();
}

class LetterUpgradeTest : public kvtest::EngineTest {
protected:
    void SetUp() override
    {
        kvtest::EngineTest::SetUp();
        setenv("KALVOR_SCHEMA", KALVOR_SCHEMA_DIR, 1);
    }
    void TearDown() override
    {
        unsetenv("KALVOR_SCHEMA");
        kvtest::EngineTest::TearDown();
    }
};

TEST_P(LetterUpgradeTest, AnOlderLetterDatabaseGetsItsUsersColumnAndLosesTheOwnerlessRecords)
{
    for (const bool withVersionTable : {true, false}) {
        SCOPED_TRACE(withVersionTable ? "with the version table" : "made before versions were recorded");
        const kvtest::TestDatabase letters = kvtest::CreateTestDatabase(GetParam());
        MakeOlder(letters, withVersionTable);

        CSQLDatabase connection;
        ASSERT_EQ(connection.Connect(letters.dsn, letters.user, letters.password), kResultOk);
        const SchemaUpgrade upgrade = UpgradeLetterDatabase(connection);
        EXPECT_EQ(upgrade.outcome, SchemaUpgrade::Outcome::Upgraded) << upgrade.Message();
        EXPECT_EQ(upgrade.before, kFirstLetterVersion);
        EXPECT_EQ(upgrade.after, kLetterSchemaVersion);
        EXPECT_EQ(UpgradeLetterDatabase(connection).outcome, SchemaUpgrade::Outcome::Current);
        connection.Close();

        kvtest::RawConnection raw(letters);
        EXPECT_EQ(raw.Scalar("SELECT MAX(Version) FROM Sys_SchemaVersion"), std::to_string(kLetterSchemaVersion));
        EXPECT_EQ(raw.Scalar("SELECT COUNT(*) FROM Sys_SelBrief"), "0");
        EXPECT_TRUE(raw.Exec("INSERT INTO Sys_SelBrief (pid, Nachname, UID) VALUES (7, 'Neu', 3)")) << raw.LastError();
        EXPECT_EQ(raw.Scalar("SELECT Nachname FROM Sys_SelBrief WHERE UID = 3"), "Neu");
        kvtest::DropTestDatabase(letters);
    }
}

// A database of something else, which merely has a name of the letters', is no letter database.
TEST_P(LetterUpgradeTest, ADatabaseWithoutTheLetterTablesIsLeftAlone)
{
    CSQLDatabase connection;
    ASSERT_EQ(connection.Connect(db.dsn, db.user, db.password), kResultOk);
    EXPECT_EQ(UpgradeLetterDatabase(connection).outcome, SchemaUpgrade::Outcome::NotPrepared);
    EXPECT_NE(connection.GetTableType("Sys_SelBrief"), 1);
    EXPECT_NE(connection.GetTableType(kSchemaVersionTable), 1);
    connection.Close();
}

KALVOR_INSTANTIATE_ENGINES(LetterUpgradeTest);

// The start's step on the data source the letter commands use.
class LetterStartTest : public shelltest::ShellTest {
protected:
    void SetUp() override
    {
        shelltest::ShellTest::SetUp();
        letterstest::MakeLetterDatabase(false);
        previous = SetErrorBoxHandler(RecordUpgradeBox);
        g_boxes.clear();
    }
    void TearDown() override
    {
        SetErrorBoxHandler(previous);
        unsetenv("KALVOR_SCHEMA");
        shelltest::ShellTest::TearDown();
    }

    static std::string Scalar(const std::string& sql)
    {
        return kvtest::RawConnection(letterstest::LetterDatabase()).Scalar(sql);
    }

    ErrorBoxHandler previous = nullptr;
};

TEST_F(LetterStartTest, TheStartUpgradesTheLetterDatabaseAndGoesOnWhenItCannot)
{
    MakeOlder(letterstest::LetterDatabase(), false);
    // An installation whose scripts lack the letters' later ones: the box says why, the database stays
    // as it was, and the start goes on.
    const fs::path scripts = fs::path(folder) / "db";
    fs::create_directories(scripts / "letters");
    setenv("KALVOR_SCHEMA", scripts.c_str(), 1);
    BringLetterDatabaseUpToDate();
    ASSERT_EQ(g_boxes.size(), 1u);
    const std::string text = g_boxes[0].message.Str();
    for (const std::string& part : {std::string("Briefvorlagen"), (scripts / "letters").string(),
                                    "Version " + std::to_string(kFirstLetterVersion)})
        EXPECT_NE(text.find(part), std::string::npos) << part << " in: " << text;
    EXPECT_EQ(Scalar("SELECT Nachname FROM Sys_SelBrief"), "Alt");

    g_boxes.clear();
    setenv("KALVOR_SCHEMA", KALVOR_SCHEMA_DIR, 1);
    BringLetterDatabaseUpToDate();
    EXPECT_TRUE(g_boxes.empty());
    EXPECT_EQ(Scalar("SELECT MAX(Version) FROM Sys_SchemaVersion"), std::to_string(kLetterSchemaVersion));
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Sys_SelBrief"), "0");
}

}  // namespace
