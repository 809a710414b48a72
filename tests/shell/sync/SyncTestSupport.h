#pragma once
// A laptop of the field service with its master, as the synchronisation dialog finds them: the master
// (either engine) holds a prepared database with the field user Fritz Feld (group 2), two customers and
// a customer-number counter at 1000; the laptop has its own SQLite database (the Database settings),
// a private settings store, runtime folder and shared folder; "KALV_REMOTE" names the master; the
// program (theDatabase) is connected to the master over it and logged in, in network mode.
//
// What a restart would start is recorded, never started: each record says what was started and what
// held at that moment. Message boxes are answered with OK and recorded; error-box reports are recorded.
#include "kalvor/data/AppDatabase.h"
#include "kalvor/data/ProgramLog.h"
#include "kalvor/shell/ConnectionValues.h"
#include "kalvor/shell/DatabaseChoice.h"
#include "kalvor/shell/FieldCopy.h"
#include "kalvor/shell/KalvorApp.h"
#include "kalvor/shell/ProgramRestart.h"
#include "kalvor/shell/Settings.h"
#include "kalvor/shell/SynchronisationDlg.h"

#include "dblib/DataSources.h"
#include "dblib/PreparedDatabase.h"
#include "dblib/SQLDatabase.h"
#include "dblib/SqlText.h"
#include "platform/NamedMutex.h"
#include "platform/Registry.h"

#include "fixtures/GuiTest.h"
#include "fixtures/LoggedInTest.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace synctest {

namespace fs = std::filesystem;

using kvtest::Describe;

// host and port of the test run's PostgreSQL cluster.
inline std::pair<std::string, std::string> PostgresServer()
{
    std::pair<std::string, std::string> server;
    const char* path = std::getenv("KALVOR_PG_INFO");
    std::ifstream in(path ? path : "");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("host=", 0) == 0)
            server.first = line.substr(5);
        if (line.rfind("port=", 0) == 0)
            server.second = line.substr(5);
    }
    return server;
}

// A second data source name for a test database.
inline void RegisterAlias(const std::string& alias, const kvtest::TestDatabase& db)
{
    if (db.engine == kvtest::Engine::SQLite) {
        kvtest::RegisterDataSource(alias, {{"Driver", "SQLite3"}, {"Database", db.file}, {"Timeout", "5000"},
                                           {"JournalMode", "WAL"}});
        return;
    }
    const auto [host, port] = PostgresServer();
    kvtest::RegisterDataSource(alias, {{"Driver", "PostgreSQL Unicode"}, {"Servername", host}, {"Port", port},
                                       {"Database", db.name}, {"ConnSettings", "SET DateStyle='ISO, DMY'"}});
}

// Answers every message box with its default button and keeps "text|informative text".
class BoxRecorder : public QObject {
public:
    BoxRecorder() { qApp->installEventFilter(this); }
    ~BoxRecorder() override { qApp->removeEventFilter(this); }

    QStringList texts;

    bool Contains(const QString& part) const
    {
        for (const QString& text : texts)
            if (text.contains(part))
                return true;
        return false;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show)
            if (auto* box = qobject_cast<QMessageBox*>(watched)) {
                texts << box->text() + "|" + box->informativeText();
                QPointer<QMessageBox> alive(box);
                QTimer::singleShot(0, box, [alive] {
                    if (alive)
                        alive->done(QMessageBox::Ok);
                });
            }
        return false;
    }
};

// What a restart would have started, and what held at that moment.
struct StartRecord {
    std::string path;
    std::vector<std::string> argv;
    bool mutexHeld = false; // by somebody else than a fresh object of this process
    int storedMainDb = -1;  // Common\MainDb in the settings store
    std::string masterState; // the test's probe of the master, if any
};

inline std::vector<CErrorRecord>& g_errorBoxes = kvtest::RecordedBoxes();

// Fritz Feld is the ladder's user on the master; the program logs in over the connection values
// (ConnectProgram), as the start and the restart do.
class SyncWorld : public kvtest::LoggedInTest {
protected:
    static constexpr const char* kPassword = "Feld-Kennwort-1";

    SyncWorld()
        : LoggedInTest({.vorname = "Fritz", .nachname = "Feld", .password = kPassword}, kvtest::Login::ByTheTest)
    {
    }

