// The first run of a single-user installation: an empty data home gets the settings store, the data
// source, the database with an administrator who must change the one-time password printed once, the
// installation folder and the rights program's settings and profile; a second run changes nothing, a
// folder an earlier version made gets only the installed version; a database that cannot be made is not
// left.
#include "setup/app/FirstRunSetup.h"
#include "setup/app/InstallationPlan.h"
#include "setup/app/InstallationRecord.h"
#include "setup/app/KontoerstellungDlg.h"

#include "FirstRunWorld.h"
#include "../PlanCheck.h"
#include "../Unwritable.h"

#include "dblib/DataSources.h"
#include "dblib/PasswordHash.h"
#include "dblib/PreparedDatabase.h"
#include "dblib/SQLDatabase.h"
#include "dblib/SQLDatabaseSec.h"
#include "dblib/StoredPassword.h"
#include "platform/PrivateProfile.h"
#include "platform/Process.h"
#include "platform/ProgramKeys.h"
#include "platform/Registry.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using firstruntest::Snapshot;

// The tests run the first run against the empty data home and the sources that FirstRunWorld lays
// out, mostly by calling RunFirstRun in this process, once by starting its program. They judge it
// from outside: by outcome and message, by what it prints, and by the settings, profiles, data
// sources and files found afterwards. Several tests run it once for a complete installation,
// damage or remove one part and run it again. Calling it in this process also changes the
// environment, which FirstRunWorld puts back in TearDown.
class FirstRunTest : public firstruntest::FirstRunWorld {
protected:
    // The base has to go first: the notes are written below `folder`, which it has ready by then.
    void SetUp() override
    {
        FirstRunWorld::SetUp();
        readMe = folder / "ReadMe.rtf";
        platformtest::WriteText(readMe, "{\\rtf1 Willkommen}");
    }

    // The three values are matched by position: source folder, notes, templates. Tests that are
    // not about templates leave the last one out.
    FirstRunSources Sources(const std::string& templates = {}) const
    {
        return {sources.string(), readMe.string(), templates};
    }

    // The notes handed to the run, by path in Sources() or as --readme to the program. Their text
    // is looked for again in the installation folder.
    fs::path readMe;
};

