// The page "Allgemein" of a user window on both engines: a group change and a reset replace the user's
// rights rows by his group's defaults but keep his creator rows, commit at once and leave the window's
// letters fresh; a failed change is undone; a password set on the page is the one the login accepts; the
// must-change box writes its flag; no administrator changes his own group.
#include "dblib/PasswordHash.h"
#include "dblib/RightsCatalogue.h"
#include "dblib/SQLDatabaseSec.h"
#include "dblib/SQLResultCodes.h"
#include "fixtures/GuiTest.h"
#include "zelvar/app/ChildFrame.h"
#include "zelvar/app/MainFrame.h"
#include "zelvar/app/ZelvarDoc.h"
#include "zelvar/app/ZelvarGlobals.h"

#include "ZelvarDatabaseTest.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QMdiArea>
#include <QMessageBox>
#include <QPushButton>
#include <QTabBar>
#include <QTest>

#include <gtest/gtest.h>

#include <string>

namespace {

using kvtest::Describe;

// The tests work on real user windows opened with Open(), where the page writes over the window's
// own connection. Results are then read through Count and Scalar, which use another connection and
// so see only what has been committed.
class UserInfoPageTest : public zvtest::ZelvarFrameTest {
protected:
    void SetUp() override
    {
        ZelvarFrameTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // New users go into group 2, as in the test that creates one through the dialog.
        g_nDefaultGroup = 2;
    }

    // The user's committed rows in Sec_<table> with these letters on that key.
    std::string Rows(const kvtest::TestUser& user, const std::string& table, int key, const std::string& letters)
    {
        // The letters are compared as a whole and in their order: a row 'rwn' is not found with
        // "nrw". A key of -1 asks for the row of the whole table. The result is the count as text,
        // "0" when there is no such row.
        return Count("Sec_" + table + " WHERE UID = " + std::to_string(user.uid) + " AND RefIndex = "
                     + std::to_string(key) + " AND Rechte = '" + letters + "'");
    }

    // The column's name goes into the statement as it stands, so it must be one of Sys_Users. The
    // value comes back as text.
    std::string His(const kvtest::TestUser& user, const std::string& column)
    {
        return Scalar("SELECT " + column + " FROM Sys_Users WHERE UID = " + std::to_string(user.uid));
    }

