// The administrators' login on both engines: only group 1 is listed, a wrong password is refused and may
// be retried, a forced change runs until it succeeds and leaves the new password for the rest of the run,
// refused databases end the login unshown, the database password is asked for with the refusal's German
// sentence while the driver's lines go to standard error, and the administrator's rights views outlive the
// dialog.
#include "fixtures/GuiTest.h"
#include "gui/QtText.h"
#include "dblib/SQLDatabaseSec.h"
#include "dblib/SQLResultCodes.h"
#include "zelvar/app/LoginDlg.h"
#include "zelvar/app/NewPasswordDlg.h"
#include "zelvar/app/ZelvarGlobals.h"
#include "platform/Process.h"

#include "ZelvarDatabaseTest.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class LoginTest : public zvtest::ZelvarDatabaseTest {
protected:
    void SetUp() override
    {
        ZelvarDatabaseTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        theProfile.SetSavePassword(true);
        theProfile.SetPath((CaseFolder() / "buero.ini").c_str());
        ProgrammEintrag kalvor;
        kalvor.Name = "Kalvor";
        kalvor.Version = 1.0;
        kalvor.RegPath = "software\\Quorvex\\Kalvor\\Database";
        theProfile.AddProgram(kalvor);
        g_bConnected = 0;
        g_nLoginPid = 0;
        WipeLoginPassword();
    }

    // Runs the login; during it, dialog drives the login window.
    bool Login(const std::function<void(QWidget*)>& dialog)
    {
        kvtest::WhenModal(dialog, "CLoginDlg");
        return RunLogin(nullptr, [this](const CString& path) { opened = path.Str(); });
    }

    static QStringList Listed(QWidget* dialog)
    {
        QStringList names;
        auto* list = kvtest::Child<QListWidget>(dialog, "userList");
        for (int i = 0; i < list->count(); ++i)
            names << list->item(i)->text();
        return names;
    }

    std::string opened;
};

TEST_P(LoginTest, OnlyAdministratorsAreListedAndAWrongPasswordMayBeRetried)
{
    ASSERT_EQ(WatchTable(admin, "Persadr", "pid"), kResultOk);
    const kvtest::TestUser chef = AddUser({.vorname = "Erika", .nachname = "Muster", .password = "Chef-Passwort-1", .group = 1});
    AddUser({.vorname = "Anna", .nachname = "Abel", .group = 1});
    AddUser({.vorname = "Otto", .nachname = "Normal", .group = 2});

    QStringList listed;
    std::string seen;
    bool okWithoutPassword = true;
    bool stillOpen = false;
    ASSERT_TRUE(Login([&](QWidget* dialog) {
        listed = Listed(dialog);
        kvtest::Ui ui(dialog);
        EXPECT_FALSE(ui.Get("password")->isEnabled());
        ui.Choose("userList", "Muster, Erika");
        EXPECT_TRUE(ui.Get("password")->isEnabled());
        okWithoutPassword = ui.Get("ok")->isEnabled();
        kvtest::AnswerBox(QMessageBox::Ok, &seen);
        ui.Type("password", "falsch").Click("ok");
        stillOpen = dialog->isVisible();
        ui.Type("password", "Chef-Passwort-1").Click("ok");
    }));
    EXPECT_EQ(listed, QStringList({"Abel, Anna", "Muster, Erika"}));
    EXPECT_FALSE(okWithoutPassword);
    EXPECT_EQ(seen, "anmeldungBox: Sie konnten nicht angemeldet werden. Wahrscheinlich haben Sie ein falsches "
                    "Passwort eingegeben.");
    EXPECT_TRUE(stillOpen);

    EXPECT_EQ(g_nLoginPid, chef.pid);
    EXPECT_EQ(g_strLoginPassword, "Chef-Passwort-1");
    EXPECT_EQ(g_bConnected, 1);
    EXPECT_EQ(opened, "<!" + std::to_string(chef.pid));
    EXPECT_EQ(theTables.GetCount(), 1);
    EXPECT_EQ(theTables.GetPrimKey("Persadr"), "pid");
    // The dialog is gone, its connection closed, and the administrator's view of the watched table stays.
    EXPECT_NE(Scalar("SELECT COUNT(*) FROM Sec_Persadr_" + std::to_string(chef.uid)), "<none>") << raw.LastError();
}