// The order matters here: one run, the checks of everything it made, a login with the printed
// password, and then a snapshot that a second run must leave as it is.
TEST_F(FirstRunTest, AnEmptyDataHomeGetsEverythingAndASecondRunChangesNothing)
{
    // The paths follow XDG_DATA_HOME, which FirstRunWorld has pointed at the test's data home, so
    // the installation lands in its `kalvor` folder.
    const FirstRunPaths paths = FirstRunPaths::ForUser();
    ASSERT_EQ(paths.installDir, dataHome / "kalvor");
    // A shipped profile of an older version: the profile set up names the version installed.
    const std::string shipped = (sources / "Zelvar" / "Profiles" / "KALV_Profile.ini").string();
    // Both version entries are set back in the sources, so a run that merely copied the profile
    // would leave 0.90 in it and fail the table of expected entries below.
    ASSERT_TRUE(WritePrivateProfileString("Profile", "Version", "0.90", shipped));
    ASSERT_TRUE(WritePrivateProfileString("Programs", "Version0", "0.90", shipped));
    std::ostringstream terminal;
    FirstRunResult result = RunFirstRun(paths, Sources(), terminal);
    ASSERT_EQ(result.outcome, FirstRunResult::Outcome::Created) << result.message;

    std::smatch match;
    const std::string printed = terminal.str();
    // The match keeps iterators into the searched text, so the output is held in `printed` for as
    // long as `match` is read. The first group is the password without the blanks before it.
    ASSERT_TRUE(std::regex_search(printed, match, std::regex("Einmaliges Passwort: +(\\S+)"))) << printed;
    // One of these English words in any case means an untranslated message. The German "Passwort"
    // does not trip the search, as it ends in t where "password" has d.
    EXPECT_FALSE(std::regex_search(printed, std::regex("password|login|set up|stored", std::regex::icase)))
        << "German only: " << printed;
    const std::string password = match[1];
    // The whole word has to match: exactly 12 characters from an alphabet without I, O, l, o, 0
    // and 1, which are easily confused when copied from a terminal. That leaves 24 capitals, 24
    // small letters and 8 digits.
    EXPECT_TRUE(std::regex_match(password, std::regex("[A-HJ-NP-Za-km-np-z2-9]{12}"))) << password;

    // The program's environment names the user's own files.
    for (const auto& [name, value] : paths.Environment())
        EXPECT_EQ(std::string(std::getenv(name.c_str())), value) << name;
    // The loop above would also pass if Environment() left this entry out, so the settings store's
    // variable is checked by its name as well.
    EXPECT_EQ(std::getenv("KALVOR_REGISTRY"), paths.registryFile.string());

    // The installer's settings.
    CRegistry kalvor;
    kalvor.SetKey(HKEY_LOCAL_MACHINE, kSettingsKey);
    EXPECT_EQ(kalvor.ReadString("Database", "Server"), CString("KALV_Database"));
    EXPECT_EQ(kalvor.ReadString("Database", "User"), CString("admin"));
    // The password is stored encoded, so it is decoded before it is compared.
    EXPECT_EQ(DecodeStoredPassword(kalvor.ReadString("Database", "Password")), CString(""));
    EXPECT_EQ(kalvor.ReadString("Common", "Version"), CString(CInstallationPlan::kVersion))
        << "what a certificate must name";
    EXPECT_EQ(kalvor.ReadString("Common", "InstallDir"), CString(paths.installDir.string()));
    EXPECT_EQ(kalvor.ReadNumber("Common", "AskMode"), 1);
    // Any value but 0 will do: 0 is what the test with the earlier version's folder writes for a
    // program that has already started once.
    EXPECT_NE(kalvor.ReadNumber("Common", "FirstStart"), 0);
    EXPECT_EQ(kalvor.TakeError(), 0);
    // Both checks return text, and an empty text is the pass. The settings and facts are held
    // against the plan for the FirstRun way, beyond the values picked out above.
    EXPECT_EQ(setuptest::SettingsAgainstPlan(CInstallationPlan::Way::FirstRun, kSettingsKey), "");
    EXPECT_EQ(setuptest::FactsAgainstPlan(CInstallationPlan::Way::FirstRun, paths.installDir.string()), "");

    // The rights program, installed below the folder, starts on the shipped profile of the same data
    // source without asking.
    const fs::path profiles = paths.installDir / "opt" / "qvx" / "Sicherheitsverwaltung" / "Profiles";
    CRegistry zelvar(CRegistry::Texts::Unchanged);
    zelvar.SetKey(HKEY_LOCAL_MACHINE, "software\\Quorvex\\Zelvar");
    EXPECT_EQ(zelvar.ReadString("", "ProfilePath"), CString(profiles.string()));
    EXPECT_EQ(zelvar.ReadString("", "DefaultProfile"), CString(kFirstRunProfile));
    EXPECT_EQ(zelvar.ReadNumber("", "DefaultGroup"), 2);
    EXPECT_EQ(zelvar.TakeError(), 0);
    const std::string profile = (profiles / kFirstRunProfile).string();
    // Each row is section, key and expected value. A key that is absent reads as "NotFound" and so
    // fails with a visible difference. RegPath0 has to lead to the Database part of Kalvor's
    // settings, the same place where Server and User were read above.
    for (const auto& [section, key, value] : std::vector<std::array<const char*, 3>>{
             {"Profile", "Name", "Kalvor"}, {"Profile", "Icon", "KALV_Profile.xpm"}, {"ODBC", "Server", "KALV_Database"},
             {"ODBC", "User", "admin"}, {"ODBC", "SavePassword", "1"}, {"ODBC", "Synchronisation", "1"},
             {"Programs", "Programs", "1"}, {"Programs", "Program0", "Kalvor"},
             {"Programs", "RegPath0", "software\\Quorvex\\Kalvor\\Database"},
             {"Profile", "Version", CInstallationPlan::kVersion}, {"Programs", "Version0", CInstallationPlan::kVersion}})
        EXPECT_EQ(GetPrivateProfileString(section, key, "NotFound", profile), CString(value)) << key;
    EXPECT_EQ(DecodeStoredPassword(GetPrivateProfileString("ODBC", "Password", "NotFound", profile)), CString(""));
    // Owner and group may read and write, others nothing (0660). The mask drops the set-id and
    // sticky bits from the comparison.
    EXPECT_EQ(fs::status(profile).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::group_write);

    // The installation folder, and the data source in the user's file only.
    EXPECT_TRUE(fs::is_directory(paths.installDir / "Dokumente"));
    EXPECT_EQ(platformtest::ReadText(paths.installDir / "ReadMe.rtf"), "{\\rtf1 Willkommen}");
    // 0700: nobody but the owner gets into the folder, whatever the rights of the files in it are.
    EXPECT_EQ(fs::status(paths.installDir).permissions() & fs::perms::all, fs::perms::owner_all);
    EXPECT_NE(platformtest::ReadText(paths.odbcUserFile).find("Database=" + paths.databaseFile.string()),
              std::string::npos);
    // A system file here would be a second place for data sources beside the user's odbc.ini, and
    // an entry of the same name could stand in both.
    EXPECT_FALSE(fs::exists(paths.odbcSysFolder / "odbc.ini"));

    // The record lists what was made, for the user alone.
    CInstallationRecord record(CString(paths.recordFile.string()));
    // Contains() is asked about what Load() has read, so a record that does not load ends the test
    // here. The four entries below cover the kinds File, DataSource and Key.
    ASSERT_TRUE(record.Load());
    EXPECT_TRUE(record.Contains(CInstallationRecord::File, CString(paths.databaseFile.string())));
    EXPECT_TRUE(record.Contains(CInstallationRecord::DataSource, "Kalvor_Briefvorlage"));
    EXPECT_TRUE(record.Contains(CInstallationRecord::Key, "software\\Quorvex\\Kalvor"));
    EXPECT_TRUE(record.Contains(CInstallationRecord::File, CString(profile)));

    // One administrator, who must change the printed password at the first login.
    {
        // The wrapper works on `inner` through a pointer, so `inner` is declared first and
        // destroyed last. The block ends the connection before the folder's files are read and
        // compared further down.
        CSQLDatabase inner;
        CSQLDatabaseSec database(&inner);
        ASSERT_EQ(database.Connect(kFirstRunDsn, kFirstRunDbUser, ""), kResultOk);
        CTable<int, int, CString, CString> users;
        ASSERT_EQ(database.ListUsers(&users, ""), kResultOk);
        // An assertion, since the lines below read the entry at index 0.
        ASSERT_EQ(users.GetSize(), 1);
        // The list shows surname, then first name: the account has the surname "Administrator" and
        // the first name "Kalvor".
        EXPECT_EQ(users.GetValueAt(0), CString("Administrator, Kalvor"));
        // Starts as false, so that a true afterwards must have come from Login().
        bool mustChange = false;
        EXPECT_EQ(database.Login(users.GetKeyAt(0), password, &mustChange, true), kResultOk);
        EXPECT_TRUE(mustChange);
        CResultset rows;
        // This goes to `inner`, past the security layer, to see the columns as they are stored.
        // The fallback of -1 keeps a missing value apart from the expected 1.
        ASSERT_EQ(inner.Select("Sys_Users", "GID, Password, MustChangePassword", "", "", &rows), kResultOk);
        ASSERT_TRUE(rows.MoveNext());
        EXPECT_EQ(rows.GetInt("GID", -1), 1);
        EXPECT_EQ(rows.GetInt("MustChangePassword", -1), 1);
        // The column holds a hash, so it cannot be compared with the printed password directly and
        // has to be verified against it.
        EXPECT_TRUE(VerifyUserPassword(rows.GetString("Password", ""), password));
        database.Close();
    }
    // The password itself is stored nowhere.
    for (const auto& [file, content] : Snapshot(paths.installDir))
        EXPECT_EQ(content.find(password), std::string::npos) << file;

    // Taken after the login and after the connection is closed, so that whatever these wrote is
    // not blamed on the second run.
    const auto before = Snapshot(paths.installDir);
    std::ostringstream again;
    result = RunFirstRun(paths, Sources(), again);
    EXPECT_EQ(result.outcome, FirstRunResult::Outcome::AlreadyDone) << result.message;
    EXPECT_EQ(again.str(), "") << "no second password";
    // The maps are compared by path and content, so an added, removed or altered file shows up.
    // Rights and empty folders are not part of a snapshot.
    EXPECT_EQ(Snapshot(paths.installDir), before);
}

