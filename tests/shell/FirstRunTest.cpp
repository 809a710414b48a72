// The first run of a single-user installation: an empty data home gets the settings store, the data
// source, the database with an administrator who must change the one-time password printed once, the
// installation folder and the rights program's settings and profile; a second run changes nothing; a
// database that cannot be made is not left.
#include "kalvor/shell/FirstRunSetup.h"
#include "kalvor/shell/Settings.h"

#include "dblib/PasswordHash.h"
#include "dblib/SQLDatabase.h"
#include "dblib/SQLDatabaseSec.h"
#include "dblib/StoredPassword.h"
#include "platform/PrivateProfile.h"
#include "platform/Registry.h"

#include "ShellTestSupport.h"
#include "fixtures/TestDatabase.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Every file below the folder with its content.
std::map<std::string, std::string> Snapshot(const fs::path& folder)
{
    // The key is the full path and the value the whole content, so comparing two snapshots with ==
    // notices a file that was added, removed or changed. Folders, rights and time stamps are not
    // part of it.
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            files[entry.path().string()] = shelltest::ReadText(entry.path());
    return files;
}

// Each test gets a data home of its own below the inherited folder. Since the first run also
// changes the process environment, the fixture keeps the four variables before a test and puts
// them back after it.
class FirstRunTest : public shelltest::ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        // getenv returns null for an unset variable, and such a name gets no entry in the map. The
        // value is copied into a string because the pointer need not stay valid once setenv or
        // unsetenv runs.
        for (const char* name : {"ODBCINI", "ODBCSYSINI", "KALVOR_REGISTRY", "XDG_DATA_HOME"})
            if (const char* value = std::getenv(name))
                saved[name] = value;
        // This must come before a test calls FirstRunPaths::ForUser(), whose installation folder
        // follows from it. The folder "data" is not created here, so the first run starts without
        // one.
        setenv("XDG_DATA_HOME", (folder / "data").c_str(), 1);
        readMe = folder / "ReadMe.rtf";
        shelltest::WriteText(readMe, "{\\rtf1 Willkommen}");
    }
    void TearDown() override
    {
        // The first run points the process at its own files; the other tests need theirs back.
        for (const char* name : {"ODBCINI", "ODBCSYSINI", "KALVOR_REGISTRY", "XDG_DATA_HOME"}) {
            // The lookup uses count() because saved[name] would insert an empty string for a
            // missing name, and the variable would then come back set but empty instead of unset.
            if (saved.count(name))
                setenv(name, saved[name].c_str(), 1);
            else
                unsetenv(name);
        }
        ShellTest::TearDown();
    }

    std::map<std::string, std::string> saved;
    fs::path readMe;
};

