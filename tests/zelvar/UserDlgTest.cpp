// Making and choosing users on both engines: the user dialog's lists, a new person who becomes a user with
// his group's rights and logs in with the password his window shows, the creation's failures and their
// rollback, and the choice of an existing user.
#include "dblib/PasswordHash.h"
#include "dblib/Resultset.h"
#include "dblib/SQLDatabaseSec.h"
#include "dblib/SQLResultCodes.h"
#include "fixtures/GuiTest.h"
#include "gui/DialogParts.h"
#include "zelvar/app/ChildFrame.h"
#include "zelvar/app/MainFrame.h"
#include "zelvar/app/UserDlg.h"
#include "zelvar/app/ZelvarGlobals.h"

#include "ZelvarDatabaseTest.h"

#include <QAction>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <string>

namespace {

using kvtest::Describe;

// Used twice in SetUp, for the stored user and for the login password in memory. The two must
// agree, or the rights layer refuses the administrator.
constexpr const char* kChefPassword = "Chef-Kennwort-9";

// Instead of going through a login, the fixture puts an administrator into the database and sets
// the globals a login would leave. Tests then either build CUserDlg on Connection() or start it
// from a command of the main window in frame.
class UserDlgTest : public zvtest::ZelvarDatabaseTest {
protected:
    void SetUp() override
    {
        ZelvarDatabaseTest::SetUp();
        // Stops here when the base SetUp was skipped or failed, as the administrator could not be
        // added then.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The group a new user gets. The tests below expect GID 2 in his row and the rights of
        // group 2 in the rights tables.
        g_nDefaultGroup = 2;
        g_bConnected = 1;
        chef = AddUser({.vorname = "Anna", .nachname = "Chef", .password = kChefPassword, .group = 1});
        // The login is known by the person's pid, not by the UID of his user row.
        g_nLoginPid = chef.pid;
        g_strLoginPassword = kChefPassword;
    }

    void TearDown() override
    {
        // The windows go first, then the connection, and the base class last, because both use the
        // database it set up. The password is a global and would otherwise last into the next
        // test.
        frame.reset();
        // A test that never called Connection() has nothing to close.
        if (connection.IsConnected())
            connection.Close();
        WipeLoginPassword();
        ZelvarDatabaseTest::TearDown();
    }

    // The connection a user document hands to the dialog.
    CSQLDatabase& Connection()
    {
        // Connects at the first call, so tests that work through the main window never open it. A
        // failure is recorded by EXPECT and the reference is returned all the same; the dialog
        // then fails on it.
        if (!connection.IsConnected()) {
            EXPECT_EQ(ConnectProfile(connection, theProfile), 0) << Describe(connection);
            // Creating a user takes several statements that must be undone together when one
            // fails, so the connection is put into transaction mode before the dialog gets it.
            connection.SetTransactionMode(1);
        }
        return connection;
    }

    // Looks the action up by its object name below the main window, so frame must have been made
    // before.
    QAction* Command(const char* name) { return kvtest::Child<QAction>(frame.get(), name); }

    // Texts in the order the list shows them, with the fixed entry "Neue Person..." among them
    // when the dialog offers it. A missing list gives an empty result.
    static QStringList Entries(QWidget* dialog)
    {
        QStringList texts;
        auto* list = kvtest::Child<QListWidget>(dialog, "personen");
        for (int i = 0; list && i < list->count(); ++i)
            texts << list->item(i)->text();
        return texts;
    }

