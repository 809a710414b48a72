// The login on both engines: the user list, the right and the wrong password, the forced password
// change down to the stored hash, Cancel, a data source that cannot be used, the database-password
// prompt after a refused connect, and the change to the own database in network mode.
//
// Fixture: the prepared database with two users, Erika Muster (nothing pending) and Hans Berger, who
// must change his password; the connection values name the database; a private settings world.
#include "gui/PasswordEdit.h"
#include "gui/QtText.h"
#include "kalvor/data/AppDatabase.h"
#include "kalvor/data/ProgramLog.h"
#include "kalvor/shell/ConnectionValues.h"
#include "kalvor/shell/LoginDlg.h"
#include "kalvor/shell/MainFrame.h"
#include "kalvor/shell/Settings.h"

#include "dblib/PasswordHash.h"
#include "dblib/SQLDatabase.h"
#include "dblib/StoredPassword.h"
#include "platform/Process.h"

#include "../ShellTestSupport.h"
#include "fixtures/GuiTest.h"
#include "fixtures/LoggedInTest.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using kvtest::Describe;
using kvtest::Engine;

// The refused spellings in AWrongPasswordIsRefusedAndMayBeRetyped are variants of this password in
// capitals and with a leading blank; change them together.
constexpr const char* kMusterPassword = "Kennwort-Eins-1";
constexpr const char* kBergerPassword = "Start-Zwei-2";

// What a message box said, copied out while it was open, so that the test can compare it after the
// box is gone.
struct Box {
    QString caption;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
};

// One modal to act on: the step runs on the first active modal of its class after the step before it
// has started; a modal that its action opens is met by the next step.
struct Step {
    // Matched with QObject::inherits, so it is the class name as the meta-object spells it, and a
    // derived class matches too. It must be specific enough: "QDialog" would be met by the login
    // and by a message box alike.
    const char* className;
    // Gets the modal that matched. It may click a button that opens the next modal; the call then
    // returns only after that one has closed.
    std::function<void(QWidget*)> action;
    bool optional = false; // the script may end before it
};

// Plays the steps while it lives. A step whose modal does not come within five seconds fails the test,
// and the script then closes whatever modal is open, so that a test that goes wrong ends instead of
// waiting for a click that never comes.
class ModalScript : public QObject {
public:
    // Build the script before the call that opens the first modal: exec() and trigger() block, and
    // the steps run from the timer inside their event loops.
    explicit ModalScript(std::vector<Step> steps) : m_steps(std::move(steps))
    {
        connect(&m_timer, &QTimer::timeout, this, &ModalScript::Tick);
        m_timer.start(10);
        m_waiting.start();
    }
    // Reports a step that was still due when the modals had ended. It stays silent after a
    // timeout, which has already been reported, and when the next step is optional.
    ~ModalScript() override
    {
        if (m_next < m_steps.size() && !m_failed && !m_steps[m_next].optional)
            ADD_FAILURE() << "step " << m_next << " (" << m_steps[m_next].className << ") never ran";
    }

private:
    // Runs every 10 ms while an event loop is running, compares the active modal with the step
    // that is due, and starts at most one step per call.
    void Tick()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (m_failed) {
            // Closes one dialog per tick, the innermost first, until the blocked exec() calls have
            // returned one after another and the test can end.
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->reject();
            return;
        }
        // With the steps used up, a modal that is still open is left alone; RunLogin therefore
        // adds a closing step of its own.
        if (m_next >= m_steps.size())
            return;
        const Step& step = m_steps[m_next];
        if (modal && modal->inherits(step.className)) {
            // Counted before the action runs, because the action may not return for a while. When
            // a click on OK in the login opens an error box, the box's step has to be found while
            // the login's action is still on the stack.
            ++m_next;
            m_waiting.restart();
            // Not from this slot: a timer does not fire again while its slot runs, and the action may
            // open the modal of the next step.
            QTimer::singleShot(0, this, [action = step.action, modal = QPointer<QWidget>(modal)] {
                // The modal may have been deleted between the tick and this call; the QPointer is
                // null then and the action is left out.
                if (modal)
                    action(modal);
            });
            return;
        }
        // Only when to give up: hashing the passwords on a busy machine can take many seconds.
        if (m_waiting.elapsed() > 60000) {
            // The clock restarts with each step that is met, so the 60 seconds limit the wait for
            // one modal and not the length of the script.
            m_failed = true;
            ADD_FAILURE() << "step " << m_next << ": no modal " << step.className << " appeared; open: "
                          << (modal ? modal->metaObject()->className() : "none");
        }
    }

    std::vector<Step> m_steps;
    // Index of the step that is waited for; equal to the number of steps once all have started.
    std::size_t m_next = 0;
    // Set once and never cleared: from then on the ticks only close dialogs, and no further step
    // is played.
    bool m_failed = false;
    QTimer m_timer;
    // Time since the script began or since the last step was met.
    QElapsedTimer m_waiting;
};

// A step that answers a message box with its first button and keeps what it said.
Step BoxStep(Box* box)
{
    // The texts are read before the click, since the click ends the box. The pointer is kept in
    // the step, so the Box must outlive the script; the tests declare it before they run the
    // login.
    return {"QMessageBox", [box](QWidget* modal) {
                auto* messageBox = static_cast<QMessageBox*>(modal);
                box->caption = messageBox->windowTitle();
                box->text = messageBox->text();
                box->icon = messageBox->icon();
                messageBox->buttons().first()->click();
            }};
}

template <class T>
T* Child(QWidget* modal, const char* name)
{
    return kvtest::Child<T>(modal, name);
}

// Replaces the contents by keystrokes, so the field goes through the same changes as under a
// user's hands. The clearing matters where a dialog comes back with its last entries: without it
// the new text would be added to the old.
void Retype(QWidget* modal, const char* field, const QString& text)
{
    auto* edit = Child<CPasswordEdit>(modal, field);
    edit->clear();
    kvtest::TypeText(edit, text);
}

// The names in the order shown, so a comparison with it also checks the sorting.
QStringList Users(QWidget* login)
{
    QStringList names;
    auto* list = Child<QListWidget>(login, "userList");
    for (int i = 0; i < list->count(); ++i)
        names << list->item(i)->text();
    return names;
}

// Notes whether the watched widget was ever shown.
class ShowRecorder : public QObject {
public:
    // The parent is the watched widget in these tests, which deletes the recorder along with
    // itself.
    ShowRecorder(bool* shown, QObject* parent) : QObject(parent), m_shown(shown) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Show)
            *m_shown = true;
        // False lets the event go on to the widget; the filter only looks on.
        return false;
    }

private:
    bool* m_shown;
};

// Erika Muster is the ladder's user; the login is what these tests do, so nobody is logged in before.
class LoginDlgTest : public kvtest::LoggedInTest {
protected:
    // ByTheTest leaves the fixture's user stored but not logged in. The base keeps the person in
    // user, from which SetUp takes the pid.
    LoginDlgTest()
        : LoggedInTest({.vorname = "Erika", .nachname = "Muster", .password = kMusterPassword}, kvtest::Login::ByTheTest)
    {
    }

