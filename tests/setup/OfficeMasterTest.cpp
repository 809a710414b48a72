// The office's shared database on a PostgreSQL server. The shared test cluster trusts every login, so
// these tests start a cluster of their own that checks passwords: only there do a wrong administrator
// password and the office role's stored password mean anything. Checked: the database with the current
// schema and citext, reached through the data source with the stored password by a role that may do no
// more than log in; a second run and existing names refused without touching the master; a failed run
// leaves nothing; names that could change a statement refused; the command line; and the office the
// commands make, where the administrator logs in to Kalvor and to Zelvar on the master and on a workstation
// that joined it.
#include "setup/app/FirstRunSetup.h"
#include "setup/app/InstallationPlan.h"
#include "setup/app/InstallationRecord.h"
#include "setup/app/OfficeAccess.h"
#include "setup/app/OfficeMaster.h"
#include "setup/app/SetupHelpers.h"
#include "setup/app/SetupLog.h"

#include "dblib/DataSources.h"
#include "dblib/PostgresServer.h"
#include "dblib/SQLDatabase.h"
#include "dblib/SQLDatabaseSec.h"
#include "dblib/Table.h"
#include "dblib/SQLResultCodes.h"
#include "dblib/SchemaVersions.h"
#include "dblib/StoredPassword.h"
#include "PlanCheck.h"
#include "Unwritable.h"

#include "fixtures/OfficeAccounts.h"
#include "fixtures/PlantedFiles.h"
#include "fixtures/PrivateWorld.h"
#include "fixtures/TestDatabase.h"
#include "dblib/SQLErrorInfo.h"
#include "platform/PrivateProfile.h"
#include "platform/Process.h"
#include "platform/Registry.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The superuser's password of the private cluster: braces and ";" must survive the connect string.
constexpr const char* kSuperPassword = "Ober;Geh}eim";

// The private cluster that checks passwords; started once for the suite.
struct PasswordCluster {
    fs::path dir;
    std::string host;
    int port = 0;
    std::string user;
    bool running = false;
};

PasswordCluster& Cluster()
{
    static PasswordCluster cluster;
    return cluster;
}

std::string Script()
{
    return (fs::path(KALVOR_SCHEMA_DIR) / ".." / "scripts" / "pg-cluster").lexically_normal().string();
}

class OfficeMasterPostgreSQLTest : public platformtest::PrivateWorldTest {
protected:
    static void SetUpTestSuite()
    {
        PasswordCluster& cluster = Cluster();
        if (cluster.running || !kvtest::PostgresAvailable())
            return;
        cluster.dir = fs::path(kvtest::TestFolder()) / "password-cluster";
        setenv("PG_CLUSTER_PASSWORD", kSuperPassword, 1);
        const RunResult started =
            Process::RunAndWait({Script(), "start", cluster.dir.string()}, std::chrono::minutes(2));
        unsetenv("PG_CLUSTER_PASSWORD");
        if (started.outcome != RunResult::Exited || started.exitCode != 0) {
            std::cerr << "password cluster: " << started.error << started.output << "\n";
            return;
        }
        const std::string info = platformtest::ReadText(cluster.dir / "info");
        std::istringstream lines(info);
        std::string line;
        while (std::getline(lines, line)) {
            const auto eq = line.find('=');
            const std::string key = line.substr(0, eq), value = line.substr(eq + 1);
            if (key == "host")
                cluster.host = value;
            else if (key == "port")
                cluster.port = std::atoi(value.c_str());
            else if (key == "user")
                cluster.user = value;
        }
        cluster.running = cluster.port > 0;
    }

    static void TearDownTestSuite()
    {
        if (Cluster().running)
            Process::RunAndWait({Script(), "stop", Cluster().dir.string()}, std::chrono::minutes(1));
        Cluster().running = false;
    }

    void SetUp() override
    {
        PrivateWorldTest::SetUp();
        if (!kvtest::PostgresAvailable())
            GTEST_SKIP() << "no PostgreSQL (run through ctest, which starts one)";
        ASSERT_TRUE(Cluster().running) << "the password-checking cluster did not start";
        setenv("KALVOR_SETUP_ROOT", (folder / "root").c_str(), 1);
        setenv("KALVOR_SCHEMA", KALVOR_SCHEMA_DIR, 1);
        ASSERT_TRUE(OpenLog());
        static int counter = 0;
        const std::string suffix = std::to_string(getpid()) + "_" + std::to_string(++counter);
        info.strHost = Cluster().host;
        info.nPort = Cluster().port;
        info.strAdminRole = Cluster().user;
        info.strAdminPassword = kSuperPassword;
        info.strDatabase = "km_" + suffix;
        info.strOfficeRole = "km_office_" + suffix;
        Forget(info.strDatabase.Str(), info.strOfficeRole.Str());
    }

    void TearDown() override
    {
        if (Cluster().running) {
            CPostgresServer admin;
            std::string error;
            if (admin.Connect(Cluster().host, Cluster().port, "postgres", Cluster().user, kSuperPassword, error))
            {
                for (const std::string& database : madeDatabases)
                    admin.Execute("DROP DATABASE IF EXISTS " + database + " WITH (FORCE)", error);
                for (const std::string& role : madeRoles)
                    admin.Execute("DROP ROLE IF EXISTS " + role, error);
            }
        }
        CloseLog();
        RemoveDataSource(kOfficeMasterDataSource);
        unsetenv("KALVOR_SETUP_ROOT");
        unsetenv("KALVOR_SCHEMA");
    }

    // Names of databases and roles that the test drops at its end.
    void Forget(const std::string& database, const std::string& role)
    {
        if (!database.empty())
            madeDatabases.push_back(database);
        if (!role.empty())
            madeRoles.push_back(role);
    }

    // Whether the private cluster holds a database and a role of these names.
    std::pair<bool, bool> OnServer(const std::string& database, const std::string& role)
    {
        CPostgresServer admin;
        std::string error;
        EXPECT_TRUE(admin.Connect(Cluster().host, Cluster().port, "postgres", Cluster().user, kSuperPassword, error))
            << error;
        std::vector<std::string> row;
        bool hasDatabase = false, hasRole = false;
        EXPECT_TRUE(admin.QueryRow("SELECT 1 FROM pg_database WHERE datname = ?", {database}, row, hasDatabase, error));
        EXPECT_TRUE(admin.QueryRow("SELECT 1 FROM pg_roles WHERE rolname = ?", {role}, row, hasRole, error));
        return {hasDatabase, hasRole};
    }

    std::string StoredText(const char* name)
    {
        CRegistry registry;
        registry.SetKey(HKEY_LOCAL_MACHINE, info.strRegistryKey);
        return registry.ReadString("Remote", name).Str();
    }

    int StoredNumber(const char* name)
    {
        CRegistry registry;
        registry.SetKey(HKEY_LOCAL_MACHINE, info.strRegistryKey);
        return registry.ReadNumber("Remote", name);
    }

    std::string Log() { return platformtest::ReadText(SetupLogPath().Str()); }

    OfficeMasterInfo info;
    std::vector<std::string> madeDatabases, madeRoles;
};

TEST_F(OfficeMasterPostgreSQLTest, MakesTheMasterThatTheOfficeRoleReachesThroughItsDataSource)
{
    CInstallationRecord record;
    CString error;
    ASSERT_TRUE(CreateOfficeMaster(info, &record, error)) << error.Str();
    const std::string remote = Cluster().host + ":" + std::to_string(Cluster().port) + "/" + info.strDatabase.Str();

    // The settings as Kalvor's options dialog keeps them, the password only in its stored form.
    EXPECT_EQ(StoredNumber("Enable"), 1);
    EXPECT_EQ(StoredText("Server"), remote);
    EXPECT_EQ(StoredText("RemoteDatabase"), remote);
    EXPECT_EQ(StoredText("User"), info.strOfficeRole.Str());
    const std::string stored = StoredText("Password");
    const std::string password = DecodeStoredPassword(CString(stored)).Str();
    ASSERT_GE(password.size(), 24u);
    EXPECT_EQ(stored.find(password), std::string::npos);
    EXPECT_EQ(Log().find(password), std::string::npos) << "the office password is never logged";
    EXPECT_EQ(Log().find(kSuperPassword), std::string::npos);
    EXPECT_EQ(setuptest::SettingsAgainstPlan(CInstallationPlan::Way::OfficeMaster, info.strRegistryKey), "");
    EXPECT_EQ(setuptest::FactsAgainstPlan(CInstallationPlan::Way::OfficeMaster, ""), "");

    // The workstations' data source names the server, which the connection-loss probe needs.
    EXPECT_EQ(GetDataSourceValue(kOfficeMasterDataSource, "Servername"), Cluster().host);
    EXPECT_EQ(GetDataSourceValue(kOfficeMasterDataSource, "Port"), std::to_string(Cluster().port));
    EXPECT_EQ(GetDataSourceValue(kOfficeMasterDataSource, "Database"), info.strDatabase.Str());
    EXPECT_TRUE(record.Contains(CInstallationRecord::DataSource, kOfficeMasterDataSource));
    EXPECT_TRUE(record.Contains(CInstallationRecord::Key, info.strRegistryKey));

    CSQLDatabase wrong;
    EXPECT_NE(wrong.Connect(kOfficeMasterDataSource, info.strOfficeRole.Str(), password + "x"), kResultOk)
        << "the server checks the password";

    kvtest::TestDatabase master;
    master.engine = kvtest::Engine::PostgreSQL;
    master.dsn = kOfficeMasterDataSource;
    master.user = info.strOfficeRole.Str();
    master.password = password;
    kvtest::RawConnection office(master);
    EXPECT_EQ(office.Scalar("SELECT max(Version) FROM Sys_SchemaVersion"), std::to_string(kSchemaVersion));
    EXPECT_EQ(office.Scalar("SELECT count(*) FROM pg_extension WHERE extname = 'citext'"), "1");
    EXPECT_EQ(office.Scalar("SELECT tableowner FROM pg_tables WHERE tablename = 'kunden'"), info.strOfficeRole.Str())
        << "the office role owns the tables, so later scripts can change them";
    EXPECT_FALSE(office.Exec("CREATE ROLE km_intruder LOGIN SUPERUSER"));
    EXPECT_FALSE(office.Exec("CREATE ROLE km_intruder LOGIN"));
    EXPECT_FALSE(office.Exec("CREATE DATABASE km_intruder"));

    // A second run finds the master and changes nothing: not the data, not the office password.
    ASSERT_TRUE(office.Exec("INSERT INTO Sys_SchemaVersion (Version, Script) VALUES (9999, 'marke')"));
    CString second;
    EXPECT_FALSE(CreateOfficeMaster(info, nullptr, second));
    EXPECT_NE(second.Str().find("gibt es auf dem Server " + Cluster().host + ":" + std::to_string(Cluster().port) +
                                " schon"),
              std::string::npos)
        << second.Str();
    // Whoever lost the office role's password learns what the server's administrator can do.
    for (const std::string& statement : {"\\password " + info.strOfficeRole.Str() + "\n",
                                         "DROP DATABASE " + info.strDatabase.Str() + " WITH (FORCE);",
                                         "DROP ROLE " + info.strOfficeRole.Str() + ";"})
        EXPECT_NE(second.Str().find(statement), std::string::npos) << second.Str();
    EXPECT_EQ(office.Scalar("SELECT count(*) FROM Sys_SchemaVersion WHERE Version = 9999"), "1");
    EXPECT_EQ(DecodeStoredPassword(CString(StoredText("Password"))).Str(), password);
    CSQLDatabase again;
    EXPECT_EQ(again.Connect(kOfficeMasterDataSource, info.strOfficeRole.Str(), password), kResultOk);

    // An office role of that name is not taken over either, even for a new database (on a computer without
    // the first office's access file, which would be refused before).
    ASSERT_TRUE(fs::remove(OfficeAccessFilePath().Str()));
    OfficeMasterInfo otherDatabase = info;
    otherDatabase.strDatabase = info.strDatabase.Str() + "_zwei";
    Forget(otherDatabase.strDatabase.Str(), info.strOfficeRole.Str());
    EXPECT_FALSE(CreateOfficeMaster(otherDatabase, nullptr, second));
    EXPECT_NE(second.Str().find("Die Rolle"), std::string::npos) << second.Str();
    EXPECT_FALSE(OnServer(otherDatabase.strDatabase.Str(), "-").first);
}