    // Logs in as the person through the rights layer; kResultOk when the password is his.
    short LogIn(int pid, const char* password, bool* mustChange)
    {
        // A new connection for each call, so that an earlier login cannot influence the next one.
        // Both objects end with the function, sec before the inner connection it works on.
        CSQLDatabase inner;
        CSQLDatabaseSec sec(&inner);
        EXPECT_EQ(sec.Connect(db.dsn.c_str(), db.user.c_str(), db.password.c_str()), kResultOk) << Describe(sec);
        return sec.Login(pid, password, mustChange, false);
    }
};

// Erika starts with rows of every kind: for a whole table, for single records and as creator. Just
// the last kind may survive the change, beside what the new group gives.
TEST_P(UserInfoPageTest, GroupChangeGivesTheNewGroupsDefaultsAndKeepsCreatorRows)
{
    const int kunde = Kunde({.person = Person("Karl", "Kunde")});
    GroupRights(1, "Kunden", "nrwd"); // and no defaults at all on Persadr
    GroupRights(2, "Kunden", "r");
    const kvtest::TestUser erika = AddUser({.vorname = "Erika", .nachname = "Muster", .group = 2});
    Grant(erika, "Kunden", -1, "r");
    Grant(erika, "Kunden", kunde, "w");
    Grant(erika, "Persadr", -1, "rw");
    Grant(erika, "Persadr", erika.pid, "brwd");
    Grant(erika, "Persadr", chef.pid, "r");

    CChildFrame* child = Open(erika.pid);
    ASSERT_NE(child, nullptr) << Describe(admin);
    CZelvarDoc* doc = child->GetDocument();
    kvtest::Ui ui(child);
    auto* group = ui.Get<QComboBox>("gruppe");
    ASSERT_TRUE(group->isEnabled());
    EXPECT_EQ(group->currentText(), "Benutzer");
    {
        // In a block of its own, so that the recorder is gone before AnswerBox takes over the next
        // question.
        kvtest::ShownBoxes boxes;
        ui.Choose("gruppe", "Benutzer");
        EXPECT_EQ(boxes.seen, "") << "choosing his own group asks nothing";
    }

    std::string seen;
    // The answer has to be prepared before the choice, because Choose does not return until the
    // question is closed.
    kvtest::AnswerBox(QMessageBox::No, &seen);
    ui.Choose("gruppe", "Administratoren");
    EXPECT_EQ(seen, "gruppeBox: Wollen Sie wirklich die Gruppe wechseln? Alle benutzerdefinierten Einstellungen "
                    "gehen verloren!");
    EXPECT_EQ(group->currentText(), "Benutzer") << "No shows his group again";
    EXPECT_EQ(His(erika, "GID"), "2");

    kvtest::AnswerBox(QMessageBox::Yes, &seen);
    ui.Choose("gruppe", "Administratoren");
    // What the raw connection sees is committed.
    EXPECT_EQ(His(erika, "GID"), "1");
    // The new group's "nrwd" gives two rows: all letters for the whole table, and "rwd" without
    // the "n" for the one customer. The old rows 'r' and 'w' are gone, which the count of 2 below
    // proves.
    EXPECT_EQ(Rows(erika, "Kunden", -1, "nrwd"), "1");
    EXPECT_EQ(Rows(erika, "Kunden", kunde, "rwd"), "1");
    EXPECT_EQ(Count("Sec_Kunden WHERE UID = " + std::to_string(erika.uid)), "2") << "his own 'w' row is replaced";
    EXPECT_EQ(Rows(erika, "Persadr", erika.pid, "brwd"), "1") << "a creator row stays";
    // Of three rows on Persadr the one for the whole table and the one on the administrator are
    // removed, although the new group puts nothing in their place.
    EXPECT_EQ(Count("Sec_Persadr WHERE UID = " + std::to_string(erika.uid)), "1")
        << "a group without defaults on a table leaves him only his creator rows there";

    EXPECT_EQ(doc->GetGID(), 1);
    ASSERT_NE(doc->FindRights("Kunden"), nullptr);
    EXPECT_EQ(doc->FindRights("Kunden")->Rechte, "nrwd") << "the window's letters are read again";
    // bNeu goes with the letter "n", which the new group has and the old one lacked.
    EXPECT_TRUE(doc->FindRights("Kunden")->bNeu);
    // A watched table without rights keeps its entry in the document, with empty letters; it does
    // not drop out.
    ASSERT_NE(doc->FindRights("Persadr"), nullptr);
    EXPECT_EQ(doc->FindRights("Persadr")->Rechte, "");
}

// Here the user's own rights are wider than his group's, so a reset has to take letters away.
TEST_P(UserInfoPageTest, ResetGivesBackTheGroupsDefaultsAndTheWindowWritesOnFromThem)
{
    const int kunde = Kunde({.person = Person("Karl", "Kunde")});
    GroupRights(2, "Kunden", "rw");
    GroupRights(2, "Persadr", "r");
    const kvtest::TestUser erika = AddUser({.vorname = "Erika", .nachname = "Muster", .group = 2});
    Grant(erika, "Kunden", -1, "nrwd");
    Grant(erika, "Kunden", kunde, "rwd");
    Grant(erika, "Persadr", -1, "rwd");
    Grant(erika, "Persadr", erika.pid, "brwd");
    Grant(erika, "Persadr", chef.pid, "w");

    CChildFrame* child = Open(erika.pid);
    ASSERT_NE(child, nullptr) << Describe(admin);
    CZelvarDoc* doc = child->GetDocument();
    ASSERT_NE(doc->FindRights("Kunden"), nullptr);
    EXPECT_EQ(doc->FindRights("Kunden")->Rechte, "nrwd");
    kvtest::Ui ui(child);

    std::string seen;
    kvtest::AnswerBox(QMessageBox::No, &seen);
    ui.Click("zuruecksetzen");
    EXPECT_EQ(seen, "zuruecksetzenBox: Wollen Sie wirklich dem Benutzer wieder die Standardwerte seiner Gruppe "
                    "zuweisen? Alle benutzerdefinierten Einstellungen gehen verloren!");
    // "No" leaves the wider rights as they were.
    EXPECT_EQ(Rows(erika, "Kunden", -1, "nrwd"), "1");

    kvtest::AnswerBox(QMessageBox::Yes, &seen);
    ui.Click("zuruecksetzen");
    EXPECT_EQ(Rows(erika, "Kunden", -1, "rw"), "1");
    // The group's "rw" has no "n" to leave out, so the record's row gets the same letters as the
    // table's.
    EXPECT_EQ(Rows(erika, "Kunden", kunde, "rw"), "1");
    EXPECT_EQ(Count("Sec_Kunden WHERE UID = " + std::to_string(erika.uid)), "2");
    EXPECT_EQ(Rows(erika, "Persadr", -1, "r"), "1");
    // His own 'w' on the administrator's record has been replaced by the group's 'r'.
    EXPECT_EQ(Rows(erika, "Persadr", chef.pid, "r"), "1");
    EXPECT_EQ(Rows(erika, "Persadr", erika.pid, "brwd"), "1");
    EXPECT_EQ(Rows(erika, "Persadr", erika.pid, "r"), "1") << "beside his creator row he gets the group's row";
    EXPECT_EQ(His(erika, "GID"), "2");

    // A table page that lets him create records writes the window's letters plus "n": they must be the
    // group's letters now, not the ones the window was opened with.
    const TabellenRechte* kunden = doc->FindRights("Kunden");
    ASSERT_NE(kunden, nullptr);
    EXPECT_EQ(kunden->Rechte, "rw");
    // No "n" in the group's letters, so he may not create records, and after the reset nothing
    // deviates from the group any more.
    EXPECT_FALSE(kunden->bNeu);
    EXPECT_FALSE(kunden->bIndividuell);
    CSQLDatabase& connection = doc->GetDatabase();
    // AddRights puts the missing letter behind the others: "rw" and "n" give "rwn". With the
    // letters from before the reset the row would carry the "d" he has just lost.
    ASSERT_TRUE(doc->GetTables().SetTableLevelRights("Kunden", erika.uid, AddRights(kunden->Rechte.Str().c_str(), "n"),
                                                     connection))
        << Describe(connection);
    // This call writes on the window's connection without committing, so the row can be seen from
    // outside only after this.
    ASSERT_EQ(connection.Commit(), kResultOk) << Describe(connection);
    EXPECT_EQ(Rows(erika, "Kunden", -1, "rwn"), "1");
}

// The change fails halfway on purpose, so that there is something to undo.
TEST_P(UserInfoPageTest, FailedGroupChangeIsUndoneAndReported)
{
    GroupRights(1, "Kunden", "nrwd");
    const kvtest::TestUser erika = AddUser({.vorname = "Erika", .nachname = "Muster", .group = 2});
    Grant(erika, "Kunden", -1, "r");
    // Kunden comes first and is written; the missing rights table of Persadr fails the change.
    ASSERT_EQ(admin.DeleteTable("Sec_Persadr"), 0) << Describe(admin);
    CChildFrame* child = Open(erika.pid);
    ASSERT_NE(child, nullptr) << Describe(admin);

    std::string seen;
    // The handler answers the question, and the click on "Yes" then runs the whole change. The
    // answer for the error box must be ready before that click, since the box appears during it.
    kvtest::WhenModal(
        [&seen](QWidget* box) {
            kvtest::AnswerBox(QMessageBox::Ok, &seen);
            static_cast<QMessageBox*>(box)->button(QMessageBox::Yes)->click();
        },
        "QMessageBox");
    kvtest::Ui ui(child);
    ui.Choose("gruppe", "Administratoren");
    EXPECT_EQ(seen.rfind("zuruecksetzenFehlerBox: Die Werte konnten nicht zurückgesetzt werden. ", 0), 0u) << seen;
    // Both the list and the document must be back on the old group, not just the database.
    EXPECT_EQ(ui.Get<QComboBox>("gruppe")->currentText(), "Benutzer");
    EXPECT_EQ(child->GetDocument()->GetGID(), 2);

    // The rows are read after the window is gone, so that a half-written change which closing
    // would still commit is found too.
    child->close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return theOpenUsers.empty(); }));
    EXPECT_EQ(His(erika, "GID"), "2");
    EXPECT_EQ(Rows(erika, "Kunden", -1, "r"), "1");
    EXPECT_EQ(Count("Sec_Kunden WHERE UID = " + std::to_string(erika.uid)), "1");
}

