// The database step on temp folders: the prepared file arrives whole (also what sits in a write-ahead log)
// and writable for the office whatever the source's rights, an existing database is replaced only by a
// complete copy, the data source carries no password while the settings carry it scrambled, empty target
// folder or key leave their side untouched, and each failure gives its status. The prepared databases the
// build puts into the installation sources open at the current schema version.
#include "setup/app/DatabaseInstaller.h"
#include "setup/app/SetupLog.h"

#include "dblib/SQLDatabase.h"
#include "dblib/SchemaVersions.h"
#include "dblib/StoredPassword.h"
#include "platform/Registry.h"

#include "fixtures/PlantedFiles.h"
#include "fixtures/PrivateWorld.h"
#include "fixtures/TestDatabase.h"

#include "Unwritable.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

namespace fs = std::filesystem;
using platformtest::ReadText;
using platformtest::WriteText;

constexpr const char* kKey = "Software\\Quorvex\\Kalvor";

class DatabaseInstallerTest : public platformtest::PrivateWorldTest {
protected:
    void SetUp() override
    {
        PrivateWorldTest::SetUp();
        // Below a root folder the office group is the user's own: nothing of the system is touched.
        setenv("KALVOR_SETUP_ROOT", folder.c_str(), 1);
        ASSERT_TRUE(OpenLog());
    }
    void TearDown() override
    {
        CloseLog();
        unsetenv("KALVOR_SETUP_ROOT");
    }

    static CString C(const fs::path& path) { return CString(path.c_str()); }

    // A source database file with the table Kunden of rows rows; its connection is handed back open.
    kvtest::TestDatabase MakeSource(const fs::path& file, int rows, kvtest::RawConnection& raw)
    {
        fs::create_directories(file.parent_path());
        kvtest::TestDatabase db;
        db.dsn = "KT_SRC_" + std::to_string(++m_names) + "_" + std::to_string(::getpid());
        db.file = file.string();
        kvtest::RegisterDataSource(db.dsn, {{"Driver", "SQLite3"}, {"Database", db.file}, {"Timeout", "5000"},
                                            {"JournalMode", "WAL"}});
        EXPECT_TRUE(raw.Open(db));
        EXPECT_TRUE(raw.Exec("CREATE TABLE Kunden (KdId INTEGER PRIMARY KEY, Name TEXT)")) << raw.LastError();
        for (int row = 1; row <= rows; ++row)
            EXPECT_TRUE(raw.Exec("INSERT INTO Kunden (Name) VALUES ('Kunde " + std::to_string(row) + "')"));
        return db;
    }

    // The number of rows of Kunden, read through the data source the installer made.
    static std::string CountThrough(const std::string& dsn)
    {
        kvtest::TestDatabase db;
        db.dsn = dsn;
        kvtest::RawConnection raw(db);
        return raw.Scalar("SELECT COUNT(*) FROM Kunden");
    }

    // The data source's section from both odbc.ini files; empty when there is none.
    static std::string DataSourceEntry(const std::string& dsn)
    {
        const std::string ini =
            ReadText(fs::path(std::getenv("ODBCSYSINI")) / "odbc.ini") + ReadText(std::getenv("ODBCINI"));
        const std::size_t section = ini.find("[" + dsn + "]");
        if (section == std::string::npos)
            return std::string();
        return ini.substr(section, ini.find("\n[", section + 1) - section);
    }

    std::string UniqueDsn(const char* stem) { return stem + std::to_string(++m_names) + "_" + std::to_string(::getpid()); }

    DatabaseSetupInfo Info(const fs::path& source, const std::string& target, const std::string& dsn,
                           const char* key = kKey)
    {
        DatabaseSetupInfo info;
        info.strSourceFile = C(source);
        info.strTargetFolder = CString(target);
        info.strDataSource = CString(dsn);
        info.strUser = "admin";
        info.strPassword = "geheim-Wort";
        info.strDescription = "Kalvor Datenbank";
        info.strRegistryKey = key;
        return info;
    }

    CInstallStatus status;

private:
    int m_names = 0;
};