TEST_F(FirstRunTest, AnEmptyDataHomeGetsEverythingAndASecondRunChangesNothing)
{
    const FirstRunPaths paths = FirstRunPaths::ForUser();
    // A hard stop: if the paths did not follow the test's data home, the run below would write
    // somewhere outside the test folder.
    ASSERT_EQ(paths.installDir, folder / "data" / "kalvor");
    std::ostringstream terminal;
    FirstRunResult result = RunFirstRun(paths, KALVOR_SCHEMA_DIR, readMe.string(), terminal);
    ASSERT_EQ(result.outcome, FirstRunResult::Outcome::Created) << result.message;

    std::smatch match;
    // The text needs a named string that lives on, because the match holds iterators into it and
    // match[1] is read after the search.
    const std::string printed = terminal.str();
    ASSERT_TRUE(std::regex_search(printed, match, std::regex("one-time password: +(\\S+)"))) << printed;
    const std::string password = match[1];
    EXPECT_TRUE(std::regex_match(password, std::regex("[A-HJ-NP-Za-km-np-z2-9]{12}"))) << password;

    // The program's environment names the user's own files.
    for (const auto& [name, value] : paths.Environment())
        EXPECT_EQ(std::string(std::getenv(name.c_str())), value) << name;
    // The loop above would also pass on a list that lacks this variable, so it is checked by name
    // as well.
    EXPECT_EQ(std::getenv("KALVOR_REGISTRY"), paths.registryFile.string());

    // The installer's settings.
    theSettings = CProgramSettings();
    LoadSettings();
    EXPECT_EQ(GetDatabaseServer(), CString("KALV_Database"));
    EXPECT_EQ(GetDatabaseUser(), CString("admin"));
    EXPECT_EQ(GetDatabasePassword(), CString(""));
    EXPECT_EQ(theSettings.Common.InstallDir, CString(paths.installDir.string()));
    EXPECT_EQ(theSettings.Common.AskMode, 1);
    EXPECT_NE(theSettings.Common.FirstStart, 0);

    // The rights program starts on a profile of the same data source.
    CRegistry zelvar(CRegistry::Texts::Unchanged);
    zelvar.SetKey(HKEY_LOCAL_MACHINE, "software\\Quorvex\\Zelvar");
    EXPECT_EQ(zelvar.ReadString("", "ProfilePath"), CString(paths.installDir.string()));
    EXPECT_EQ(zelvar.ReadString("", "DefaultProfile"), CString(kFirstRunProfile));
    EXPECT_EQ(zelvar.ReadNumber("", "DefaultGroup"), 2);
    EXPECT_EQ(zelvar.TakeError(), 0);
    const std::string profile = (paths.installDir / kFirstRunProfile).string();
    // The default "NotFound" separates a missing key from an empty one: Icon must be present with
    // an empty value, and without the entry the comparison fails.
    for (const auto& [section, key, value] : std::vector<std::array<const char*, 3>>{
             {"Profile", "Name", "Kalvor"}, {"Profile", "Icon", ""}, {"ODBC", "Server", "KALV_Database"},
             {"ODBC", "User", "admin"}, {"ODBC", "SavePassword", "1"}, {"Programs", "Programs", "1"},
             {"Programs", "Program0", "Kalvor"}, {"Programs", "RegPath0", "software\\Quorvex\\Kalvor\\Database"}})
        EXPECT_EQ(GetPrivateProfileString(section, key, "NotFound", profile), CString(value)) << key;
    EXPECT_EQ(DecodeStoredPassword(GetPrivateProfileString("ODBC", "Password", "NotFound", profile)), CString(""));
    // The mask drops the set-id and sticky bits, then the nine permission bits must be exactly
    // 0660. The folder around the profile is checked for 0700 below, so the group bits alone open
    // no path to the file.
    EXPECT_EQ(fs::status(profile).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::group_write);

    // The installation folder, and the data source in the user's file only.
    EXPECT_TRUE(fs::is_directory(paths.installDir / "Dokumente"));
    EXPECT_EQ(shelltest::ReadText(paths.installDir / "ReadMe.rtf"), "{\\rtf1 Willkommen}");
    EXPECT_EQ(fs::status(paths.installDir).permissions() & fs::perms::all, fs::perms::owner_all);
    EXPECT_NE(shelltest::ReadText(paths.odbcUserFile).find("Database=" + paths.databaseFile.string()),
              std::string::npos);
    EXPECT_FALSE(fs::exists(paths.odbcSysFolder / "odbc.ini"));

    // One administrator, who must change the printed password at the first login.
    {
        // The secured database works on the connection of inner, so inner is declared first and is
        // destroyed last. The block ends the connection before the snapshots below read the files.
        CSQLDatabase inner;
        CSQLDatabaseSec database(&inner);
        ASSERT_EQ(database.Connect(kFirstRunDsn, kFirstRunDbUser, ""), kResultOk);
        CTable<int, int, CString, CString> users;
        ASSERT_EQ(database.ListUsers(&users, ""), kResultOk);
        ASSERT_EQ(users.GetSize(), 1);
        EXPECT_EQ(users.GetValueAt(0), CString("Administrator, Kalvor"));
        // It starts as false, so a true afterwards can only have been set by Login.
        bool mustChange = false;
        EXPECT_EQ(database.Login(users.GetKeyAt(0), password, &mustChange, true), kResultOk);
        EXPECT_TRUE(mustChange);
        CResultset rows;
        // The row is read through inner to see what is really stored. The default of -1 makes a
        // missing value fail the checks, and VerifyUserPassword tests the stored text against the
        // printed password.
        ASSERT_EQ(inner.Select("Sys_Users", "GID, Password, MustChangePassword", "", "", &rows), kResultOk);
        ASSERT_TRUE(rows.MoveNext());
        EXPECT_EQ(rows.GetInt("GID", -1), 1);
        EXPECT_EQ(rows.GetInt("MustChangePassword", -1), 1);
        EXPECT_TRUE(VerifyUserPassword(rows.GetString("Password", ""), password));
        database.Close();
    }
    // The password itself is stored nowhere.
    for (const auto& [file, content] : Snapshot(paths.installDir))
        EXPECT_EQ(content.find(password), std::string::npos) << file;

    // Taken after the login above, so anything that login wrote already belongs to the starting
    // state and a difference can only come from the second run.
    const auto before = Snapshot(paths.installDir);
    std::ostringstream again;
    result = RunFirstRun(paths, KALVOR_SCHEMA_DIR, readMe.string(), again);
    EXPECT_EQ(result.outcome, FirstRunResult::Outcome::AlreadyDone) << result.message;
    EXPECT_EQ(again.str(), "") << "no second password";
    EXPECT_EQ(Snapshot(paths.installDir), before);
}

