// The program's start and shut-down: what a start makes (log, mutex, settings, LAN server, login, the
// user's views, the frame) and that the shut-down removes it again; starts that end early (a database
// that cannot be reached, an empty settings store, Cancel at the login) and still shut down cleanly; a
// taken server port; two instances of one user, of which the first to end leaves the other's views
// alone, and the rows of instances that ended without shut-down; the command line; the resource file.
//
// Fixture: the prepared database with Persadr under watch (so the user has a rights view) and one user,
// Erika Muster (group 2, nothing pending); the settings name the database; a private world of settings
// store, temp folder and runtime folder. Error boxes are recorded, not shown. The LAN server listens
// on a free port unless a test says otherwise.
#include "gui/PasswordEdit.h"
#include "kalvor/data/AppDatabase.h"
#include "kalvor/data/ProgramLog.h"
#include "kalvor/documents/ReportDoc.h"
#include "kalvor/shell/AboutDlg.h"
#include "kalvor/shell/ConnectionLoss.h"
#include "kalvor/shell/ConnectionValues.h"
#include "kalvor/shell/DbServerSocket.h"
#include "kalvor/shell/KalvorApp.h"
#include "kalvor/shell/MainFrame.h"
#include "kalvor/shell/Placeholders.h"
#include "kalvor/shell/Settings.h"
#include "kalvor/shell/Trace.h"
#include "kalvor/shell/UserSessions.h"
#include "kalvor/shell/UserViews.h"

#include "dblib/PreparedDatabase.h"
#include "dblib/SQLDatabase.h"
#include "dblib/SQLDatabaseSec.h"
#include "dblib/SchemaVersions.h"
#include "dblib/SqlText.h"
#include "dblib/StoredPassword.h"
#include "platform/NamedMutex.h"
#include "platform/Registry.h"

#include "fixtures/GuiTest.h"
#include "fixtures/LoggedInTest.h"
#include "fixtures/OfficeAccounts.h"
#include "fixtures/SocketTestSupport.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLibraryInfo>
#include <QListWidget>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using kvtest::Describe;
using kvtest::Engine;

constexpr const char* kLoginPassword = "Anmelde-Kennwort-7";

std::vector<CErrorRecord>& g_appBoxes = kvtest::RecordedBoxes();

std::string Upper(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

std::string ReadText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The views of the database, names in upper case (PostgreSQL lists them in lower case).
std::set<std::string> Views(const kvtest::TestDatabase& db)
{
    kvtest::RawConnection raw(db);
    const std::string sql = db.engine == Engine::SQLite
                                ? "SELECT name FROM sqlite_master WHERE type = 'view'"
                                : "SELECT table_name FROM information_schema.views WHERE table_schema = current_schema()";
    std::set<std::string> names;
    for (const auto& row : raw.Query(sql))
        names.insert(Upper(row.at(0)));
    return names;
}

// The user's seven per-user views and his rights view of Persadr.
std::vector<std::string> ViewsOfUser(int uid)
{
    std::vector<std::string> names;
    for (const UserView view : kAllUserViews)
        names.push_back(Upper(UserViewName(view, uid).Str()));
    names.push_back(Upper("Sec_Persadr_" + std::to_string(uid)));
    return names;
}

// Which of the names are missing from the set ("" when none).
std::string Missing(const std::set<std::string>& present, const std::vector<std::string>& names)
{
    std::string missing;
    for (const std::string& name : names)
        if (!present.count(name))
            missing += name + " ";
    return missing;
}

std::string Present(const std::set<std::string>& present, const std::vector<std::string>& names)
{
    std::string found;
    for (const std::string& name : names)
        if (present.count(name))
            found += name + " ";
    return found;
}

// The top-level dialogs shown while it lives, by class.
class ShownAppDialogs : public QObject {
public:
    ShownAppDialogs() { qApp->installEventFilter(this); }
    ~ShownAppDialogs() override { qApp->removeEventFilter(this); }
    QStringList names;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow() &&
            qobject_cast<QDialog*>(watched))
            names << watched->metaObject()->className();
        return false;
    }
};

// Logs Erika Muster in through the real login dialog.
void LogInThroughTheDialog()
{
    kvtest::WhenModal(
        [](QWidget* login) {
            auto* users = kvtest::Child<QListWidget>(login, "userList");
            ASSERT_EQ(users->count(), 1);
            users->setCurrentRow(0);
            kvtest::TypeText(kvtest::Child<CPasswordEdit>(login, "password"), kLoginPassword);
            kvtest::Click(kvtest::Child<QPushButton>(login, "ok"));
        },
        "CLoginDlg");
}

// Erika Muster is the ladder's user; the application logs her in (FakeLogin, or the real dialog).
class KalvorAppBase : public kvtest::LoggedInTest {
protected:
    KalvorAppBase()
        : LoggedInTest({.vorname = "Erika", .nachname = "Muster", .password = kLoginPassword}, kvtest::Login::ByTheTest)
    {
    }

    // The plain tests run on SQLite; KalvorAppEngineTest on both engines.
    Engine EngineUnderTest() const override { return Engine::SQLite; }

    void PrepareDatabase() override { ASSERT_EQ(WatchTable(admin, "Persadr", "pid"), kResultOk) << Describe(admin); }