TEST_P(UserInfoPageTest, PasswordSetOnThePageIsTheOneTheLoginAccepts)
{
    // This user is created through the dialog and not with AddUser, because just a window that has
    // created its user shows a start password.
    Person("Jörg", "Neumann");
    kvtest::WhenModal([](QWidget* dialog) { kvtest::Ui(dialog).Choose("personen", "Neumann, Jörg").Click("ok"); },
                      "CUserDlg");
    kvtest::Child<QAction>(frame.get(), "neuerBenutzer")->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame->MdiArea()->subWindowList().size() == 1; }));
    auto* child = qobject_cast<CChildFrame*>(frame->MdiArea()->subWindowList().first());
    ASSERT_NE(child, nullptr);
    const int pid = child->GetDocument()->GetPid();
    const std::string uid = std::to_string(child->GetDocument()->GetUID());
    kvtest::Ui ui(child);
    const std::string initial = ui.Text("startPasswort");
    ASSERT_FALSE(initial.empty());

    // "Abbrechen" changes nothing.
    const std::string hash = Scalar("SELECT Password FROM Sys_Users WHERE UID = " + uid);
    // The handler cancels the dialog; the stored hash must then be the same text as before.
    kvtest::WhenModal([](QWidget* dialog) { kvtest::Ui(dialog).Click("cancel"); }, "CNewPasswordDlg");
    ui.Click("aendern");
    EXPECT_EQ(Scalar("SELECT Password FROM Sys_Users WHERE UID = " + uid), hash);

    kvtest::WhenModal(
        [](QWidget* dialog) {
            kvtest::Ui password(dialog);
            // The forced change is preselected, and the test leaves it so; the login below has to
            // report it.
            EXPECT_TRUE(password.Get<QCheckBox>("mustChange")->isChecked());
            password.Type("new", "Neues-Kennwort-7").Type("confirm", "Neues-Kennwort-7").Click("ok");
        },
        "CNewPasswordDlg");
    ui.Click("aendern");
    EXPECT_EQ(ui.Text("startPasswort"), "Neues-Kennwort-7") << "the window that created him shows it";
    EXPECT_TRUE(ui.Get<QCheckBox>("passwortAendern")->isChecked());
    EXPECT_NE(Scalar("SELECT Password FROM Sys_Users WHERE UID = " + uid).find("$argon2id$"), std::string::npos);
    bool mustChange = false;
    // Tried on a separate connection, so the new password must be committed by the time the click
    // returns.
    EXPECT_EQ(LogIn(pid, "Neues-Kennwort-7", &mustChange), kResultOk);
    EXPECT_TRUE(mustChange);
    EXPECT_NE(LogIn(pid, initial.c_str(), &mustChange), kResultOk) << "the initial password is gone";

    // This time the click turns the forced change off, and the login must report that as well.
    kvtest::WhenModal(
        [](QWidget* dialog) {
            kvtest::Ui(dialog).Click("mustChange").Type("new", "Zweites-8").Type("confirm", "Zweites-8").Click("ok");
        },
        "CNewPasswordDlg");
    ui.Click("aendern");
    EXPECT_EQ(LogIn(pid, "Zweites-8", &mustChange), kResultOk);
    EXPECT_FALSE(mustChange);

    // The page is made anew from the document when its tab is chosen again.
    ui.Get<QTabBar>("reiter")->setCurrentIndex(1);
    // Leaving the tab and coming back builds the controls again, so they are looked up anew here.
    // The last password must have been kept in the document, not just in the field.
    ui.Get<QTabBar>("reiter")->setCurrentIndex(0);
    EXPECT_EQ(ui.Text("startPasswort"), "Zweites-8");
    EXPECT_FALSE(ui.Get<QCheckBox>("passwortAendern")->isChecked());
}