TEST_P(LoginTest, AForcedChangeRunsUntilItSucceedsAndTheNewPasswordCounts)
{
    const kvtest::TestUser chef = AddUser({.password = "Alt-Passwort-1", .group = 1, .mustChangePassword = true});

    // One step for each run of the change dialog, in order.
    std::vector<std::function<void(QWidget*)>> steps = {
        // Given up: the login stays open without a choice.
        [](QWidget* change) { kvtest::Ui(change).Click("cancel"); },
        // The confirmation differs.
        [](QWidget* change) {
            EXPECT_TRUE(kvtest::Ui(change).Get("old")->isVisible());
            EXPECT_FALSE(kvtest::Ui(change).Get("mustChange")->isVisible());
            kvtest::Ui(change).Type("old", "Alt-Passwort-1").Type("new", "Neu-1").Type("confirm", "Neu-2").Click("ok");
            // The same as the login password, whatever the old field holds.
            kvtest::Ui(change).Type("old", "irgendwas").Type("new", "Alt-Passwort-1").Type("confirm", "Alt-Passwort-1").Click("ok");
        },
        // A wrong old password.
        [](QWidget* change) {
            kvtest::Ui(change).Type("old", "falsch").Type("new", "Neu-Passwort-2").Type("confirm", "Neu-Passwort-2").Click("ok");
        },
        [](QWidget* change) { kvtest::Ui(change).Type("old", "Alt-Passwort-1").Click("ok"); },
    };
    std::size_t step = 0;
    // The next step waits until the dialog of this one has closed: the change dialog is one object for
    // all attempts.
    std::function<void()> nextStep = [&] {
        kvtest::WhenModal(
            [&](QWidget* change) {
                const std::size_t index = step++;
                if (step < steps.size())
                    QObject::connect(static_cast<QDialog*>(change), &QDialog::finished, change, [&] { nextStep(); },
                                     Qt::SingleShotConnection);
                steps[index](change);
            },
            "CNewPasswordDlg");
    };
    kvtest::ShownBoxes boxes;
    bool clearedAfterGivingUp = false;
    nextStep();
    ASSERT_TRUE(Login([&](QWidget* dialog) {
        kvtest::Ui ui(dialog);
        ui.Choose("userList", "Muster, Erika").Type("password", "Alt-Passwort-1").Click("ok");
        clearedAfterGivingUp = kvtest::Child<QListWidget>(dialog, "userList")->selectedItems().isEmpty()
                               && !ui.Get("password")->isEnabled() && ui.Text("password").empty();
        ui.Choose("userList", "Muster, Erika").Type("password", "Alt-Passwort-1").Click("ok");
    }));
    EXPECT_TRUE(clearedAfterGivingUp);
    EXPECT_EQ(step, steps.size());
    EXPECT_EQ(boxes.seen,
              "aendernBox: Sie können sich nur anmelden, wenn Sie Ihr Passwort jetzt ändern.\n"
              "ungleichBox: Die beiden Passwörter stimmen nicht überein! Bitte geben Sie sie erneut ein.\n"
              "gleichBox: Ihr neues Passwort darf nicht Ihrem alten Passwort entsprechen!\n"
              "aendernBox: Ihr Passwort konnte nicht geändert werden. Sie haben ein falsches altes Passwort "
              "eingegeben.\n");
    EXPECT_EQ(g_nLoginPid, chef.pid);
    EXPECT_EQ(g_strLoginPassword, "Neu-Passwort-2") << "later logins of this run use the password he has now";

    CSQLDatabase inner;
    CSQLDatabaseSec layer(&inner);
    ASSERT_EQ(layer.Connect(db.dsn, db.user, db.password), kResultOk);
    bool mustChange = true;
    EXPECT_EQ(layer.Login(chef.pid, "Neu-Passwort-2", &mustChange, false), kResultOk);
    EXPECT_FALSE(mustChange);
}

TEST_P(LoginTest, RefusedDatabasesEndTheLoginUnshown)
{
    AddUser({.group = 1});
    ASSERT_TRUE(raw.Exec("UPDATE Sys_SecInfo SET CanChange = 0")) << raw.LastError();
    {
        kvtest::ShownBoxes boxes;
        EXPECT_FALSE(RunLogin(nullptr));
        EXPECT_EQ(boxes.seen, "sicherheitBox: Die Datenbank kann in Ihren Sicherheitseinstellungen nicht geändert "
                              "werden.\n");
        EXPECT_EQ(g_bConnected, 1) << "the connect itself succeeded";
    }

    g_bConnected = 0;
    theProfile.SetServer("kalvor_no_such_source");
    kvtest::ShownBoxes boxes;
    EXPECT_FALSE(RunLogin(nullptr));
    EXPECT_EQ(boxes.seen.rfind("verbindungBox: Es konnte keine Verbindung zur Datenbank hergestellt werden. ", 0), 0u)
        << boxes.seen;
    EXPECT_EQ(g_bConnected, 0);
}