    kvtest::TestUser chef;
    CSQLDatabase connection;
    // Null in tests that build the dialog themselves.
    std::unique_ptr<CMainFrame> frame;
};

// Five persons cover the rules of both modes: two who are users, one of them with an open window,
// and three without a user, one of whom has no name to list.
TEST_P(UserDlgTest, ListsPersonsWithoutUserOrUsersWithoutOpenWindow)
{
    const kvtest::TestUser erika = AddUser({.vorname = "Erika", .nachname = "Muster"});
    Person("Jan", "Berg");
    Person({.nachname = "Ohnevorname"});        // no first name: the database gives no Name
    Insert("Persadr", "pid", "Vorname, Nachname", "'', 'Leer'"); // listed under the last name alone
    // His pid among the open users is enough to count as an open window; none is really opened.
    theOpenUsers.push_back(chef.pid);

    struct Case {
        int mode;
        QStringList expected; // after the first entry, in any order
        QString first;
    };
    // When creating, "Neue Person..." leads and the two persons without a user follow. When
    // choosing, there is no fixed entry, so Erika, the one user left, is taken off as the first
    // and nothing may remain.
    for (const Case& c : {Case{CUserDlg::kCreate, {"Berg, Jan", "Leer"}, "Neue Person..."},
                          Case{CUserDlg::kChoose, {}, "Muster, Erika"}}) {
        QStringList listed;
        // Starts with the value the test does not want, so a handler that never ran cannot pass
        // for a disabled button.
        bool okEnabled = true;
        kvtest::WhenModal(
            [&](QWidget* dialog) {
                listed = Entries(dialog);
                okEnabled = kvtest::Child<QPushButton>(dialog, "ok")->isEnabled();
                kvtest::Ui(dialog).Click("abbrechen");
            },
            "CUserDlg");
        CUserDlg dialog(Connection());
        dialog.m_nMode = c.mode;
        EXPECT_EQ(dialog.exec(), QDialog::Rejected);
        // Must be an ASSERT: takeFirst() may not be called on an empty list.
        ASSERT_FALSE(listed.isEmpty()) << c.mode;
        EXPECT_EQ(listed.takeFirst(), c.first) << c.mode;
        // Sorted because the order after the first entry is not part of what is tested.
        listed.sort();
        EXPECT_EQ(listed, c.expected) << c.mode << ": the open administrator and erika's user row";
        EXPECT_FALSE(okEnabled) << c.mode;
    }
    (void)erika;
}

TEST_P(UserDlgTest, NewPersonBecomesUserWithGroupRightsAndLogsInWithTheShownPassword)
{
    // Both tables are watched, but the group has defaults on Kunden alone. The new user must
    // therefore get rows from his group in one rights table and just his creator row in the other.
    Watch({{"Kunden", "KdId"}, {"Persadr", "pid"}});
    GroupRights(2, "Kunden", "nrwd");
    // RefIndex -1 stands for the whole table. The "n" in it is what lets the administrator write a
    // new person.
    Grant(chef, "Persadr", -1, "nrwd");
    // The customers exist before the user does, so creating him has to give him a row for each of
    // them.
    const int kunde1 = Kunde({.person = Person("Karl", "Kunde")});
    const int kunde2 = Kunde({.person = Person("Klara", "Kundin")});
    frame = std::make_unique<CMainFrame>();
    frame->show();

    // The dialogs open inside one another, and each click that opens one blocks until it closes.
    // So the handler for the inner dialog is registered inside the outer one's, just before that
    // click, and the outer one before the command is triggered.
    kvtest::WhenModal(
        [](QWidget* dialog) {
            kvtest::WhenModal(
                [](QWidget* person) {
                    kvtest::Ui ui(person);
                    EXPECT_EQ(ui.Get<QComboBox>("anrede")->currentText(), "Herr");
                    // "ok" is locked while the names are empty and free once they are typed.
                    EXPECT_FALSE(ui.Get<QPushButton>("ok")->isEnabled());
                    ui.Type("vorname", "Jörg").Type("zusatz", "von").Type("nachname", "Neumann");
                    EXPECT_TRUE(ui.Get<QPushButton>("ok")->isEnabled());
                    ui.Click("ok");
                },
                "CNewPersonDlg");
            kvtest::Ui(dialog).Choose("personen", "Neue Person...").Click("ok");
        },
        "CUserDlg");
    Command("neuerBenutzer")->trigger();
    // The window need not be there when trigger() returns, so the event loop runs until it is.
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame->MdiArea()->subWindowList().size() == 1; }));

    auto* child = qobject_cast<CChildFrame*>(frame->MdiArea()->subWindowList().first());
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->windowTitle(), "Jörg von Neumann");
    const std::string shown = kvtest::Ui(child).Text("startPasswort");
    EXPECT_EQ(shown.size(), 12u) << shown;

    const std::string pid = Scalar("SELECT pid FROM Persadr WHERE Nachname = 'Neumann'");
    ASSERT_FALSE(pid.empty());
    EXPECT_EQ(Row("SELECT Anrede, Vorname, Namenszusatz FROM Persadr WHERE pid = " + pid), "Herr|Jörg|von");
    // Row joins the columns with "|": group 2 from g_nDefaultGroup, and 1 because a password
    // somebody else has seen must be changed at the first login.
    EXPECT_EQ(Row("SELECT GID, MustChangePassword FROM Sys_Users WHERE pid = " + pid), "2|1");
    const std::string hash = Scalar("SELECT Password FROM Sys_Users WHERE pid = " + pid);
    // A password hash cannot be compared as text with the password, so it is checked with the
    // function made for it.
    EXPECT_TRUE(VerifyUserPassword(hash, shown)) << "only the hash of the shown password is stored";
    const std::string uid = Scalar("SELECT UID FROM Sys_Users WHERE pid = " + pid);
    const std::string his = " WHERE UID = " + uid;
    EXPECT_EQ(Count("Sec_Kunden" + his + " AND RefIndex = -1 AND Rechte = 'nrwd'"), "1");
    // The group's "nrwd" appears whole on the table's row, but as "rwd" on the single customers:
    // "n" is for creating and has no meaning on a record that exists.
    EXPECT_EQ(Count("Sec_Kunden" + his + " AND RefIndex IN (" + std::to_string(kunde1) + ", "
                    + std::to_string(kunde2) + ") AND Rechte = 'rwd'"),
              "2");
    // The creator row, told from the others by its "b", lets him work with his own person although
    // his group has no rights there.
    EXPECT_EQ(Count("Sec_Persadr" + his + " AND RefIndex = " + pid + " AND Rechte = 'brwd'"), "1");
    EXPECT_EQ(Count("Sec_Persadr" + his + " AND RefIndex = -1"), "0") << "his group has no rights on persons";

    // He logs in with the shown password, must change it first, then reads what his rights give.
    CSQLDatabase inner;
    CSQLDatabaseSec sec(&inner);
    ASSERT_EQ(sec.Connect(db.dsn.c_str(), db.user.c_str(), db.password.c_str()), kResultOk) << Describe(sec);
    bool mustChange = false;
    // The login itself succeeds with the start password; that it must be changed is told through
    // the third argument.
    ASSERT_EQ(sec.Login(std::stoi(pid), shown, &mustChange, true), kResultOk) << Describe(sec);
    EXPECT_TRUE(mustChange);
    CResultset rows;
    EXPECT_NE(sec.Select("Kunden", "KdId", "", "", &rows), kResultOk) << "nothing before the change";
    // The change opens the way on the same connection, without a second login.
    ASSERT_EQ(sec.ChangePassword(std::stoi(pid), shown, "Eigenes-Kennwort-3"), kResultOk) << Describe(sec);
    ASSERT_EQ(sec.Select("Kunden", "KdId", "", "", &rows), kResultOk) << Describe(sec);
    EXPECT_EQ(sec.GetRecordCount(&rows), 2);
    CResultset persons;
    ASSERT_EQ(sec.Select("Persadr", "pid", "", "", &persons), kResultOk) << Describe(sec);
    // The first MoveNext must find his own person and the second must find nothing, although the
    // administrator and the two customers are in Persadr too.
    ASSERT_TRUE(sec.MoveNext(&persons));
    EXPECT_EQ(std::to_string(persons.GetInt("pid", -1)), pid);
    EXPECT_FALSE(sec.MoveNext(&persons)) << "of the persons only his own";
    sec.Logout();
    sec.Close();
}

