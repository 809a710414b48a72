#pragma once
// A world to install into: everything Setup touches lies below the test's own folder. The system folders
// below KALVOR_SETUP_ROOT, the machine store (KALVOR_REGISTRY), the home folder with a desktop, the
// installation log (TMPDIR), stand-ins for the system tools on PATH (file server, desktop folder), the
// data sources in the test process's private ODBC files, and a small installation sources tree whose
// databases are prepared by the library from the schema scripts, as the build makes them.
//
// The data sources' names are fixed by the programs, and the driver manager of one process keeps what it
// once read of a data source: a test that connects through the main data source gives it a name of its
// own (UniqueMainDataSource).
#include "setup/app/SetupHelpers.h"
#include "setup/app/SetupLog.h"
#include "setup/app/SetupSettings.h"
#include "setup/app/SetupWizard.h"

#include "dblib/DataSources.h"
#include "dblib/PreparedDatabase.h"
#include "dblib/SQLDatabase.h"
#include "fixtures/Describe.h"
#include "fixtures/TestDatabase.h"

#include "FakeTools.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace setuptest {

// The wizard around a page: it counts what the page asked of it.
class FakeWizard : public CSetupWizard {
public:
    void PressNext() override { ++pressed; }
    void EnableNext(bool enable) override { nextEnabled = enable; }
    void SetNextText(const CString&) override {}
    void EnableCancel(bool enable) override { cancelEnabled = enable; }
    void OfferCleanup() override
    {
        ++cleanupOffers;
        if (onCleanup)
            onCleanup();
    }

    int pressed = 0;
    int cleanupOffers = 0;
    bool nextEnabled = true;
    bool cancelEnabled = true;
    std::function<void()> onCleanup;
};

// The prepared databases of this process, made once from the schema scripts: the main database
// ("Kalvor.db") and the letter database ("Briefvorlage.db"), in a folder of the process's test folder.
inline const std::filesystem::path& PreparedSourceDatabases()
{
    static const std::filesystem::path folder = [] {
        const std::filesystem::path made = std::filesystem::path(kvtest::TestFolder()) / "prepared-sources";
        std::filesystem::create_directories(made);
        const std::string pid = std::to_string(::getpid());
        const std::pair<const char*, std::string> databases[] = {{"Kalvor.db", KALVOR_SCHEMA_DIR},
                                                                 {"Briefvorlage.db", KALVOR_SCHEMA_DIR "/letters"}};
        for (const auto& [name, scripts] : databases) {
            // Data source names are short (32 characters at most).
            const std::string dsn = std::string("SWP_") + pid + "_" + std::string(name).substr(0, 6);
            const std::string file = (made / name).string();
            kvtest::RegisterDataSource(dsn, {{"Driver", kSqliteDriverName}, {"Database", file}, {"Timeout", "5000"}});
            CSQLDatabase database;
            EXPECT_EQ(database.Connect(dsn, "admin", ""), 0) << file << ": " << kvtest::Describe(database);
            CResultset errors;
            EXPECT_EQ(CreatePreparedDatabase(database, scripts, &errors), 0) << scripts;
            database.Close();
        }
        return made;
    }();
    return folder;
}

// An executable stand-in for a program.
inline void MakeProgram(const std::filesystem::path& file, const std::string& body = "exit 0\n")
{
    platformtest::WriteText(file, "#!/bin/sh\n" + body);
    std::filesystem::permissions(file, std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                                           std::filesystem::perms::group_exec);
}