    void SetUp() override
    {
        LoggedInTest::SetUp();
        // A skip or a fatal failure in the base's SetUp only returns from that function, so it has
        // to be asked for here; otherwise this would go on without a database.
        if (IsSkipped() || HasFatalFailure())
            return;
        folder = CaseFolder();
        // Both places the settings could be kept in are moved into the test's folder, before the
        // settings are made anew. The registry file there is read back by the test of the database
        // password.
        setenv("KALVOR_REGISTRY", (folder / "registry").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
        // The settings are one global object shared by the tests of the process; an earlier test's
        // passwords and servers must not carry over.
        theSettings = CProgramSettings();
        ASSERT_TRUE(OpenLogFile());

        musterPid = user.pid;
        // The last argument is the pending password change: Berger's row starts with
        // MustChangePassword 1, Muster has nothing pending.
        bergerPid = AddUser(admin, "Hans", "Berger", kBergerPassword, true);

        // Only the values are set; the connection itself is opened by the login dialog, which is
        // part of what is tested.
        SetConnectDsn(db.dsn);
        SetConnectUser(db.user);
        SetConnectPassword(db.password);
        // These globals describe the running program, here on its local database with nobody
        // logged in. Tests change them, so they are set before and reset after each one.
        g_bNetworkMode = 0;
        g_nLoggedInPid = -1;
    }

    void TearDown() override
    {
        if (!IsSkipped()) {
            // The program may be on one of the other databases: it leaves before they go.
            theDatabase.Logout();
            // PostgreSQL does not drop a database that still has a connection, so the program's
            // own must be closed before the loop.
            theDatabase.Close();
            for (const kvtest::TestDatabase& other : others)
                kvtest::DropTestDatabase(other);
        }
        g_bNetworkMode = 0;
        g_nLoggedInPid = -1;
        CloseLogFile();
        // The base comes last, once the program has left the databases and its log file is closed.
        LoggedInTest::TearDown();
    }

    using LoggedInTest::AddUser;
    // Takes the connection to work on, so a second database can get users of its own. The
    // using-declaration above keeps the base's versions visible, which this one would otherwise
    // hide.
    static int AddUser(CSQLDatabase& database, const std::string& first, const std::string& last,
                       const std::string& password, bool mustChange)
    {
        return kvtest::AddUser(database, {.vorname = first, .nachname = last, .password = password,
                                          .mustChangePassword = mustChange})
            .pid;
    }

    // Another database of the engine, dropped after the test.
    kvtest::TestDatabase OtherDatabase()
    {
        // Remembered at once, so that TearDown drops the database however the test ends.
        others.push_back(kvtest::CreateTestDatabase(GetParam()));
        return others.back();
    }

    // Sys_Users.Password and MustChangePassword of the person.
    std::vector<std::string> UserRow(int pid)
    {
        // A connection of its own shows what is really stored, whatever the program's session has
        // pending. Unless exactly one row has the pid, the result is empty, so callers check the
        // size or use at() before they trust an index.
        kvtest::RawConnection raw(db);
        const auto rows = raw.Query("SELECT Password, MustChangePassword FROM Sys_Users WHERE pid = " + std::to_string(pid));
        return rows.size() == 1 ? rows.front() : std::vector<std::string>{};
    }

    // Runs the login with the steps; a login that the steps leave open is cancelled.
    int RunLogin(CLoginDlg& dlg, std::vector<Step> steps)
    {
        // Optional, because most logins end by the test's own last step. If it does run, exec()
        // returns Rejected, so a test that only looks at the user list expects Rejected and not an
        // error.
        steps.push_back({"CLoginDlg", [](QWidget* login) { static_cast<QDialog*>(login)->reject(); }, true});
        // Lives until this function returns, after exec(), so the script plays during the dialog
        // and its destructor then reports the steps that never came.
        ModalScript script(std::move(steps));
        const int result = dlg.exec();
        return result;
    }

    // The login is kept in two places, the database session's UID and the shell's pid; nobody is
    // logged in only when both are -1.
    bool NobodyLoggedIn() const { return theDatabase.GetUID() == -1 && g_nLoggedInPid == -1; }

    fs::path folder;
    // Databases made by OtherDatabase(), dropped in TearDown.
    std::vector<kvtest::TestDatabase> others;
    int musterPid = -1;
    int bergerPid = -1;
};

TEST_P(LoginDlgTest, TheRightPasswordLogsTheChosenUserIn)
{
    CLoginDlg dlg;
    bool passwordEnabledBefore = true, okEnabledBefore = true, okAfterClearing = true, passwordEnabledAfter = false;
    QStringList users;
    // The action only notes what it sees and the expectations follow after the dialog has closed,
    // so a failed one cannot leave the dialog open.
    const int result = RunLogin(dlg, {{"CLoginDlg", [&](QWidget* login) {
                                           users = Users(login);
                                           passwordEnabledBefore = Child<CPasswordEdit>(login, "password")->isEnabled();
                                           okEnabledBefore = Child<QPushButton>(login, "ok")->isEnabled();
                                           kvtest::Ui(login).Choose("userList", "Muster, Erika");
                                           passwordEnabledAfter = Child<CPasswordEdit>(login, "password")->isEnabled();
                                           // One character turns OK on and deleting it must turn
                                           // it off again, which shows that the button follows the
                                           // text and not merely the first keystroke.
                                           Retype(login, "password", "x");
                                           QTest::keyClick(Child<CPasswordEdit>(login, "password"), Qt::Key_Backspace);
                                           okAfterClearing = Child<QPushButton>(login, "ok")->isEnabled();
                                           Retype(login, "password", kMusterPassword);
                                           // Return in the field logs in: OK is the default button.
                                           QTest::keyClick(Child<CPasswordEdit>(login, "password"), Qt::Key_Return);
                                       }}});

    // Sorted by surname: Muster was stored first but is listed second.
    EXPECT_EQ(users, (QStringList{"Berger, Hans", "Muster, Erika"}));
    EXPECT_FALSE(passwordEnabledBefore);
    EXPECT_FALSE(okEnabledBefore);
    EXPECT_TRUE(passwordEnabledAfter);
    EXPECT_FALSE(okAfterClearing);
    ASSERT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(g_nLoggedInPid, musterPid);
    EXPECT_EQ(dlg.m_nPid, musterPid);
    EXPECT_EQ(dlg.m_strLoginPassword, kMusterPassword);
    kvtest::RawConnection raw(db);
    // The session's UID and the person's pid are two different numbers, so the expected UID is
    // looked up in Sys_Users by the pid.
    EXPECT_EQ(std::to_string(theDatabase.GetUID()),
              raw.Scalar("SELECT UID FROM Sys_Users WHERE pid = " + std::to_string(musterPid)));
}

TEST_P(LoginDlgTest, AWrongPasswordIsRefusedAndMayBeRetyped)
{
    // Passwords are compared exactly: the right one in other letters is wrong.
    const char* wrong[] = {"falsch", "KENNWORT-EINS-1", " Kennwort-Eins-1"};
    // Each spelling gets a new dialog, because a round ends with the right password and an
    // accepted login.
    for (const char* password : wrong) {
        SCOPED_TRACE(password);
        CLoginDlg dlg;
        Box box;
        bool stillChosen = false, textSelected = false, loggedOut = false;
        const int result = RunLogin(dlg, {{"CLoginDlg",
                                           [&](QWidget* login) {
                                               kvtest::Ui(login).Choose("userList", "Muster, Erika");
                                               Retype(login, "password", QString::fromUtf8(password));
                                               kvtest::Ui(login).Click("ok");
                                           }},
                                          BoxStep(&box),
                                          {"CLoginDlg", [&](QWidget* login) {
                                               // The same dialog as in the first step, active again
                                               // once the box has closed; the user only has to type
                                               // the password again, not choose the name.
                                               auto* list = Child<QListWidget>(login, "userList");
                                               auto* edit = Child<CPasswordEdit>(login, "password");
                                               stillChosen = list->currentItem() && list->currentItem()->isSelected()
                                                   && list->currentItem()->text() == "Muster, Erika";
                                               textSelected = edit->selectedText() == edit->text() && !edit->text().isEmpty();
                                               loggedOut = NobodyLoggedIn();
                                               Retype(login, "password", kMusterPassword);
                                               kvtest::Ui(login).Click("ok");
                                           }}});
        EXPECT_EQ(box.caption, "Anmeldung fehlgeschlagen");
        EXPECT_EQ(box.text, "Sie konnten nicht angemeldet werden. Wahrscheinlich haben Sie ein falsches Passwort eingegeben.");
        EXPECT_EQ(box.icon, QMessageBox::Critical);
        EXPECT_TRUE(stillChosen);
        EXPECT_TRUE(textSelected) << "the typed text is selected for retyping";
        EXPECT_TRUE(loggedOut);
        EXPECT_EQ(result, QDialog::Accepted) << "the right password after a wrong one";
        EXPECT_EQ(g_nLoggedInPid, musterPid);
        // Undo the successful login, so the next spelling starts with nobody logged in and its
        // loggedOut check means something.
        theDatabase.Logout();
        g_nLoggedInPid = -1;
    }
}

TEST_P(LoginDlgTest, AForcedChangeStoresTheNewPasswordAsAHash)
{
    const std::vector<std::string> before = UserRow(bergerPid);
    ASSERT_EQ(before.size(), 2u);
    ASSERT_EQ(before[1], "1");
    // Letters outside ASCII, so the check of the stored hash also covers the way from the field's
    // text to UTF-8 bytes.
    const QString fresh = QStringLiteral("Neu-Grüße-3");

    CLoginDlg dlg;
    QString caption;
    bool oldShown = false, confirmShown = false, mustChangeShown = true, importShown = true;
    Box sameAsOld, wrongOld;
    std::vector<std::string> afterRefusal;
    QString shownAgain;
    CSQLDatabaseSec* layer = &theDatabase;
    short pendingSelect = 0;
    // The steps follow the dialogs as they appear: OK in the login opens the password change, each
    // refusal shows a box, and after each box the change dialog comes back. The login's exec()
    // returns only when the third attempt has succeeded.
    const int result = RunLogin(
        dlg, {{"CLoginDlg",
               [&](QWidget* login) {
                   kvtest::Ui(login).Choose("userList", "Berger, Hans");
                   Retype(login, "password", kBergerPassword);
                   kvtest::Ui(login).Click("ok");
               }},
              {"CNewPasswordDlg",
               [&](QWidget* change) {
                   caption = change->windowTitle();
                   oldShown = Child<CPasswordEdit>(change, "old")->isVisible();
                   confirmShown = Child<CPasswordEdit>(change, "confirm")->isVisible();
                   mustChangeShown = Child<QCheckBox>(change, "mustChange")->isVisible();
                   importShown = Child<QPushButton>(change, "import")->isVisible();
                   // Logged in, but nothing may be done before the change.
                   CResultset rows;
                   // The password was right, so a session exists, but it must refuse work while
                   // the change is pending: the call gives -2 here, and the same query gives 0 at
                   // the end of the test.
                   pendingSelect = layer->Select("Persadr", "pid", "", "", &rows);
                   // First refusal: the old password is right, but the new one equals it.
                   Retype(change, "old", kBergerPassword);
                   Retype(change, "new", kBergerPassword);
                   Retype(change, "confirm", kBergerPassword);
                   kvtest::Ui(change).Click("ok");
               }},
              BoxStep(&sameAsOld),
              {"CNewPasswordDlg",
               [&](QWidget* change) {
                   // Read while the dialog is open again, before anything else is tried, so an
                   // equal row proves that the first attempt wrote neither the password nor the
                   // flag.
                   afterRefusal = UserRow(bergerPid);
                   shownAgain = Child<CPasswordEdit>(change, "new")->GetPassword();
                   // Second refusal: the new password is acceptable now and only the old one is
                   // wrong, so the answer has to come from the check of the old password.
                   Retype(change, "old", "Falsch-9");
                   Retype(change, "new", fresh);
                   Retype(change, "confirm", fresh);
                   kvtest::Ui(change).Click("ok");
               }},
              BoxStep(&wrongOld),
              {"CNewPasswordDlg", [&](QWidget* change) {
                   // Only the old password is typed again; "new" and "confirm" still hold the
                   // entries of the second attempt, and without them this last attempt could not
                   // succeed.
                   Retype(change, "old", kBergerPassword);
                   kvtest::Ui(change).Click("ok");
               }}});

    EXPECT_EQ(caption, QStringLiteral("Sie müssen Ihr Passwort ändern"));
    EXPECT_TRUE(oldShown);
    EXPECT_TRUE(confirmShown);
    EXPECT_FALSE(mustChangeShown);
    EXPECT_FALSE(importShown);
    EXPECT_EQ(pendingSelect, -2);

    EXPECT_EQ(sameAsOld.caption, QStringLiteral("Passwort ändern"));
    EXPECT_EQ(sameAsOld.text, "Ihr neues Passwort darf nicht Ihrem alten Passwort entsprechen!");
    EXPECT_EQ(sameAsOld.icon, QMessageBox::Critical);
    EXPECT_EQ(afterRefusal, before) << "refused before the database is asked";
    EXPECT_EQ(shownAgain, kBergerPassword) << "the same dialog shows the last entries again";
    EXPECT_EQ(wrongOld.caption, "Fehler");
    EXPECT_EQ(wrongOld.text, "Ihr Passwort konnte nicht geändert werden. Sie haben ein falsches altes Passwort eingegeben.");

    ASSERT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(g_nLoggedInPid, bergerPid);
    EXPECT_EQ(dlg.m_strLoginPassword, ToCString(fresh));
    const std::vector<std::string> after = UserRow(bergerPid);
    ASSERT_EQ(after.size(), 2u);
    // rfind with position 0 finds the text only at the very beginning, so this checks the prefix
    // of the stored hash.
    EXPECT_EQ(after[0].rfind("$argon2id$", 0), 0u) << after[0];
    EXPECT_NE(after[0], before[0]);
    EXPECT_TRUE(VerifyUserPassword(after[0], fresh.toStdString()));
    // The flag goes back to 0 with the change, so the next login is not asked again.
    EXPECT_EQ(after[1], "0");
    CResultset rows;
    EXPECT_EQ(theDatabase.Select("Persadr", "pid", "", "", &rows), 0) << "the change is done, work may begin";
}

TEST_P(LoginDlgTest, CancelEndsWithNobodyLoggedIn)
{
    // What the user does once the login is in front again: give up, or log in as somebody else.
    enum class Then { Cancel, OtherUser };
    struct Case {
        const char* name;
        bool giveUpChange; // Berger logs in and cancels the forced change first
        Then then;
    };
    const Case cases[] = {
        {"cancel at once", false, Then::Cancel},
        {"cancel after giving up the change", true, Then::Cancel},
        {"another user after giving up the change", true, Then::OtherUser},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CLoginDlg dlg;
        Box box;
        bool cleared = false, pending = false;
        std::vector<Step> steps;
        // These steps come first when the change is given up: Berger's login opens the change
        // dialog, its Cancel brings the box, and the login comes back for the step added below.
        if (c.giveUpChange) {
            steps.push_back({"CLoginDlg", [&](QWidget* login) {
                                 kvtest::Ui(login).Choose("userList", "Berger, Hans");
                                 Retype(login, "password", kBergerPassword);
                                 kvtest::Ui(login).Click("ok");
                             }});
            steps.push_back({"CNewPasswordDlg", [](QWidget* change) { kvtest::Ui(change).Click("cancel"); }});
            steps.push_back(BoxStep(&box));
        }
        steps.push_back({"CLoginDlg", [&](QWidget* login) {
                             auto* edit = Child<CPasswordEdit>(login, "password");
                             cleared = Child<QListWidget>(login, "userList")->selectedItems().isEmpty()
                                 && edit->text().isEmpty() && !edit->isEnabled();
                             // Noted before this step acts, since both Cancel and another user's
                             // login end Berger's session.
                             pending = theDatabase.GetUID() != -1;
                             if (c.then == Then::Cancel) {
                                 kvtest::Ui(login).Click("cancel");
                                 return;
                             }
                             kvtest::Ui(login).Choose("userList", "Muster, Erika");
                             Retype(login, "password", kMusterPassword);
                             kvtest::Ui(login).Click("ok");
                         }});
        const int result = RunLogin(dlg, std::move(steps));

        if (c.giveUpChange) {
            EXPECT_EQ(box.caption, "Fehler");
            EXPECT_EQ(box.text, QStringLiteral("Sie können sich nur anmelden, wenn Sie Ihr Passwort jetzt ändern."));
            EXPECT_TRUE(cleared) << "no selection, the password field empty and disabled";
            EXPECT_TRUE(pending) << "the user stays logged in with the change pending until the dialog ends";
            // Giving up leaves the requirement in the database; Berger is asked again at the next
            // login.
            EXPECT_EQ(UserRow(bergerPid).at(1), "1");
        }
        if (c.then == Then::Cancel) {
            EXPECT_EQ(result, QDialog::Rejected);
            EXPECT_TRUE(NobodyLoggedIn());
        } else {
            EXPECT_EQ(result, QDialog::Accepted);
            EXPECT_EQ(g_nLoggedInPid, musterPid);
            CResultset rows;
            // Berger's pending change must not stick to the session: after Muster logs in, the
            // same query that a pending change blocks succeeds.
            EXPECT_EQ(theDatabase.Select("Persadr", "pid", "", "", &rows), 0);
        }
        theDatabase.Logout();
        g_nLoggedInPid = -1;
    }
}

TEST_P(LoginDlgTest, ADataSourceThatCannotBeUsedEndsTheLogin)
{
    // The empty database stands for a data source that reaches a database without the program's tables.
    const kvtest::TestDatabase empty = OtherDatabase();
    struct Case {
        const char* name;
        std::string dsn;
        const char* reason; // part of the text behind the message
    };
    // The two cases fail at different stages: the first name is unknown to the driver manager, so
    // no connection comes about; the second connects and then misses Sys_Tables.
    const Case cases[] = {
        {"unknown data source", "KALV_NICHT_VORHANDEN", "Data source name not found"},
        {"no database of the program", empty.dsn, "Sys_Tables"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetConnectDsn(c.dsn);
        CLoginDlg dlg;
        Box box;
        bool loginShown = false;
        // Installed before exec(), so even a login window that came up only briefly would be
        // noticed.
        dlg.installEventFilter(new ShowRecorder(&loginShown, &dlg));
        int result = -1;
        {
            // The block ends the script before the expectations, so a box that never came is
            // reported first.
            ModalScript script({BoxStep(&box)});
            result = dlg.exec();
        }
        EXPECT_EQ(result, QDialog::Rejected);
        EXPECT_FALSE(loginShown);
        EXPECT_EQ(box.caption, "Fehler");
        EXPECT_EQ(box.icon, QMessageBox::Critical);
        const QString prefix = "Es konnte keine Verbindung zur Datenbank hergestellt werden. ";
        EXPECT_TRUE(box.text.startsWith(prefix)) << box.text.toStdString();
        EXPECT_TRUE(box.text.contains(c.reason)) << box.text.toStdString();
        EXPECT_TRUE(NobodyLoggedIn());
    }
}

// A clerk's link at the embedded database's -wal file: the login names it in its box and in the log before
// the engine opens anything, instead of a missing table.
TEST_P(LoginDlgTest, AClerksLinkAtTheDatabasesWalIsNamedInTheBoxAndTheLog)
{
    if (GetParam() != Engine::SQLite)
        GTEST_SKIP() << "only the embedded engine keeps files beside the database";
    // A database nobody is connected to, whose engine files are not there yet: without the check its engine
    // would write the log through the link and the login would report its missing tables.
    const kvtest::TestDatabase other = OtherDatabase();
    const std::string wal = other.file + "-wal";
    // symlink_status looks at the name itself and does not follow it, so a dangling link left
    // there would count as existing as well.
    ASSERT_FALSE(fs::exists(fs::symlink_status(wal)));
    fs::create_directories(folder / "anderswo");
    // The target's folder exists but the target file does not, so an engine that followed the link
    // would create it there; the empty folder at the end proves that this did not happen.
    fs::create_symlink(folder / "anderswo" / "Kalvor.db-wal", wal);
    SetConnectDsn(other.dsn);
    CLoginDlg dlg;
    Box box;
    int result = -1;
    {
        ModalScript script({BoxStep(&box)});
        result = dlg.exec();
    }
    // Removes the link and not what it points to, and does so before the expectations, so the
    // database's files are in order again whatever they find.
    fs::remove(wal);
    EXPECT_EQ(result, QDialog::Rejected);
    const std::string named = "'" + wal + "' ist keine gewöhnliche Datei, sondern ein Verweis";
    EXPECT_TRUE(box.text.toStdString().find(named) != std::string::npos) << box.text.toStdString();
    EXPECT_FALSE(box.text.contains("Sys_Tables")) << box.text.toStdString();
    const std::string log = shelltest::ReadText(GetLogFilePath().Str());
    EXPECT_NE(log.find(named), std::string::npos) << log;
    EXPECT_TRUE(fs::is_empty(folder / "anderswo")) << "nothing written where the link leads";
    EXPECT_TRUE(NobodyLoggedIn());
}

// Makes the test database refuse new connections and accept them again. PostgreSQL closes the
// database to connections, through a connection to another database (control); SQLite's driver
// ignores passwords, so there the data source points into a folder that does not exist.
class Refusal {
public:
    // Keeps references only, so both databases must outlive the object.
    Refusal(const kvtest::TestDatabase& db, const kvtest::TestDatabase& control) : m_db(db), m_control(control) {}
    // Gives the database back when a test leaves early; a database still closed to connections
    // would also be closed to the checks and tests that follow.
    ~Refusal() { Allow(); }

    void Refuse()
    {
        m_refused = true;
        if (m_db.engine == Engine::PostgreSQL) {
            // Held open until Allow(): once the database refuses connections, the way back leads
            // only through a session that is already somewhere else.
            m_raw = std::make_unique<kvtest::RawConnection>(m_control);
            EXPECT_TRUE(m_raw->Exec("ALTER DATABASE " + m_db.name + " ALLOW_CONNECTIONS false")) << m_raw->LastError();
        } else {
            // SQLite creates a missing file but not a missing folder, so opening this path fails.
            RegisterSqlite((fs::path(m_db.file).parent_path() / "fehlt" / "kalvor.db").string());
        }
    }

    void Allow()
    {
        // May be called more than once: from a step, after the login, and from the destructor;
        // only the first call after a refusal does anything.
        if (!m_refused)
            return;
        m_refused = false;
        if (m_db.engine == Engine::PostgreSQL) {
            EXPECT_TRUE(m_raw->Exec("ALTER DATABASE " + m_db.name + " ALLOW_CONNECTIONS true")) << m_raw->LastError();
            m_raw.reset();
        } else {
            RegisterSqlite(m_db.file);
        }
    }

private:
    // Registers the same data source name again with another file, so the program's connection
    // values stay as they are while the target changes.
    void RegisterSqlite(const std::string& file)
    {
        kvtest::RegisterDataSource(m_db.dsn, {{"Driver", "SQLite3"},
                                              {"Database", file},
                                              {"Timeout", "5000"},
                                              {"JournalMode", "WAL"},
                                              {"SyncPragma", "NORMAL"}});
    }

    const kvtest::TestDatabase& m_db;
    const kvtest::TestDatabase& m_control;
    std::unique_ptr<kvtest::RawConnection> m_raw;
    // True from Refuse() until the matching Allow().
    bool m_refused = false;
};

TEST_P(LoginDlgTest, ARefusedConnectAsksForTheDatabasePasswordAndKeepsItScrambled)
{
    const QString typed = QStringLiteral("Db-Geheim-7");
    // PostgreSQL needs a second database to send the commands from; on SQLite the control is not
    // used, so the test's own database fills the place.
    const kvtest::TestDatabase control = GetParam() == Engine::PostgreSQL ? OtherDatabase() : db;
    struct Case {
        const char* name;
        int networkMode;
        // Whether the user answers the prompt with a password or cancels it.
        bool answer;
    };
    const Case cases[] = {
        {"local database", 0, true},
        {"network database", 1, true},
        {"cancelled", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each round starts without a connection, with blank settings, and with the original
        // password, which replaces the one typed in the round before.
        theDatabase.Close();
        theSettings = CProgramSettings();
        g_bNetworkMode = c.networkMode;
        SetConnectPassword(db.password);
        Refusal refusal(db, control);
        refusal.Refuse();

        CLoginDlg dlg;
        QString caption, label, reason, shownAgain;
        bool oldShown = true, confirmShown = true, mustChangeShown = true, importShown = false;
        bool okBefore = true, okAfterOne = false, okAgain = false, ownDatabaseOffered = false;
        QStringList users;
        std::vector<Step> steps;
        if (!c.answer) {
            steps.push_back({"CNewPasswordDlg", [](QWidget* prompt) { kvtest::Ui(prompt).Click("cancel"); }});
        } else {
            steps.push_back({"CNewPasswordDlg", [&](QWidget* prompt) {
                                 caption = prompt->windowTitle();
                                 label = Child<QLabel>(prompt, "newLabel")->text();
                                 reason = Child<QLabel>(prompt, "reason")->text();
                                 oldShown = Child<CPasswordEdit>(prompt, "old")->isVisible();
                                 confirmShown = Child<CPasswordEdit>(prompt, "confirm")->isVisible();
                                 mustChangeShown = Child<QCheckBox>(prompt, "mustChange")->isVisible();
                                 importShown = Child<QPushButton>(prompt, "import")->isVisible();
                                 okBefore = Child<QPushButton>(prompt, "ok")->isEnabled();
                                 // Typed in two parts to look at OK after a single character. The
                                 // rest goes in with TypeText, since Retype would clear the first
                                 // letter again.
                                 Retype(prompt, "new", typed.left(1));
                                 okAfterOne = Child<QPushButton>(prompt, "ok")->isEnabled();
                                 kvtest::TypeText(Child<CPasswordEdit>(prompt, "new"), typed.mid(1));
                                 kvtest::Ui(prompt).Click("ok"); // still refused: asked again
                             }});
            steps.push_back({"CNewPasswordDlg", [&](QWidget* prompt) {
                                 shownAgain = Child<CPasswordEdit>(prompt, "new")->GetPassword();
                                 okAgain = Child<QPushButton>(prompt, "ok")->isEnabled();
                                 // Lifted just before the click, so the second attempt connects
                                 // with the password already in the field, which was not typed
                                 // again.
                                 refusal.Allow();
                                 kvtest::Ui(prompt).Click("ok");
                             }});
            // Appears only after the connection has succeeded. The step merely reads the window;
            // the step that RunLogin adds then cancels it.
            steps.push_back({"CLoginDlg", [&](QWidget* login) {
                                 users = Users(login);
                                 ownDatabaseOffered = Child<QPushButton>(login, "eigeneDatenbank")->isVisible();
                             }});
        }
        const int result = RunLogin(dlg, std::move(steps));
        // Needed by the cancelled round, where no step lifted the refusal; in the others this does
        // nothing.
        refusal.Allow();

        if (!c.answer) {
            EXPECT_EQ(result, QDialog::Rejected);
            // A cancelled prompt leaves no trace: nothing is kept in the settings, and the
            // connection still has the password it had before.
            EXPECT_TRUE(theSettings.Database.Password.IsEmpty());
            EXPECT_EQ(GetConnectPassword(), CString(db.password));
            EXPECT_TRUE(NobodyLoggedIn());
            continue;
        }
        EXPECT_EQ(caption, "Datenbankkennwort eingeben");
        EXPECT_EQ(label, "Passwort:");
        EXPECT_TRUE(reason.startsWith("Die Verbindung zur Datenbank kam nicht zustande:\n")) << reason.toStdString();
        EXPECT_GT(reason.size(), 45) << "a German sentence of the refusal follows";
        // ODBC drivers put their name in square brackets before a message, so a bracket would mean
        // that such a line had reached the user.
        EXPECT_FALSE(reason.contains(QLatin1Char('['))) << "no driver's line: " << reason.toStdString();
        EXPECT_FALSE(oldShown);
        EXPECT_FALSE(confirmShown);
        EXPECT_FALSE(mustChangeShown);
        EXPECT_TRUE(importShown);
        EXPECT_FALSE(okBefore);
        EXPECT_TRUE(okAfterOne);
        EXPECT_EQ(shownAgain, typed);
        EXPECT_TRUE(okAgain);
        EXPECT_EQ(users, (QStringList{"Berger, Hans", "Muster, Erika"}));
        EXPECT_EQ(ownDatabaseOffered, c.networkMode == 1);

        // The password is the connection's now, and the settings keep it in the stored form only.
        EXPECT_EQ(GetConnectPassword(), ToCString(typed));
        // The mode decides where the password is kept: in network mode 1 under Remote, in mode 0
        // under Database. The other entry must not receive it.
        const CString& stored = c.networkMode ? theSettings.Remote.Password : theSettings.Database.Password;
        const CString& other = c.networkMode ? theSettings.Database.Password : theSettings.Remote.Password;
        EXPECT_EQ(DecodeStoredPassword(stored), ToCString(typed));
        EXPECT_NE(stored.Str(), typed.toStdString());
        EXPECT_NE(DecodeStoredPassword(other), ToCString(typed));
        // Written to the machine store by the successful connect, never in the clear, and never logged.
        const std::string store = shelltest::ReadText(folder / "registry");
        // The file must hold the encoded form, which proves that the password was saved, while the
        // typed text must not occur in it.
        EXPECT_NE(store.find(stored.Str()), std::string::npos);
        EXPECT_EQ(store.find(typed.toStdString()), std::string::npos);
        EXPECT_EQ(shelltest::ReadText(GetLogFilePath().Str()).find(typed.toStdString()), std::string::npos);
    }
}

// A server that checks passwords refuses the one the settings hold: the prompt says why in German only, and
// the driver's English lines, which name the server's internals, are in the program's log for whoever has to
// look into it. The test cluster trusts every connection, so a cluster of its own checks the password here.
TEST_P(LoginDlgTest, AWrongDatabasePasswordIsToldInGermanAndTheDriversLinesAreLogged)
{
    if (GetParam() != Engine::PostgreSQL)
        GTEST_SKIP() << "the embedded engine has no passwords";
    const fs::path clusterDir = folder / "kennwort-cluster";
    const std::string script =
        (fs::path(KALVOR_SCHEMA_DIR) / ".." / "scripts" / "pg-cluster").lexically_normal().string();
    // Handed to the script through the environment it inherits, and taken out again right after
    // the start so that later child processes do not get it.
    setenv("PG_CLUSTER_PASSWORD", "Richtig-7", 1);
    const RunResult started = Process::RunAndWait({script, "start", clusterDir.string()}, std::chrono::minutes(2));
    unsetenv("PG_CLUSTER_PASSWORD");
    ASSERT_TRUE(started.outcome == RunResult::Exited && started.exitCode == 0) << started.error << started.output;
    // Stops the server however the test ends, including at a failed assertion; it is created only
    // after the start has succeeded.
    struct Stop {
        std::string script, dir;
        ~Stop() { Process::RunAndWait({script, "stop", dir}, std::chrono::minutes(1)); }
    } stop{script, clusterDir.string()};
    std::map<std::string, std::string> info;
    std::istringstream lines(shelltest::ReadText(clusterDir / "info"));
    // The script leaves its connection values as lines of the form name=value. Each is split at
    // its first '=', so a value may contain another one; lines without any are passed over.
    for (std::string line; std::getline(lines, line);)
        if (const auto eq = line.find('='); eq != std::string::npos)
            info[line.substr(0, eq)] = line.substr(eq + 1);
    // A name of its own, so the data source of the test's database stays as registered.
    const std::string dsn = db.dsn + "_kennwort";
    kvtest::RegisterDataSource(dsn, {{"Driver", "PostgreSQL Unicode"},
                                     {"Servername", info["host"]},
                                     {"Port", info["port"]},
                                     {"Database", "postgres"}});
    SetConnectDsn(dsn);
    SetConnectUser(info["user"]);
    // Differs from the password the cluster was started with, so the server itself refuses the
    // login, not an unreachable address.
    SetConnectPassword("Falsch-7");

    QString reason;
    CLoginDlg dlg;
    // The reason stands in the prompt from its first appearance, so one look and a Cancel are
    // enough.
    const int result = RunLogin(dlg, {{"CNewPasswordDlg", [&](QWidget* prompt) {
                                           reason = Child<QLabel>(prompt, "reason")->text();
                                           kvtest::Ui(prompt).Click("cancel");
                                       }}});
    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_EQ(reason, "Die Verbindung zur Datenbank kam nicht zustande:\nDie Datenbank hat die Anmeldung abgelehnt: "
                      "Benutzername oder Passwort ist falsch.");
    const std::string log = shelltest::ReadText(GetLogFilePath().Str());
    // The server's own words must be in the log, though the prompt showed only the German
    // sentence.
    EXPECT_NE(log.find("password authentication failed"), std::string::npos) << log;
    EXPECT_EQ(log.find("Falsch-7"), std::string::npos) << "never the password";
}

// A server where nothing listens (a loopback port held bound, never listening) is reported as such, with
// the choices of the database choice, and never answered with the database-password prompt.
TEST_P(LoginDlgTest, AServerThatIsNotThereIsReportedAndNeverTakenForAWrongPassword)
{
    // Close-on-exec keeps the socket out of child processes, which would otherwise hold the port
    // beyond the close at the end.
    const int holder = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Zeroed, so the port is 0 and bind picks a free one; getsockname then reads back which. A
    // port that is bound but not listening refuses connections, and no other process can take it
    // meanwhile.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(holder, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::getsockname(holder, reinterpret_cast<sockaddr*>(&address), &length), 0);
    // The socket address holds the port in network byte order, so it is converted before it is
    // written as text.
    const std::string port = std::to_string(ntohs(address.sin_port));
    kvtest::RegisterDataSource("KALV_SERVER_TOT", {{"Driver", "PostgreSQL Unicode"},
                                                   {"Servername", "127.0.0.1"},
                                                   {"Port", port},
                                                   {"Database", "kalvor"}});
    // These are the values of the local database, kept apart from the connection values in use.
    // They are what the "local" button switches to.
    SetDatabaseServer(db.dsn);
    SetDatabaseUser(db.user);
    SetDatabasePassword(db.password);

    const struct Case {
        const char* name;
        int networkMode;
        bool workLocally;
        // In alphabetical order, because the captions found are sorted before the comparison; the
        // order of the buttons in a box depends on the platform's style.
        QStringList buttons;
    } cases[] = {
        {"network database, on with the local one", 1, true, {"Kalvor beenden", "Zur lokalen Datenbank verbinden"}},
        {"network database, quit", 1, false, {"Kalvor beenden", "Zur lokalen Datenbank verbinden"}},
        {"local database on a server", 0, false, {"Kalvor beenden"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        theDatabase.Close();
        g_bNetworkMode = c.networkMode;
        // Set again in each round, because going on with the local database replaces the
        // connection values.
        SetConnectDsn("KALV_SERVER_TOT");
        SetConnectUser("netz");
        SetConnectPassword("fern-geheim");

        CLoginDlg dlg;
        QString text;
        QStringList buttons, users;
        bool ownDatabaseOffered = true;
        std::vector<Step> steps;
        steps.push_back({"QMessageBox", [&](QWidget* modal) {
                             auto* box = static_cast<QMessageBox*>(modal);
                             text = box->text();
                             for (QAbstractButton* button : box->buttons())
                                 buttons << button->text();
                             buttons.sort();
                             // The buttons are clicked by object name; "local" is offered in
                             // network mode only, so the local case can only quit.
                             kvtest::Ui(box).Click(c.workLocally ? "local" : "quit");
                         }});
        if (c.workLocally)
            steps.push_back({"CLoginDlg", [&](QWidget* login) {
                                 users = Users(login);
                                 ownDatabaseOffered = Child<QPushButton>(login, "eigeneDatenbank")->isVisible();
                             }});
        const int result = RunLogin(dlg, std::move(steps));

        // Rejected in all three cases: "quit" ends the login directly, and after "local" the login
        // opens but is cancelled by the step that RunLogin adds.
        EXPECT_EQ(result, QDialog::Rejected);
        EXPECT_TRUE(text.startsWith("Der Datenbankserver ist nicht erreichbar.\n\n")) << text.toStdString();
        EXPECT_TRUE(text.contains("127.0.0.1")) << "the driver's own text follows: " << text.toStdString();
        EXPECT_EQ(buttons, c.buttons);
        if (c.workLocally) {
            EXPECT_EQ(users, (QStringList{"Berger, Hans", "Muster, Erika"}));
            EXPECT_FALSE(ownDatabaseOffered);
            // Going on locally changes the connection values themselves, name and mode alike; the
            // offer of the own database disappears with network mode.
            EXPECT_EQ(GetDsnName(), CString(db.dsn));
            EXPECT_EQ(g_bNetworkMode, 0);
        } else {
            EXPECT_EQ(GetDsnName(), "KALV_SERVER_TOT");
            EXPECT_TRUE(NobodyLoggedIn());
        }
        // The password prompt would have been the only way for a Remote password to get into the
        // freshly made settings.
        EXPECT_TRUE(theSettings.Remote.Password.IsEmpty()) << "no password was asked for";
    }
    ::close(holder);
}

TEST_P(LoginDlgTest, TheOwnDatabaseReplacesTheNetworkDatabase)
{
    const kvtest::TestDatabase local = OtherDatabase();
    int lenaPid = -1;
    {
        // The administrator's connection lives in this block only, so it is closed before the
        // program connects to the same database.
        CSQLDatabase localAdmin;
        ASSERT_EQ(localAdmin.Connect(local.dsn, local.user, local.password), 0) << Describe(localAdmin);
        kvtest::PrepareFromScripts(localAdmin);
        // A user the network database does not have, so the list shows at a glance which database
        // the login is reading.
        lenaPid = AddUser(localAdmin, "Lena", "Lokal", "Lokal-4", false);
    }
    SetDatabaseServer(local.dsn);
    SetDatabaseUser(local.user);
    SetDatabasePassword(local.password);
    g_bNetworkMode = 1;

    CLoginDlg dlg;
    bool offered = false, hiddenAfter = false, awayFromPassword = false;
    QStringList networkUsers, afterNo, localUsers;
    QRect listOffered, passwordOffered, listAfter, passwordAfter;
    std::vector<QString> questions;
    std::vector<bool> defaultNo;
    // Makes the step that answers one question: it notes the text and whether "Nein" is the
    // default, then clicks the given button. The button is captured by value, since the step runs
    // long after this call; the two lists belong to the test and are captured by reference.
    const auto answer = [&questions, &defaultNo](QMessageBox::StandardButton button) {
        return Step{"QMessageBox", [&questions, &defaultNo, button](QWidget* modal) {
                        auto* box = static_cast<QMessageBox*>(modal);
                        questions.push_back(box->windowTitle() + ": " + box->text());
                        defaultNo.push_back(box->defaultButton() == box->button(QMessageBox::No));
                        box->button(button)->click();
                    }};
    };
    // Position and size in the login's own coordinates, so widgets with different parents can be
    // compared.
    const auto place = [](QWidget* login, const char* name) {
        auto* widget = Child<QWidget>(login, name);
        return QRect(widget->mapTo(login, QPoint(0, 0)), widget->size());
    };
    const int result = RunLogin(
        dlg, {{"CLoginDlg",
               [&](QWidget* login) {
                   auto* button = Child<QPushButton>(login, "eigeneDatenbank");
                   offered = button->isVisible();
                   auto* field = Child<QWidget>(login, "password");
                   const QRect password(field->mapTo(login, QPoint(0, 0)), field->size());
                   const QRect own(button->mapTo(login, QPoint(0, 0)), button->size());
                   // Strictly to the right of the field, without sharing a column of pixels with
                   // it.
                   awayFromPassword = own.left() > password.right();
                   listOffered = place(login, "userList");
                   passwordOffered = place(login, "password");
                   networkUsers = Users(login);
                   // The question opens inside this click and is answered by the next step of the
                   // script, so the line after it already sees the result. The two answers at the
                   // end of the list are thus played while this first step is still running.
                   kvtest::Ui(login).Click("eigeneDatenbank"); // "Nein": the network database stays
                   afterNo = Users(login);
                   kvtest::Ui(login).Click("eigeneDatenbank"); // "Ja"
                   localUsers = Users(login);
                   hiddenAfter = !Child<QPushButton>(login, "eigeneDatenbank")->isVisible();
                   login->layout()->activate(); // measured once the layout has taken the change
                   listAfter = place(login, "userList");
                   passwordAfter = place(login, "password");
                   kvtest::Ui(login).Choose("userList", "Lokal, Lena");
                   Retype(login, "password", "Lokal-4");
                   kvtest::Ui(login).Click("ok");
               }},
              answer(QMessageBox::No), answer(QMessageBox::Yes)});

    EXPECT_TRUE(offered);
    EXPECT_TRUE(awayFromPassword) << "the switch is not where the password field sits";
    const QString question = "Lokale Datenbank: Wollen Sie wirklich eine Verbindung zur lokalen Datenbank herstellen? "
                             "Die Änderungen die sie dann durchführen, können nicht mit der Hauptdatenbank "
                             "synchronisiert werden!";
    EXPECT_EQ(questions, (std::vector<QString>{question, question}));
    EXPECT_EQ(defaultNo, (std::vector<bool>{true, true})) << "Return keeps the network database";
    // The switch takes no room from the list and the field: they stand where they stand without it.
    EXPECT_EQ(listOffered, listAfter);
    EXPECT_EQ(passwordOffered, passwordAfter);
    EXPECT_EQ(networkUsers, (QStringList{"Berger, Hans", "Muster, Erika"}));
    EXPECT_EQ(afterNo, networkUsers);
    EXPECT_EQ(localUsers, QStringList{"Lokal, Lena"});
    EXPECT_TRUE(hiddenAfter);
    ASSERT_EQ(result, QDialog::Accepted);
    // The switch outlives the dialog: data source name and mode both stand for the local database
    // when the login has been accepted.
    EXPECT_EQ(GetDsnName(), CString(local.dsn));
    EXPECT_EQ(g_bNetworkMode, 0) << "the connection values name the local database now";
    EXPECT_EQ(g_nLoggedInPid, lenaPid);
    kvtest::RawConnection raw(local);
    // Looked up in the local database, since UIDs are given out by each database for itself.
    EXPECT_EQ(std::to_string(theDatabase.GetUID()),
              raw.Scalar("SELECT UID FROM Sys_Users WHERE pid = " + std::to_string(lenaPid)));
}

}  // namespace

// Extras - Passwort ändern in the main window: the old password is checked and the new one stored as
// a hash that verifies, for the logged-in user only.
TEST_P(LoginDlgTest, ThePasswordChangeOfTheMainWindowStoresTheNewPassword)
{
    // These two calls stand in for the login dialog, as the main window works on a session that is
    // already open.
    ASSERT_EQ(theDatabase.Connect(db.dsn, db.user, db.password), 0) << Describe(theDatabase);
    // Starts as true, so that a login which left it untouched could not pass for one that found
    // nothing pending.
    bool mustChange = true;
    ASSERT_EQ(theDatabase.Login(musterPid, kMusterPassword, &mustChange, true), 0) << Describe(theDatabase);
    g_nLoggedInPid = musterPid;
    const std::vector<std::string> before = UserRow(bergerPid);

    CMainFrame frame;
    // The action is found by its object name and triggered directly, without going through the
    // menu.
    QAction* command = frame.findChild<QAction*>(QStringLiteral("cmd32799"));
    ASSERT_NE(command, nullptr);
    Box box;
    {
        // Must exist before trigger(), which does not return until the password dialog and the box
        // after it have closed.
        ModalScript script({{"CNewPasswordDlg",
                             [](QWidget* dlg) {
                                 Retype(dlg, "old", kMusterPassword);
                                 Retype(dlg, "new", QStringLiteral("Neues-Wort-3ä"));
                                 Retype(dlg, "confirm", QStringLiteral("Neues-Wort-3ä"));
                                 kvtest::Click(Child<QPushButton>(dlg, "ok"));
                             }},
                            BoxStep(&box)});
        command->trigger();
    }
    EXPECT_EQ(box.text, "Das Passwort wurde erfolgreich geändert.");
    const std::vector<std::string> after = UserRow(musterPid);
    ASSERT_EQ(after.size(), 2u);
    EXPECT_TRUE(VerifyUserPassword(after[0], "Neues-Wort-3ä"));
    // The old password must stop working; verifying the new one alone would not show that it was
    // replaced.
    EXPECT_FALSE(VerifyUserPassword(after[0], kMusterPassword));
    // Hash and flag of the other user are the same as before, so the update was limited to the one
    // person.
    EXPECT_EQ(UserRow(bergerPid), before);
}

// A wrong old password keeps "Passwort ändern" open with the reason; the right one then changes it.
TEST_P(LoginDlgTest, AWrongOldPasswordKeepsThePasswordChangeOpenWithTheReason)
{
    ASSERT_EQ(theDatabase.Connect(db.dsn, db.user, db.password), 0) << Describe(theDatabase);
    bool mustChange = true;
    ASSERT_EQ(theDatabase.Login(musterPid, kMusterPassword, &mustChange, true), 0) << Describe(theDatabase);
    g_nLoggedInPid = musterPid;

    CMainFrame frame;
    QAction* command = frame.findChild<QAction*>(QStringLiteral("cmd32799"));
    ASSERT_NE(command, nullptr);
    Box box;
    bool openAfterWrong = false, reasonShown = false, oldEmptied = false;
    QString reason;
    {
        // Both attempts belong to a single step, because the dialog does not close between them:
        // the click returns with the reason shown in the dialog and without a box.
        ModalScript script({{"CNewPasswordDlg",
                             [&](QWidget* dlg) {
                                 Retype(dlg, "old", "Falsch-9");
                                 Retype(dlg, "new", QStringLiteral("Neues-Wort-3ä"));
                                 Retype(dlg, "confirm", QStringLiteral("Neues-Wort-3ä"));
                                 kvtest::Click(Child<QPushButton>(dlg, "ok"));
                                 openAfterWrong = dlg->isVisible();
                                 auto* label = Child<QLabel>(dlg, "reason");
                                 reasonShown = label->isVisible();
                                 reason = label->text();
                                 // Only the wrong entry is cleared. The second attempt types just
                                 // the old password again and relies on "new" and "confirm"
                                 // keeping their texts.
                                 oldEmptied = Child<CPasswordEdit>(dlg, "old")->GetPassword().isEmpty();
                                 Retype(dlg, "old", kMusterPassword);
                                 kvtest::Click(Child<QPushButton>(dlg, "ok"));
                             }},
                            BoxStep(&box)});
        command->trigger();
    }
    EXPECT_TRUE(openAfterWrong);
    EXPECT_TRUE(reasonShown);
    EXPECT_EQ(reason, "Das alte Passwort ist falsch. Bitte geben Sie es erneut ein.");
    EXPECT_TRUE(oldEmptied);
    // The script knows one box only. Had the wrong password opened one as well, that box would
    // have taken this step and its text would differ.
    EXPECT_EQ(box.text, "Das Passwort wurde erfolgreich geändert.");
    const std::vector<std::string> after = UserRow(musterPid);
    ASSERT_EQ(after.size(), 2u);
    EXPECT_TRUE(VerifyUserPassword(after[0], "Neues-Wort-3ä"));
}

// Runs the tests above once for each engine; GetParam() tells them which one, and those that need
// a particular engine skip themselves on the other.
KALVOR_INSTANTIATE_ENGINES(LoginDlgTest);