TEST_F(OfficeMasterPostgreSQLTest, AFailedRunLeavesNothing)
{
    // A wrong administrator password: refused at the door, in German.
    OfficeMasterInfo wrongPassword = info;
    wrongPassword.strAdminPassword = "falsch";
    CString error;
    EXPECT_FALSE(CreateOfficeMaster(wrongPassword, nullptr, error));
    EXPECT_EQ(error.Str().rfind("Die Anmeldung als \"" + Cluster().user + "\" am Datenbankserver", 0), 0u)
        << error.Str();

    // A script that fails once the database and the role are made: both go again.
    const fs::path broken = folder / "broken-schema";
    fs::create_directories(broken);
    const std::string brokenScript = std::to_string(kSchemaVersion) + "-kaputt.sql";
    platformtest::WriteText(broken / "10-gut.sql", "CREATE TABLE Gut (ID integer PRIMARY KEY);\n");
    platformtest::WriteText(broken / brokenScript, "CREATE TABLE Kaputt (;\n");
    OfficeMasterInfo brokenSchema = info;
    brokenSchema.strSchemaFolder = broken.string();
    EXPECT_FALSE(CreateOfficeMaster(brokenSchema, nullptr, error));
    EXPECT_NE(error.Str().find(brokenScript), std::string::npos) << error.Str();
    EXPECT_EQ(error.Str().find("Nicht entfernt"), std::string::npos) << error.Str();

    // An administrator that may not make roles and databases.
    CPostgresServer super;
    std::string reason;
    ASSERT_TRUE(super.Connect(Cluster().host, Cluster().port, "postgres", Cluster().user, kSuperPassword, reason));
    const std::string weak = "km_weak_" + std::to_string(getpid());
    Forget("", weak);
    ASSERT_TRUE(super.Execute("CREATE ROLE " + weak + " LOGIN CREATEDB PASSWORD 'schwach'", reason)) << reason;
    OfficeMasterInfo weakAdmin = info;
    weakAdmin.strAdminRole = weak;
    weakAdmin.strAdminPassword = "schwach";
    EXPECT_FALSE(CreateOfficeMaster(weakAdmin, nullptr, error));
    EXPECT_NE(error.Str().find("keine Rollen und Datenbanken anlegen"), std::string::npos) << error.Str();

    EXPECT_EQ(OnServer(info.strDatabase.Str(), info.strOfficeRole.Str()), std::make_pair(false, false));
    EXPECT_TRUE(GetDataSourceValue(kOfficeMasterDataSource, "Servername").empty());
    EXPECT_EQ(StoredNumber("Enable"), -1) << "no settings written";
}

TEST_F(OfficeMasterPostgreSQLTest, AnAdministratorWithoutSuperuserRightsWillDo)
{
    CPostgresServer super;
    std::string reason;
    ASSERT_TRUE(super.Connect(Cluster().host, Cluster().port, "postgres", Cluster().user, kSuperPassword, reason));
    const std::string creator = "km_creator_" + std::to_string(getpid());
    Forget("", creator);
    ASSERT_TRUE(super.Execute("CREATE ROLE " + creator + " LOGIN CREATEDB CREATEROLE PASSWORD 'Verwalter'", reason))
        << reason;
    info.strAdminRole = creator;
    info.strAdminPassword = "Verwalter";
    CString error;
    ASSERT_TRUE(CreateOfficeMaster(info, nullptr, error)) << error.Str();
    std::vector<std::string> row;
    bool found = false;
    CPostgresServer office;
    ASSERT_TRUE(office.Connect(Cluster().host, Cluster().port, info.strDatabase.Str(), info.strOfficeRole.Str(),
                               DecodeStoredPassword(CString(StoredText("Password"))).Str(), reason))
        << reason;
    ASSERT_TRUE(office.QueryRow("SELECT max(Version) FROM Sys_SchemaVersion", {}, row, found, reason)) << reason;
    EXPECT_EQ(row, std::vector<std::string>{std::to_string(kSchemaVersion)});
}

// Runs the command with the given arguments and standard input; its output comes back in output.
int RunCommand(std::vector<std::string> args, const std::string& input, std::string& output,
               int (*command)(int, char**) = RunOfficeMasterCommand)
{
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    std::istringstream in(input);
    std::ostringstream out, err;
    auto* savedIn = std::cin.rdbuf(in.rdbuf());
    auto* savedOut = std::cout.rdbuf(out.rdbuf());
    auto* savedErr = std::cerr.rdbuf(err.rdbuf());
    const int status = command(static_cast<int>(argv.size()), argv.data());
    std::cin.rdbuf(savedIn);
    std::cout.rdbuf(savedOut);
    std::cerr.rdbuf(savedErr);
    output = out.str() + err.str();
    return status;
}

// A run of the command with a fake terminal as its standard input.
struct TerminalRun {
    int status = -1;
    std::string output; // what the command wrote
    std::string screen; // what the terminal echoed of the typing
    bool echoOnAfter = false;
};

// The user types password once the prompt has switched the echo off (after a while anyway, should it never
// be), then answer once the echo is on again: the end of the prompt drops whatever was typed ahead.
TerminalRun RunOnTerminal(std::vector<std::string> args, const std::string& password, const std::string& answer = {})
{
    TerminalRun run;
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    EXPECT_GE(master, 0);
    if (master < 0)
        return run;
    EXPECT_EQ(grantpt(master), 0);
    EXPECT_EQ(unlockpt(master), 0);
    const int terminal = open(ptsname(master), O_RDWR | O_NOCTTY);
    EXPECT_GE(terminal, 0);
    const int savedStdin = dup(STDIN_FILENO);
    EXPECT_EQ(dup2(terminal, STDIN_FILENO), STDIN_FILENO);
    clearerr(stdin);
    std::cin.clear();

    std::thread typist([&] {
        const auto waitForEcho = [&](bool on) {
            termios state{};
            for (int i = 0; i < 3000; ++i) {
                if (tcgetattr(terminal, &state) == 0 && ((state.c_lflag & ECHO) != 0) == on)
                    return;
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        };
        waitForEcho(false);
        const std::string line = password + "\n";
        EXPECT_EQ(write(master, line.data(), line.size()), static_cast<ssize_t>(line.size()));
        if (answer.empty())
            return;
        waitForEcho(true);
        const std::string answered = answer + "\n";
        EXPECT_EQ(write(master, answered.data(), answered.size()), static_cast<ssize_t>(answered.size()));
    });
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    std::ostringstream out, err;
    auto* savedOut = std::cout.rdbuf(out.rdbuf());
    auto* savedErr = std::cerr.rdbuf(err.rdbuf());
    run.status = RunOfficeMasterCommand(static_cast<int>(argv.size()), argv.data());
    std::cout.rdbuf(savedOut);
    std::cerr.rdbuf(savedErr);
    run.output = out.str() + err.str();
    typist.join();

    termios after{};
    run.echoOnAfter = tcgetattr(terminal, &after) == 0 && (after.c_lflag & ECHO) != 0;
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
    char echoed[256] = {0};
    const ssize_t count = read(master, echoed, sizeof echoed - 1);
    run.screen.assign(echoed, count > 0 ? count : 0);
    dup2(savedStdin, STDIN_FILENO);
    close(savedStdin);
    close(terminal);
    close(master);
    clearerr(stdin);
    std::cin.clear();
    return run;
}

TEST_F(OfficeMasterPostgreSQLTest, TheCommandReadsThePasswordFromStandardInput)
{
    Forget("kalvor", "kalvor_office");
    const std::string port = std::to_string(Cluster().port);
    std::string output;
    EXPECT_EQ(RunCommand({"setup", "--office-master", "--host", Cluster().host, "--port", port, "--admin",
                          Cluster().user, "--this-computer-only"},
                         "falsch\n", output),
              1);
    EXPECT_NE(output.find("nicht angelegt"), std::string::npos) << output;

    ASSERT_EQ(RunCommand({"setup", "--office-master", "--host", Cluster().host, "--port", port, "--admin",
                          Cluster().user, "--this-computer-only"},
                         std::string(kSuperPassword) + "\n", output),
              0)
        << output;
    EXPECT_NE(output.find("angelegt: " + Cluster().host + ":" + port + "/kalvor"), std::string::npos) << output;
    EXPECT_EQ(OnServer("kalvor", "kalvor_office"), std::make_pair(true, true));
    EXPECT_EQ(GetDataSourceValue(kOfficeMasterDataSource, "Username"), "kalvor_office");
    CInstallationRecord record;
    ASSERT_TRUE(record.Load());
    EXPECT_TRUE(record.Contains(CInstallationRecord::DataSource, kOfficeMasterDataSource));

    for (const std::vector<std::string>& wrong : std::vector<std::vector<std::string>>{
             {"setup", "--office-master", "--host", "h"},
             {"setup", "--office-master", "--admin", "a"},
             {"setup", "--office-master", "--host", "h", "--admin", "a", "--port", "0"},
             {"setup", "--office-master", "--host", "h", "--admin", "a", "--bogus"},
         }) {
        EXPECT_EQ(RunCommand(wrong, "x\n", output), 2) << wrong.back();
    }
}

// The computer's own data source is asked for only once the administrating role has got in and the server
// has room for the master: a wrong password costs no question. A data source that leads to the office's
// database already (left from a master that was removed from the server) is no question either.
TEST_F(OfficeMasterPostgreSQLTest, TheDataSourceIsAskedForOnlyAfterTheServerAndNotWhenItLeadsThereAlready)
{
    Forget("kalvor", "kalvor_office");
    const fs::path ownDatabase = folder / "Kalvor.db";
    ASSERT_TRUE(CreateAccessDataSource(kOfficeMasterDataSource, "Kalvor Datenbank", ownDatabase.string(), "admin"));
    const std::string port = std::to_string(Cluster().port);
    const std::vector<std::string> master = {"setup", "--office-master", "--host", Cluster().host, "--port", port,
                                             "--admin", Cluster().user, "--this-computer-only"};
    const std::string question = "gibt es auf diesem Rechner schon";

    const TerminalRun wrong = RunOnTerminal(master, "falsch", "j");
    EXPECT_EQ(wrong.status, 1) << wrong.output;
    EXPECT_NE(wrong.output.find("Die Anmeldung als \"" + Cluster().user + "\""), std::string::npos) << wrong.output;
    EXPECT_EQ(wrong.output.find(question), std::string::npos) << "asked before the password: " << wrong.output;

    // The right password: asked after it, and a "no" leaves the server and the data source as they were.
    const TerminalRun declined = RunOnTerminal(master, kSuperPassword, "n");
    EXPECT_EQ(declined.status, 1) << declined.output;
    const auto prompt = declined.output.find("Passwort der Rolle");
    const auto asked = declined.output.find(question);
    ASSERT_NE(asked, std::string::npos) << declined.output;
    EXPECT_LT(prompt, asked) << declined.output;
    EXPECT_NE(declined.output.find("(j/N)"), std::string::npos) << declined.output;
    EXPECT_EQ(GetDataSourceValue(kOfficeMasterDataSource, "Database"), ownDatabase.string());
    EXPECT_EQ(OnServer("kalvor", "kalvor_office"), std::make_pair(false, false));

    // A data source that leads to another office's database of the same name (another port) is named with
    // server, port and database.
    std::string error;
    ASSERT_TRUE(office::WriteOfficeDataSource({Cluster().host, Cluster().port + 1, "kalvor", "kalvor_office",
                                               EncodeStoredPassword("anderes").Str()},
                                              error))
        << error;
    const TerminalRun other = RunOnTerminal(master, kSuperPassword, "n");
    EXPECT_NE(other.output.find("gibt es auf diesem Rechner schon (Datenbank \"kalvor\" auf dem Server " +
                                Cluster().host + ":" + std::to_string(Cluster().port + 1) + ")"),
              std::string::npos)
        << other.output;

    // A data source that leads to this office's database already: made without a question or a terminal.
    ASSERT_TRUE(office::WriteOfficeDataSource({Cluster().host, Cluster().port, "kalvor", "kalvor_office",
                                               EncodeStoredPassword("vergessen").Str()},
                                              error))
        << error;
    std::string output;
    const int savedStdin = dup(STDIN_FILENO);
    const int nothing = open("/dev/null", O_RDONLY);
    ASSERT_GE(nothing, 0);
    ASSERT_EQ(dup2(nothing, STDIN_FILENO), STDIN_FILENO);
    const int status = RunCommand(master, std::string(kSuperPassword) + "\n", output);
    dup2(savedStdin, STDIN_FILENO);
    close(savedStdin);
    close(nothing);
    std::cin.clear();
    EXPECT_EQ(status, 0) << output;
    EXPECT_EQ(output.find(question), std::string::npos) << output;
    EXPECT_EQ(OnServer("kalvor", "kalvor_office"), std::make_pair(true, true));
    EXPECT_EQ(GetDataSourceValue(kOfficeMasterDataSource, "Username"), "kalvor_office");
}

// The office group that a command makes on its computer is listed in that computer's record, so that the
// uninstall takes it along once nobody is in it. Groups of the test's own names, made by the system's tool.
TEST_F(OfficeMasterPostgreSQLTest, TheOfficeGroupACommandMakesIsRecorded)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "Nur als root: der Befehl legt die Gruppe an.";
    Forget("kalvor", "kalvor_office");
    const std::string masterGroup = "kvtmaster" + std::to_string(getpid());
    const std::string joinGroup = "kvtjoin" + std::to_string(getpid());
    const auto dropGroups = [&] {
        for (const std::string& group : {masterGroup, joinGroup})
            Process::RunAndWait({"/usr/sbin/groupdel", group});
    };
    dropGroups();
    setenv("KALVOR_OFFICE_GROUP", masterGroup.c_str(), 1);
    std::string output;
    const int made = RunCommand({"setup", "--office-master", "--host", Cluster().host, "--port",
                                 std::to_string(Cluster().port), "--admin", Cluster().user, "--replace-data-source",
                                 "--this-computer-only"},
                                std::string(kSuperPassword) + "\n", output);
    CInstallationRecord masterRecord;
    const bool masterRead = masterRecord.Load();

    setenv("KALVOR_OFFICE_GROUP", joinGroup.c_str(), 1);
    setenv("KALVOR_REGISTRY", (folder / "etc" / "workstation2").c_str(), 1);
    setenv("KALVOR_SETUP_ROOT", (folder / "root2").c_str(), 1);
    const int joined = RunCommand({"setup", "--join-office", (folder / "root" / "var" / "lib" / "kalvor" / "arbeitsplatz.ini").string()},
                                  "", output, RunJoinOfficeCommand);
    CInstallationRecord joinRecord;
    const bool joinRead = joinRecord.Load();
    unsetenv("KALVOR_OFFICE_GROUP");
    setenv("KALVOR_REGISTRY", machineStore.c_str(), 1);
    setenv("KALVOR_SETUP_ROOT", (folder / "root").c_str(), 1);
    dropGroups();

    ASSERT_EQ(made, 0) << output;
    ASSERT_TRUE(masterRead);
    EXPECT_EQ(masterRecord.Values(CInstallationRecord::Group), std::vector<CString>{CString(masterGroup)});
    ASSERT_EQ(joined, 0) << output;
    ASSERT_TRUE(joinRead);
    EXPECT_EQ(joinRecord.Values(CInstallationRecord::Group), std::vector<CString>{CString(joinGroup)});
}