TEST_P(UserInfoPageTest, MustChangeBoxWritesTheFlagAndNoAdministratorChangesHisOwnGroup)
{
    // The administrator's own page: his group is shown but locked, while his password can still be
    // changed.
    CChildFrame* own = Open(chef.pid);
    ASSERT_NE(own, nullptr) << Describe(admin);
    kvtest::Ui ownPage(own);
    EXPECT_FALSE(ownPage.Get<QComboBox>("gruppe")->isEnabled());
    EXPECT_EQ(ownPage.Get<QComboBox>("gruppe")->currentText(), "Administratoren");
    EXPECT_TRUE(ownPage.Get<QPushButton>("aendern")->isEnabled());
    EXPECT_EQ(ownPage.Text("startPasswort"), "") << "a user opened from the list shows no password";

    const kvtest::TestUser erika = AddUser({.vorname = "Erika", .nachname = "Muster", .group = 2});
    CChildFrame* child = Open(erika.pid);
    ASSERT_NE(child, nullptr) << Describe(admin);
    kvtest::Ui ui(child);
    // This pointer stays good to the end of the test, as the page is not rebuilt here.
    auto* box = ui.Get<QCheckBox>("passwortAendern");
    EXPECT_TRUE(ui.Get<QComboBox>("gruppe")->isEnabled());
    EXPECT_FALSE(box->isChecked());

    // The box has no button to confirm it: the click alone writes the flag, in the database and in
    // the document.
    ui.Click("passwortAendern");
    EXPECT_EQ(His(erika, "MustChangePassword"), "1");
    EXPECT_TRUE(child->GetDocument()->GetMustChangePassword());
    bool mustChange = false;
    // The password AddUser gives when the test names none.
    EXPECT_EQ(LogIn(erika.pid, "Kennwort-Eins-1", &mustChange), kResultOk);
    EXPECT_TRUE(mustChange);
    ui.Click("passwortAendern");
    EXPECT_EQ(His(erika, "MustChangePassword"), "0");

    // A write that fails leaves the box as it was, without a message.
    ASSERT_TRUE(raw.Exec("DELETE FROM Sys_Users WHERE UID = " + std::to_string(erika.uid))) << raw.LastError();
    kvtest::ShownBoxes boxes;
    ui.Click("passwortAendern");
    EXPECT_FALSE(box->isChecked());
    EXPECT_FALSE(child->GetDocument()->GetMustChangePassword());
    EXPECT_EQ(boxes.seen, "");
}

