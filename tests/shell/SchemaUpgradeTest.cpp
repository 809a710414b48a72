// The start's upgrade of the database: brought up to the program's version before the login, or the
// start ends with the reason in the error box.
#include "kalvor/data/ProgramLog.h"
#include "kalvor/shell/ConnectionValues.h"
#include "kalvor/shell/SchemaUpgrade.h"

#include "dblib/PreparedDatabase.h"
#include "dblib/SQLDatabase.h"
#include "dblib/SchemaVersions.h"

#include "ShellTestSupport.h"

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

}  // namespace