// The administrator's new password, set on his own page, is the one the rights layer checks when he
// writes a new person.
TEST_P(UserDlgTest, AfterTheAdministratorsOwnPasswordChangeANewPersonIsWritten)
{
    Watch({{"Persadr", "pid"}});
    Grant(chef, "Persadr", -1, "nrwd");
    frame = std::make_unique<CMainFrame>();
    frame->show();
    // A user is opened like a document, under a name made of "<!" and his pid, for example "<!5"
    // for pid 5.
    CChildFrame* own = frame->OpenDocumentFile(CString(("<!" + std::to_string(chef.pid)).c_str()));
    ASSERT_NE(own, nullptr) << Describe(admin);
    // The box for the forced change is checked when the dialog opens, so this click turns it off
    // and the administrator can go on working with the new password.
    kvtest::WhenModal(
        [](QWidget* dialog) {
            kvtest::Ui(dialog)
                .Click("mustChange")
                .Type("new", "Neues-Chef-Kennwort-4")
                .Type("confirm", "Neues-Chef-Kennwort-4")
                .Click("ok");
        },
        "CNewPasswordDlg");
    kvtest::Ui(own).Click("aendern");
    // The precondition for the rest: the old password no longer fits the database, so the copy
    // held in memory must have followed it for the next step to succeed.
    ASSERT_TRUE(VerifyUserPassword(Scalar("SELECT Password FROM Sys_Users WHERE UID = " + std::to_string(chef.uid)),
                                   "Neues-Chef-Kennwort-4"));

    // Set up after the password change and alive to the end, so a message from any step of the
    // creation shows up in seen.
    kvtest::ShownBoxes boxes;
    kvtest::WhenModal(
        [](QWidget* dialog) {
            kvtest::WhenModal(
                [](QWidget* person) {
                    kvtest::Ui(person).Type("vorname", "Jörg").Type("nachname", "Neumann").Click("ok");
                    // A refused person leaves both dialogs open: they are closed so that the test goes on.
                    if (person->isVisible())
                        kvtest::Ui(person).Click("abbrechen");
                },
                "CNewPersonDlg");
            kvtest::Ui(dialog).Choose("personen", "Neue Person...").Click("ok");
            if (dialog->isVisible())
                kvtest::Ui(dialog).Click("abbrechen");
        },
        "CUserDlg");
    Command("neuerBenutzer")->trigger();
    EXPECT_EQ(boxes.seen, "");
    // Two windows: the administrator's own page, still open, and the new user's.
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame->MdiArea()->subWindowList().size() == 2; }));
    EXPECT_EQ(Count("Sys_Users WHERE pid IN (SELECT pid FROM Persadr WHERE Nachname = 'Neumann')"), "1");
}