// The window reads at opening and writes later. If its reading left a transaction open, a commit
// from elsewhere in between could make the write fail, as SQLite does in WAL mode when a reader
// with an old snapshot wants to write.
TEST_P(UserInfoPageTest, ChangesHoldWhenAnotherConnectionCommitsAfterTheWindowRead)
{
    GroupRights(1, "Kunden", "nrwd");
    const kvtest::TestUser erika = AddUser({.vorname = "Erika", .nachname = "Muster", .group = 2});
    CChildFrame* child = Open(erika.pid);
    ASSERT_NE(child, nullptr) << Describe(admin);
    kvtest::Ui ui(child);

    AnotherConnectionCommits();
    {
        // The recorder covers this one click and is gone before the next question is prepared.
        kvtest::ShownBoxes boxes;
        ui.Click("passwortAendern");
        EXPECT_EQ(boxes.seen, "");
    }
    EXPECT_TRUE(ui.Get<QCheckBox>("passwortAendern")->isChecked());
    EXPECT_EQ(His(erika, "MustChangePassword"), "1");

    // The group change reads the window's letters again after its commit; the next change comes after that.
    std::string seen;
    AnotherConnectionCommits();
    kvtest::AnswerBox(QMessageBox::Yes, &seen);
    ui.Choose("gruppe", "Administratoren");
    EXPECT_EQ(His(erika, "GID"), "1");
    EXPECT_EQ(Rows(erika, "Kunden", -1, "nrwd"), "1");
    // The same check once more, because reading the letters after the group change could have left
    // a transaction open again.
    AnotherConnectionCommits();
    {
        kvtest::ShownBoxes boxes;
        ui.Click("passwortAendern");
        EXPECT_EQ(boxes.seen, "");
    }
    // The flag went from 0 to 1 with the first click, so 0 here shows that this second click has
    // been written too.
    EXPECT_EQ(His(erika, "MustChangePassword"), "0");
}

