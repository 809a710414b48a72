// The user windows on both engines: a user opened by his pid shows "Allgemein" and one tab per watched
// table with his table-level letters, only the chosen page exists, and deleting a user removes his
// Sys_Users and rights rows but keeps his person.
#include "dblib/SQLDatabaseSec.h"
#include "fixtures/GuiTest.h"
#include "gui/FlexGrid.h"
#include "zelvar/app/ChildFrame.h"
#include "zelvar/app/MainFrame.h"
#include "zelvar/app/TableInfoDlg.h"
#include "zelvar/app/UserInfoDlg.h"
#include "zelvar/app/ZelvarDoc.h"
#include "zelvar/app/ZelvarGlobals.h"

#include "ZelvarDatabaseTest.h"
#include "zelvar/app/ZelvarView.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QMessageBox>
#include <QPointer>
#include <QTabBar>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using kvtest::Describe;

// Drives the real main frame on each engine with Anna Chef logged in as administrator. A test puts
// rights rows in first, opens a window through the frame, then reads the outcome from the widgets,
// the document and the database. A window works in a transaction of its own, so the row counts
// taken through the fixture tell what was committed and what was undone. The list theOpenUsers is
// shared by all windows; closing a window takes its pid out, which the tests wait for before they
// count rows or end. Answers to modal boxes have to be prepared before the call that shows them,
// since that call blocks.
class UserWindowTest : public zvtest::ZelvarFrameTest {
protected:
    // By a name behind a folder: the document reads the pid after it.
    CChildFrame* Open(int pid)
    {
        // Hides the fixture's Open, which passes the bare "<!pid". Pid 17 becomes
        // "/home/büro/<!17" here, so each test calling Open also covers a folder with an umlaut in
        // front of the marker.
        return frame->OpenDocumentFile(CString(("/home/büro/<!" + std::to_string(pid)).c_str()));
    }

    // Reads the labels from left to right. A window without the bar "reiter" gives an empty list,
    // so the comparison fails instead of the test crashing; child itself must not be null.
    static QStringList Tabs(CChildFrame* child)
    {
        auto* tabs = child->findChild<QTabBar*>(QStringLiteral("reiter"));
        QStringList texts;
        for (int i = 0; tabs && i < tabs->count(); ++i)
            texts << tabs->tabText(i);
        return texts;
    }
};

TEST_P(UserWindowTest, AdministratorsWindowShowsGeneralPageAndOneTabPerWatchedTable)
{
    Grant(chef, "Persadr", -1, "nrwd");
    Grant(chef, "Kunden", -1, "r w");
    // This record row holds "r" while the table-level row comes out as "rw"; that difference is
    // what sets bIndividuell below.
    Grant(chef, "Kunden", 1, "r");

    EXPECT_FALSE(frame->DeleteAction()->isEnabled()) << "nothing to delete while no user window is open";
    CChildFrame* child = Open(chef.pid);
    ASSERT_NE(child, nullptr) << Describe(admin);
    EXPECT_EQ(child->windowTitle(), "Anna  Chef") << "an empty suffix leaves two blanks";
    EXPECT_EQ(frame->windowTitle(), "Büro - Sicherheitsverwaltung");
    // The general page has index 0, Kunden 1 and Persadr 2. The setCurrentIndex calls in these
    // tests rely on this order.
    EXPECT_EQ(Tabs(child), QStringList({"Allgemein", "Kunden", "Persadr"}));
    // The fixture put chef's pid into g_nLoginPid, so the action stays disabled although a user
    // window is now open.
    EXPECT_FALSE(frame->DeleteAction()->isEnabled()) << "no administrator deletes himself";
    EXPECT_GE(child->minimumWidth(), 582);
    EXPECT_GE(child->minimumHeight(), 269);

    CZelvarDoc* doc = child->GetDocument();
    const TabellenRechte* kunden = doc->FindRights("Kunden");
    ASSERT_NE(kunden, nullptr);
    EXPECT_EQ(kunden->Rechte, "rw") << "blanks are no letters";
    EXPECT_FALSE(kunden->bNeu);
    EXPECT_TRUE(kunden->bIndividuell) << "his record row for Kunden 1 deviates from his table letters";
    const TabellenRechte* personen = doc->FindRights("Persadr");
    ASSERT_NE(personen, nullptr);
    EXPECT_EQ(personen->Rechte, "nrwd");
    // The letter n stays in Rechte and also sets bNeu; Kunden has no n, so its flag is false.
    EXPECT_TRUE(personen->bNeu);

    kvtest::Ui ui(child);
    EXPECT_EQ(ui.Text("name"), "Anna  Chef");
    EXPECT_EQ(ui.Text("startPasswort"), "") << "only a new user's window shows his initial password";
    // A QPointer turns null when its widget is destroyed, so the check after the tab change proves
    // the page was deleted and not merely hidden. A plain pointer would dangle there.
    QPointer<QWidget> general = child->GetActiveView()->CurrentPage();
    ASSERT_TRUE(qobject_cast<CUserInfoDlg*>(general));

    ui.Get<QTabBar>("reiter")->setCurrentIndex(2);
    auto* table = qobject_cast<CTableInfoDlg*>(child->GetActiveView()->CurrentPage());
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->GetTableName(), "Persadr");
    EXPECT_TRUE(general.isNull()) << "only the page of the chosen tab exists";
    QPointer<QWidget> previous = table;
    ui.Get<QTabBar>("reiter")->setCurrentIndex(0);
    EXPECT_TRUE(previous.isNull());
    EXPECT_TRUE(qobject_cast<CUserInfoDlg*>(child->GetActiveView()->CurrentPage()));

    EXPECT_EQ(std::count(theOpenUsers.begin(), theOpenUsers.end(), chef.pid), 1);
    child->close();
    // Closing may finish only in the event loop, so the window list and theOpenUsers are polled
    // rather than read at once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame->MdiArea()->subWindowList().isEmpty(); }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return std::count(theOpenUsers.begin(), theOpenUsers.end(), chef.pid) == 0; }));
}