// Two templates are offered, and one of them already lies in the installation with another text.
// The file's name decides: Kundenblatt.rpt keeps "vom Buero" and does not become "neu", while
// VertragsListe.rpt is copied.
TEST_F(FirstRunTest, TemplatesMissingFromTheInstallationAreAddedAndChangedOnesKept)
{
    const fs::path source = folder / "Vorlagen";
    fs::create_directories(source);
    platformtest::WriteText(source / "Kundenblatt.rpt", "{\\rtf1 neu}");
    platformtest::WriteText(source / "VertragsListe.rpt", "{\\rtf1 Liste}");
    const FirstRunPaths paths = FirstRunPaths::ForUser();
    // The installation folder exists before the run but holds nothing except the template. The run
    // has to complete such a folder, hence the outcome Created.
    fs::create_directories(paths.installDir / "Vorlagen");
    platformtest::WriteText(paths.installDir / "Vorlagen" / "Kundenblatt.rpt", "{\\rtf1 vom Buero}");
    std::ostringstream terminal;
    const FirstRunResult result = RunFirstRun(paths, Sources(source.string()), terminal);
    ASSERT_EQ(result.outcome, FirstRunResult::Outcome::Created) << result.message;
    EXPECT_EQ(platformtest::ReadText(paths.installDir / "Vorlagen" / "Kundenblatt.rpt"), "{\\rtf1 vom Buero}");
    EXPECT_EQ(platformtest::ReadText(paths.installDir / "Vorlagen" / "VertragsListe.rpt"), "{\\rtf1 Liste}");
}