    void SetUp() override
    {
        LoggedInTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        folder = CaseFolder();
        for (const char* sub : {"etc", "config", "tmp", "share", "install"})
            fs::create_directories(folder / sub);
        setenv("KALVOR_REGISTRY", (folder / "etc" / "registry").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
        // One runtime folder for the whole process: the restart's mutex lives there.
        const fs::path runtime = fs::path(kvtest::TestFolder()) / "runtime";
        fs::create_directories(runtime);
        fs::permissions(runtime, fs::perms::owner_all);
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);

        PrepareMaster();
        // The master is reached as the program reaches it; the fixture's own connection would stand beside it.
        admin.Close();
        local = kvtest::CreateTestDatabase(kvtest::Engine::SQLite);
        {
            CSQLDatabase own;
            ASSERT_EQ(own.Connect(local.dsn, local.user, local.password), kResultOk) << Describe(own);
            kvtest::PrepareFromScripts(own);
        }
        RegisterAlias(kRemoteDsn, db);

        theSettings = CProgramSettings();
        theSettings.Database.Server = local.dsn;
        SetDatabaseUser(local.user);
        SetDatabasePassword(local.password);
        theSettings.Remote.Enable = 1;
        SetRemoteUser(db.user);
        SetRemotePassword(db.password);
        if (db.engine == kvtest::Engine::PostgreSQL) {
            const auto [host, port] = PostgresServer();
            SetRemoteDatabase(CString(host + ":" + port + "/" + db.name));
        }
        theSettings.Remote.LocalLetter = CString((folder / "share").string());
        theSettings.Common.AskMode = 2;
        theSettings.Common.MainDb = 1;
        theSettings.Common.FirstStart = 0;
        theSettings.Common.InstallDir = CString((folder / "install").string());
        SaveSettings();
        {
            // The program never writes it; the installation does.
            CRegistry registry;
            registry.SetKey(HKEY_LOCAL_MACHINE, kSettingsKey);
            registry.WriteString("Remote", "LocalLetter", theSettings.Remote.LocalLetter);
        }

        SetProgramStarter([this](const std::string& path, const std::vector<std::string>& argv, std::string*) {
            StartRecord record{path, argv};
            CNamedMutex probe(CKalvorApp::kMutexName);
            record.mutexHeld = !probe.TryLock();
            CRegistry registry;
            registry.SetKey(HKEY_LOCAL_MACHINE, kSettingsKey);
            record.storedMainDb = registry.ReadNumber("Common", "MainDb");
            if (masterProbe)
                record.masterState = masterProbe();
            starts.push_back(record);
            return true;
        });
        CSynchronisationDlg::SetMasterConnector([](QWidget*) { return true; });
        CSynchronisationDlg::SetSchemaFolder(KALVOR_SCHEMA_DIR);

        g_bNetworkMode = 1;
        SetConnectDsn(kRemoteDsn);
        SetConnectUser(CString(db.user));
        SetConnectPassword(CString(db.password));
    }

    void TearDown() override
    {
        if (!IsSkipped()) {
            theSyncDatabase.CancelSynchronisation();
            theSyncDatabase.SetObserver(nullptr);
            theSyncDatabase.SetLogChanges(false);
            theDatabase.Logout();
            theDatabase.Close();
            SetProgramStarter({});
            CSynchronisationDlg::SetMasterConnector({});
            CSynchronisationDlg::SetSchemaFolder("");
            RemoveDataSource(kLocalCopyDsn);
            RemoveDataSource(kRemoteDsn);
            if (!local.file.empty()) {
                std::error_code ec;
                for (const char* suffix : {"", "-wal", "-shm", ".neu"})
                    fs::remove(CopyFile() + suffix, ec);
                kvtest::DropTestDatabase(local);
            }
            g_bNetworkMode = 0;
        }
        LoggedInTest::TearDown();
    }

    // Two customers on the master and the counter at 1000.
    void PrepareMaster()
    {
        long key = -1;
        for (const char* names : {"'Anna', 'Alt'", "'Bernd', 'Bestand'"}) {
            ASSERT_EQ(admin.InsertGetId("Persadr", "Vorname, Nachname", names, &key), kResultOk);
            ASSERT_EQ(admin.Insert("Kunden", "pid, Kundennr", std::to_string(key) + ", '" +
                                                                   std::to_string(key + 100) + "'"),
                      kResultOk);
        }
        ASSERT_EQ(admin.Update("Sys_Kundennummer", "Kundennummer = 1000", "KdId = 1"), kResultOk);
    }

    // theDatabase on the data source the connection values name, logged in as Fritz Feld, with the
    // change log as the start switches it.
    void ConnectProgram()
    {
        ASSERT_EQ(theDatabase.Connect(CSQLString(GetDsnName()), CSQLString(GetConnectUser()),
                                      CSQLString(GetConnectPassword())),
                  kResultOk)
            << Describe(theDatabase);
        bool mustChange = false;
        ASSERT_EQ(theDatabase.Login(userPid, kPassword, &mustChange, true), kResultOk) << Describe(theDatabase);
        theSyncDatabase.SetLogChanges(g_bNetworkMode != 0 && GetDsnName() == kLocalCopyDsn);
    }

    // What the restarted program does at its start: choose the database from the saved settings, log in.
    void StartAsRestarted()
    {
        theDatabase.Logout();
        theDatabase.Close();
        LoadSettings();
        ASSERT_TRUE(ChooseDatabase(nullptr));
        ConnectProgram();
    }

    std::string CopyFile() const { return FieldCopyPath(local.file); }

    std::string MasterScalar(const std::string& sql)
    {
        kvtest::RawConnection raw(db);
        return raw.Scalar(sql);
    }
    std::string CopyScalar(const std::string& sql)
    {
        kvtest::TestDatabase copy;
        copy.dsn = kLocalCopyDsn;
        kvtest::RawConnection raw(copy);
        return raw.Scalar(sql);
    }
    int StoredMainDb()
    {
        CRegistry registry;
        registry.SetKey(HKEY_LOCAL_MACHINE, kSettingsKey);
        return registry.ReadNumber("Common", "MainDb");
    }

    fs::path folder;
    kvtest::TestDatabase local;
    int& userPid = user.pid;
    std::vector<StartRecord> starts;
    std::function<std::string()> masterProbe;
    BoxRecorder boxes;
};

}  // namespace synctest