// The groups a window offers are those of the database it is connected to, also after a profile change
// has loaded another database's groups; a database without groups offers none and takes no typing.
TEST_P(UserInfoPageTest, TheGroupListIsThatOfTheWindowsDatabaseAndStaysAList)
{
    const kvtest::TestUser erika = AddUser({.vorname = "Erika", .nachname = "Muster", .group = 2});
    CChildFrame* child = Open(erika.pid);
    ASSERT_NE(child, nullptr) << Describe(admin);
    kvtest::Ui ui(child);
    // Joins the offered names into one text, for example "Administratoren, Benutzer". The list is
    // looked up at each call, because changing tabs replaces it.
    const auto offered = [&ui] {
        QStringList names;
        auto* group = ui.Get<QComboBox>("gruppe");
        for (int i = 0; i < group->count(); ++i)
            names << group->itemText(i);
        return names.join(QStringLiteral(", ")).toStdString();
    };

    // The profile change loads the groups of another database, which has one more.
    kvtest::TestDatabase other = kvtest::CreateTestDatabase(GetParam());
    {
        CSQLDatabase connection;
        ASSERT_EQ(connection.Connect(other.dsn.c_str(), other.user.c_str(), other.password.c_str()), kResultOk)
            << Describe(connection);
        // The scripts bring two groups, and the one inserted next makes three, so the two
        // databases can be told apart by their lists.
        kvtest::PrepareFromScripts(connection);
        ASSERT_EQ(connection.Insert("Sys_Groups", "Name", "'Außendienst'"), kResultOk) << Describe(connection);
        connection.Close();
    }
    // Now the global profile and groups belong to the other database, while the open window is
    // still connected to the first.
    theProfile.SetServer(other.dsn.c_str());
    theProfile.SetUser(other.user.c_str());
    theProfile.SetPassword(other.password.c_str());
    theGroups.Load(theProfile);
    // The precondition: the global list has three groups, so a window that offers two cannot have
    // taken them from there.
    ASSERT_EQ(theGroups.GetSize(), 3);

    // The page is made anew when its tab is chosen again.
    ui.Get<QTabBar>("reiter")->setCurrentIndex(1);
    ui.Get<QTabBar>("reiter")->setCurrentIndex(0);
    EXPECT_EQ(offered(), "Administratoren, Benutzer");
    EXPECT_EQ(ui.Get<QComboBox>("gruppe")->currentText(), "Benutzer");
    std::string seen;
    kvtest::AnswerBox(QMessageBox::Yes, &seen);
    ui.Choose("gruppe", "Administratoren");
    // The change has gone into the window's own database, which this query reads, and not into the
    // one the profile now names.
    EXPECT_EQ(His(erika, "GID"), "1");
    child->close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return theOpenUsers.empty(); }));
    // Dropped after the window has closed. The profile still names it at this point and is set
    // back before the next window opens.
    kvtest::DropTestDatabase(other);

    // A database without groups.
    theProfile.SetServer(db.dsn.c_str());
    theProfile.SetUser(db.user.c_str());
    theProfile.SetPassword(db.password.c_str());
    // Back on the first database, the loaded groups are emptied in memory; the rows in Sys_Groups
    // are not touched.
    theGroups = CGroups();
    child = Open(erika.pid);
    ASSERT_NE(child, nullptr) << Describe(admin);
    kvtest::Ui empty(child);
    auto* group = empty.Get<QComboBox>("gruppe");
    // The hint is shown as the current text, but the field must not become one that can be typed
    // into.
    EXPECT_FALSE(group->isEditable());
    EXPECT_FALSE(group->isEnabled());
    EXPECT_EQ(group->currentText(), "Keine Gruppen vorhanden.");
    kvtest::ShownBoxes boxes;
    empty.Click("zuruecksetzen");
    EXPECT_EQ(boxes.seen, "") << "no group to reset to";
    // Still the group chosen above, as the reset ended without asking or writing anything.
    EXPECT_EQ(His(erika, "GID"), "1");
}

// Makes the tests of this fixture run with the engines as parameter.
KALVOR_INSTANTIATE_ENGINES(UserInfoPageTest);

} // namespace