TEST_P(UserWindowTest, AUserWindowShowsTenGridRowsOnTheScreen)
{
    Grant(chef, "Kunden", -1, "r");
    if (kvtest::OnTestScreen()) {
        // As the program shows it first, then maximised by the user.
        kvtest::ExpectFitsScreen(frame.get());
        frame->showMaximized();
        ASSERT_TRUE(QTest::qWaitFor([&] { return frame->frameGeometry() == frame->screen()->availableGeometry(); }));
        kvtest::ExpectFitsScreen(frame.get());
    } else {
        // The frame as it stands maximised on a 1280x800 screen, below its title bar.
        frame->resize(1280, 770);
    }
    // The layout must have reached the MDI area before the child opens, because the grid height
    // and the child's position are measured against it below.
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame->MdiArea()->viewport()->height() > 600; }));
    CChildFrame* child = Open(chef.pid);
    ASSERT_NE(child, nullptr);
    kvtest::Ui(child).Get<QTabBar>("reiter")->setCurrentIndex(1);
    auto* grid = child->findChild<CFlexGrid*>("datensaetze");
    ASSERT_NE(grid, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return grid->isVisible(); }));
    // Integer division counts whole rows of row 0's height: at 20 pixels a row, a viewport of 220
    // gives 11 and passes, 219 gives 10 and fails.
    EXPECT_GE(grid->viewport()->height() / grid->rowHeight(0), 11) << "the header row and ten rows";
    // A sub-window's geometry is relative to the MDI viewport, so the rectangle that must contain
    // it starts at 0,0.
    EXPECT_TRUE(QRect(QPoint(0, 0), frame->MdiArea()->viewport()->size()).contains(child->geometry()));
    child->close();
}

TEST_P(UserWindowTest, OpenRequestsThatFindNoUserOpenNoWindow)
{
    const int stranger = Person("Karl", "Fremd");
    kvtest::ShownBoxes boxes;
    // One name has no marker, one carries the pid of a person who is no user, and one has no
    // number behind the marker.
    for (const std::string& path : {std::string("/home/büro/Benutzer"), "<!" + std::to_string(stranger), std::string("<!x")}) {
        EXPECT_EQ(frame->OpenDocumentFile(CString(path.c_str())), nullptr) << path;
    }
    EXPECT_EQ(boxes.seen, "nichtGefundenBox: Die Person konnte nicht gefunden wurden. Vielleicht wurde Sie eben "
                          "von einem anderen Benutzer entfernt.\n")
        << "only a pid without user row is reported";
    kvtest::WhenModal([](QWidget* dialog) { kvtest::Ui(dialog).Click("abbrechen"); }, "CUserDlg");
    EXPECT_EQ(frame->OpenDocumentFile(CString("<17>")), nullptr) << "the choice was cancelled";
    EXPECT_TRUE(frame->MdiArea()->subWindowList().isEmpty());
    EXPECT_TRUE(theOpenUsers.empty());
}