// The whole way of an office: the master is made on a computer that has a database of its own, the first
// administrator logs in there with the printed one-time password, and a second workstation (a settings
// store of its own) joins with the access file and sees what the first one saved. The computers share
// the data source file: the driver manager reads it once per process.
TEST_F(OfficeMasterPostgreSQLTest, AWorkstationJoinsTheMasterAndTheFirstAdministratorLogsIn)
{
    Forget("kalvor", "kalvor_office");
    const fs::path ownDatabase = folder / "Kalvor.db";
    ASSERT_TRUE(CreateAccessDataSource(kOfficeMasterDataSource, "Kalvor Datenbank", ownDatabase.string(), "admin"));
    const std::string port = std::to_string(Cluster().port);
    const std::vector<std::string> master = {"setup", "--office-master", "--host", Cluster().host, "--port", port,
                                             "--admin", Cluster().user, "--this-computer-only"};

    // The computer's own data source is not replaced unasked.
    std::string output;
    EXPECT_EQ(RunCommand(master, std::string(kSuperPassword) + "\n", output), 1);
    EXPECT_NE(output.find("Die Datenquelle KALV_Database gibt es auf diesem Rechner schon"), std::string::npos)
        << output;
    EXPECT_EQ(GetDataSourceValue(kOfficeMasterDataSource, "Database"), ownDatabase.string());
    EXPECT_EQ(OnServer("kalvor", "kalvor_office"), std::make_pair(false, false));

    std::vector<std::string> replacing = master;
    replacing.push_back("--replace-data-source");
    ASSERT_EQ(RunCommand(replacing, std::string(kSuperPassword) + "\n", output), 0) << output;
    const std::string label = "Einmaliges Passwort:  ";
    const auto at = output.find(label);
    ASSERT_NE(at, std::string::npos) << output;
    const std::string oneTime = output.substr(at + label.size(), output.find('\n', at) - at - label.size());
    ASSERT_EQ(oneTime.size(), 12u) << output;
    EXPECT_EQ(Log().find(oneTime), std::string::npos) << "printed once, never logged";

    // Kalvor starts on the data source with the office role and its stored password: nobody is asked.
    const std::string office = DecodeStoredPassword(CString(StoredText("Password"))).Str();
    CRegistry settings;
    settings.SetKey(HKEY_LOCAL_MACHINE, info.strRegistryKey);
    EXPECT_EQ(settings.ReadString("Database", "Server").Str(), kOfficeMasterDataSource);
    EXPECT_EQ(settings.ReadString("Database", "User").Str(), "kalvor_office");
    EXPECT_EQ(DecodeStoredPassword(settings.ReadString("Database", "Password")).Str(), office);

    // The first administrator logs in with the one-time password and must choose his own.
    {
        CSQLDatabase plain;
        CSQLDatabaseSec db(&plain);
        ASSERT_EQ(db.Connect(kOfficeMasterDataSource, "kalvor_office", office), kResultOk);
        CTable<int, int, CString, CString> users;
        ASSERT_EQ(db.ListUsers(&users, ""), kResultOk);
        ASSERT_EQ(users.GetSize(), 1);
        EXPECT_EQ(users.GetValueAt(0).Str(), "Administrator, Kalvor");
        const int pid = users.GetKeyAt(0);
        bool mustChange = false;
        EXPECT_NE(db.Login(pid, "falsch", &mustChange, false), kResultOk);
        ASSERT_EQ(db.Login(pid, oneTime, &mustChange, false), kResultOk);
        EXPECT_TRUE(mustChange);
        ASSERT_EQ(db.ChangePassword(pid, oneTime, "Eigenes-Passwort-9"), kResultOk);
        ASSERT_EQ(db.Login(pid, "Eigenes-Passwort-9", &mustChange, false), kResultOk);
        EXPECT_FALSE(mustChange);
        db.Close();
    }
    kvtest::TestDatabase reached;
    reached.engine = kvtest::Engine::PostgreSQL;
    reached.dsn = kOfficeMasterDataSource;
    reached.user = "kalvor_office";
    reached.password = office;
    ASSERT_TRUE(kvtest::RawConnection(reached).Exec("INSERT INTO Kunden (Kundennr) VALUES ('K-4711')"));

    // The second workstation: a settings store of its own, and a database of its own under the data source's
    // name. A wrong access file is told as such before anybody is asked about that data source, and changes
    // nothing.
    const std::string accessFile = OfficeAccessFilePath().Str();
    ASSERT_EQ(fs::status(accessFile).permissions() & (fs::perms::group_all | fs::perms::others_all), fs::perms::none);
    setenv("KALVOR_REGISTRY", (folder / "etc" / "workstation2").c_str(), 1);
    ASSERT_TRUE(CreateAccessDataSource(kOfficeMasterDataSource, "Kalvor Datenbank", ownDatabase.string(), "admin"));
    const fs::path wrongFile = folder / "falsch.ini";
    std::string wrong = platformtest::ReadText(accessFile);
    wrong.replace(wrong.find("Password=") + 9, std::string::npos, EncodeStoredPassword("falsch").Str() + "\n");
    platformtest::WriteText(wrongFile, wrong);
    EXPECT_EQ(RunCommand({"setup", "--join-office", wrongFile.string()}, "", output, RunJoinOfficeCommand), 1);
    EXPECT_NE(output.find("mit der Zugangsdatei nicht zu erreichen"), std::string::npos) << output;
    EXPECT_EQ(output.find("gibt es auf diesem Rechner schon"), std::string::npos) << "asked too early: " << output;
    EXPECT_EQ(StoredNumber("Enable"), -1) << "nothing written";

    // The right file: the computer's own data source is asked for, as on the master.
    EXPECT_EQ(RunCommand({"setup", "--join-office", accessFile}, "", output, RunJoinOfficeCommand), 1);
    EXPECT_NE(output.find("gibt es auf diesem Rechner schon"), std::string::npos) << output;
    EXPECT_EQ(GetDataSourceValue(kOfficeMasterDataSource, "Database"), ownDatabase.string());
    ASSERT_EQ(RunCommand({"setup", "--join-office", accessFile, "--replace-data-source"}, "", output,
                         RunJoinOfficeCommand),
              0)
        << output;
    // A data source that leads to the office already is no question: joining again needs no confirmation.
    EXPECT_EQ(RunCommand({"setup", "--join-office", accessFile}, "", output, RunJoinOfficeCommand), 0) << output;
    EXPECT_EQ(output.find("gibt es auf diesem Rechner schon"), std::string::npos) << output;
    EXPECT_EQ(StoredNumber("Enable"), 1);
    EXPECT_EQ(setuptest::SettingsAgainstPlan(CInstallationPlan::Way::JoinOffice, info.strRegistryKey), "");
    EXPECT_EQ(setuptest::FactsAgainstPlan(CInstallationPlan::Way::JoinOffice, ""), "");
    EXPECT_EQ(StoredText("RemoteDatabase"), Cluster().host + ":" + port + "/kalvor");
    CRegistry second;
    second.SetKey(HKEY_LOCAL_MACHINE, info.strRegistryKey);
    EXPECT_EQ(second.ReadString("Database", "User").Str(), "kalvor_office");
    const std::string stored = second.ReadString("Database", "Password").Str();
    EXPECT_EQ(stored.find(office), std::string::npos) << "never in the clear";
    reached.password = DecodeStoredPassword(CString(stored)).Str();
    EXPECT_EQ(kvtest::RawConnection(reached).Scalar("SELECT count(*) FROM Kunden WHERE Kundennr = 'K-4711'"), "1");
    setenv("KALVOR_REGISTRY", machineStore.c_str(), 1);
}

// Zelvar as an installation on the embedded database left it below the setup root: its profile names the
// data source with the user "admin" and no password, and Zelvar's settings name its profiles folder.
void ZelvarAsInstalledBefore(const fs::path& setupRoot)
{
    const fs::path profiles = setupRoot / "opt" / "qvx" / "Sicherheitsverwaltung" / "Profiles";
    fs::create_directories(profiles);
    const std::string profile = (profiles / "KALV_Profile.ini").string();
    fs::copy_file(fs::path(KALVOR_ZELVAR_RES) / "KALV_Profile.ini", profile, fs::copy_options::overwrite_existing);
    ASSERT_TRUE(WritePrivateProfileString("ODBC", "Server", kOfficeMasterDataSource, profile));
    ASSERT_TRUE(WritePrivateProfileString("ODBC", "User", "admin", profile));
    ASSERT_TRUE(WritePrivateProfileString("ODBC", "Password", EncodeStoredPassword(""), profile));
    CRegistry zelvar(CRegistry::Texts::Unchanged);
    zelvar.SetKey(HKEY_LOCAL_MACHINE, "Software\\Quorvex\\Zelvar");
    zelvar.WriteString("", "ProfilePath", CString(profiles.string()));
    ASSERT_EQ(zelvar.TakeError(), 0);
}