    void SetUp() override
    {
        if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"))
            savedRuntime = runtime;
        LoggedInTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        folder = CaseFolder();
        for (const char* sub : {"etc", "config", "tmp", "runtime"})
            fs::create_directories(folder / sub);
        fs::permissions(folder / "runtime", fs::perms::owner_all);
        store = folder / "etc" / "registry";
        setenv("KALVOR_REGISTRY", store.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", (folder / "runtime").c_str(), 1);
        // The application connects on its own; the fixture's connection would only stand beside it.
        admin.Close();

        NameTheDatabase(db.dsn);
        NewApp();
    }

    void TearDown() override
    {
        if (app)
            app->ExitInstance();
        app.reset();
        LoggedInTest::TearDown();
        if (savedRuntime.empty())
            unsetenv("XDG_RUNTIME_DIR");
        else
            setenv("XDG_RUNTIME_DIR", savedRuntime.c_str(), 1);
    }

    // What the installer writes for a local database of that data source; the start completes the rest.
    void NameTheDatabase(const std::string& dsn)
    {
        fs::remove(store);
        CRegistry registry;
        registry.SetKey(HKEY_LOCAL_MACHINE, kSettingsKey);
        registry.WriteString("Database", "Server", dsn);
        registry.WriteString("Database", "User", db.user);
        registry.WriteString("Database", "Password", EncodeStoredPassword(db.password));
        registry.WriteNumber("Common", "AskMode", 1);
        registry.WriteNumber("Common", "FirstStart", 0);
        ASSERT_EQ(registry.TakeError(), 0);
        theSettings = CProgramSettings();
    }

    // A fresh application object that logs Erika Muster in without the dialog.
    void NewApp()
    {
        if (app)
            app->ExitInstance();
        app = std::make_unique<CKalvorApp>();
        app->SetServerPort(0);
        app->SetResourceFile(ToQ(folder / "KALVRes.rcc"));
        app->SetLoginRunner([this] { return FakeLogin(); });
    }

    static QString ToQ(const fs::path& path) { return QString::fromStdString(path.string()); }

    bool FakeLogin()
    {
        if (theDatabase.Connect(CSQLString(GetDsnName()), CSQLString(GetConnectUser()),
                                CSQLString(GetConnectPassword())) != kResultOk)
            return false;
        bool mustChange = false;
        if (theDatabase.Login(pid, kLoginPassword, &mustChange, true) != kResultOk)
            return false;
        g_nLoggedInPid = pid;
        return true;
    }

    std::string Scalar(const std::string& sql)
    {
        kvtest::RawConnection raw(db);
        return raw.Scalar(sql);
    }

    std::string SessionRows() { return Scalar("SELECT COUNT(*) FROM Sys_Sessions WHERE UID = " + std::to_string(uid)); }

    // Checks that nothing of a start is left: log, server, mutex, connection, frame, views, session rows.
    void ExpectNothingLeft(const char* when)
    {
        SCOPED_TRACE(when);
        EXPECT_FALSE(IsLogFileOpen());
        EXPECT_FALSE(theServerSocket.IsListening());
        EXPECT_EQ(app->GetMutex(), nullptr);
        EXPECT_FALSE(theDatabase.IsConnected());
        EXPECT_EQ(theDatabase.GetUID(), -1);
        EXPECT_EQ(app->GetMainWnd(), nullptr);
        EXPECT_TRUE(g_strFirmenview.IsEmpty());
        EXPECT_EQ(Present(Views(db), ViewsOfUser(uid)), "");
        EXPECT_EQ(SessionRows(), "0");
    }

    fs::path folder;
    fs::path store;
    std::string savedRuntime;
    int& pid = user.pid;
    int& uid = user.uid;
    std::unique_ptr<CKalvorApp> app;
};

class KalvorAppTest : public KalvorAppBase {};

class KalvorAppEngineTest : public KalvorAppBase {
protected:
    Engine EngineUnderTest() const override { return GetParam(); }
};

// ---- A whole start and shut-down, on both engines --------------------------------------------------------

TEST_P(KalvorAppEngineTest, StartMakesWhatTheProgramNeedsAndTheShutDownRemovesIt)
{
    app->SetLoginRunner({}); // the real login dialog
    LogInThroughTheDialog();
    ASSERT_TRUE(app->InitInstance({}));

    ASSERT_NE(app->GetMainWnd(), nullptr);
    EXPECT_TRUE(app->GetMainWnd()->isVisible());
    EXPECT_TRUE(app->GetMainWnd()->OpenDocuments().empty());
    EXPECT_EQ(GetDsnName(), db.dsn);
    EXPECT_EQ(g_bNetworkMode, 0);
    EXPECT_EQ(theDatabase.GetUID(), uid);
    EXPECT_EQ(Missing(Views(db), ViewsOfUser(uid)), "");
    EXPECT_EQ(g_strFirmenview, UserViewName(UserView::Firmenview, uid));
    EXPECT_EQ(g_strViewProvision, UserViewName(UserView::Provision, uid));
    EXPECT_EQ(SessionRows(), "1");
    EXPECT_TRUE(IsLogFileOpen());
    EXPECT_TRUE(theServerSocket.IsListening());
    ASSERT_NE(app->GetMutex(), nullptr);
    EXPECT_TRUE(app->GetMutex()->IsValid()) << app->GetMutex()->GetError();
    EXPECT_FALSE(app->GetMutex()->IsLocked()) << "the start never takes the mutex";
    EXPECT_TRUE(g_appBoxes.empty()) << g_appBoxes.front().message.Str();
    // Load, save, load: the missing values are in the store with their defaults.
    EXPECT_NE(ReadText(store).find("MinutesBeforeReminding=d:5"), std::string::npos);

    const CString logFile = GetLogFilePath();
    EXPECT_EQ(app->ExitInstance(), 0);
    ExpectNothingLeft("after the shut-down");
    EXPECT_NE(ReadText(logFile.Str()).find("Protokollende"), std::string::npos) << ReadText(logFile.Str());
    EXPECT_EQ(app->ExitInstance(), 0) << "a second shut-down finds nothing to do";
}

// Instance A is the program under test; instance B of the same user is simulated by a second database
// object with its own login, session row and views on the same database.
TEST_P(KalvorAppEngineTest, TheFirstOfTwoInstancesOfAUserKeepsTheViewsTheOtherReads)
{
    ASSERT_TRUE(app->InitInstance({}));

    CSQLDatabaseSync secondSync;
    CAppDatabase second(&secondSync);
    ASSERT_EQ(second.Connect(db.dsn, db.user, db.password), kResultOk) << Describe(second);
    ASSERT_EQ(second.Login(pid, kLoginPassword, nullptr, true), kResultOk) << Describe(second);
    CUserSessions secondSession;
    // A live process of this computer stands for the other instance.
    secondSession.SetIdentity(CUserSessions::HostName(), static_cast<int>(getppid()));
    ASSERT_TRUE(secondSession.Begin(secondSync, uid));
    ASSERT_TRUE(CreateUserViews(second, uid));

    app->ExitInstance();
    EXPECT_EQ(Missing(Views(db), ViewsOfUser(uid)), "") << "A ended while B still reads them";
    CResultset rows;
    EXPECT_EQ(second.Select(UserViewName(UserView::Persadrview, uid).Str(), "pid", "", "", &rows), kResultOk)
        << Describe(second);
    EXPECT_EQ(SessionRows(), "1");

    // B is the last: it drops them.
    EXPECT_EQ(secondSession.End(), 0);
    EXPECT_TRUE(DropUserViews(second, uid));
    second.Close();
    EXPECT_EQ(Present(Views(db), ViewsOfUser(uid)), "");
    EXPECT_EQ(SessionRows(), "0");
}

KALVOR_INSTANTIATE_ENGINES(KalvorAppEngineTest);

// ---- A reconnect after another instance of the user ended ---------------------------------------------------

// The report's messages are recorded.
class RecordingReportDoc : public CReportDoc {
public:
    std::vector<std::string> messages;

protected:
    void ShowMessage(const CString& caption, const CString& text, bool) override
    {
        messages.push_back(caption.Str() + ": " + text.Str());
    }
};

class KalvorAppReconnectTest : public KalvorAppBase {
protected:
    Engine EngineUnderTest() const override { return GetParam(); }
    void TearDown() override
    {
        theDatabase.SetLinkLostHandler(nullptr);
        theSettings.Common.InstallDir = CString();
        KalvorAppBase::TearDown();
    }
};

// Instance A (the program under test) and B (a second connection with its own login and row) of one user.
// The server cuts their connections, as when it restarts; A could not renew its row meanwhile, which
// expired. B reconnects and ends. A is told of the loss, reconnects with "Erneut verbinden" and at once
// prints a customer's Vertragsspiegel, which must hold the customer's values.
TEST_P(KalvorAppReconnectTest, AReconnectAfterTheUsersOtherInstanceEndedFillsTheReport)
{
    const fs::path install = folder / "install";
    fs::create_directories(install / "Vorlagen");
    std::ofstream(install / "Vorlagen" / "Vertragsspiegel.rpt") << "{\\rtf1 #VORNAME$ #NACHNAME$ (#KUNDENNR$)}\n";
    const fs::path customerFolder = install / "Dokumente" / "Meier_Hans_4711";
    fs::create_directories(customerFolder);
    const long long now = static_cast<long long>(std::time(nullptr));
    const std::string expired = std::to_string(now - CUserSessions::kExpiry.count() - 10);
    // What another start removes: every row seen before its limit, which A's expired row lies below.
    const std::string startsLimit = std::to_string(now - CUserSessions::kExpiry.count());
    const struct {
        const char* name;
        std::string beforeBEnds; // what becomes of A's expired row before B ends
    } cases[] = {
        {"B's end finds A's expired row", ""},
        {"another start removed A's expired row before", "DELETE FROM Sys_Sessions WHERE LastSeen < " + startsLimit},
    };
    bool personMade = false;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NewApp();
        ASSERT_TRUE(app->InitInstance({}));
        InstallConnectionLossBox();
        theSettings.Common.InstallDir = CString(install.string());
        if (!personMade) {
            // The user may read the customer's person: his rights views show it.
            const int meier = Person("Hans", "Meier");
            ASSERT_TRUE(raw.Exec("INSERT INTO Sec_Persadr (UID, RefIndex, Rechte) VALUES (" + std::to_string(uid) +
                                 ", " + std::to_string(meier) + ", 'r')"))
                << raw.LastError();
            Kunde({.person = meier, .kundennr = "4711"});
            personMade = true;
        }

        CSQLDatabaseSync secondSync;
        CAppDatabase second(&secondSync);
        ASSERT_EQ(second.Connect(db.dsn, db.user, db.password), kResultOk) << Describe(second);
        ASSERT_EQ(second.Login(pid, kLoginPassword, nullptr, true), kResultOk) << Describe(second);
        CUserSessions secondSession;
        secondSession.SetIdentity("anderer-rechner", 4242);
        ASSERT_TRUE(secondSession.Begin(secondSync, uid));
        ASSERT_TRUE(CreateUserViews(second, uid));

        ASSERT_TRUE(raw.Exec("SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
                             "WHERE datname = current_database() AND pid <> pg_backend_pid()"))
            << raw.LastError();
        ASSERT_TRUE(raw.Exec("UPDATE Sys_Sessions SET LastSeen = " + expired +
                             " WHERE SessionId = " + std::to_string(app->Sessions().GetSessionId())));
        if (!c.beforeBEnds.empty()) {
            ASSERT_TRUE(raw.Exec(c.beforeBEnds)) << raw.LastError();
            ASSERT_EQ(Scalar("SELECT COUNT(*) FROM Sys_Sessions WHERE SessionId = " +
                             std::to_string(app->Sessions().GetSessionId())),
                      "0")
                << "A's expired row is removed";
        }

        // B ends as the program's shut-down does.
        ASSERT_EQ(second.Reconnect(), kResultOk) << Describe(second);
        if (secondSession.End() > 0) {
            second.LogoutKeepingViews();
        } else {
            EXPECT_TRUE(DropUserViews(second, uid));
            second.Logout();
        }
        second.Close();

        kvtest::WhenModal(
            [](QWidget* box) {
                EXPECT_EQ(box->objectName(), "verbindungVerlorenBox");
                kvtest::Click(kvtest::Child<QAbstractButton>(box, "erneutVerbinden"));
            },
            "QMessageBox");
        CResultset rows;
        EXPECT_NE(theDatabase.Select("Kunden", "KdId", "", "", &rows), kResultOk);
        ASSERT_TRUE(ConnectionLost());
        ASSERT_TRUE(QTest::qWaitFor([&] { return !ConnectionLost(); }, 30000));

        RecordingReportDoc report;
        ASSERT_TRUE(report.OnOpenDocument(CString((customerFolder / "Vertragsspiegel_4711.rpt").string())))
            << ::testing::PrintToString(report.messages);
        EXPECT_EQ(ReadText(customerFolder / "Vertragsspiegel_4711.rtf"), "{\\rtf1 Hans Meier (4711)}\n");
        EXPECT_TRUE(report.messages.empty()) << report.messages.front();
        EXPECT_EQ(Missing(Views(db), ViewsOfUser(uid)), "");
        EXPECT_EQ(SessionRows(), "1") << "A is registered again";
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, KalvorAppReconnectTest, ::testing::Values(Engine::PostgreSQL),
                         [](const ::testing::TestParamInfo<Engine>& info) { return kvtest::EngineName(info.param); });

// ---- Session ages on the server's clock --------------------------------------------------------------------

// Instance A (the program under test) runs on a workstation whose clock is 10 minutes behind; instance B of
// the same user (a second connection with its own login, row and views) starts and ends. A's row and views
// stay, and A's report right after is filled. Then A's workstation sleeps for 6 minutes: its row is taken
// for dead meanwhile and B, ending as the user's last, drops the views; A's next read, before any
// heartbeat, finds its row and views made anew.
TEST_P(KalvorAppEngineTest, AnInstanceWhoseClockIsBehindKeepsItsRowAndViewsWhileAnotherStartsAndEnds)
{
    const fs::path install = folder / "install";
    fs::create_directories(install / "Vorlagen");
    std::ofstream(install / "Vorlagen" / "Vertragsspiegel.rpt") << "{\\rtf1 #VORNAME$ #NACHNAME$ (#KUNDENNR$)}\n";
    const fs::path customerFolder = install / "Dokumente" / "Meier_Hans_4711";
    fs::create_directories(customerFolder);

    std::time_t workstationClock = std::time(nullptr) - 600;
    app->Sessions().SetClock([&workstationClock] { return workstationClock; });
    ASSERT_TRUE(app->InitInstance({}));
    theSettings.Common.InstallDir = CString(install.string());
    const int meier = Person("Hans", "Meier");
    ASSERT_TRUE(raw.Exec("INSERT INTO Sec_Persadr (UID, RefIndex, Rechte) VALUES (" + std::to_string(uid) + ", " +
                         std::to_string(meier) + ", 'r')"))
        << raw.LastError();
    Kunde({.person = meier, .kundennr = "4711"});

    const auto otherInstanceStartsAndEnds = [&] {
        CSQLDatabaseSync secondSync;
        CAppDatabase second(&secondSync);
        ASSERT_EQ(second.Connect(db.dsn, db.user, db.password), kResultOk) << Describe(second);
        ASSERT_EQ(second.Login(pid, kLoginPassword, nullptr, true), kResultOk) << Describe(second);
        CUserSessions secondSession;
        secondSession.SetIdentity("anderer-rechner", 4242);
        ASSERT_TRUE(secondSession.Begin(secondSync, uid));
        ASSERT_TRUE(CreateUserViews(second, uid));
        if (secondSession.End() > 0) {
            second.LogoutKeepingViews();
        } else {
            EXPECT_TRUE(DropUserViews(second, uid));
            second.Logout();
        }
        second.Close();
    };
    const auto reportIsFilled = [&] {
        fs::remove(customerFolder / "Vertragsspiegel_4711.rtf");
        RecordingReportDoc report;
        ASSERT_TRUE(report.OnOpenDocument(CString((customerFolder / "Vertragsspiegel_4711.rpt").string())))
            << ::testing::PrintToString(report.messages);
        EXPECT_EQ(ReadText(customerFolder / "Vertragsspiegel_4711.rtf"), "{\\rtf1 Hans Meier (4711)}\n");
        EXPECT_TRUE(report.messages.empty()) << report.messages.front();
    };

    otherInstanceStartsAndEnds();
    EXPECT_EQ(SessionRows(), "1") << "A's row is no older than B's";
    EXPECT_EQ(Missing(Views(db), ViewsOfUser(uid)), "");
    reportIsFilled();

    {
        SCOPED_TRACE("A's workstation slept");
        workstationClock += 360;
        ASSERT_TRUE(raw.Exec("DELETE FROM Sys_Sessions WHERE SessionId = " +
                             std::to_string(app->Sessions().GetSessionId())));
        otherInstanceStartsAndEnds();
        ASSERT_NE(Missing(Views(db), ViewsOfUser(uid)), "") << "B dropped them as the user's last";
        reportIsFilled();
        EXPECT_EQ(SessionRows(), "1") << "A is registered again";
        EXPECT_EQ(Missing(Views(db), ViewsOfUser(uid)), "");
    }
    theSettings.Common.InstallDir = CString();
}

// ---- Starts that end early -------------------------------------------------------------------------------

TEST_F(KalvorAppTest, StartEndsWhenTheLoginEndsAndTheShutDownStillRuns)
{
    struct Case {
        const char* name;
        std::function<void()> prepare;
        bool messageBox; // the login says why and ends; otherwise Cancel is clicked in it
    };
    const std::vector<Case> cases = {
        {"Cancel at the login", [this] { NameTheDatabase(db.dsn); }, false},
        {"data source unknown", [this] { NameTheDatabase("KALV_Fehlt"); }, true},
        // The three Database values get no default: the data source is the one-character text of code 255.
        {"settings store empty", [this] { fs::remove(store); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.prepare();
        NewApp();
        app->SetLoginRunner({});
        QString boxText;
        if (c.messageBox) {
            kvtest::WhenModal(
                [&boxText](QWidget* modal) {
                    auto* box = static_cast<QMessageBox*>(modal);
                    boxText = box->text();
                    box->buttons().first()->click();
                },
                "QMessageBox");
        } else {
            kvtest::WhenModal([](QWidget* login) { kvtest::Click(kvtest::Child<QPushButton>(login, "cancel")); },
                              "CLoginDlg");
        }
        ShownAppDialogs shown;
        EXPECT_FALSE(app->InitInstance({}));
        if (c.messageBox) {
            EXPECT_TRUE(boxText.startsWith("Es konnte keine Verbindung zur Datenbank hergestellt werden.")) << boxText.toStdString();
            EXPECT_FALSE(shown.names.contains("CLoginDlg")) << "the login is never shown";
        }
        EXPECT_TRUE(IsLogFileOpen()) << "what the start made before the login is still there";
        EXPECT_TRUE(theServerSocket.IsListening());

        EXPECT_EQ(app->ExitInstance(), 0);
        ExpectNothingLeft(c.name);
        // The start's load, save, load has completed the store in every case.
        EXPECT_TRUE(LoadSettings());
        EXPECT_EQ(theSettings.Common.AskMode, 1);
        EXPECT_EQ(theSettings.Outlook.MinutesBeforeReminding, 5);
    }
    EXPECT_EQ(theSettings.Database.Server, CString("\xFF")) << "the empty store's case left its values";
    EXPECT_TRUE(g_appBoxes.empty()) << "nothing went to the error box";
}

TEST_F(KalvorAppTest, ADamagedSettingsStoreIsNamedWithItsLineAndLeftAsItIs)
{
    const std::string good = ReadText(store);
    ASSERT_FALSE(good.empty());
    const std::string damagedLine = std::to_string(std::count(good.begin(), good.end(), '\n') + 1);
    const struct Case {
        const char* name;
        std::string damage;
        const char* shown; // how the box shows the line
    } cases[] = {
        {"zero byte", std::string("Program=s:scan\0er\n", 18), "Program=s:scan%00er"},
        {"section not closed", "[software\\Quorvex\\Kalvor\\Scan\n", "[software\\Quorvex\\Kalvor\\Scan"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string damaged = good + c.damage;
        {
            std::ofstream out(store, std::ios::binary | std::ios::trunc);
            out << damaged;
        }
        theSettings = CProgramSettings();
        NewApp();
        app->SetLoginRunner({});
        QString boxText;
        kvtest::WhenModal(
            [&boxText](QWidget* modal) {
                auto* box = static_cast<QMessageBox*>(modal);
                boxText = box->text();
                box->buttons().first()->click();
            },
            "QMessageBox");
        ShownAppDialogs shown;
        EXPECT_FALSE(app->InitInstance({}));
        EXPECT_TRUE(boxText.contains(QString::fromStdString(store.string()))) << boxText.toStdString();
        EXPECT_TRUE(boxText.contains("Zeile " + QString::fromStdString(damagedLine))) << boxText.toStdString();
        EXPECT_TRUE(boxText.contains(QString::fromUtf8(c.shown))) << boxText.toStdString();
        EXPECT_FALSE(shown.names.contains("CLoginDlg"));
        EXPECT_FALSE(theDatabase.IsConnected());
        EXPECT_EQ(app->ExitInstance(), 0);
        ExpectNothingLeft(c.name);
        EXPECT_EQ(ReadText(store), damaged) << "the store is never overwritten";
    }
}

// The store as Setup leaves it for an office, started by an account outside the office's group: the box
// names the group and the administrator's step, and asks for no line of the file to be repaired.
TEST_F(KalvorAppTest, AnAccountOutsideTheOfficeGroupIsToldWhyKalvorEnds)
{
    kvtest::OfficeAccounts office;
    if (!office.Ready())
        GTEST_SKIP() << office.Reason();
    // The store moves where the outsider can reach it, as it is.
    const fs::path reachableStore = office.reachable / "etc" / "registry";
    fs::create_directories(reachableStore.parent_path());
    if (fs::exists(store))
        fs::copy_file(store, reachableStore);
    std::ofstream(reachableStore.string() + ".lock").flush();
    store = reachableStore;
    setenv("KALVOR_REGISTRY", store.c_str(), 1);
    office.HandOver(store);
    const std::string before = ReadText(store);
    NewApp();
    app->SetLoginRunner({});
    QString boxText;
    kvtest::WhenModal(
        [&boxText](QWidget* modal) {
            auto* box = static_cast<QMessageBox*>(modal);
            boxText = box->text();
            box->buttons().first()->click();
        },
        "QMessageBox");
    ShownAppDialogs shown;
    {
        kvtest::FileAccessAs outsider(office.outsider);
        EXPECT_FALSE(app->InitInstance({}));
    }
    EXPECT_TRUE(boxText.startsWith(QString::fromUtf8("Die Einstellungen können nicht gelesen werden, Kalvor wird "
                                                     "beendet.\n\nIhr Benutzerkonto „")))
        << boxText.toStdString();
    EXPECT_TRUE(boxText.contains(QString::fromStdString("nicht Mitglied der Gruppe „" + office.group + "“")))
        << boxText.toStdString();
    EXPECT_TRUE(boxText.contains(QString::fromStdString("adduser "))) << boxText.toStdString();
    EXPECT_FALSE(boxText.contains("Zeile")) << boxText.toStdString();
    EXPECT_FALSE(shown.names.contains("CLoginDlg"));
    EXPECT_EQ(app->ExitInstance(), 0);
    ExpectNothingLeft("outside the group");
    EXPECT_EQ(ReadText(store), before);
}

TEST_F(KalvorAppTest, ATakenServerPortIsReportedAndTheStartGoesOn)
{
    const int blocker = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(blocker, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    ASSERT_EQ(bind(blocker, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(blocker, 1), 0);
    socklen_t length = sizeof address;
    ASSERT_EQ(getsockname(blocker, reinterpret_cast<sockaddr*>(&address), &length), 0);
    app->SetServerPort(ntohs(address.sin_port));

    const bool started = app->InitInstance({});
    close(blocker);
    ASSERT_TRUE(started);
    ASSERT_EQ(g_appBoxes.size(), 1u);
    EXPECT_EQ(g_appBoxes[0].message, CString("Der Serversocket konnte nicht erstellt werden."));
    EXPECT_EQ(g_appBoxes[0].systemText, CString("Die Adresse wird bereits verwendet."));
    EXPECT_EQ(g_appBoxes[0].consequence, CString("Andere Anwendungen können nicht auf dieser Datenbank arbeiten."));
    EXPECT_FALSE(g_appBoxes[0].warning);
    EXPECT_FALSE(theServerSocket.IsListening());
    EXPECT_NE(app->GetMainWnd(), nullptr);
    EXPECT_EQ(Missing(Views(db), ViewsOfUser(uid)), "");
    EXPECT_NE(ReadText(GetLogFilePath().Str()).find("Der Serversocket konnte nicht erstellt werden."), std::string::npos);
}

// Kalvor of another account on this computer (or a second one of this account) has the port and answers the
// other computers: no error box with a number and a consequence that is not true, and the port is taken
// over once that Kalvor ends. A port held by another program is still reported (above).
TEST_F(KalvorAppTest, APortServedByAnotherKalvorOnThisComputerIsTakenOverWhenItEnds)
{
    std::atomic<bool> stop{false};
    std::atomic<int> otherPort{0};
    std::thread other([&] {
        SocketTest::PollLoop loop;
        CDbServerSocket server;
        server.SetWatcher(&loop);
        otherPort = server.Listen(0) ? server.GetPort() : -1;
        while (!stop)
            loop.RunOnce(10);
        server.CloseAll();
        server.SetWatcher(nullptr);
    });
    while (otherPort == 0)
        std::this_thread::yield();
    if (otherPort < 0) {
        stop = true;
        other.join();
        FAIL() << "the other Kalvor's server does not listen";
    }
    app->SetServerPort(otherPort);

    const bool started = app->InitInstance({});
    EXPECT_TRUE(g_appBoxes.empty()) << g_appBoxes.front().message.Str();
    EXPECT_FALSE(theServerSocket.IsListening());
    EXPECT_NE(ReadText(GetLogFilePath().Str()).find("wird von einem anderen Kalvor auf diesem Computer bedient"),
              std::string::npos);

    stop = true;
    other.join();
    ASSERT_TRUE(started);
    ASSERT_TRUE(QTest::qWaitFor([&] { return theServerSocket.IsListening(); }, 15000));
    EXPECT_EQ(theServerSocket.GetPort(), otherPort.load());
    EXPECT_TRUE(g_appBoxes.empty());
}

// The start watches the dialogs before its first one: a customer window closed under a dialog waits for it.
// Run in a process of its own, where nothing else has started the watch.
TEST_F(KalvorAppTest, AfterTheStartACloseUnderADialogWaits)
{
    ASSERT_TRUE(app->InitInstance({}));
    kvtest::ExpectACloseUnderADialogWaits();
}

// The listening interface is a setting: an address that is not this computer's cannot be listened on,
// which reports as a taken port does; the loopback address serves there and nowhere else.
TEST_F(KalvorAppTest, TheServerListensOnTheInterfaceTheSettingNames)
{
    CRegistry registry;
    registry.SetKey(HKEY_LOCAL_MACHINE, kSettingsKey);
    registry.WriteString("Common", "ServerAddress", "192.0.2.1");
    ASSERT_TRUE(app->InitInstance({}));
    EXPECT_FALSE(theServerSocket.IsListening());
    ASSERT_EQ(g_appBoxes.size(), 1u);
    EXPECT_EQ(g_appBoxes[0].message, CString("Der Serversocket konnte nicht erstellt werden."));
    EXPECT_EQ(g_appBoxes[0].systemText, CString("Die angeforderte Adresse kann nicht zugewiesen werden."));

    NewApp();
    g_appBoxes.clear();
    registry.WriteString("Common", "ServerAddress", "127.0.0.1");
    ASSERT_TRUE(app->InitInstance({}));
    EXPECT_TRUE(theServerSocket.IsListening());
    EXPECT_TRUE(g_appBoxes.empty());
}

// ---- Rows of instances that ended without shut-down --------------------------------------------------------

// Only a process gone from this computer proves an instance ended. An expired row may be an instance whose
// server was away: it is removed, but the views stay for it.
TEST_F(KalvorAppTest, OnlyRowsOfEndedProcessesLetTheViewsGo)
{
    const std::string host = CUserSessions::HostName();
    const long long now = static_cast<long long>(std::time(nullptr));
    const long long expired = now - CUserSessions::kExpiry.count() - 10;
    struct Case {
        const char* name;
        std::string host;
        int pid;
        long long lastSeen;
        bool keepsViews;
        const char* rowsAfter;
    };
    // A process id that no process has: beyond the kernel's largest.
    const int deadPid = 4194304 + 7;
    const std::vector<Case> cases = {
        {"this computer, process gone", host, deadPid, now, false, "0"},
        {"other computer, not seen for longer than the expiry", "anderer-rechner", 1234, expired, true, "0"},
        {"this computer, process alive", host, static_cast<int>(getppid()), now, true, "1"},
        {"other computer, seen lately", "anderer-rechner", 1234, now, true, "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kvtest::RawConnection raw(db);
        ASSERT_TRUE(raw.Exec("DELETE FROM Sys_Sessions"));
        NewApp();
        ASSERT_TRUE(app->InitInstance({}));
        ASSERT_TRUE(raw.Exec("INSERT INTO Sys_Sessions (UID, Host, Pid, Started, LastSeen) VALUES (" +
                             std::to_string(uid) + ", '" + c.host + "', " + std::to_string(c.pid) +
                             ", '2026-01-05 08:00:00', " + std::to_string(c.lastSeen) + ")"))
            << raw.LastError();
        app->ExitInstance();
        if (c.keepsViews)
            EXPECT_EQ(Missing(Views(db), ViewsOfUser(uid)), "");
        else
            EXPECT_EQ(Present(Views(db), ViewsOfUser(uid)), "");
        EXPECT_EQ(SessionRows(), c.rowsAfter) << "a dead row is removed";
    }
}

TEST_F(KalvorAppTest, AnInstanceWhoseRowWasTakenForDeadRegistersAgain)
{
    ASSERT_TRUE(app->InitInstance({}));
    ASSERT_TRUE(app->Sessions().IsActive());
    EXPECT_FALSE(app->Sessions().Touch()) << "its row is there: nothing to make anew";
    kvtest::RawConnection(db).Exec("DELETE FROM Sys_Sessions");
    EXPECT_TRUE(app->Sessions().Touch());
    EXPECT_EQ(SessionRows(), "1");
}

// ---- Command line ------------------------------------------------------------------------------------------

TEST_F(KalvorAppTest, CommandLineSwitchesTraceAndSynchronisationDialog)
{
    struct Case {
        QStringList arguments;
        bool trace;
        bool syncDialog;
    };
    const std::vector<Case> cases = {
        {{"-v"}, true, false},
        {{"-v", "-SYNCDLG"}, false, true},
        {{" -v"}, false, false},
        {{"-V"}, false, false},
        {{"-syncdlg"}, false, true},
        {{"kunde.psn"}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        NewApp();
        // A German environment would give a decimal comma; the start must put the point back.
        const bool german = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
        if (c.syncDialog)
            kvtest::WhenModal([](QWidget* sync) { kvtest::Click(kvtest::Child<QPushButton>(sync, "ok")); },
                              "CSynchronisationDlg");
        ShownAppDialogs shown;
        ASSERT_TRUE(app->InitInstance(c.arguments));
        EXPECT_EQ(g_bTrace, c.trace);
        EXPECT_EQ(shown.names.contains("CSynchronisationDlg"), c.syncDialog);
        EXPECT_TRUE(app->GetMainWnd()->OpenDocuments().empty());
        EXPECT_STREQ(std::localeconv()->decimal_point, ".") << (german ? "after a German locale" : "");
        const std::string traceFile = GetTraceFilePath().Str();
        app->ExitInstance();
        EXPECT_FALSE(g_bTrace);
        if (c.trace) {
            const std::string trace = ReadText(traceFile);
            EXPECT_NE(trace.find("Gestzter Dezimalpunkt = . "), std::string::npos) << trace;
            EXPECT_NE(trace.find("Gestzter Dezimalpunkt Waehrung = "), std::string::npos) << trace;
        }
        fs::remove(traceFile);
    }
}

// ---- The resource file -----------------------------------------------------------------------------------

TEST_F(KalvorAppTest, WithoutResourceFileOwnIconsAndNoAboutPicture)
{
    ASSERT_TRUE(app->InitInstance({}));
    EXPECT_FALSE(app->HasResourceLibrary());
    EXPECT_FALSE(app->LoadResourceIcon(128).isNull());
    EXPECT_FALSE(app->LoadResourceIcon(130).isNull());
    EXPECT_TRUE(app->LoadResourceBitmap(182).isNull());
    EXPECT_FALSE(QApplication::windowIcon().isNull());

    bool blank = false;
    kvtest::WhenModal(
        [&blank](QWidget* about) {
            blank = kvtest::Child<QLabel>(about, "picture")->pixmap().isNull();
            static_cast<QDialog*>(about)->accept();
        },
        "CAboutDlg");
    app->GetMainWnd()->findChild<QAction*>("cmd57664")->trigger();
    EXPECT_TRUE(blank);
}

TEST_F(KalvorAppTest, TheResourceFileGivesIconsAndTheAboutPicture)
{
    const QString rcc = QLibraryInfo::path(QLibraryInfo::LibraryExecutablesPath) + "/rcc";
    if (!QFileInfo::exists(rcc))
        GTEST_SKIP() << "no resource compiler";
    const fs::path source = folder / "res";
    fs::create_directories(source / "KALVRes");
    QImage icon(32, 32, QImage::Format_ARGB32);
    icon.fill(Qt::red);
    ASSERT_TRUE(icon.save(ToQ(source / "KALVRes" / "icon128.png")));
    QImage picture(120, 60, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    ASSERT_TRUE(picture.save(ToQ(source / "KALVRes" / "bitmap182.png")));
    std::ofstream(source / "KALVRes.qrc") << "<RCC><qresource prefix=\"/\">"
                                           << "<file>KALVRes/icon128.png</file><file>KALVRes/bitmap182.png</file>"
                                           << "</qresource></RCC>\n";
    QProcess compiler;
    compiler.setWorkingDirectory(ToQ(source));
    compiler.start(rcc, {"-binary", "KALVRes.qrc", "-o", ToQ(folder / "KALVRes.rcc")});
    ASSERT_TRUE(compiler.waitForFinished(30000));
    ASSERT_EQ(compiler.exitCode(), 0) << compiler.readAllStandardError().toStdString();

    ASSERT_TRUE(app->InitInstance({}));
    EXPECT_TRUE(app->HasResourceLibrary());
    EXPECT_EQ(app->LoadResourceIcon(128).pixmap(32, 32).toImage().pixelColor(16, 16), QColor(Qt::red));
    EXPECT_NE(app->LoadResourceIcon(130).pixmap(32, 32).toImage().pixelColor(16, 16), QColor(Qt::red))
        << "an icon the file lacks is the program's own";
    QSize shown;
    kvtest::WhenModal(
        [&shown](QWidget* about) {
            shown = kvtest::Child<QLabel>(about, "picture")->pixmap().size();
            static_cast<QDialog*>(about)->accept();
        },
        "CAboutDlg");
    app->GetMainWnd()->findChild<QAction*>("cmd57664")->trigger();
    EXPECT_EQ(shown, QSize(120, 60));

    app->ExitInstance();
    EXPECT_FALSE(app->HasResourceLibrary());
    EXPECT_FALSE(QFileInfo::exists(":/KALVRes/icon128.png")) << "unloaded at the shut-down";
}

// ---- The database's schema version at the start --------------------------------------------------------

TEST_P(KalvorAppEngineTest, TheDatabaseIsBroughtUpToDateBeforeTheLoginAndANewerOneEndsTheStart)
{
    // The prepared database one script behind: the program's last script is a test script here.
    const std::string last = std::to_string(kSchemaVersion);
    const std::string newer = std::to_string(kSchemaVersion + 1);
    const fs::path scripts = folder / "db";
    fs::create_directories(scripts);
    for (const std::string& script : ListSchemaScripts(KALVOR_SCHEMA_DIR))
        if (std::stoi(fs::path(script).filename().string()) < kSchemaVersion)
            fs::copy_file(script, scripts / fs::path(script).filename());
    std::ofstream(scripts / (last + "-probe.sql")) << "CREATE TABLE Probe (n int);\n";
    setenv("KALVOR_SCHEMA", scripts.c_str(), 1);
    struct Unset {
        ~Unset() { unsetenv("KALVOR_SCHEMA"); }
    } unset;
    ASSERT_TRUE(kvtest::RawConnection(db).Exec("DELETE FROM Sys_SchemaVersion WHERE Version = " + last));

    std::string versionAtLogin;
    app->SetLoginRunner([&] {
        versionAtLogin = Scalar("SELECT MAX(Version) FROM Sys_SchemaVersion");
        return FakeLogin();
    });
    ASSERT_TRUE(app->InitInstance({}));
    EXPECT_EQ(versionAtLogin, last);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Probe"), "0") << "the script's table is there";
    EXPECT_TRUE(g_appBoxes.empty());
    app->ExitInstance();

    ASSERT_TRUE(kvtest::RawConnection(db).Exec("INSERT INTO Sys_SchemaVersion (Version, Script) VALUES (" + newer +
                                               ", 'neu.sql')"));
    NewApp();
    bool loginRan = false;
    app->SetLoginRunner([&] { return loginRan = true; });
    EXPECT_FALSE(app->InitInstance({}));
    EXPECT_FALSE(loginRan);
    ASSERT_EQ(g_appBoxes.size(), 1u);
    EXPECT_NE(g_appBoxes[0].message.Str().find("Version " + newer), std::string::npos) << g_appBoxes[0].message.Str();
    EXPECT_NE(g_appBoxes[0].message.Str().find("Version " + last), std::string::npos) << g_appBoxes[0].message.Str();
    EXPECT_EQ(app->ExitInstance(), 0);
    ExpectNothingLeft("newer database");
}

}  // namespace