// A window whose connection to the profile's database fails says so as a user that cannot be read, for
// each request, and opens nothing.
TEST_P(UserWindowTest, AFailedConnectIsToldAsAUserThatCannotBeRead)
{
    // The fixture's own connection and the frame already exist, so only connections made from here
    // on meet the missing server. The next SetUp resets the profile.
    theProfile.SetServer("Kalvor_Fehlt");
    const std::string box = "ladenFehlerBox: Es konnte keine weiteren Daten zu der ausgewählten Person geladen "
                            "werden. Benutzererstellung nicht möglich.";
    // Covers the three ways to a window: by pid, through the user choice and as a new user. No
    // answer is prepared for CUserDlg, since "<3>" is expected to end with the box.
    for (const char* request : {"open", "choose", "new"}) {
        kvtest::ShownBoxes boxes;
        const std::string name = request;
        CChildFrame* child = name == "open"     ? Open(chef.pid)
                             : name == "choose" ? frame->OpenDocumentFile(CString("<3>"))
                                                : frame->OnFileNew();
        EXPECT_EQ(child, nullptr) << request;
        // Searching backwards from position 0 makes this a prefix test; the driver's reason behind
        // the fixed text differs between engines.
        EXPECT_EQ(boxes.seen.rfind(box, 0), 0u) << request << ": " << boxes.seen;
        // A recorded box ends with a line break, so being one character longer would prove
        // nothing; the margin of 3 asks for real text.
        EXPECT_GT(boxes.seen.size(), box.size() + 3) << "with the driver's reason: " << boxes.seen;
    }
    EXPECT_TRUE(frame->MdiArea()->subWindowList().isEmpty());
    EXPECT_TRUE(theOpenUsers.empty());
}

TEST_P(UserWindowTest, DeleteUserRemovesHisRowsAndKeepsHisPerson)
{
    const kvtest::TestUser erika = AddUser({.vorname = "Erika", .nachname = "Muster", .group = 2});
    Grant(erika, "Persadr", -1, "rw");
    // A second row beside the table-level one: hisRows counts 2 before the delete, and removing
    // only the row with RefIndex -1 would leave 1.
    Grant(erika, "Persadr", erika.pid, "brwd");
    Grant(erika, "Kunden", -1, "r");
    Grant(chef, "Kunden", -1, "nrwd");

    CChildFrame* child = Open(erika.pid);
    ASSERT_NE(child, nullptr) << Describe(admin);
    ASSERT_TRUE(frame->DeleteAction()->isEnabled());
    const std::string hisRows = "Sec_Persadr WHERE UID = " + std::to_string(erika.uid);

    std::string seen;
    kvtest::AnswerBox(QMessageBox::No, &seen);
    frame->DeleteAction()->trigger();
    EXPECT_EQ(seen, "loeschenBox: Wollen sie den Benutzer Erika  Muster wirklich löschen?");
    EXPECT_EQ(Count(hisRows), "2");
    EXPECT_EQ(frame->MdiArea()->subWindowList().size(), 1);

    kvtest::AnswerBox(QMessageBox::Yes, &seen);
    frame->DeleteAction()->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame->MdiArea()->subWindowList().isEmpty(); }));
    EXPECT_EQ(Count("Sys_Users WHERE UID = " + std::to_string(erika.uid)), "0");
    EXPECT_EQ(Count(hisRows), "0");
    EXPECT_EQ(Count("Sec_Kunden WHERE UID = " + std::to_string(erika.uid)), "0");
    EXPECT_EQ(Count("Persadr WHERE pid = " + std::to_string(erika.pid)), "1") << "his person stays";
    EXPECT_EQ(Count("Sec_Kunden WHERE UID = " + std::to_string(chef.uid)), "1") << "other users keep theirs";
    ASSERT_TRUE(QTest::qWaitFor([&] { return theOpenUsers.empty(); }));
}