// The administrator "Administrator, Kalvor" logs in on a database reached as given, through the rights
// layer as Kalvor's and Zelvar's logins do. A password still to be changed is changed to newPassword.
::testing::AssertionResult AdministratorLogsIn(const std::string& who, const std::string& dataSource,
                                               const std::string& user, const std::string& password,
                                               const std::string& adminPassword,
                                               const std::string& newPassword = std::string())
{
    CSQLDatabase plain;
    CSQLDatabaseSec db(&plain);
    if (db.Connect(dataSource, user, password) != kResultOk) {
        CSQLErrorInfo error;
        db.LoadDiagnostics(&error);
        return ::testing::AssertionFailure() << who << ": the database refuses " << dataSource << " as \"" << user
                                             << "\": " << error.text;
    }
    CTable<int, int, CString, CString> users;
    if (db.ListUsers(&users, "GID = 1") != kResultOk || users.GetSize() != 1 ||
        users.GetValueAt(0).Str() != "Administrator, Kalvor")
        return ::testing::AssertionFailure() << who << ": the administrator is not the one to choose";
    const int pid = users.GetKeyAt(0);
    bool mustChange = false;
    if (db.Login(pid, adminPassword, &mustChange, false) != kResultOk)
        return ::testing::AssertionFailure() << who << ": the administrator's password is refused";
    if (mustChange && (newPassword.empty() || db.ChangePassword(pid, adminPassword, newPassword) != kResultOk))
        return ::testing::AssertionFailure() << who << ": the one-time password cannot be changed";
    db.Close();
    return ::testing::AssertionSuccess();
}

// Kalvor on this computer: it connects as its Database settings say.
::testing::AssertionResult KalvorLogsIn(const std::string& adminPassword, const std::string& newPassword = std::string())
{
    CRegistry settings;
    settings.SetKey(HKEY_LOCAL_MACHINE, "software\\Quorvex\\Kalvor");
    const std::string server = settings.ReadString("Database", "Server").Str();
    const std::string user = settings.ReadString("Database", "User").Str();
    const std::string password = DecodeStoredPassword(settings.ReadString("Database", "Password")).Str();
    return AdministratorLogsIn("Kalvor", server, user, password, adminPassword, newPassword);
}

// Zelvar on this computer: it connects as the profile in the folder of its settings says.
::testing::AssertionResult ZelvarLogsIn(const std::string& adminPassword)
{
    CRegistry zelvar(CRegistry::Texts::Unchanged);
    zelvar.SetKey(HKEY_LOCAL_MACHINE, "Software\\Quorvex\\Zelvar");
    const std::string profile = zelvar.ReadString("", "ProfilePath").Str() + "/KALV_Profile.ini";
    const std::string server = GetPrivateProfileString("ODBC", "Server", "", profile).Str();
    const std::string user = GetPrivateProfileString("ODBC", "User", "", profile).Str();
    const std::string password = DecodeStoredPassword(GetPrivateProfileString("ODBC", "Password", "", profile)).Str();
    return AdministratorLogsIn("Zelvar", server, user, password, adminPassword);
}

// The office as Setup's commands make it: the master on a computer where Kalvor and Zelvar were installed
// on the embedded database, and a second computer of the same kind joining it. On both the administrator
// logs in to Kalvor and to Zelvar, with no profile or setting edited by hand.
// A workstation of `make run` keeps its settings in the user's own folder (kalvor-firstrun --env), with no
// system folders and no office group: it joins as the user who runs it, and nothing of the system's is
// asked for. A stand-in group tool makes no group, so that only the user's own group will do.
TEST_F(OfficeMasterPostgreSQLTest, AWorkstationOfMakeRunJoinsInTheUsersOwnFolder)
{
    Forget("kalvor", "kalvor_office");
    const std::string port = std::to_string(Cluster().port);
    std::string output;
    ASSERT_EQ(RunCommand({"setup", "--office-master", "--host", Cluster().host, "--port", port, "--admin",
                          Cluster().user, "--replace-data-source", "--this-computer-only"},
                         std::string(kSuperPassword) + "\n", output),
              0)
        << output;
    const fs::path accessFile = folder / "arbeitsplatz.ini";
    fs::copy_file(OfficeAccessFilePath().Str(), accessFile);

    // Settings that cannot be given to the office leave the computer's own data source as it was.
    const fs::path ownDatabase = folder / "Kalvor.db";
    ASSERT_TRUE(CreateAccessDataSource(kOfficeMasterDataSource, "Kalvor Datenbank", ownDatabase.string(), "admin"));
    setenv("KALVOR_REGISTRY", "/kalvor-kein-ordner/registry", 1);
    EXPECT_EQ(RunCommand({"setup", "--join-office", accessFile.string(), "--replace-data-source"}, "", output,
                         RunJoinOfficeCommand),
              1);
    EXPECT_NE(output.find("gehört dem System"), std::string::npos) << output;
    EXPECT_EQ(GetDataSourceValue(kOfficeMasterDataSource, "Database"), ownDatabase.string());
    EXPECT_EQ(GetDataSourceValue(kOfficeMasterDataSource, "Servername"), "");

    const fs::path tools = folder / "tools";
    fs::create_directories(tools);
    platformtest::WriteText(tools / "groupadd", "#!/bin/sh\necho \"$@\" >> '" + (tools / "groupadd.calls").string() +
                                                     "'\nexit 0\n");
    fs::permissions(tools / "groupadd", fs::perms::owner_all);
    const std::string savedPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", (tools.string() + ":" + savedPath).c_str(), 1);
    setenv("XDG_DATA_HOME", (folder / "data").c_str(), 1);
    const FirstRunPaths own = FirstRunPaths::ForUser();
    fs::create_directories(own.installDir);
    platformtest::WriteText(own.registryFile, "");
    setenv("KALVOR_REGISTRY", own.registryFile.c_str(), 1);
    unsetenv("KALVOR_SETUP_ROOT");

    const int joined = RunCommand({"setup", "--join-office", accessFile.string(), "--replace-data-source"}, "", output,
                                  RunJoinOfficeCommand);
    setenv("PATH", savedPath.c_str(), 1);
    unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(joined, 0) << output;
    EXPECT_FALSE(fs::exists(tools / "groupadd.calls")) << "no group of the system is made";
    EXPECT_EQ(output.find("adduser"), std::string::npos) << "nobody needs to join a group: " << output;
    EXPECT_EQ(StoredNumber("Enable"), 1);
    EXPECT_EQ(StoredText("User"), "kalvor_office");
    struct stat store {};
    ASSERT_EQ(::stat(own.registryFile.c_str(), &store), 0);
    EXPECT_EQ(store.st_gid, ::getgid()) << "the settings stay the user's own";
}

TEST_F(OfficeMasterPostgreSQLTest, KalvorAndZelvarLogInOnTheMasterAndOnAJoinedWorkstation)
{
    Forget("kalvor", "kalvor_office");
    ZelvarAsInstalledBefore(folder / "root");
    const std::string port = std::to_string(Cluster().port);
    std::string output;
    ASSERT_EQ(RunCommand({"setup", "--office-master", "--host", Cluster().host, "--port", port, "--admin",
                          Cluster().user, "--replace-data-source", "--this-computer-only"},
                         std::string(kSuperPassword) + "\n", output),
              0)
        << output;
    const std::string label = "Einmaliges Passwort:  ";
    const auto at = output.find(label);
    ASSERT_NE(at, std::string::npos) << output;
    const std::string oneTime = output.substr(at + label.size(), output.find('\n', at) - at - label.size());

    EXPECT_TRUE(KalvorLogsIn(oneTime, "Eigenes-Passwort-9"));
    EXPECT_TRUE(ZelvarLogsIn("Eigenes-Passwort-9"));
    const fs::path masterProfile = folder / "root" / "opt" / "qvx" / "Sicherheitsverwaltung" / "Profiles" / "KALV_Profile.ini";
    EXPECT_EQ(GetPrivateProfileString("ODBC", "User", "", masterProfile.string()).Str(), "kalvor_office");
    const std::string office = DecodeStoredPassword(CString(StoredText("Password"))).Str();
    EXPECT_EQ(platformtest::ReadText(masterProfile).find(office), std::string::npos) << "never in the clear";

    // The second computer: its own settings store and system folders, Zelvar installed as on the first.
    const std::string accessFile = OfficeAccessFilePath().Str();
    setenv("KALVOR_REGISTRY", (folder / "etc" / "workstation2").c_str(), 1);
    setenv("KALVOR_SETUP_ROOT", (folder / "root2").c_str(), 1);
    ZelvarAsInstalledBefore(folder / "root2");
    EXPECT_EQ(RunCommand({"setup", "--join-office", accessFile, "--replace-data-source"}, "", output,
                         RunJoinOfficeCommand),
              0)
        << output;
    EXPECT_TRUE(KalvorLogsIn("Eigenes-Passwort-9"));
    EXPECT_TRUE(ZelvarLogsIn("Eigenes-Passwort-9"));

    // A third computer joins, and a clerk of the office's group who is not root starts Kalvor and Zelvar
    // there. Its settings and folders lie where the clerk may enter; the data sources stay in the test's
    // ODBC folder (the driver manager keeps the path it read first), so the clerk's step needs a build tree
    // he may enter too: not one in root's 0700 home.
    kvtest::OfficeAccounts accounts;
    const std::string odbcIni = std::string(std::getenv("ODBCSYSINI")) + "/odbc.ini";
    std::string notHere; // why the clerk's step cannot run here
    if (accounts.Ready() &&
        accounts.RunAs(accounts.clerk, [&] { return std::string(::access(odbcIni.c_str(), R_OK) == 0 ? "ja" : "nein"); }) == "ja") {
        setenv("KALVOR_OFFICE_GROUP", accounts.group.c_str(), 1);
        setenv("KALVOR_REGISTRY", (accounts.reachable / "etc" / "kalvor" / "registry").c_str(), 1);
        setenv("KALVOR_SETUP_ROOT", (accounts.reachable / "root3").c_str(), 1);
        ZelvarAsInstalledBefore(accounts.reachable / "root3");
        EXPECT_EQ(RunCommand({"setup", "--join-office", accessFile, "--replace-data-source"}, "", output,
                             RunJoinOfficeCommand),
                  0)
            << output;
        const auto asText = [](const ::testing::AssertionResult& result) {
            return result ? std::string("angemeldet") : std::string(result.message());
        };
        EXPECT_EQ(accounts.RunAs(accounts.clerk, [&] { return asText(KalvorLogsIn("Eigenes-Passwort-9")); }), "angemeldet");
        EXPECT_EQ(accounts.RunAs(accounts.clerk, [&] { return asText(ZelvarLogsIn("Eigenes-Passwort-9")); }), "angemeldet");
        unsetenv("KALVOR_OFFICE_GROUP");
    } else {
        notHere = accounts.Ready() ? "der Build-Ordner ist für andere Konten nicht erreichbar." : accounts.Reason();
    }
    setenv("KALVOR_REGISTRY", machineStore.c_str(), 1);
    setenv("KALVOR_SETUP_ROOT", (folder / "root").c_str(), 1);
    // A step that could not run is no step that passed.
    if (!notHere.empty())
        GTEST_SKIP() << "Der Start als Sachbearbeiter wird hier nicht geprüft: " << notHere;
}

// The data source's section in the system's file, byte for byte; "<none>" without one.
std::string DataSourceSection(const std::string& name)
{
    const std::string text = platformtest::ReadText(fs::path(std::getenv("ODBCSYSINI")) / "odbc.ini");
    const auto at = text.find("[" + name + "]\n");
    if (at == std::string::npos)
        return "<none>";
    const auto next = text.find("\n[", at + 1);
    return text.substr(at, next == std::string::npos ? std::string::npos : next + 1 - at);
}