// Each case goes round once: spoil the prepared database, see the run fail without leaving a
// database, restore the source, see the next run succeed, and remove the result so that the
// following case starts without a database again.
TEST_F(FirstRunTest, ADatabaseThatCannotBeMadeIsNotLeftForTheNextRun)
{
    const FirstRunPaths paths = FirstRunPaths::ForUser();
    const fs::path prepared = sources / "Database" / "Kalvor.db";
    const fs::path good = folder / "Kalvor.db";
    // The good copy has to be made before the first case spoils the original, since both cases
    // restore from it.
    fs::copy_file(prepared, good);
    const struct {
        const char* name;
        // A plain function pointer is enough, because the lambdas below capture nothing and get
        // the file as their argument.
        void (*spoil)(const fs::path&);
        // Part of the expected message, which also tells how far the run came: a missing source is
        // named by its file, an empty one fails only when the administrator is to be entered.
        const char* message;
    } cases[] = {
        {"missing", [](const fs::path& file) { fs::remove(file); }, "Kalvor.db"},
        // A database without tables takes no administrator.
        {"empty", [](const fs::path& file) { platformtest::WriteText(file, ""); }, "Administrator"},
    };
    for (const auto& spoilt : cases) {
        SCOPED_TRACE(spoilt.name);
        spoilt.spoil(prepared);
        std::ostringstream terminal;
        FirstRunResult result = RunFirstRun(paths, Sources(), terminal);
        EXPECT_EQ(result.outcome, FirstRunResult::Outcome::Failed);
        EXPECT_NE(result.message.find(spoilt.message), std::string::npos) << result.message;
        // A database left behind would be taken for a finished one by the next run, which would
        // then neither build it nor print a password.
        EXPECT_FALSE(fs::exists(paths.databaseFile));
        EXPECT_EQ(terminal.str(), "") << "no password for a database that does not exist";

        // After the "empty" case the spoilt file still exists, and without overwrite_existing the
        // copy would throw instead of replacing it.
        fs::copy_file(good, prepared, fs::copy_options::overwrite_existing);
        // The stream is used again. It was just found empty, so the password looked for below can
        // only come from this run.
        result = RunFirstRun(paths, Sources(), terminal);
        EXPECT_EQ(result.outcome, FirstRunResult::Outcome::Created) << result.message;
        EXPECT_TRUE(fs::exists(paths.databaseFile));
        EXPECT_NE(terminal.str().find("Einmaliges Passwort:"), std::string::npos);
        // SQLite may keep a -wal and a -shm file beside the database, and these must not meet a
        // new database of the same name. The empty suffix is the database itself; removing a file
        // that does not exist is no error.
        for (const char* suffix : {"", "-wal", "-shm"})
            fs::remove(paths.databaseFile.string() + suffix);
    }
}