// A clerk's pipe at the embedded database's -shm file: Zelvar's login names it, in its box and on standard
// error.
TEST_P(LoginTest, AClerksPipeAtTheDatabasesShmIsNamed)
{
    if (GetParam() != kvtest::Engine::SQLite)
        GTEST_SKIP() << "only the embedded engine keeps files beside the database";
    // A database nobody is connected to, whose engine files are not there yet.
    const kvtest::TestDatabase other = kvtest::CreateTestDatabase(kvtest::Engine::SQLite);
    theProfile.SetServer(CString(other.dsn));
    const std::string shm = other.file + "-shm";
    ASSERT_EQ(::mkfifo(shm.c_str(), 0660), 0);
    kvtest::ShownBoxes boxes;
    testing::internal::CaptureStderr();
    // The engine opens its -shm for reading and writing, which a pipe lets through at once: nothing here can
    // wait on it, and the login stays on the window thread.
    const bool loggedIn = RunLogin(nullptr);
    const std::string log = testing::internal::GetCapturedStderr();
    std::filesystem::remove(shm);
    kvtest::DropTestDatabase(other);
    EXPECT_FALSE(loggedIn);
    const std::string named = "'" + shm + "' ist keine gewöhnliche Datei";
    EXPECT_NE(boxes.seen.find(named), std::string::npos) << boxes.seen;
    EXPECT_NE(log.find(named), std::string::npos) << log;
    EXPECT_EQ(g_bConnected, 0);
}

// The data source points into a folder that does not exist, which the driver reports as no error of the
// driver manager, until Allow. SQLite's driver ignores passwords: this refusal stands in for a wrong one.
void PointSqliteSource(const kvtest::TestDatabase& db, const std::string& file)
{
    kvtest::RegisterDataSource(db.dsn, {{"Driver", "SQLite3"},
                                        {"Database", file},
                                        {"Timeout", "5000"},
                                        {"JournalMode", "WAL"},
                                        {"SyncPragma", "NORMAL"}});
}

TEST_P(LoginTest, ARefusedConnectAsksForTheDatabasePasswordAndStoresItOnlyWhenTicked)
{
    if (GetParam() != kvtest::Engine::SQLite)
        GTEST_SKIP() << "the refusal is made by pointing the embedded engine's data source elsewhere";
    AddUser({.group = 1});
    const std::string missing = (CaseFolder() / "fehlt" / "kalvor.db").string();

    for (const bool tick : {true, false}) {
        SCOPED_TRACE(tick ? "ticked" : "unticked");
        PointSqliteSource(db, missing);
        theProfile.SetPassword("alt");
        theProfile.SetSavePassword(!tick);
        bool shownAsPrompt = false;
        std::string reason;
        kvtest::WhenModal(
            [&](QWidget* prompt) {
                kvtest::Ui ui(prompt);
                if (ui.Get<QLabel>("reason")->isVisible())
                    reason = ui.Get<QLabel>("reason")->text().toStdString();
                shownAsPrompt = prompt->windowTitle() == "Datenbankkennwort eingeben"
                                && ui.Get<QLabel>("newLabel")->text() == "Passwort:"
                                && ui.Get<QCheckBox>("mustChange")->text() == "Kennwort verschlüsselt im Profil speichern"
                                && ui.Get<QCheckBox>("mustChange")->isChecked() && !ui.Get("old")->isVisible()
                                && !ui.Get("confirm")->isVisible();
                // Still refused: asked again.
                kvtest::WhenModal(
                    [&](QWidget* again) {
                        PointSqliteSource(db, db.file);
                        kvtest::Ui next(again);
                        if (!tick)
                            next.Click("mustChange");
                        next.Type("new", "Db-Geheim-7").Click("ok");
                    },
                    "CNewPasswordDlg");
                ui.Type("new", "erster-versuch").Click("ok");
            },
            "CNewPasswordDlg");
        ASSERT_FALSE(Login([](QWidget* dialog) { kvtest::Ui(dialog).Click("cancel"); }));
        EXPECT_TRUE(shownAsPrompt);
        // A German sentence of the refusal, so that one that no password cures is told from a wrong one; the
        // driver's lines ("[unixODBC]...") are not for the screen.
        const std::string lead = "Die Verbindung zur Datenbank kam nicht zustande:\n";
        EXPECT_EQ(reason.rfind(lead, 0), 0u) << reason;
        EXPECT_GT(reason.size(), lead.size() + 5) << reason;
        EXPECT_EQ(reason.find('['), std::string::npos) << reason;
        EXPECT_EQ(g_bConnected, 1);

        const std::string file = theProfile.GetPath().Str();
        CProgrammProfil stored;
        ASSERT_TRUE(stored.Load(file.c_str(), true));
        EXPECT_EQ(stored.GetSavePassword(), tick);
        EXPECT_EQ(stored.GetPassword(), tick ? "Db-Geheim-7" : "");
        std::ifstream in(file);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(text.find("Db-Geheim-7"), std::string::npos) << "never in the clear";
    }

    // "Abbrechen" in the prompt ends the login.
    PointSqliteSource(db, missing);
    kvtest::WhenModal([](QWidget* prompt) { kvtest::Ui(prompt).Click("cancel"); }, "CNewPasswordDlg");
    EXPECT_FALSE(RunLogin(nullptr));
    PointSqliteSource(db, db.file);
}