// A file's bytes with its mode; "<none>" without one.
std::string FileState(const fs::path& file)
{
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0)
        return "<none>";
    return std::to_string(info.st_mode & 07777) + ":" + platformtest::ReadText(file);
}

// Kalvor's Database and Remote settings, one a line.
std::string OfficeSettings(const CString& key)
{
    CRegistry registry;
    registry.SetKey(HKEY_LOCAL_MACHINE, key);
    std::string text;
    for (const char* name : {"Server", "User", "Password"})
        text += std::string("Database\\") + name + "=" + registry.ReadString("Database", name).Str() + "\n";
    for (const char* name : {"Server", "RemoteDatabase", "User", "Password"})
        text += std::string("Remote\\") + name + "=" + registry.ReadString("Remote", name).Str() + "\n";
    text += "Remote\\Enable=" + std::to_string(registry.ReadNumber("Remote", "Enable")) + "\n";
    return text;
}

// What an office command may replace on this computer, as it stands.
struct ComputerState {
    std::string dataSource, accessFile, settings;
    bool operator==(const ComputerState&) const = default;
};

std::ostream& operator<<(std::ostream& out, const ComputerState& state)
{
    return out << "[data source]\n" << state.dataSource << "[access file]\n" << state.accessFile << "\n[settings]\n"
               << state.settings;
}

ComputerState StateOfThisComputer(const CString& key, const std::string& dataSource = kOfficeMasterDataSource)
{
    return {DataSourceSection(dataSource), FileState(OfficeAccessFilePath().Str()), OfficeSettings(key)};
}

// A computer set up by the wizard: its own database's data source and settings, and its record listing them.
void AsSetUpByTheWizard(const fs::path& database, const CString& key)
{
    ASSERT_TRUE(CreateAccessDataSource(kOfficeMasterDataSource, "Kalvor Datenbank", database.string(), "admin"));
    CRegistry registry;
    registry.SetKey(HKEY_LOCAL_MACHINE, key);
    registry.WriteString("Database", "Server", kOfficeMasterDataSource);
    registry.WriteString("Database", "User", "admin");
    registry.WriteString("Database", "Password", EncodeStoredPassword(""));
    registry.WriteNumber("Remote", "Enable", 0);
    registry.WriteString("Remote", "User", "");
    ASSERT_EQ(registry.TakeError(), 0);
    CInstallationRecord record;
    ASSERT_TRUE(record.Add(CInstallationRecord::DataSource, kOfficeMasterDataSource));
    ASSERT_TRUE(record.Add(CInstallationRecord::Key, key));
}

// Every file the record lists is there.
std::string RecordedFilesMissing()
{
    CInstallationRecord record;
    std::string missing;
    if (!record.Load())
        return missing;
    for (const CString& file : record.Values(CInstallationRecord::File))
        if (!fs::exists(file.Str()))
            missing += file.Str() + "\n";
    return missing;
}
// Every clerk of the office may put things in the settings' folder and in Zelvar's profiles' folder (both the
// office group's, without a sticky bit): a link or a second name of a file only root may read. Root's office
// commands never read, change or copy what they lead to: Zelvar's profile is written anew and named, the
// settings' journal, lock and key and the access file are refused by name.
TEST_F(OfficeMasterPostgreSQLTest, RootsOfficeCommandsNeverGoThroughWhatAClerkPutsInTheOfficesFolders)
{
    Forget("kalvor", "kalvor_office");
    ZelvarAsInstalledBefore(folder / "root");
    const kvtest::SecretFile secret(folder / "etc");
    const fs::path profile = folder / "root" / "opt" / "qvx" / "Sicherheitsverwaltung" / "Profiles" / "KALV_Profile.ini";
    const fs::path lock = machineStore.string() + ".lock";
    const auto nothingOfTheSecret = [&](const std::string& output) {
        EXPECT_FALSE(secret.IsIn(output)) << output;
        EXPECT_FALSE(secret.IsIn(Log()));
        EXPECT_TRUE(secret.Unchanged());
        EXPECT_EQ(secret.CopiesBelow(folder), std::vector<fs::path>());
    };
    const auto isRootsOwnFile = [](const fs::path& path) {
        struct stat st {};
        return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink == 1 && st.st_uid == ::geteuid();
    };

    // The master: a link at the settings' lock stops it, named; one at the profile is replaced and named.
    const std::string port = std::to_string(Cluster().port);
    const std::vector<std::string> master = {"setup", "--office-master", "--host", Cluster().host, "--port", port,
                                             "--admin", Cluster().user, "--replace-data-source", "--this-computer-only"};
    std::string output;
    kvtest::Plant(kvtest::Planted::Link, lock, secret);
    EXPECT_EQ(RunCommand(master, std::string(kSuperPassword) + "\n", output), 1) << output;
    EXPECT_NE(output.find("'" + lock.string() + "'"), std::string::npos) << output;
    nothingOfTheSecret(output);
    fs::remove(lock);
    kvtest::Plant(kvtest::Planted::Link, profile, secret);
    ASSERT_EQ(RunCommand(master, std::string(kSuperPassword) + "\n", output), 0) << output;
    EXPECT_NE(output.find("Zelvars Profil " + profile.string()), std::string::npos) << output;
    EXPECT_TRUE(isRootsOwnFile(profile));
    EXPECT_EQ(GetPrivateProfileString("ODBC", "Server", "", profile.string()).Str(), kOfficeMasterDataSource);
    nothingOfTheSecret(output);

    // Each name under each command that is run with the office standing.
    const fs::path accessFile = OfficeAccessFilePath().Str();
    const fs::path accessCopy = folder / "zugang.ini";
    fs::copy_file(accessFile, accessCopy);
    enum : int { kNone = 0, kWriteAccessFile = 1, kJoin = 2 };
    struct Name {
        fs::path path;
        int refusedBy; // the commands that stop at it; the others leave it or replace it
    };
    const Name names[] = {
        {machineStore.string() + ".journal", kWriteAccessFile | kJoin},
        {lock, kWriteAccessFile | kJoin},
        {machineStore.string() + ".key", kJoin},
        {accessFile, kWriteAccessFile},
        {profile, kNone},
    };
    struct Command {
        int which;
        std::vector<std::string> args;
        int (*run)(int, char**);
    };
    const Command commands[] = {
        {kWriteAccessFile, {"setup", "--office-master", "--write-access-file"}, RunOfficeMasterCommand},
        {kJoin, {"setup", "--join-office", accessCopy.string()}, RunJoinOfficeCommand},
    };
    const std::string accessText = platformtest::ReadText(accessFile);
    for (const Name& name : names) {
        for (const Command& command : commands) {
            for (const kvtest::Planted kind : {kvtest::Planted::Link, kvtest::Planted::HardLink}) {
                SCOPED_TRACE(name.path.string() + ", " + command.args[1] + ", " + kvtest::PlantedName(kind));
                const fs::path kept = folder / "beiseite";
                if (fs::exists(name.path))
                    fs::rename(name.path, kept);
                kvtest::Plant(kind, name.path, secret);
                const int status = RunCommand(command.args, "", output, command.run);
                nothingOfTheSecret(output);
                if ((name.refusedBy & command.which) != 0) {
                    EXPECT_EQ(status, 1) << output;
                    EXPECT_NE(output.find("'" + name.path.string() + "'"), std::string::npos) << output;
                } else {
                    EXPECT_EQ(status, 0) << output;
                }
                if (name.path == profile && command.which == kJoin) {
                    EXPECT_TRUE(isRootsOwnFile(profile));
                    EXPECT_NE(output.find("Zelvars Profil " + profile.string()), std::string::npos) << output;
                }
                fs::remove(name.path);
                if (fs::exists(kept))
                    fs::rename(kept, name.path);
            }
        }
    }
    EXPECT_EQ(platformtest::ReadText(accessFile), accessText);
}


// What a clerk put at Zelvar's profile (a link, a second name, a pipe) is replaced by the whole profile as
// shipped, named, and Zelvar logs in with it, after the role's new password and after a join alike. A profile
// that cannot be written at all (a folder at its name) fails both commands, named with the command that takes
// the folder away; the role's new password then says Zelvar still lacks it and how to give it.
TEST_F(OfficeMasterPostgreSQLTest, ZelvarsProfileIsWrittenWholeAfterAClerksFileOrTheCommandSaysWhy)
{
    Forget("kalvor", "kalvor_office");
    ZelvarAsInstalledBefore(folder / "root");
    std::string output;
    ASSERT_EQ(RunCommand({"setup", "--office-master", "--host", Cluster().host, "--port", std::to_string(Cluster().port),
                          "--admin", Cluster().user, "--replace-data-source", "--this-computer-only"},
                         std::string(kSuperPassword) + "\n", output),
              0)
        << output;
    const std::string label = "Einmaliges Passwort:  ";
    const auto at = output.find(label);
    ASSERT_NE(at, std::string::npos) << output;
    ASSERT_TRUE(KalvorLogsIn(output.substr(at + label.size(), 12), "Eigenes-Passwort-9"));
    const std::string rolePassword = DecodeStoredPassword(CString(StoredText("Password"))).Str() + "\n";
    const std::string accessFile = OfficeAccessFilePath().Str();
    const fs::path profile = folder / "root" / "opt" / "qvx" / "Sicherheitsverwaltung" / "Profiles" / "KALV_Profile.ini";
    const kvtest::SecretFile secret(folder / "etc");
    struct Command {
        std::vector<std::string> args;
        int (*run)(int, char**);
        std::string again; // the command the user runs once the folder is gone
    };
    const Command commands[] = {
        {{"setup", "--office-master", "--write-access-file", "--role-password"}, RunOfficeMasterCommand,
         "setup --office-master --write-access-file --role-password"},
        {{"setup", "--join-office", accessFile}, RunJoinOfficeCommand, ""},
    };
    for (const Command& command : commands) {
        for (const kvtest::Planted kind : {kvtest::Planted::Link, kvtest::Planted::HardLink, kvtest::Planted::Pipe,
                                           kvtest::Planted::Folder}) {
            SCOPED_TRACE(command.args[1] + ", " + kvtest::PlantedName(kind));
            kvtest::Plant(kind, profile, secret);
            int status = -1;
            kvtest::WithoutWaitingOn(profile, [&] { status = RunCommand(command.args, rolePassword, output, command.run); });
            EXPECT_FALSE(secret.IsIn(output)) << output;
            EXPECT_TRUE(secret.Unchanged());
            if (kind == kvtest::Planted::Folder) {
                EXPECT_EQ(status, 1) << output;
                EXPECT_NE(output.find("Zelvars Profil " + profile.string() + " konnte nicht geschrieben werden"),
                          std::string::npos)
                    << output;
                EXPECT_NE(output.find("rm -r " + profile.string() + "\n"), std::string::npos) << output;
                EXPECT_NE(output.find(command.again), std::string::npos) << output;
                fs::remove_all(profile);
                continue;
            }
            EXPECT_EQ(status, 0) << output;
            EXPECT_NE(output.find("Zelvars Profil " + profile.string() + " war keine gewöhnliche Datei"),
                      std::string::npos)
                << output;
            EXPECT_EQ(GetPrivateProfileString("Profile", "Name", "<missing>", profile.string()).Str(), "Kalvor");
            EXPECT_EQ(GetPrivateProfileString("Programs", "Program0", "<missing>", profile.string()).Str(), "Kalvor");
            EXPECT_TRUE(ZelvarLogsIn("Eigenes-Passwort-9"));
        }
    }
}