TEST_P(UserWindowTest, FailedDeleteIsReportedAndUndoneAtOnce)
{
    const kvtest::TestUser erika = AddUser({.vorname = "Erika", .nachname = "Muster", .group = 2});
    Grant(erika, "Kunden", -1, "r");
    // Without this table the delete cannot complete, while Erika's row in Sec_Kunden can still be
    // removed. That row shows at the end whether a partial delete was undone.
    ASSERT_EQ(admin.DeleteTable("Sec_Persadr"), 0) << Describe(admin);
    CChildFrame* child = Open(erika.pid);
    ASSERT_NE(child, nullptr) << Describe(admin);

    std::string seen;
    // Two boxes follow each other: the question, then the error. The first handler prepares the
    // answer to the second before it clicks Yes, because the click leads on to the error box. So
    // seen holds the error text, not the question.
    kvtest::WhenModal(
        [&seen](QWidget* box) {
            kvtest::AnswerBox(QMessageBox::Ok, &seen);
            static_cast<QMessageBox*>(box)->button(QMessageBox::Yes)->click();
        },
        "QMessageBox");
    frame->DeleteAction()->trigger();
    EXPECT_EQ(seen.rfind("loeschFehlerBox: Der Benutzer konnte nicht gelöscht werden! ", 0), 0u) << seen;
    EXPECT_EQ(frame->MdiArea()->subWindowList().size(), 1) << "the window stays open";

    // The next change the window commits takes nothing of the failed delete with it.
    kvtest::Ui(child).Click("passwortAendern");
    // The 1 proves that the click really committed; without a commit, the row count after it would
    // say nothing about leftovers of the failed delete.
    EXPECT_EQ(Scalar("SELECT MustChangePassword FROM Sys_Users WHERE UID = " + std::to_string(erika.uid)), "1");
    EXPECT_EQ(Count("Sec_Kunden WHERE UID = " + std::to_string(erika.uid)), "1");
    child->close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return theOpenUsers.empty(); }));
    // Counted again because closing ends the window's transaction as well.
    EXPECT_EQ(Count("Sec_Kunden WHERE UID = " + std::to_string(erika.uid)), "1");
}

TEST_P(UserWindowTest, SaveCommitsWhatIsPendingAndClosingRollsBackTheRest)
{
    const kvtest::TestUser erika = AddUser({.vorname = "Erika", .nachname = "Muster", .group = 2});
    const std::string kept = "Sec_Kunden WHERE UID = " + std::to_string(erika.uid) + " AND Rechte = 'r'";
    const std::string dropped = "Sec_Kunden WHERE UID = " + std::to_string(erika.uid) + " AND Rechte = 'w'";
    CChildFrame* child = Open(erika.pid);
    ASSERT_NE(child, nullptr) << Describe(admin);
    CZelvarDoc* doc = child->GetDocument();
    const std::string uid = std::to_string(erika.uid);

    // What a page writes stays in the window's transaction until it is committed.
    ASSERT_EQ(doc->GetDatabase().Insert("Sec_Kunden", "UID, RefIndex, Rechte", (uid + ", -1, 'r'").c_str()), 0);
    // The insert went straight to the document's database, so the flag is set by hand; saving must
    // clear it.
    doc->SetModifiedFlag();
    frame->SaveAction()->trigger();
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(Count(kept), "1");

    // RefIndex 5 and the letter w keep this row apart from the saved one, so the counts after
    // closing are 1 for kept and 0 for dropped.
    ASSERT_EQ(doc->GetDatabase().Insert("Sec_Kunden", "UID, RefIndex, Rechte", (uid + ", 5, 'w'").c_str()), 0);
    doc->SetModifiedFlag();
    // Has to exist before close, or a question shown while closing would go unrecorded.
    kvtest::ShownBoxes boxes;
    child->close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return theOpenUsers.empty(); }));
    EXPECT_EQ(boxes.seen, "") << "closing a modified user window asks nothing";
    EXPECT_EQ(Count(kept), "1");
    EXPECT_EQ(Count(dropped), "0");
}

TEST_P(UserWindowTest, MenusAndTitleFollowTheOpenWindowsAndTheProfile)
{
    const auto menus = [this] {
        QStringList titles;
        for (QAction* action : frame->menuBar()->actions())
            titles << action->text();
        return titles;
    };
    EXPECT_EQ(menus(), QStringList({"&Datei", "&Extras", "&Ansicht", "&?"}));
    CChildFrame* child = Open(chef.pid);
    ASSERT_NE(child, nullptr) << Describe(admin);
    EXPECT_EQ(menus(), QStringList({"&Datei", "&Extras", "&Ansicht", "&Fenster", "&?"}));
    child->close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return menus() == QStringList({"&Datei", "&Extras", "&Ansicht", "&?"}); }));

    // The profile is still named "Büro", so the title depends on this flag and not on the name;
    // UpdateTitle makes the frame read it again.
    g_bConnected = 0;
    frame->UpdateTitle();
    EXPECT_EQ(frame->windowTitle(), "Sicherheitsverwaltung - Kein Profil geladen");
}

// A TEST_P body runs only once its suite is instantiated; this line gives the tests above their
// run on each engine.
KALVOR_INSTANTIATE_ENGINES(UserWindowTest);

} // namespace