TEST_F(DatabaseInstallerTest, CopiesAReadOnlySourceIntoNewFoldersWritableForTheOffice)
{
    const fs::path source = folder / "medium" / "Database" / "Kalvor.db";
    {
        kvtest::RawConnection raw;
        MakeSource(source, 3, raw);
    }
    ::chmod(source.c_str(), 0444);
    const fs::path target = folder / "srv" / "kalvor" / "Daten";
    const std::string dsn = UniqueDsn("KALV_Inst_");

    CDatabaseInstaller installer(status);
    ASSERT_TRUE(installer.Install(Info(source, target.string() + "//", dsn))) << installer.GetStatus();
    EXPECT_EQ(installer.GetStatus(), 0);

    const fs::path copy = target / "Kalvor.db";
    struct stat file {}, dir {};
    ASSERT_EQ(::stat(copy.c_str(), &file), 0);
    EXPECT_EQ(file.st_mode & 07777, 0660u) << "read and written by the office, nobody else";
    EXPECT_EQ(file.st_gid, ::getgid());
    ASSERT_EQ(::stat(target.c_str(), &dir), 0);
    EXPECT_EQ(dir.st_mode & (S_IRWXG | S_ISGID), static_cast<mode_t>(S_IRWXG | S_ISGID))
        << "the engine's -wal and -shm files are made in the folder by any office user";
    EXPECT_EQ(std::distance(fs::directory_iterator(target), fs::directory_iterator()), 1) << "nothing beside the copy";

    // Trailing slashes make no other path: the data source names the file itself.
    const std::string entry = DataSourceEntry(dsn);
    EXPECT_NE(entry.find("Database=" + copy.string() + "\n"), std::string::npos) << entry;
    EXPECT_NE(entry.find("UID=admin"), std::string::npos) << entry;
    EXPECT_EQ(entry.find("PWD"), std::string::npos) << entry;
    EXPECT_EQ(entry.find("geheim"), std::string::npos) << entry;
    EXPECT_EQ(CountThrough(dsn), "3");

    CRegistry registry;
    registry.SetKey(HKEY_LOCAL_MACHINE, kKey);
    EXPECT_EQ(registry.ReadString("Database", "Server"), CString(dsn));
    EXPECT_EQ(registry.ReadString("Database", "User"), "admin");
    const CString stored = registry.ReadString("Database", "Password");
    EXPECT_EQ(registry.TakeError(), 0);
    EXPECT_EQ(stored.Str().find("geheim"), std::string::npos) << "the password is stored scrambled";
    EXPECT_EQ(DecodeStoredPassword(stored), "geheim-Wort");

    ASSERT_TRUE(CloseLog());
    const std::string log = ReadText(SetupLogPath().Str());
    std::size_t at = 0;
    for (const char* line : {" Datenbankordner anlegen...\n", " Datenbank kopieren...\n",
                             " ODBC-Verbindung einrichten...\n", " Datenbankeinstellugen sichern...\n"}) {
        at = log.find(line, at);
        EXPECT_NE(at, std::string::npos) << line << "in order in:\n" << log;
    }
}

TEST_F(DatabaseInstallerTest, RowsStillInTheWriteAheadLogArriveInTheCopy)
{
    const fs::path source = folder / "live" / "Kalvor.db";
    kvtest::RawConnection raw;
    MakeSource(source, 0, raw);
    ASSERT_TRUE(raw.Exec("PRAGMA wal_autocheckpoint=0"));
    for (int row = 1; row <= 50; ++row)
        ASSERT_TRUE(raw.Exec("INSERT INTO Kunden (Name) VALUES ('spät " + std::to_string(row) + "')"));
    ASSERT_GT(fs::file_size(source.string() + "-wal"), 0u) << "the rows must still sit in the log";

    const std::string dsn = UniqueDsn("KALV_Wal_");
    CDatabaseInstaller installer(status);
    ASSERT_TRUE(installer.Install(Info(source, (folder / "ziel").string(), dsn, ""))) << installer.GetStatus();
    EXPECT_EQ(CountThrough(dsn), "50");
}