// From now on the office's group cannot be had, so that the settings, the computer's last step, fail: a
// group of a name nobody has, which only root may make, and whose making fails (a stand-in of groupadd).
class BrokenOfficeGroup {
public:
    explicit BrokenOfficeGroup(const fs::path& tools)
    {
        fs::create_directories(tools);
        platformtest::WriteText(tools / "groupadd", "#!/bin/sh\necho 'groupadd: kaputt' >&2\nexit 10\n");
        fs::permissions(tools / "groupadd", fs::perms::owner_all);
        m_path = std::getenv("PATH") ? std::getenv("PATH") : "";
        m_group = std::getenv("KALVOR_OFFICE_GROUP") ? std::getenv("KALVOR_OFFICE_GROUP") : "";
        setenv("PATH", (tools.string() + ":" + m_path).c_str(), 1);
        setenv("KALVOR_OFFICE_GROUP", ("kvtnogroup" + std::to_string(getpid())).c_str(), 1);
    }
    ~BrokenOfficeGroup()
    {
        setenv("PATH", m_path.c_str(), 1);
        if (m_group.empty())
            unsetenv("KALVOR_OFFICE_GROUP");
        else
            setenv("KALVOR_OFFICE_GROUP", m_group.c_str(), 1);
    }
    BrokenOfficeGroup(const BrokenOfficeGroup&) = delete;
    BrokenOfficeGroup& operator=(const BrokenOfficeGroup&) = delete;

private:
    std::string m_path;
    std::string m_group;
};

// Setup run for the computer writes the data source into the system's file, which every account reads, or
// fails: with that file unwritable a master and a join end with an error that names it, before anything is
// made, and leave the computer and its record as they were (never the data source in root's own file).
TEST_F(OfficeMasterPostgreSQLTest, AMasterAndAJoinStopWhenTheSystemsDataSourceFileCannotBeWritten)
{
    Forget("kalvor", "kalvor_office");
    const fs::path systemFile = fs::path(std::getenv("ODBCSYSINI")) / "odbc.ini";
    const fs::path userFile = std::getenv("ODBCINI");
    const std::vector<std::string> master = {"setup", "--office-master", "--host", Cluster().host, "--port",
                                             std::to_string(Cluster().port), "--admin", Cluster().user,
                                             "--replace-data-source", "--this-computer-only"};
    const auto recordNow = [] { return FileState(CInstallationRecord::DefaultPath().Str()); };
    AsSetUpByTheWizard(folder / "Kalvor.db", info.strRegistryKey);
    {
        const ComputerState before = StateOfThisComputer(info.strRegistryKey);
        const std::string userBefore = FileState(userFile), recordBefore = recordNow();
        std::string output;
        int status = 0;
        {
            setuptest::Unwritable locked(systemFile);
            if (!locked.Ok())
                GTEST_SKIP() << "Die Datei " << systemFile << " kann hier nicht schreibgeschützt werden.";
            status = RunCommand(master, std::string(kSuperPassword) + "\n", output);
        }
        EXPECT_EQ(status, 1) << output;
        EXPECT_NE(output.find("Die Datenbank des Büros wurde nicht angelegt."), std::string::npos) << output;
        EXPECT_NE(output.find("in die Datei " + systemFile.string()), std::string::npos) << output;
        EXPECT_EQ(StateOfThisComputer(info.strRegistryKey), before);
        EXPECT_EQ(FileState(userFile), userBefore) << "nothing in the account's own file";
        EXPECT_EQ(recordNow(), recordBefore);
        EXPECT_EQ(OnServer("kalvor", "kalvor_office"), std::make_pair(false, false));
    }

    // The master made, a workstation set up by the wizard joins while the file is locked.
    std::string output;
    ASSERT_EQ(RunCommand(master, std::string(kSuperPassword) + "\n", output), 0) << output;
    const std::string accessFile = OfficeAccessFilePath().Str();
    setenv("KALVOR_REGISTRY", (folder / "etc" / "workstation2").c_str(), 1);
    setenv("KALVOR_SETUP_ROOT", (folder / "root2").c_str(), 1);
    AsSetUpByTheWizard(folder / "root2" / "Kalvor.db", info.strRegistryKey);
    const ComputerState before = StateOfThisComputer(info.strRegistryKey);
    const std::string userBefore = FileState(userFile), recordBefore = recordNow();
    int status = 0;
    {
        setuptest::Unwritable locked(systemFile);
        status = RunCommand({"setup", "--join-office", accessFile, "--replace-data-source"}, "", output,
                            RunJoinOfficeCommand);
    }
    const ComputerState after = StateOfThisComputer(info.strRegistryKey);
    const std::string recordAfter = recordNow();
    setenv("KALVOR_REGISTRY", machineStore.c_str(), 1);
    setenv("KALVOR_SETUP_ROOT", (folder / "root").c_str(), 1);
    EXPECT_EQ(status, 1) << output;
    EXPECT_NE(output.find("nicht mit der Datenbank des Büros verbunden"), std::string::npos) << output;
    EXPECT_NE(output.find("in die Datei " + systemFile.string()), std::string::npos) << output;
    EXPECT_EQ(after, before);
    EXPECT_EQ(FileState(userFile), userBefore) << "nothing in the account's own file";
    EXPECT_EQ(recordAfter, recordBefore);
}

// A master that fails on the computer where it has changed nothing (the settings' store or the access file's
// folder cannot be written) says that everything stayed as it was, and why it failed, whole: what it never
// changed is no failure to put back.
TEST_F(OfficeMasterPostgreSQLTest, AMasterThatFailsWithTheComputerUnchangedSaysWhatStayedAndWhy)
{
    Forget("kalvor", "kalvor_office");
    AsSetUpByTheWizard(folder / "Kalvor.db", info.strRegistryKey);
    const fs::path accessFolder = fs::path(OfficeAccessFilePath().Str()).parent_path();
    fs::create_directories(accessFolder);
    const std::vector<std::string> master = {"setup", "--office-master", "--host", Cluster().host, "--port",
                                             std::to_string(Cluster().port), "--admin", Cluster().user,
                                             "--replace-data-source", "--this-computer-only"};
    struct Case {
        const char* what;
        fs::path locked;
        std::string reason; // a part of the step's own reason
    };
    for (const Case& c : {Case{"the settings' store", machineStore, machineStore.string()},
                          Case{"the access file's folder", accessFolder,
                               "Die Zugangsdatei für die Arbeitsplätze " + OfficeAccessFilePath().Str() +
                                   " konnte nicht geschrieben werden: "}}) {
        SCOPED_TRACE(c.what);
        const ComputerState before = StateOfThisComputer(info.strRegistryKey);
        std::string output;
        int status = 0;
        {
            setuptest::Unwritable locked(c.locked);
            if (!locked.Ok())
                GTEST_SKIP() << c.locked << " kann hier nicht schreibgeschützt werden.";
            status = RunCommand(master, std::string(kSuperPassword) + "\n", output);
        }
        EXPECT_EQ(status, 1) << output;
        EXPECT_NE(output.find(c.reason), std::string::npos) << output;
        EXPECT_NE(output.find("Auf diesem Rechner sind die Datenquelle KALV_Database, die Zugangsdatei " +
                              OfficeAccessFilePath().Str() +
                              " und die Einstellungen der Datenbank des Büros geblieben, wie sie waren."),
                  std::string::npos)
            << output;
        EXPECT_EQ(output.find("Nicht entfernt"), std::string::npos) << output;
        EXPECT_EQ(StateOfThisComputer(info.strRegistryKey), before);
        EXPECT_EQ(OnServer("kalvor", "kalvor_office"), std::make_pair(false, false));
    }
}

// A master whose last step on the computer fails puts back what it replaced there, byte for byte: on a computer
// set up by the wizard (its own database's data source and settings), and on an office's master whose database
// the server's administrator removed (its data source, access file and settings). The record lists nothing
// that is not there, and the server keeps nothing of the run.
TEST_F(OfficeMasterPostgreSQLTest, AMasterThatFailsLatePutsBackWhatItReplaced)
{
    Forget("kalvor", "kalvor_office");
    AsSetUpByTheWizard(folder / "Kalvor.db", info.strRegistryKey);
    const std::vector<std::string> master = {"setup", "--office-master", "--host", Cluster().host, "--port",
                                             std::to_string(Cluster().port), "--admin", Cluster().user,
                                             "--replace-data-source", "--this-computer-only"};
    for (const bool onAMaster : {false, true}) {
        SCOPED_TRACE(onAMaster ? "on an office's master" : "on a computer set up by the wizard");
        std::string output;
        if (onAMaster) {
            ASSERT_EQ(RunCommand(master, std::string(kSuperPassword) + "\n", output), 0) << output;
            CPostgresServer admin;
            std::string reason;
            ASSERT_TRUE(admin.Connect(Cluster().host, Cluster().port, "postgres", Cluster().user, kSuperPassword, reason));
            ASSERT_TRUE(admin.Execute("DROP DATABASE kalvor WITH (FORCE)", reason)) << reason;
            ASSERT_TRUE(admin.Execute("DROP ROLE kalvor_office", reason)) << reason;
        }
        const ComputerState before = StateOfThisComputer(info.strRegistryKey);
        ASSERT_NE(before.dataSource, "<none>");
        ASSERT_EQ(before.accessFile == "<none>", !onAMaster);
        int status = 0;
        {
            BrokenOfficeGroup broken(folder / "broken-tools");
            status = RunCommand(master, std::string(kSuperPassword) + "\n", output);
        }
        EXPECT_EQ(status, 1) << output;
        EXPECT_NE(output.find("Die Datenbank des Büros wurde nicht angelegt."), std::string::npos) << output;
        EXPECT_NE(output.find("kvtnogroup"), std::string::npos) << "the settings' step failed: " << output;
        EXPECT_NE(output.find("Auf diesem Rechner sind die Datenquelle KALV_Database, die Zugangsdatei " +
                              OfficeAccessFilePath().Str() +
                              " und die Einstellungen der Datenbank des Büros geblieben, wie sie waren."),
                  std::string::npos)
            << output;
        EXPECT_EQ(StateOfThisComputer(info.strRegistryKey), before);
        EXPECT_EQ(OnServer("kalvor", "kalvor_office"), std::make_pair(false, false));
        EXPECT_EQ(RecordedFilesMissing(), "");
    }
}

// What a failed master puts back stays the office group's: a clerk of the group who is not root reads the
// settings and the data source of the computer's own database as before, and the store keeps its group and mode.
TEST_F(OfficeMasterPostgreSQLTest, AClerkStillReachesWhatAFailedMasterPutBack)
{
    kvtest::OfficeAccounts accounts;
    if (!accounts.Ready())
        GTEST_SKIP() << accounts.Reason();
    const std::string odbcIni = std::string(std::getenv("ODBCSYSINI")) + "/odbc.ini";
    if (accounts.RunAs(accounts.clerk, [&] { return std::string(::access(odbcIni.c_str(), R_OK) == 0 ? "ja" : "nein"); }) !=
        "ja")
        GTEST_SKIP() << "Der Build-Ordner ist für andere Konten nicht erreichbar.";
    Forget("kalvor", "kalvor_office");
    const fs::path store = accounts.reachable / "etc" / "kalvor" / "registry";
    setenv("KALVOR_OFFICE_GROUP", accounts.group.c_str(), 1);
    setenv("KALVOR_REGISTRY", store.c_str(), 1);
    setenv("KALVOR_SETUP_ROOT", (accounts.reachable / "root").c_str(), 1);
    const auto restore = [&] {
        unsetenv("KALVOR_OFFICE_GROUP");
        setenv("KALVOR_REGISTRY", machineStore.c_str(), 1);
        setenv("KALVOR_SETUP_ROOT", (folder / "root").c_str(), 1);
    };
    CString reason;
    if (!PrepareMachineSettings(reason)) {
        restore();
        FAIL() << reason.Str();
    }
    AsSetUpByTheWizard(accounts.reachable / "Kalvor.db", info.strRegistryKey);
    const auto asClerk = [&] {
        return accounts.RunAs(accounts.clerk, [&] {
            CRegistry registry;
            registry.SetKey(HKEY_LOCAL_MACHINE, info.strRegistryKey);
            const std::string user = registry.ReadString("Database", "User").Str();
            return (registry.TakeError() ? std::string("nicht lesbar: ") + registry.GetStoreProblem().Str() : user) +
                   " / " + GetDataSourceValue(kOfficeMasterDataSource, "Database");
        });
    };
    const std::string before = asClerk();
    std::string output;
    int status = 0;
    {
        BrokenOfficeGroup broken(folder / "broken-tools");
        status = RunCommand({"setup", "--office-master", "--host", Cluster().host, "--port",
                             std::to_string(Cluster().port), "--admin", Cluster().user, "--replace-data-source",
                             "--this-computer-only"},
                            std::string(kSuperPassword) + "\n", output);
    }
    const std::string after = asClerk();
    struct stat info {};
    const bool stated = ::stat(store.c_str(), &info) == 0;
    restore();
    EXPECT_EQ(status, 1) << output;
    EXPECT_EQ(before, "admin / " + (accounts.reachable / "Kalvor.db").string());
    EXPECT_EQ(after, before);
    ASSERT_TRUE(stated);
    EXPECT_EQ(info.st_gid, accounts.gid);
    EXPECT_EQ(info.st_mode & 07777, 0660u);
}