std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Standard error goes into a file while the object lives.
class StderrToFile {
public:
    explicit StderrToFile(const std::filesystem::path& file) : m_file(file)
    {
        std::fflush(stderr);
        m_saved = dup(STDERR_FILENO);
        const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(fd, STDERR_FILENO);
        close(fd);
    }
    ~StderrToFile() { Restore(); }
    // Ends the redirection and returns what was written.
    std::string Text()
    {
        Restore();
        return ReadFile(m_file);
    }

private:
    void Restore()
    {
        if (m_saved < 0)
            return;
        std::fflush(stderr);
        dup2(m_saved, STDERR_FILENO);
        close(m_saved);
        m_saved = -1;
    }
    std::filesystem::path m_file;
    int m_saved = -1;
};

// A server that checks passwords refuses the one the profile holds: the prompt says why in German only, and
// the driver's English lines, which name the server's internals, go to standard error in one line, where a
// desktop session's journal keeps them, never with the password. The test cluster trusts every connection,
// so a cluster of its own checks the password here.
TEST_P(LoginTest, AWrongDatabasePasswordIsToldInGermanAndTheDriversLinesGoToStandardError)
{
    if (GetParam() != kvtest::Engine::PostgreSQL)
        GTEST_SKIP() << "the embedded engine has no passwords";
    const std::filesystem::path clusterDir = CaseFolder() / "kennwort-cluster";
    const std::string script =
        (std::filesystem::path(KALVOR_SCHEMA_DIR) / ".." / "scripts" / "pg-cluster").lexically_normal().string();
    setenv("PG_CLUSTER_PASSWORD", "Richtig-7", 1);
    const RunResult started = Process::RunAndWait({script, "start", clusterDir.string()}, std::chrono::minutes(2));
    unsetenv("PG_CLUSTER_PASSWORD");
    ASSERT_TRUE(started.outcome == RunResult::Exited && started.exitCode == 0) << started.error << started.output;
    struct Stop {
        std::string script, dir;
        ~Stop() { Process::RunAndWait({script, "stop", dir}, std::chrono::minutes(1)); }
    } stop{script, clusterDir.string()};
    std::map<std::string, std::string> info;
    std::istringstream lines(ReadFile(clusterDir / "info"));
    for (std::string line; std::getline(lines, line);)
        if (const auto eq = line.find('='); eq != std::string::npos)
            info[line.substr(0, eq)] = line.substr(eq + 1);
    const std::string dsn = db.dsn + "_kennwort";
    kvtest::RegisterDataSource(dsn, {{"Driver", "PostgreSQL Unicode"},
                                     {"Servername", info["host"]},
                                     {"Port", info["port"]},
                                     {"Database", "postgres"}});
    theProfile.SetServer(dsn.c_str());
    theProfile.SetUser(info["user"].c_str());
    theProfile.SetPassword("Falsch-7");

    std::string reason;
    kvtest::WhenModal(
        [&](QWidget* prompt) {
            reason = kvtest::Ui(prompt).Get<QLabel>("reason")->text().toStdString();
            kvtest::Ui(prompt).Click("cancel");
        },
        "CNewPasswordDlg");
    StderrToFile capture(CaseFolder() / "stderr.txt");
    const bool loggedIn = RunLogin(nullptr);
    const std::string errors = capture.Text();
    EXPECT_FALSE(loggedIn);
    EXPECT_EQ(reason, "Die Verbindung zur Datenbank kam nicht zustande:\nDie Datenbank hat die Anmeldung abgelehnt: "
                      "Benutzername oder Passwort ist falsch.");
    std::vector<std::string> ours;
    std::istringstream errorLines(errors);
    for (std::string line; std::getline(errorLines, line);)
        if (line.rfind("zelvar: ", 0) == 0)
            ours.push_back(line);
    ASSERT_EQ(ours.size(), 1u) << errors;
    EXPECT_NE(ours[0].find("password authentication failed"), std::string::npos) << errors;
    EXPECT_EQ(errors.find("Falsch-7"), std::string::npos) << "never the password";
}

KALVOR_INSTANTIATE_ENGINES(LoginTest);

} // namespace