// The installation sources as the build makes them, in the folder sources, with stand-ins for the
// programs: the program files with the schema scripts, the databases (the letter database once per word
// processor version), no runtime packages to install, Zelvar with its certificate importer (which notes
// each start in calls/lodrin.calls), and the uninstaller's files. For any test that drives an installation.
inline void MakeSourceFiles(const std::filesystem::path& sources, const std::filesystem::path& calls)
{
    namespace fs = std::filesystem;
    const fs::path prepared = PreparedSourceDatabases();
    for (const char* sub : {"Kalvor/Vorlagen", "Kalvor/db", "Database", "Runtime/1", "Runtime/2", "Zelvar/Profiles", "Uninstall"})
        fs::create_directories(sources / sub);
    MakeProgram(sources / "Kalvor" / "kalvor");
    platformtest::WriteText(sources / "Kalvor" / "ReadMe.rtf", "{\\rtf1 Kalvor}");
    // The scripts the office's database on a server is made from.
    for (const auto& script : fs::directory_iterator(KALVOR_SCHEMA_DIR))
        if (script.path().extension() == ".sql")
            fs::copy_file(script.path(), sources / "Kalvor" / "db" / script.path().filename());
    fs::copy_file(prepared / "Kalvor.db", sources / "Database" / "Kalvor.db");
    for (const char* version : {"97", "2K", "XP", "2003", "2007"}) {
        fs::create_directories(sources / "Database" / version);
        fs::copy_file(prepared / "Briefvorlage.db", sources / "Database" / version / "Briefvorlage.db");
    }
    MakeProgram(sources / "Zelvar" / "zelvar");
    MakeProgram(sources / "Zelvar" / "lodrin", "echo lodrin \"$@\" >> '" + (calls / "lodrin.calls").string() + "'\n");
    platformtest::WriteText(sources / "Zelvar" / "Profiles" / "KALV_Profile.ini",
                            "[Profile]\nName=Kalvor\nVersion=1.00\n[ODBC]\nServer=\nUser=\nPassword=\n"
                            "SavePassword=1\nSynchronisation=1\n[Programs]\nPrograms=1\nProgram0=Kalvor\n"
                            "Version0=1.00\nRegPath0=software\\Quorvex\\Kalvor\\Database\n");
    MakeProgram(sources / "Uninstall" / "setup");
    MakeProgram(sources / "Uninstall" / "ostrel");
}

class SetupWorld : public FakeToolsTest {
protected:
    void SetUp() override
    {
        FakeToolsTest::SetUp();
        root = folder / "root";
        sources = folder / "SourceFiles";
        desktop = folder / "home" / "Desktop";
        std::filesystem::create_directories(root);
        std::filesystem::create_directories(desktop);

        saved = {g_strSourceFolder, g_strInstallFolder, g_strZelvarFolder, g_strDataSource, g_strDbUser, g_strDbPassword};
        savedWordVersion = g_nWordVersion;
        g_strSourceFolder = CString(sources.string() + "/");
        g_strInstallFolder = CString();
        g_strZelvarFolder = CString();
        g_nWordVersion = 0;
        g_bErrorReported = false;

        MakeSourceFiles(sources, tools);
        Fake("xdg-user-dir", "echo '" + desktop.string() + "'\n");
        FakeRecorder("net");
        ASSERT_TRUE(OpenLog());
        g_pSetupDlg = &wizard;
    }

    void TearDown() override
    {
        g_pSetupDlg = nullptr;
        CloseLog();
        for (const std::string& name : {std::string("Kalvor_Briefvorlage"), std::string(g_strDataSource.Str())})
            RemoveDataSource(name);
        g_strSourceFolder = saved[0];
        g_strInstallFolder = saved[1];
        g_strZelvarFolder = saved[2];
        g_strDataSource = saved[3];
        g_strDbUser = saved[4];
        g_strDbPassword = saved[5];
        g_nWordVersion = savedWordVersion;
        g_bErrorReported = false;
        FakeToolsTest::TearDown();
    }

    // Gives the main data source a name of this test's own (see the file's comment).
    void UniqueMainDataSource()
    {
        static int counter = 0;
        g_strDataSource = CString("KALV_Database_" + std::to_string(::getpid()) + "_" + std::to_string(++counter));
    }

    // Paths below the root as Setup builds them.
    std::filesystem::path Below(const std::string& path) const { return root / path; }
    static std::string SystemDataSources() { return platformtest::ReadText(std::filesystem::path(kvtest::TestFolder()) / "odbc.ini"); }
    std::string Log() const { return platformtest::ReadText(SetupLogPath().Str()); }

    FakeWizard wizard;
    std::filesystem::path root;
    std::filesystem::path sources;
    std::filesystem::path desktop;

private:
    std::vector<CString> saved;
    int savedWordVersion = 0;
};

}  // namespace setuptest