TEST_F(DatabaseInstallerTest, AnExistingDatabaseIsReplacedOnlyByACompleteCopy)
{
    const fs::path source = folder / "quelle" / "Kalvor.db";
    const fs::path target = folder / "ziel";
    fs::create_directories(target);
    WriteText(target / "Kalvor.db", "alte Datenbank");
    WriteText(target / "Kalvor.db-wal", "Protokoll der alten Datenbank");
    const std::string dsn = UniqueDsn("KALV_Over_");

    CDatabaseInstaller installer(status);
    EXPECT_FALSE(installer.Install(Info(source, target.string(), dsn, "")));
    EXPECT_EQ(installer.GetStatus(), ENOENT);
    EXPECT_EQ(ReadText(target / "Kalvor.db"), "alte Datenbank");
    EXPECT_TRUE(DataSourceEntry(dsn).empty());

    {
        kvtest::RawConnection raw;
        MakeSource(source, 2, raw);
    }
    ASSERT_TRUE(installer.Install(Info(source, target.string(), dsn, ""))) << installer.GetStatus();
    EXPECT_EQ(installer.GetStatus(), 0) << "each call starts from 0";
    EXPECT_FALSE(fs::exists(target / "Kalvor.db-wal")) << "the old file's log would be read into the new one";
    EXPECT_EQ(CountThrough(dsn), "2");
}

TEST_F(DatabaseInstallerTest, EmptyTargetFolderOrKeyLeavesItsSideUntouched)
{
    const fs::path source = folder / "quelle" / "Kalvor.db";
    {
        kvtest::RawConnection raw;
        MakeSource(source, 1, raw);
    }
    CDatabaseInstaller installer(status);

    // Only settings: no folder, file or data source.
    const std::string settingsOnly = UniqueDsn("KALV_Reg_");
    ASSERT_TRUE(installer.Install(Info(source, "", settingsOnly)));
    EXPECT_TRUE(DataSourceEntry(settingsOnly).empty());
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        EXPECT_TRUE(entry.path().filename() != "Kalvor.db" || entry.path() == source) << entry.path();
    CRegistry registry;
    registry.SetKey(HKEY_LOCAL_MACHINE, kKey);
    EXPECT_EQ(registry.ReadString("Database", "Server"), CString(settingsOnly));

    // Only file and data source: the store is not even created.
    fs::remove(machineStore);
    const std::string fileOnly = UniqueDsn("KALV_File_");
    ASSERT_TRUE(installer.Install(Info(source, (folder / "ziel").string(), fileOnly, "")));
    EXPECT_TRUE(fs::exists(folder / "ziel" / "Kalvor.db"));
    EXPECT_FALSE(DataSourceEntry(fileOnly).empty());
    EXPECT_FALSE(fs::exists(machineStore));

    // Both empty: done without doing anything.
    ASSERT_TRUE(installer.Install(Info(source, "", UniqueDsn("KALV_None_"), "")));
    EXPECT_FALSE(fs::exists(machineStore));
}

// A pipe a clerk put at the name of an existing database is refused by name; root does not wait on it.
TEST_F(DatabaseInstallerTest, APipeAtTheSourcesNameIsRefusedWithoutWaitingOnIt)
{
    const fs::path pipe = folder / "buero" / "Kalvor.db";
    fs::create_directories(pipe.parent_path());
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0660), 0);
    CDatabaseInstaller installer(status);
    kvtest::WithoutWaitingOn(pipe, [&] {
        DatabaseSetupInfo info = Info(pipe.string(), (folder / "ziel").string(), UniqueDsn("KALV_P_"));
        info.strSourceFile = CString(pipe.c_str());
        EXPECT_FALSE(installer.Install(info));
    });
    EXPECT_FALSE(fs::exists(folder / "ziel" / "Kalvor.db"));
}

