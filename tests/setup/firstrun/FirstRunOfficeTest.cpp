// A workstation of `make run` that joined the office stays in it: the README's steps as programs (the first
// run, the join in the environment the first run names, the next start's first run), after which the data
// source and Kalvor's settings still lead to the office's database. The office is a database and a role of
// the test's own on the throwaway cluster, with an access file written for them.
#include "setup/app/FirstRunSetup.h"
#include "setup/app/OfficeAccess.h"
#include "setup/app/InstallationPlan.h"

#include "FirstRunWorld.h"

#include "dblib/DataSources.h"
#include "dblib/PostgresServer.h"
#include "dblib/StoredPassword.h"
#include "platform/Process.h"
#include "platform/Registry.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

constexpr const char* kRolePassword = "Buero-Geheim-7";

class FirstRunPostgreSQLTest : public firstruntest::FirstRunWorld {
protected:
    void SetUp() override
    {
        FirstRunWorld::SetUp();
        if (!kvtest::PostgresAvailable())
            GTEST_SKIP() << "no PostgreSQL (run through ctest, which starts one)";
        auto cluster = kvtest::PostgresClusterInfo();
        host = cluster["host"];
        port = std::atoi(cluster["port"].c_str());
        superuser = cluster["user"];
        const std::string suffix = std::to_string(::getpid());
        database = "kfr_" + suffix;
        role = "kfr_office_" + suffix;
        readMe = folder / "ReadMe.rtf";
        platformtest::WriteText(readMe, "{\\rtf1 Willkommen}");
    }

    void TearDown() override
    {
        Drop();
        FirstRunWorld::TearDown();
    }

    // The office's database and role. The driver manager keeps the first files it reads: this process reads
    // the ones of `make run`'s environment, which the first run has made.
    void MakeOffice()
    {
        std::string reason;
        ASSERT_TRUE(admin.Connect(host, port, "postgres", superuser, "", reason)) << reason;
        connected = true;
        Drop();
        ASSERT_TRUE(admin.Execute("CREATE ROLE " + role + " LOGIN PASSWORD '" + kRolePassword + "'", reason)) << reason;
        ASSERT_TRUE(admin.Execute("CREATE DATABASE " + database + " OWNER " + role, reason)) << reason;
    }

    void Drop()
    {
        if (!connected)
            return;
        std::string ignored;
        admin.Execute("DROP DATABASE IF EXISTS " + database + " WITH (FORCE)", ignored);
        admin.Execute("DROP ROLE IF EXISTS " + role, ignored);
    }

    // `make run`'s start: the first run as its program.
    RunResult FirstRun() const
    {
        return Process::RunAndWait({KALVOR_FIRSTRUN_PROGRAM, "--sources", sources.string(), "--readme", readMe.string()});
    }

    CPostgresServer admin;
    std::string host, superuser, database, role;
    int port = 0;
    bool connected = false;
    fs::path readMe;
};

TEST_F(FirstRunPostgreSQLTest, AWorkstationOfMakeRunThatJoinedTheOfficeStaysInItAtItsNextStart)
{
    const fs::path accessFile = folder / "arbeitsplatz.ini";
    std::string error;
    ASSERT_TRUE(office::WriteAccessFile({host, port, database, role, EncodeStoredPassword(kRolePassword).Str()},
                                        accessFile.string(), error))
        << error;

    const RunResult first = FirstRun();
    ASSERT_EQ(first.exitCode, 0) << first.output << first.error;

    // The join in the environment that kalvor-firstrun --env names, as the README has it.
    const FirstRunPaths paths = FirstRunPaths::ForUser();
    for (const auto& [name, value] : paths.Environment())
        setenv(name.c_str(), value.c_str(), 1);
    unsetenv("KALVOR_SETUP_ROOT");
    MakeOffice();
    const RunResult joined =
        Process::RunAndWait({KALVOR_SETUP_PROGRAM, "--join-office", accessFile.string(), "--replace-data-source"});
    ASSERT_EQ(joined.exitCode, 0) << joined.output << joined.error;
    EXPECT_NE(joined.output.find("Der Arbeitsplatz ist mit der Datenbank des Büros verbunden"), std::string::npos)
        << joined.output;

    // The next `make run`.
    const RunResult second = FirstRun();
    ASSERT_EQ(second.exitCode, 0) << second.output << second.error;

    // The office's data source stands in the one file the first run and every program read first.
    const std::string userFile = platformtest::ReadText(paths.odbcUserFile);
    const auto section = userFile.find("[" + std::string(kFirstRunDsn) + "]");
    ASSERT_NE(section, std::string::npos) << userFile;
    EXPECT_NE(userFile.find("Servername=" + host, section), std::string::npos) << userFile;
    const fs::path systemFile = paths.odbcSysFolder / "odbc.ini";
    EXPECT_EQ(fs::exists(systemFile) ? platformtest::ReadText(systemFile).find("[" + std::string(kFirstRunDsn) + "]")
                                     : std::string::npos,
              std::string::npos)
        << "a second data source of that name in " << systemFile;
    EXPECT_EQ(GetDataSourceValue(kFirstRunDsn, "Servername"), host);
    EXPECT_EQ(GetDataSourceValue(kFirstRunDsn, "Database"), database);

    // Kalvor's login: the data source and the office role of its settings reach the office's database.
    CRegistry settings;
    settings.SetKey(HKEY_LOCAL_MACHINE, "software\\Quorvex\\Kalvor");
    kvtest::TestDatabase reached;
    reached.engine = kvtest::Engine::PostgreSQL;
    reached.dsn = settings.ReadString("Database", "Server").Str();
    reached.user = settings.ReadString("Database", "User").Str();
    reached.password = DecodeStoredPassword(settings.ReadString("Database", "Password")).Str();
    EXPECT_EQ(reached.dsn, kFirstRunDsn);
    EXPECT_EQ(reached.user, role);
    kvtest::RawConnection login(reached);
    EXPECT_EQ(login.Scalar("SELECT current_database()"), database);
}

}  // namespace