TEST_P(UserDlgTest, RefusedOrCancelledNewPersonLeavesTheUserDialogWithoutChoice)
{
    Watch({{"Kunden", "KdId"}, {"Persadr", "pid"}});
    Grant(chef, "Persadr", -1, "rw"); // no "n": he may not create persons

    // The variables start with values opposite to the expected ones, or with one that cannot
    // occur, so that the test fails if a handler is not reached.
    std::string boxes;
    bool personStayedOpen = false;
    bool okEnabled = true;
    int selected = -1;
    kvtest::WhenModal(
        [&](QWidget* dialog) {
            kvtest::WhenModal(
                [&](QWidget* person) {
                    // Lives inside this handler, so it takes the box that the click on "ok" brings
                    // while the person dialog is still open.
                    kvtest::ShownBoxes shown;
                    kvtest::Ui ui(person);
                    ui.Type("vorname", "Jörg").Type("nachname", "Neumann").Click("ok");
                    boxes = shown.seen;
                    personStayedOpen = person->isVisible();
                    ui.Click("abbrechen");
                },
                "CNewPersonDlg");
            // Returns once the person dialog has been cancelled. The user dialog is still open
            // then, and "Neue Person..." must no longer be selected, or "ok" would stay free
            // without a person behind it.
            kvtest::Ui(dialog).Choose("personen", "Neue Person...").Click("ok");
            okEnabled = kvtest::Child<QPushButton>(dialog, "ok")->isEnabled();
            selected = static_cast<int>(kvtest::Child<QListWidget>(dialog, "personen")->selectedItems().size());
            kvtest::Ui(dialog).Click("abbrechen");
        },
        "CUserDlg");
    CUserDlg dialog(Connection());
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);

    // rfind with position 0 asks whether the text begins with this. What follows is the database's
    // own message and differs between the engines.
    EXPECT_EQ(boxes.rfind("personFehlerBox: Die Person konnte nicht erstellt werden. ", 0), 0u) << boxes;
    EXPECT_TRUE(personStayedOpen);
    EXPECT_EQ(selected, 0);
    EXPECT_FALSE(okEnabled);
    EXPECT_EQ(Count("Persadr WHERE Nachname = 'Neumann'"), "0");
    // The one user is the administrator.
    EXPECT_EQ(Count("Sys_Users"), "1");
}