// A second master on an office's master would overwrite the access file of the office there, the only copy of
// its role's password beside the settings: refused, naming that office's server, port and database, before
// the server is asked. On the master the access file can be written again from the settings, and a
// workstation joins with it.
TEST_F(OfficeMasterPostgreSQLTest, TheMastersAccessFileIsNeverReplacedByAnotherOfficesAndCanBeWrittenAgain)
{
    Forget("kalvor", "kalvor_office");
    const std::string port = std::to_string(Cluster().port);
    std::string output;
    ASSERT_EQ(RunCommand({"setup", "--office-master", "--host", Cluster().host, "--port", port, "--admin",
                          Cluster().user, "--replace-data-source", "--this-computer-only"},
                         std::string(kSuperPassword) + "\n", output),
              0)
        << output;
    const fs::path accessFile = OfficeAccessFilePath().Str();
    const ComputerState first = StateOfThisComputer(info.strRegistryKey);

    // Another office on another port of the same server, and one on another server.
    for (const std::vector<std::string>& other : std::vector<std::vector<std::string>>{
             {"--host", Cluster().host, "--port", std::to_string(Cluster().port + 1)},
             {"--host", "anderer-server.buero", "--port", port}}) {
        std::vector<std::string> args = {"setup", "--office-master", "--admin", Cluster().user, "--replace-data-source",
                                         "--this-computer-only"};
        args.insert(args.end(), other.begin(), other.end());
        EXPECT_EQ(RunCommand(args, std::string(kSuperPassword) + "\n", output), 1) << output;
        EXPECT_NE(output.find("Auf diesem Rechner liegt schon die Zugangsdatei " + accessFile.string() +
                              " eines anderen Büros: Datenbank \"kalvor\" auf dem Server " + Cluster().host + ":" + port),
                  std::string::npos)
            << output;
        EXPECT_EQ(output.find("Anmeldung"), std::string::npos) << "refused before the server is asked: " << output;
        EXPECT_EQ(StateOfThisComputer(info.strRegistryKey), first);
    }

    // The file lost, it is written again from the master's settings: the same office, mode 0600.
    ASSERT_TRUE(fs::remove(accessFile));
    ASSERT_EQ(RunCommand({"setup", "--office-master", "--write-access-file"}, "", output), 0) << output;
    EXPECT_NE(output.find("setup --join-office"), std::string::npos) << output;
    office::OfficeAccess written, settings;
    std::string error;
    ASSERT_TRUE(office::ReadAccessFile(accessFile.string(), written, error)) << error;
    EXPECT_EQ(FileState(accessFile).substr(0, 4), "384:") << "mode 0600";
    EXPECT_EQ(written.host, Cluster().host);
    EXPECT_EQ(written.port, Cluster().port);
    EXPECT_EQ(written.database, "kalvor");
    EXPECT_EQ(written.role, "kalvor_office");
    EXPECT_EQ(DecodeStoredPassword(CString(written.storedPassword)).Str(),
              DecodeStoredPassword(CString(StoredText("Password"))).Str());
    EXPECT_EQ(RecordedFilesMissing(), "");
    EXPECT_EQ(RunCommand({"setup", "--office-master", "--write-access-file", "--host", "x"}, "", output), 2);

    // The server's administrator gave the office role a new password: the settings' one no longer logs in, and
    // no file is written with it; given with --role-password, it goes into the settings and the file.
    {
        CPostgresServer admin;
        std::string reason;
        ASSERT_TRUE(admin.Connect(Cluster().host, Cluster().port, "postgres", Cluster().user, kSuperPassword, reason));
        ASSERT_TRUE(admin.Execute("ALTER ROLE kalvor_office PASSWORD 'Neu-vom-Verwalter-7'", reason)) << reason;
    }
    ASSERT_TRUE(fs::remove(accessFile));
    EXPECT_EQ(RunCommand({"setup", "--office-master", "--write-access-file"}, "", output), 1);
    EXPECT_NE(output.find("--role-password"), std::string::npos) << output;
    EXPECT_FALSE(fs::exists(accessFile));
    EXPECT_EQ(RunCommand({"setup", "--office-master", "--write-access-file", "--role-password"}, "falsch\n", output), 1);
    EXPECT_FALSE(fs::exists(accessFile));
    ASSERT_EQ(RunCommand({"setup", "--office-master", "--write-access-file", "--role-password"},
                         "Neu-vom-Verwalter-7\n", output),
              0)
        << output;
    ASSERT_TRUE(office::ReadAccessFile(accessFile.string(), written, error)) << error;
    EXPECT_EQ(DecodeStoredPassword(CString(written.storedPassword)).Str(), "Neu-vom-Verwalter-7");
    EXPECT_EQ(DecodeStoredPassword(CString(StoredText("Password"))).Str(), "Neu-vom-Verwalter-7");
    EXPECT_EQ(Log().find("Neu-vom-Verwalter-7"), std::string::npos) << "never logged";

    // A workstation joins with it.
    setenv("KALVOR_REGISTRY", (folder / "etc" / "workstation2").c_str(), 1);
    setenv("KALVOR_SETUP_ROOT", (folder / "root2").c_str(), 1);
    const int joined = RunCommand({"setup", "--join-office", accessFile.string(), "--replace-data-source"}, "", output,
                                  RunJoinOfficeCommand);
    const std::string joinedUser = StoredText("User");
    // Written again where the settings do not know the office role's password: refused, nothing written.
    const int nowhere = RunCommand({"setup", "--office-master", "--write-access-file"}, "", error);
    setenv("KALVOR_REGISTRY", (folder / "etc" / "workstation3").c_str(), 1);
    const int noOffice = RunCommand({"setup", "--office-master", "--write-access-file"}, "", error);
    setenv("KALVOR_REGISTRY", machineStore.c_str(), 1);
    setenv("KALVOR_SETUP_ROOT", (folder / "root").c_str(), 1);
    EXPECT_EQ(joined, 0) << output;
    EXPECT_EQ(joinedUser, "kalvor_office");
    EXPECT_EQ(nowhere, 0) << "a workstation of the office may write it too";
    EXPECT_EQ(noOffice, 1);
    EXPECT_NE(error.find("Die Einstellungen von Kalvor kennen das Passwort der Rolle \"kalvor_office\" nicht."),
              std::string::npos)
        << error;
}

// A join whose last step fails (Zelvar's profile cannot be written) puts back the workstation's own data source
// and settings, byte for byte, and its record lists nothing of the join.
TEST_F(OfficeMasterPostgreSQLTest, AJoinThatFailsLatePutsBackWhatItReplaced)
{
    Forget("kalvor", "kalvor_office");
    std::string output;
    ASSERT_EQ(RunCommand({"setup", "--office-master", "--host", Cluster().host, "--port",
                          std::to_string(Cluster().port), "--admin", Cluster().user, "--replace-data-source",
                          "--this-computer-only"},
                         std::string(kSuperPassword) + "\n", output),
              0)
        << output;
    const std::string accessFile = OfficeAccessFilePath().Str();
    setenv("KALVOR_REGISTRY", (folder / "etc" / "workstation2").c_str(), 1);
    setenv("KALVOR_SETUP_ROOT", (folder / "root2").c_str(), 1);
    AsSetUpByTheWizard(folder / "root2" / "Kalvor.db", info.strRegistryKey);
    ZelvarAsInstalledBefore(folder / "root2");
    const fs::path profile = folder / "root2" / "opt" / "qvx" / "Sicherheitsverwaltung" / "Profiles" / "KALV_Profile.ini";
    fs::remove(profile);
    fs::create_directories(profile / "kein-profil"); // a folder where the profile should be
    const ComputerState before = StateOfThisComputer(info.strRegistryKey);
    const std::string recordBefore = FileState(CInstallationRecord::DefaultPath().Str());
    const int joined = RunCommand({"setup", "--join-office", accessFile, "--replace-data-source"}, "", output,
                                  RunJoinOfficeCommand);
    const ComputerState after = StateOfThisComputer(info.strRegistryKey);
    const std::string recordAfter = FileState(CInstallationRecord::DefaultPath().Str());
    CInstallationRecord record;
    const bool recordRead = record.Load();
    setenv("KALVOR_REGISTRY", machineStore.c_str(), 1);
    setenv("KALVOR_SETUP_ROOT", (folder / "root").c_str(), 1);
    EXPECT_EQ(joined, 1) << output;
    EXPECT_NE(output.find("Zelvars Profil"), std::string::npos) << output;
    EXPECT_NE(output.find("Auf diesem Rechner sind die Datenquelle KALV_Database und die Einstellungen der Datenbank "
                          "des Büros geblieben, wie sie waren."),
              std::string::npos)
        << output;
    EXPECT_EQ(after, before);
    ASSERT_TRUE(recordRead);
    EXPECT_EQ(recordAfter, recordBefore) << "the record lists nothing of the join";
}

// The administrator's password typed on a terminal must not appear on it.
class OfficeMasterCommandTest : public platformtest::PrivateWorldTest {
protected:
    void SetUp() override
    {
        PrivateWorldTest::SetUp();
        setenv("KALVOR_SETUP_ROOT", (folder / "root").c_str(), 1);
        setenv("KALVOR_SCHEMA", KALVOR_SCHEMA_DIR, 1);
    }
    void TearDown() override
    {
        unsetenv("KALVOR_SETUP_ROOT");
        unsetenv("KALVOR_SCHEMA");
    }
};

TEST_F(OfficeMasterCommandTest, APasswordTypedOnATerminalIsNotEchoed)
{
    // Nothing listens on port 1: the run ends at the login, after the password was read.
    const TerminalRun run = RunOnTerminal({"setup", "--office-master", "--host", "127.0.0.1", "--port", "1", "--admin",
                                           "postgres", "--this-computer-only"},
                                          "Geheim");
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("Passwort der Rolle postgres"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("Die Anmeldung als \"postgres\""), std::string::npos) << "the password was read: " << run.output;
    EXPECT_EQ(run.screen.find("Geheim"), std::string::npos) << "echoed on the terminal";
    EXPECT_TRUE(run.echoOnAfter) << "the terminal's echo is on again";
}