// Settings that cannot be read would look like none: the first run names the damaged line and makes nothing,
// not even the database that is missing.
TEST_F(FirstRunTest, ADamagedSettingsStoreIsNamedAndNothingIsMade)
{
    const FirstRunPaths paths = FirstRunPaths::ForUser();
    std::ostringstream terminal;
    // A complete run first, so that the store is a real one with all its settings before a line of
    // it is damaged.
    ASSERT_EQ(RunFirstRun(paths, Sources(), terminal).outcome, FirstRunResult::Outcome::Created);
    for (const char* suffix : {"", "-wal", "-shm"})
        fs::remove(paths.databaseFile.string() + suffix);
    // One line is appended that is no setting; the valid ones before it stay.
    platformtest::WriteText(paths.registryFile, platformtest::ReadText(paths.registryFile) + "kaputt\n");
    // Read after the damage, so that a run that repaired or rewrote the store would show as well.
    const std::string before = platformtest::ReadText(paths.registryFile);

    std::ostringstream again;
    const FirstRunResult result = RunFirstRun(paths, Sources(), again);
    EXPECT_EQ(result.outcome, FirstRunResult::Outcome::Failed);
    // The message has to name the file, quote the damaged line and give the command that opens the
    // file. The braced list needs one element type, hence the explicit std::string around the
    // middle part.
    for (const std::string& part : {"'" + paths.registryFile.string() + "' ist beschädigt", std::string("(„kaputt“)"),
                                    "editor " + paths.registryFile.string()})
        EXPECT_NE(result.message.find(part), std::string::npos) << part << " in: " << result.message;
    EXPECT_FALSE(fs::exists(paths.databaseFile));
    EXPECT_EQ(again.str(), "");
    EXPECT_EQ(platformtest::ReadText(paths.registryFile), before);
}

// The same promises as for RunFirstRun, but seen through the program: exit code, standard output
// and files. The start command is kept in a variable so that both starts are identical.
TEST_F(FirstRunTest, TheProgramPrintsThePasswordOnceAndItsSecondStartChangesNothing)
{
    const std::vector<std::string> start = {KALVOR_FIRSTRUN_PROGRAM, "--sources", sources.string(), "--readme",
                                            readMe.string()};
    RunResult first = Process::RunAndWait(start);
    ASSERT_EQ(first.outcome, RunResult::Exited) << first.error;
    ASSERT_EQ(first.exitCode, 0) << first.output;
    const std::regex password("Einmaliges Passwort: +\\S+");
    // Counting the matches is needed, as a plain search would also be content with a password
    // printed twice.
    EXPECT_EQ(std::distance(std::sregex_iterator(first.output.begin(), first.output.end(), password),
                            std::sregex_iterator()),
              1)
        << first.output;

    // The environment that scripts/run hands to the programs names the files just made.
    const RunResult environment = Process::RunAndWait({KALVOR_FIRSTRUN_PROGRAM, "--env"});
    ASSERT_EQ(environment.exitCode, 0) << environment.output;
    // Put together by hand and not taken from FirstRunPaths, so the program's answer is compared
    // with something independent of it.
    const fs::path installDir = dataHome / "kalvor";
    // The whole output is compared, with the order of the lines. ODBCSYSINI names a folder, in
    // which the driver manager looks for odbcinst.ini, whereas ODBCINI names a file.
    EXPECT_EQ(environment.output, "KALVOR_REGISTRY=" + (installDir / "registry").string() + "\n" +
                                      "ODBCSYSINI=" + (installDir / "odbc").string() + "\n" +
                                      "ODBCINI=" + (installDir / "odbc.ini").string() + "\n");
    for (const char* file : {"registry", "odbc.ini", "odbc/odbcinst.ini", "Kalvor.db", "Briefvorlage.db"})
        EXPECT_TRUE(fs::exists(installDir / file)) << file;

    const auto before = Snapshot(installDir);
    const RunResult second = Process::RunAndWait(start);
    ASSERT_EQ(second.exitCode, 0) << second.output;
    EXPECT_EQ(second.output, "") << "no second password";
    EXPECT_EQ(Snapshot(installDir), before);

    // Without the schema it says how it is called, and makes nothing.
    const RunResult usage = Process::RunAndWait({KALVOR_FIRSTRUN_PROGRAM});
    EXPECT_EQ(usage.exitCode, 2);
    // The snapshot from before the second start still serves, because neither that start nor this
    // call may alter the folder.
    EXPECT_EQ(Snapshot(installDir), before);
}