TEST_F(DatabaseInstallerTest, EachFailureGivesItsStatusAndKeepsWhatWasDone)
{
    const fs::path source = folder / "quelle" / "Kalvor.db";
    {
        kvtest::RawConnection raw;
        MakeSource(source, 1, raw);
    }
    WriteText(folder / "datei", "");
    CDatabaseInstaller installer(status);

    struct Case {
        const char* name;
        std::string source, target, dsn;
        int status; // -1: some errno
    };
    const Case cases[] = {
        {"no folder in the source path", "Kalvor.db", (folder / "a").string(), "KALV_F1", 1},
        {"missing source", (folder / "fehlt" / "Kalvor.db").string(), (folder / "b").string(), "KALV_F2", ENOENT},
        {"folder below a file", source.string(), (folder / "datei" / "c").string(), "KALV_F3", ENOTDIR},
        {"relative folder", source.string(), "relativ/d", "KALV_F4", EINVAL},
        {"data source refused", source.string(), (folder / "e").string(), "KALV[F5]", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DatabaseSetupInfo info = Info(c.source, c.target, c.dsn);
        info.strSourceFile = CString(c.source);
        EXPECT_FALSE(installer.Install(info));
        if (c.status >= 0)
            EXPECT_EQ(installer.GetStatus(), c.status);
        else
            EXPECT_GT(installer.GetStatus(), 1);
    }
    EXPECT_FALSE(fs::exists(folder / "a")) << "the source path is checked before anything is made";
    EXPECT_TRUE(fs::exists(folder / "e" / "Kalvor.db")) << "nothing is undone";
    EXPECT_FALSE(fs::exists(machineStore)) << "no settings after an earlier failure";

    // The store cannot be written: the copy and the data source stay, the settings fail with errno.
    setenv("KALVOR_REGISTRY", (folder / "datei" / "registry").c_str(), 1);
    const std::string dsn = UniqueDsn("KALV_F6_");
    EXPECT_FALSE(installer.Install(Info(source, (folder / "f").string(), dsn)));
    EXPECT_GT(installer.GetStatus(), 1);
    EXPECT_TRUE(fs::exists(folder / "f" / "Kalvor.db"));
    EXPECT_FALSE(DataSourceEntry(dsn).empty());

    // The system's data source file cannot be written: the installation is for every account of the computer,
    // so the data source goes into no account's own file; the step fails and the log names the file.
    const fs::path systemFile = fs::path(std::getenv("ODBCSYSINI")) / "odbc.ini";
    const std::string unwritten = UniqueDsn("KALV_F7_");
    {
        setuptest::Unwritable locked(systemFile);
        if (!locked.Ok())
            GTEST_SKIP() << systemFile << " kann hier nicht schreibgeschützt werden.";
        EXPECT_FALSE(installer.Install(Info(source, (folder / "g").string(), unwritten)));
    }
    EXPECT_TRUE(installer.GetStatus() == EPERM || installer.GetStatus() == EACCES) << installer.GetStatus();
    EXPECT_EQ(DataSourceEntry(unwritten), "");
    EXPECT_NE(ReadText(SetupLogPath().Str()).find("in die Datei " + systemFile.string()), std::string::npos);
}

TEST_F(DatabaseInstallerTest, ThePreparedDatabasesOfTheSourcesAreCurrentAndOpenFromAReadOnlyMedium)
{
    const fs::path sources = KALVOR_SOURCEFILES_DATABASE;
    for (const char* version : {"97", "2K", "XP", "2003", "2007"})
        EXPECT_TRUE(fs::is_regular_file(sources / version / "Briefvorlage.db")) << version;
    // Rollback journal (header bytes 18 and 19 are 1): a file in WAL mode cannot be opened where the
    // engine may not write its -shm file.
    for (const fs::path& file : {sources / "Kalvor.db", sources / "XP" / "Briefvorlage.db"}) {
        std::ifstream in(file, std::ios::binary);
        char header[20] = {};
        in.read(header, sizeof header);
        EXPECT_EQ(header[18], 1) << file;
        EXPECT_EQ(header[19], 1) << file;
    }

    const std::string dsn = UniqueDsn("KALV_Made_");
    CDatabaseInstaller installer(status);
    ASSERT_TRUE(installer.Install(Info(sources / "Kalvor.db", (folder / "Daten").string(), dsn, "")));
    CSQLDatabase db;
    ASSERT_EQ(db.Connect(CSQLString(dsn), "admin", ""), 0);
    int version = 0;
    ASSERT_EQ(ReadSchemaVersion(db, nullptr, &version), 0);
    EXPECT_EQ(version, kSchemaVersion);
    db.Close();

    const std::string letters = UniqueDsn("KALV_Letters_");
    ASSERT_TRUE(installer.Install(Info(sources / "2007" / "Briefvorlage.db", (folder / "Daten").string(), letters, "")));
    kvtest::TestDatabase letterDb;
    letterDb.dsn = letters;
    kvtest::RawConnection raw(letterDb);
    EXPECT_EQ(raw.Scalar("SELECT COUNT(*) FROM Sys_BriefVorlagen"), "0");
}

}  // namespace