TEST_F(FirstRunTest, TemplatesMissingFromTheInstallationAreAddedAndChangedOnesKept)
{
    const fs::path source = folder / "Vorlagen";
    fs::create_directories(source);
    shelltest::WriteText(source / "Kundenblatt.rpt", "{\\rtf1 neu}");
    shelltest::WriteText(source / "VertragsListe.rpt", "{\\rtf1 Liste}");
    const FirstRunPaths paths = FirstRunPaths::ForUser();
    // The installation folder already exists here with one template, and the outcome must still be
    // Created: the folder alone does not count as a finished first run. Kundenblatt.rpt is in both
    // places with different text, VertragsListe.rpt only in the source, so one run shows both the
    // keeping and the adding.
    fs::create_directories(paths.installDir / "Vorlagen");
    shelltest::WriteText(paths.installDir / "Vorlagen" / "Kundenblatt.rpt", "{\\rtf1 vom Buero}");
    std::ostringstream terminal;
    const FirstRunResult result = RunFirstRun(paths, KALVOR_SCHEMA_DIR, "", terminal, source.string());
    ASSERT_EQ(result.outcome, FirstRunResult::Outcome::Created) << result.message;
    EXPECT_EQ(shelltest::ReadText(paths.installDir / "Vorlagen" / "Kundenblatt.rpt"), "{\\rtf1 vom Buero}");
    EXPECT_EQ(shelltest::ReadText(paths.installDir / "Vorlagen" / "VertragsListe.rpt"), "{\\rtf1 Liste}");
}

TEST_F(FirstRunTest, ADatabaseThatCannotBeMadeIsNotLeftForTheNextRun)
{
    const FirstRunPaths paths = FirstRunPaths::ForUser();
    const fs::path broken = folder / "schema";
    fs::create_directories(broken);
    // The folder's only script inserts into a table that nothing creates, so it fails at its first
    // statement.
    shelltest::WriteText(broken / "10-broken.sql", "INSERT INTO GibtEsNicht (Id) VALUES (1);\n");

    std::ostringstream terminal;
    FirstRunResult result = RunFirstRun(paths, broken.string(), "", terminal);
    EXPECT_EQ(result.outcome, FirstRunResult::Outcome::Failed);
    EXPECT_NE(result.message.find("10-broken.sql"), std::string::npos) << result.message;
    // The run that follows uses the same paths and must report Created, so it has to find no
    // database file from this attempt.
    EXPECT_FALSE(fs::exists(paths.databaseFile));
    EXPECT_EQ(terminal.str(), "") << "no password for a database that does not exist";

    // The same stream is passed again. It was checked to be empty, so a password line found in it
    // afterwards comes from this run.
    result = RunFirstRun(paths, KALVOR_SCHEMA_DIR, "", terminal);
    EXPECT_EQ(result.outcome, FirstRunResult::Outcome::Created) << result.message;
    EXPECT_TRUE(fs::exists(paths.databaseFile));
    EXPECT_NE(terminal.str().find("one-time password"), std::string::npos);
}

}  // namespace