// A folder as an earlier version of the first run left it, used since: the administrator has his own
// password, the program has started once, the office changed the notes, a template and the profile.
TEST_F(FirstRunTest, AFolderOfAnEarlierVersionIsTakenAsItIsAndGetsTheInstalledVersion)
{
    const FirstRunPaths paths = FirstRunPaths::ForUser();
    // The folder is built by hand here, before any first run has set the environment. Without
    // these variables the data sources and settings made below would not go to the files of this
    // data home.
    for (const auto& [name, value] : paths.Environment())
        setenv(name.c_str(), value.c_str(), 1);
    fs::create_directories(paths.installDir / "Dokumente" / "Muster_Anna_1001");
    fs::create_directories(paths.installDir / "Vorlagen");
    fs::create_directories(paths.odbcSysFolder);
    fs::permissions(paths.installDir, fs::perms::owner_all);
    // The driver list has to be in place before the first Connect(), as the driver manager finds
    // the database driver through it.
    fs::copy_file(fs::path(kvtest::TestFolder()) / "odbcinst.ini", paths.odbcSysFolder / "odbcinst.ini");
    // This text, like that of the template below, differs from the one in the sources, so a run
    // that replaced the file would change the snapshot.
    platformtest::WriteText(paths.installDir / "ReadMe.rtf", "{\\rtf1 alt}");
    platformtest::WriteText(paths.installDir / "Vorlagen" / "Kundenblatt.rpt", "{\\rtf1 vom Buero}");
    platformtest::WriteText(paths.installDir / "Dokumente" / "Muster_Anna_1001" / "Brief.odt", "Brief");

    const fs::path letters = paths.installDir / "Briefvorlage.db";
    // Both data sources are entered first, because the Connect() calls below find the databases by
    // these names.
    ASSERT_TRUE(CreateAccessDataSource(kFirstRunDsn, "Kalvor Datenbank", paths.databaseFile.string(), "admin"));
    ASSERT_TRUE(CreateAccessDataSource("Kalvor_Briefvorlage", "Kalvor Briefvorlagen", letters.string(), "admin"));
    {
        CSQLDatabase db;
        ASSERT_EQ(db.Connect(kFirstRunDsn, "admin", ""), kResultOk);
        CResultset errors;
        ASSERT_EQ(CreatePreparedDatabase(db, KALVOR_SCHEMA_DIR, &errors), kResultOk);
        // An account made with a password of the administrator's own. The run must recognise that
        // there is one and print no new password.
        AdministratorEntries entries;
        entries.strVorname = "Kalvor";
        entries.strNachname = "Administrator";
        entries.strPassword = "Eigenes-Passwort-7";
        ASSERT_TRUE(CreateAdministratorAccount(db, entries));
        db.Close();
        CSQLDatabase letterDb;
        ASSERT_EQ(letterDb.Connect("Kalvor_Briefvorlage", "admin", ""), kResultOk);
        ASSERT_EQ(CreatePreparedDatabase(letterDb, std::string(KALVOR_SCHEMA_DIR) + "/letters", &errors), kResultOk);
        // Both connections are closed before the snapshot, so that the database files have settled
        // by then.
        letterDb.Close();
    }

    // The settings of the earlier version, deliberately without Common/Version: this is the gap
    // that the run has to fill.
    CRegistry kalvor;
    kalvor.SetKey(HKEY_LOCAL_MACHINE, kSettingsKey);
    kalvor.WriteString("Database", "Server", kFirstRunDsn);
    kalvor.WriteString("Database", "User", "admin");
    kalvor.WriteString("Database", "Password", "");
    kalvor.WriteString("Common", "InstallDir", paths.installDir.string());
    kalvor.WriteNumber("Common", "AskMode", 1);
    // A complete new installation has a value other than 0 here, so a run that wrote its defaults
    // over existing settings would be noticed.
    kalvor.WriteNumber("Common", "FirstStart", 0);
    CRegistry zelvar(CRegistry::Texts::Unchanged);
    zelvar.SetKey(HKEY_LOCAL_MACHINE, "software\\Quorvex\\Zelvar");
    // The profile lies directly in the installation folder here, not below opt/qvx as in a new
    // installation. The run must keep to this place, and a second profile elsewhere in the folder
    // would show in the snapshot.
    zelvar.WriteString("", "ProfilePath", paths.installDir.string());
    zelvar.WriteString("", "DefaultProfile", kFirstRunProfile);
    zelvar.WriteNumber("", "DefaultGroup", 2);
    ASSERT_EQ(kalvor.TakeError() + zelvar.TakeError(), 0);
    const std::string profile = (paths.installDir / kFirstRunProfile).string();
    // SavePassword is 0 here where the profile of a new installation has 1, so a profile written
    // anew would differ.
    for (const auto& [section, key, value] : std::vector<std::array<const char*, 3>>{
             {"Profile", "Name", "Kalvor"}, {"Profile", "Version", "1.00"}, {"ODBC", "Server", "KALV_Database"},
             {"ODBC", "User", "admin"}, {"ODBC", "SavePassword", "0"}, {"Programs", "Programs", "1"},
             {"Programs", "Program0", "Kalvor"}})
        ASSERT_TRUE(WritePrivateProfileString(section, key, value, profile));

    const fs::path source = folder / "Vorlagen";
    fs::create_directories(source);
    platformtest::WriteText(source / "Kundenblatt.rpt", "{\\rtf1 neu}");
    // The earlier version wrote no installed version, without which no certificate is imported: that is
    // all the folder gets, and the settings it had stay.
    // The settings store and the record of what the first run made change; nothing else does.
    const auto unchanged = [&paths] {
        // Snapshot's keys are full paths that begin with installDir, as these two do, so they can
        // be erased by name. Erasing a file that is not there does nothing, which is the case for
        // the record before the run.
        auto files = Snapshot(paths.installDir);
        files.erase(paths.registryFile.string());
        files.erase(paths.recordFile.string());
        return files;
    };
    const auto before = unchanged();
    std::ostringstream terminal;
    FirstRunResult result = RunFirstRun(paths, Sources(source.string()), terminal);
    // Created is also the outcome when a single setting was added; AlreadyDone is kept for a run
    // that found nothing to do.
    EXPECT_EQ(result.outcome, FirstRunResult::Outcome::Created) << result.message;
    EXPECT_EQ(terminal.str(), "") << "no new administrator";
    // Compared inside EXPECT_TRUE, so a failure does not print the contents of whole databases.
    EXPECT_TRUE(unchanged() == before) << "the folder's files stay as they were";
    EXPECT_EQ(kalvor.ReadString("Common", "Version"), CString("1.00"));
    EXPECT_EQ(kalvor.ReadNumber("Common", "FirstStart"), 0);
    EXPECT_EQ(kalvor.TakeError(), 0);

    // This time nothing is left out: once the version is stored, the settings store and the record
    // must stay the same too.
    const auto settled = Snapshot(paths.installDir);
    result = RunFirstRun(paths, Sources(source.string()), terminal);
    EXPECT_EQ(result.outcome, FirstRunResult::Outcome::AlreadyDone) << result.message;
    EXPECT_EQ(Snapshot(paths.installDir), settled);
}