TEST_P(UserDlgTest, CreationNeedsNoWatchedPersonsAndAFailedStatementUndoesIt)
{
    struct Case {
        const char* name;
        bool failing; // the rights table of a watched table is gone
    };
    // The order matters: the first case puts Kunden under watch with the group's rights, and the
    // second takes away the rights table of that same entry.
    for (const Case& c : {Case{"persons not watched", false}, Case{"rights table missing", true}}) {
        SCOPED_TRACE(c.name);
        const int pid = Person("Jan", c.failing ? "Fehl" : "Berg");
        if (!c.failing) {
            Watch({{"Kunden", "KdId"}});
            GroupRights(2, "Kunden", "r");
        } else {
            // Kunden stays listed as watched, so the creation still tries to write its rights and
            // fails on the missing table.
            ASSERT_EQ(admin.DeleteTable("Sec_Kunden"), 0) << Describe(admin);
        }
        kvtest::ShownBoxes shown;
        CUserDlg dialog(Connection());
        // Called directly, without exec(): the method needs just the pid and the connection, and
        // tells by its result whether the user exists now.
        EXPECT_EQ(dialog.CreateUser(pid), !c.failing);
        const std::string users = Count("Sys_Users WHERE pid = " + std::to_string(pid));
        if (c.failing) {
            EXPECT_EQ(shown.seen.rfind("erstellenFehlerBox: Der Benutzer konnte nicht erstellt werden. ", 0), 0u)
                << shown.seen;
            EXPECT_EQ(users, "0") << "the user row is rolled back";
        } else {
            EXPECT_EQ(shown.seen, "");
            EXPECT_EQ(users, "1");
            EXPECT_EQ(dialog.m_user.UID, std::stoi(Scalar("SELECT UID FROM Sys_Users WHERE pid = " + std::to_string(pid))));
            // There is no customer in this test, so the row for the whole table is the only one he
            // gets.
            EXPECT_EQ(Count("Sec_Kunden WHERE UID = " + std::to_string(dialog.m_user.UID)), "1");
        }
    }
}

TEST_P(UserDlgTest, PersonRemovedMeanwhileIsReportedAndDropsOutOfTheList)
{
    const int pid = Person("Jan", "Berg");
    Person("Eva", "Bleibt");
    std::string boxes;
    QStringList after;
    kvtest::WhenModal(
        [&](QWidget* dialog) {
            // Deleted over the other connection after the dialog has filled its list, so the list
            // still shows a person who is gone.
            ASSERT_TRUE(raw.Exec("DELETE FROM Persadr WHERE pid = " + std::to_string(pid))) << raw.LastError();
            kvtest::ShownBoxes shown;
            kvtest::Ui(dialog).Choose("personen", "Berg, Jan").Click("ok");
            boxes = shown.seen;
            after = Entries(dialog);
            kvtest::Ui(dialog).Click("abbrechen");
        },
        "CUserDlg");
    CUserDlg dialog(Connection());
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
    EXPECT_EQ(boxes, "nichtGefundenBox: Die Person konnte nicht gefunden wurden. Vielleicht wurde Sie eben von "
                     "einem anderen Benutzer entfernt.\n");
    // The list has been read again: the missing person is out, the other one and the fixed entry
    // remain.
    EXPECT_EQ(after, QStringList({"Neue Person...", "Bleibt, Eva"}));
    EXPECT_EQ(Count("Sys_Users"), "1");
}

TEST_P(UserDlgTest, OpenUserShowsTheChosenUsersWindow)
{
    Watch({{"Kunden", "KdId"}, {"Persadr", "pid"}});
    // The flag is set here so that the window must have read it from the database to show it.
    const kvtest::TestUser erika = AddUser({.vorname = "Erika", .nachname = "Muster", .mustChangePassword = true});
    frame = std::make_unique<CMainFrame>();
    frame->show();
    kvtest::WhenModal([](QWidget* dialog) { kvtest::Ui(dialog).Choose("personen", "Muster, Erika").Click("ok"); },
                      "CUserDlg");
    Command("benutzerOeffnen")->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame->MdiArea()->subWindowList().size() == 1; }));
    auto* child = qobject_cast<CChildFrame*>(frame->MdiArea()->subWindowList().first());
    ASSERT_NE(child, nullptr);
    // The caption joins first name, name particle and last name with blanks. Erika has no
    // particle, so the two blanks around it stand side by side.
    EXPECT_EQ(child->windowTitle(), "Erika  Muster");
    EXPECT_EQ(child->GetDocument()->GetUID(), erika.uid);
    // AddUser puts a user into group 2 when the test names none.
    EXPECT_EQ(child->GetDocument()->GetGID(), 2);
    EXPECT_TRUE(child->GetDocument()->GetMustChangePassword());
}

KALVOR_INSTANTIATE_ENGINES(UserDlgTest);

// The caption as the title bar shows it, the program's name after it, on a laptop's screen.
TEST(NewPersonDlgTest, ShowsItsWholeCaptionOnTheScreen)
{
    // A plain TEST without the fixture, because this dialog is only shown here and needs no
    // database. It is not run with exec(), so it is closed by hand at the end.
    CNewPersonDlg dialog;
    kvtest::ShowActive(&dialog);
    kvtest::ExpectFitsScreen(&dialog);
    dialog.reject();
}

} // namespace