// Settings of `make run`'s kind that are not the user's own folder (root with another user's variables): the
// commands would write half there and half into the machine's folders. Refused before anything is asked or
// made (nothing listens on port 1, and the access file is not there: a refusal that came later would say so).
TEST_F(OfficeMasterCommandTest, AnotherUsersMakeRunFolderIsRefusedBeforeAnythingIsMade)
{
    const fs::path foreign = folder / "anderer" / ".local" / "share" / "kalvor" / "registry";
    fs::create_directories(foreign.parent_path());
    platformtest::WriteText(foreign, "");
    setenv("XDG_DATA_HOME", (folder / "data").c_str(), 1);
    setenv("KALVOR_REGISTRY", foreign.c_str(), 1);
    unsetenv("KALVOR_SETUP_ROOT");
    std::string master, join;
    const int masterStatus = RunCommand({"setup", "--office-master", "--host", "127.0.0.1", "--port", "1", "--admin",
                                         "postgres", "--this-computer-only"},
                                        "Geheim\n", master);
    const int joinStatus = RunCommand({"setup", "--join-office", (folder / "fehlt.ini").string()}, "", join,
                                      RunJoinOfficeCommand);
    unsetenv("XDG_DATA_HOME");
    setenv("KALVOR_REGISTRY", machineStore.c_str(), 1);
    setenv("KALVOR_SETUP_ROOT", (folder / "root").c_str(), 1);
    for (const auto& [status, output] : {std::pair{masterStatus, master}, std::pair{joinStatus, join}}) {
        EXPECT_EQ(status, 1) << output;
        EXPECT_NE(output.find("Die Einstellungen liegen hier in " + foreign.string() + " (KALVOR_REGISTRY)"),
                  std::string::npos)
            << output;
        EXPECT_EQ(output.find("Anmeldung"), std::string::npos) << output;
        EXPECT_EQ(output.find("Zugangsdatei " + (folder / "fehlt.ini").string()), std::string::npos) << output;
    }
    EXPECT_EQ(platformtest::ReadText(foreign), "");
}

// Every office command on settings it cannot read names the file, the damaged line or what stands at the
// journal, and the administrator's command; nothing is asked, no server is reached (nothing listens on port 1),
// and no lack of the office role's password is made up.
TEST_F(OfficeMasterCommandTest, EveryCommandNamesUnreadableSettings)
{
    const std::string journal = machineStore.string() + ".journal";
    struct Case {
        const char* name;
        std::function<void()> spoil;
        std::vector<std::string> said;
    };
    const Case cases[] = {
        {"a damaged line",
         [&] { platformtest::WriteText(machineStore, "[software\\Quorvex\\Kalvor\\Database]\nkaputt\n"); },
         {"'" + machineStore.string() + "' ist beschädigt: Zeile 2", "editor " + machineStore.string() + "\n"}},
        {"a pipe at the journal", [&] { ASSERT_EQ(::mkfifo(journal.c_str(), 0660), 0); },
         {"'" + journal + "'", "rm " + journal + "\n"}}, // the command ends its line: no sentence runs on from it
    };
    const std::vector<std::vector<std::string>> commands = {
        {"setup", "--office-master", "--host", "127.0.0.1", "--port", "1", "--admin", "postgres", "--this-computer-only"},
        {"setup", "--office-master", "--write-access-file"},
        {"setup", "--join-office", (folder / "zugang.ini").string()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(machineStore);
        fs::remove(journal);
        c.spoil();
        const std::string before = platformtest::ReadText(machineStore);
        for (const std::vector<std::string>& command : commands) {
            SCOPED_TRACE(command[1]);
            std::string output;
            const int status = RunCommand(command, "Geheim\n", output,
                                          command[1] == "--join-office" ? RunJoinOfficeCommand : RunOfficeMasterCommand);
            EXPECT_EQ(status, 1) << output;
            EXPECT_NE(output.find("Die Einstellungen dieses Computers können nicht gelesen werden."), std::string::npos)
                << output;
            for (const std::string& part : c.said)
                EXPECT_NE(output.find(part), std::string::npos) << part << " in: " << output;
            for (const char* never : {"--role-password", "Passwort der Rolle", "Anmeldung", "zugang.ini"})
                EXPECT_EQ(output.find(never), std::string::npos) << never << " in: " << output;
            EXPECT_EQ(platformtest::ReadText(machineStore), before);
            EXPECT_FALSE(fs::exists(OfficeAccessFilePath().Str()));
            EXPECT_FALSE(fs::exists(CInstallationRecord::DefaultPath().Str()));
        }
    }
    fs::remove(journal);
}

// An access file with a loopback host leads every other computer to itself: said before anything is made,
// and without a terminal made only when the command line says so beforehand.
TEST_F(OfficeMasterCommandTest, ALoopbackHostIsRefusedWithoutATerminal)
{
    const int savedStdin = dup(STDIN_FILENO);
    const int nothing = open("/dev/null", O_RDONLY);
    ASSERT_GE(nothing, 0);
    ASSERT_EQ(dup2(nothing, STDIN_FILENO), STDIN_FILENO);
    std::string refused, confirmed;
    const int status = RunCommand({"setup", "--office-master", "--host", "127.0.0.1", "--port", "1", "--admin",
                                   "postgres"},
                                  "Geheim\n", refused);
    // Confirmed beforehand it goes on to the server (nobody listens on port 1).
    const int confirmedStatus = RunCommand({"setup", "--office-master", "--host", "localhost", "--port", "1",
                                            "--admin", "postgres", "--this-computer-only"},
                                           "Geheim\n", confirmed);
    dup2(savedStdin, STDIN_FILENO);
    close(savedStdin);
    close(nothing);
    std::cin.clear();

    EXPECT_EQ(status, 1) << refused;
    EXPECT_NE(refused.find("Der Datenbankserver \"127.0.0.1\" ist dieser Rechner selbst"), std::string::npos)
        << refused;
    EXPECT_NE(refused.find("--this-computer-only"), std::string::npos) << refused;
    EXPECT_EQ(refused.find("Anmeldung"), std::string::npos) << "refused before the server is asked: " << refused;
    EXPECT_FALSE(fs::exists(OfficeAccessFilePath().Str()));
    EXPECT_FALSE(fs::exists(CInstallationRecord::DefaultPath().Str()));
    EXPECT_EQ(confirmedStatus, 1);
    EXPECT_NE(confirmed.find("Die Anmeldung als \"postgres\""), std::string::npos) << confirmed;

    // Names resolve as this computer's resolver has them: here as a stand-in says.
    const std::map<std::string, std::vector<std::string>> resolved = {
        {"buero-server", {"127.0.1.1"}},             // the computer's own name in its hosts file
        {"dual", {"::1", "127.0.0.1"}},
        {"server.buero", {"192.168.1.5", "127.0.1.1"}}, // also reachable from elsewhere
        {"unbekannt", {}},                           // not known here; the workstations may know it
    };
    const auto resolve = [&](const std::string& host) {
        const auto found = resolved.find(host);
        return found == resolved.end() ? std::vector<std::string>{} : found->second;
    };
    for (const char* loopback : {"localhost", "LocalHost.", "kalvor.localhost", "127.0.0.1", "127.0.1.1", "::1",
                                 "0:0:0:0:0:0:0:1", "::ffff:127.0.0.1", "buero-server", "dual"})
        EXPECT_TRUE(CInstallationPlan::IsLoopbackHost(loopback, resolve)) << loopback;
    for (const char* other : {"server.buero", "unbekannt", "10.0.0.5", "fe80::1", "127.buero.example", "localhost2"})
        EXPECT_FALSE(CInstallationPlan::IsLoopbackHost(other, resolve)) << other;
    EXPECT_TRUE(CInstallationPlan::IsLoopbackHost("localhost", {})) << "the text alone, without asking the resolver";
}

// An access file cut off inside the password (a copy that stopped, a mail that broke the line) is told as a
// damaged file before anything else: not as a refused login, and before the question whether the computer's
// own data source is to be replaced.
TEST_F(OfficeMasterCommandTest, AnAccessFileCutInsideThePasswordIsDamaged)
{
    const fs::path ownDatabase = folder / "Kalvor.db";
    ASSERT_TRUE(CreateAccessDataSource(kOfficeMasterDataSource, "Kalvor Datenbank", ownDatabase.string(), "admin"));
    // The stored form of a password of 53 bytes, with fixed numbers instead of random ones.
    std::string randoms, mixed;
    for (int i = 0; i < 53; ++i) {
        const int random = 10000 + 397 * i;
        randoms += std::to_string(random);
        mixed += std::to_string(100000 + (random ^ 'x')).substr(1);
    }
    const std::string stored = randoms + mixed;
    ASSERT_EQ(DecodeStoredPassword(CString(stored)).Str(), std::string(53, 'x'));
    const int savedStdin = dup(STDIN_FILENO);
    const int nothing = open("/dev/null", O_RDONLY);
    ASSERT_GE(nothing, 0);
    ASSERT_EQ(dup2(nothing, STDIN_FILENO), STDIN_FILENO);
    // Cut at a multiple of ten the form still decodes, to other bytes; elsewhere it decodes to nothing.
    for (const size_t kept : {size_t(10), size_t(260), size_t(520), size_t(265), size_t(0)}) {
        const fs::path file = folder / ("cut" + std::to_string(kept) + ".ini");
        platformtest::WriteText(file, "[Buero]\nHost=127.0.0.1\nPort=1\nDatabase=kalvor\nUser=kalvor_office\nPassword=" +
                                          stored.substr(0, kept));
        std::string output;
        EXPECT_EQ(RunCommand({"setup", "--join-office", file.string()}, "", output, RunJoinOfficeCommand), 1) << kept;
        EXPECT_NE(output.find("Die Zugangsdatei " + file.string() + " ist beschädigt"), std::string::npos)
            << kept << ": " << output;
        EXPECT_EQ(output.find("gibt es auf diesem Rechner schon"), std::string::npos) << kept << ": " << output;
        EXPECT_EQ(output.find("nicht zu erreichen"), std::string::npos) << kept << ": " << output;
    }
    dup2(savedStdin, STDIN_FILENO);
    close(savedStdin);
    close(nothing);
    std::cin.clear();
    EXPECT_EQ(GetDataSourceValue(kOfficeMasterDataSource, "Database"), ownDatabase.string());
    RemoveDataSource(kOfficeMasterDataSource);
}

// Names reach statements, the data source file and connect strings: anything but plain names is refused
// before the server is asked (nothing listens on port 1, so a name that got through would fail later).
TEST(OfficeMasterNames, AnythingButPlainNamesIsRefusedBeforeTheServerIsAsked)
{
    struct Case {
        const char* what;
        OfficeMasterInfo info;
        const char* expected;
    };
    auto with = [](auto change) {
        OfficeMasterInfo info;
        info.strHost = "127.0.0.1";
        info.nPort = 1;
        info.strAdminRole = "postgres";
        info.strSchemaFolder = KALVOR_SCHEMA_DIR;
        change(info);
        return info;
    };
    const std::vector<Case> cases = {
        {"upper case", with([](auto& i) { i.strDatabase = "Kalvor"; }), "Name der Datenbank"},
        {"statement", with([](auto& i) { i.strDatabase = "kalvor; DROP DATABASE x"; }), "Name der Datenbank"},
        {"digit first", with([](auto& i) { i.strDatabase = "1kalvor"; }), "Name der Datenbank"},
        {"too long", with([](auto& i) { i.strDatabase = std::string(64, 'k'); }), "Name der Datenbank"},
        {"empty", with([](auto& i) { i.strDatabase = ""; }), "Name der Datenbank"},
        {"quote", with([](auto& i) { i.strOfficeRole = "buero' SUPERUSER"; }), "Name der Rolle des Büros"},
        {"server's own", with([](auto& i) { i.strOfficeRole = "pg_buero"; }), "Name der Rolle des Büros"},
        {"host with ;", with([](auto& i) { i.strHost = "server;Database=x"; }), "Datenbankserver"},
        {"host with brace", with([](auto& i) { i.strHost = "server}"; }), "Datenbankserver"},
        {"no host", with([](auto& i) { i.strHost = ""; }), "Datenbankserver"},
        {"port", with([](auto& i) { i.nPort = 70000; }), "Port"},
        {"admin with ;", with([](auto& i) { i.strAdminRole = "a;PWD=x"; }), "verwaltenden Rolle"},
        {"no scripts", with([](auto& i) { i.strSchemaFolder = "/nirgends"; }), "keine Skripte"},
    };
    for (const Case& c : cases) {
        CString error;
        EXPECT_FALSE(CreateOfficeMaster(c.info, nullptr, error)) << c.what;
        EXPECT_NE(error.Str().find(c.expected), std::string::npos) << c.what << ": " << error.Str();
        EXPECT_EQ(error.Str().find("Anmeldung"), std::string::npos) << c.what << ": " << error.Str();
    }
    EXPECT_TRUE(CPostgresServer::IsPlainName("kalvor_office2"));
}

}  // namespace