TEST_F(FirstRunTest, ALostProfileIsMadeAgainAndNothingElse)
{
    const FirstRunPaths paths = FirstRunPaths::ForUser();
    std::ostringstream terminal;
    ASSERT_EQ(RunFirstRun(paths, Sources(), terminal).outcome, FirstRunResult::Outcome::Created);
    const fs::path profile =
        paths.installDir / "opt" / "qvx" / "Sicherheitsverwaltung" / "Profiles" / kFirstRunProfile;
    // Shows that the path is the right one. With a wrong path the remove below would do nothing
    // and the run would have no profile to make.
    ASSERT_TRUE(fs::exists(profile));
    const auto database = platformtest::ReadText(paths.databaseFile);
    fs::remove(profile);

    std::ostringstream again;
    const FirstRunResult result = RunFirstRun(paths, Sources(), again);
    EXPECT_EQ(result.outcome, FirstRunResult::Outcome::Created) << result.message;
    EXPECT_EQ(GetPrivateProfileString("ODBC", "Server", "NotFound", profile.string()), CString(kFirstRunDsn));
    // A database made anew would hold another administrator with another password hash, so equal
    // bytes show that it was left alone.
    EXPECT_EQ(platformtest::ReadText(paths.databaseFile), database);
    EXPECT_EQ(again.str(), "") << "no new administrator";
}

// The rights program's settings that cannot be written fail the run, naming the store's file: the rights
// program would not find the profile made for it.
TEST_F(FirstRunTest, ZelvarsSettingsThatCannotBeWrittenFailTheRunNamingTheFile)
{
    const FirstRunPaths paths = FirstRunPaths::ForUser();
    std::ostringstream terminal;
    ASSERT_EQ(RunFirstRun(paths, Sources(), terminal).outcome, FirstRunResult::Outcome::Created);
    // Gives the second run something to do. On a complete installation it would end with
    // AlreadyDone and not try to write the settings.
    fs::remove(paths.installDir / "opt" / "qvx" / "Sicherheitsverwaltung" / "Profiles" / kFirstRunProfile);

    // Locked only now, because the first run has to write the store. Where the protection does not
    // take hold, Ok() is false and the test is skipped, as the run would then simply succeed.
    setuptest::Unwritable locked(paths.registryFile);
    if (!locked.Ok())
        GTEST_SKIP() << paths.registryFile << " kann hier nicht schreibgeschützt werden.";
    std::ostringstream again;
    const FirstRunResult result = RunFirstRun(paths, Sources(), again);
    EXPECT_EQ(result.outcome, FirstRunResult::Outcome::Failed);
    // The wording tells which settings were not saved: those of the rights program here, those of
    // Kalvor in the next test, though both stand in the same file.
    EXPECT_NE(result.message.find("Die Einstellungen der Sicherheitsverwaltung konnten nicht in der Datei „" +
                                  paths.registryFile.string() + "“ gespeichert werden."),
              std::string::npos)
        << result.message;
}

// A value the first run finds missing and cannot write stops it, naming the store: Kalvor would start on a
// setting nobody stored.
TEST_F(FirstRunTest, AMissingSettingThatCannotBeWrittenFailsTheRunNamingTheFile)
{
    const FirstRunPaths paths = FirstRunPaths::ForUser();
    std::ostringstream terminal;
    ASSERT_EQ(RunFirstRun(paths, Sources(), terminal).outcome, FirstRunResult::Outcome::Created);
    {
        CRegistry registry;
        registry.SetKey(HKEY_LOCAL_MACHINE, kSettingsKey);
        // Takes Server, User and Password away together while the rest of the settings stays. This
        // must happen before the file is locked, and the check below makes sure that it did.
        registry.DeleteKey("Database");
        ASSERT_EQ(registry.TakeError(), 0);
    }

    setuptest::Unwritable locked(paths.registryFile);
    if (!locked.Ok())
        GTEST_SKIP() << paths.registryFile << " kann hier nicht schreibgeschützt werden.";
    std::ostringstream again;
    const FirstRunResult result = RunFirstRun(paths, Sources(), again);
    EXPECT_EQ(result.outcome, FirstRunResult::Outcome::Failed);
    // The run has to stop at the store although the database and the other files of the
    // installation are still there.
    EXPECT_NE(result.message.find("Die Einstellungen von Kalvor konnten nicht in der Datei „" +
                                  paths.registryFile.string() + "“ gespeichert werden."),
              std::string::npos)
        << result.message;
}

}  // namespace
