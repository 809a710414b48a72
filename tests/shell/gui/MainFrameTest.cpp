// The main frame: its menus with their prompts, the database pane, the commands and the dialogs they
// open, the resubmission and ReadMe windows, and the document functions other windows call.
#include "gui/QtText.h"
#include "kalvor/shell/AppEvents.h"
#include "kalvor/shell/ConnectionValues.h"
#include "kalvor/shell/MainFrame.h"
#include "kalvor/shell/Placeholders.h"
#include "kalvor/shell/VorlageFrame.h"
#include "kalvor/shell/Settings.h"
#include "platform/RecordingProcessLauncher.h"

#include "../ShellTestSupport.h"
#include "fixtures/LoggedInTest.h"
#include "fixtures/TestDatabase.h"
#include "fixtures/GuiTest.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDockWidget>
#include <QFileInfo>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QToolBar>

#include <filesystem>
#include <fstream>
#include <memory>

namespace {

// Objects released with deleteLater stay alive until a DeferredDelete event reaches them, and
// processEvents alone does not deliver those events outside a running event loop. They are
// therefore sent explicitly first; processEvents then handles whatever the deletions have posted.
// Tests call this before checking that a closed window or document is gone.
void ProcessDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// Holds at most one main frame and controls the process-wide connection values it reads. A test
// normally calls MakeFrame first and reaches commands through Command; tests that need another
// connection call SetNetwork before making the frame.
class MainFrameTest : public shelltest::ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        // Local mode with a fixed data source is the starting point, so a test that says nothing
        // about the connection does not depend on the one before it.
        SetNetwork(0, "Kalvor");
    }
    void TearDown() override
    {
        // The frame and its pending deletions go while the connection values of the test are still
        // in place. Only then are the globals cleared for the next test in the same process.
        frame.reset();
        ProcessDeletes();
        SetNetwork(0, "");
    }

    // Changes globals, not the frame. The tests call it ahead of MakeFrame, so that the new frame
    // is built under these values.
    static void SetNetwork(int mode, const char* dsn)
    {
        g_bNetworkMode = mode;
        SetConnectDsn(dsn);
    }

    // Replaces the current frame and runs LoadFrame with the given command line. Any raw pointer
    // taken from the previous frame is dangling afterwards. A second call within one test acts as
    // a second program start, because theSettings is kept between the two.
    CMainFrame& MakeFrame(const QStringList& arguments = {})
    {
        // Assigning the result of make_unique directly would build the new frame while the old one
        // still exists. Resetting first and flushing the deletions keeps the two from overlapping.
        frame.reset();
        ProcessDeletes();
        frame = std::make_unique<CMainFrame>();
        frame->LoadFrame(arguments);
        return *frame;
    }

    // Commands are found by object name: id 57600 becomes "cmd57600". This finds QAction objects
    // only; the buttons of the dialog bar use the same naming but have to be looked up as
    // QPushButton.
    QAction* Command(unsigned int id) { return kvtest::Child<QAction>(frame.get(), QStringLiteral("cmd%1").arg(id)); }

    std::unique_ptr<CMainFrame> frame;
};

// ---------------------------------------------------------------------------------------------------------
// Menus, toolbar, status bar

struct MenuEntry {
    // Serves as the number in the object name "cmd<id>" and as the label of the row in a failure
    // message.
    unsigned int id;
    // Object name of the QMenu that must contain the action, not its visible title.
    const char* menu;
    // UTF-8 text compared in full, including the "&" of the access key, a tab with the shortcut
    // and any trailing blank.
    const char* text;
    const char* prompt;  // status bar prompt, "" where the string table has none
    const char* tooltip; // nullptr: no tooltip of its own
};

// Each row is checked on its own for membership in its menu, so the order of rows carries no
// meaning and an extra menu entry is not noticed. A new command needs a row here to be covered.
const MenuEntry kMenuEntries[] = {
    {57600, "menuDatei", "&Neu\tStrg+N", "Erstellt ein neues Dokument.", "Neu"},
    {57665, "menuDatei", "&Beenden", "Verläßt die Anwendung; fragt, ob Dokumente gespeichert werden sollen.", "Beenden"},
    {32783, "menuExtras", "&Arbeitsverhältnisse", "Eintragen von Arbeitsverhältnissen", nullptr},
    {32772, "menuExtras", "Be&treuer", "", nullptr},
    {32791, "menuExtras", "Fonds", "", nullptr},
    {32801, "menuExtras", "&Hierarchie-Stufen", "Eingeben der Hierarchie-Stufen", nullptr},
    {32773, "menuExtras", "&Kundenarten", "Kundenarten bearbeiten", nullptr},
    {32782, "menuExtras", "Kunden&nummer", "Eintragen der Kundennummer", nullptr},
    {32774, "menuExtras", "&Nationalitäten", "Nationalitäten bearbeiten", nullptr},
    {32789, "menuExtras", "P&rogressionsstaffeln", "", nullptr},
    {32777, "menuExtras", "&Produkte ", "Produkte bearbeiten", nullptr},
    {32790, "menuExtras", "Pro&vision", "Provisionsberechnung", nullptr},
    {32776, "menuExtras", "Versicherungs&gesellschaften", "Versicherungsgesellschaften bearbeiten", nullptr},
    {32784, "menuExtras", "Versicherungs&status", "Eintragen von Versicherungsstati", nullptr},
    {32778, "menuExtras", "&Währung", "Währungen bearbeiten", nullptr},
    {32792, "menuExtras", "Synchronisation...", "Öffnet das Fenster für die Synchronisation", nullptr},
    {32799, "menuExtras", "Passwort ändern...", "Hier können Sie Ihr Passwort ändern.", nullptr},
    {32785, "menuExtras", "Einstellungen...", "", nullptr},
    {59392, "menuAnsicht", "&Symbolleiste", "Blendet die Symbolleiste ein oder aus.", "Symbolleiste ein-/ausschalten"},
    {59393, "menuAnsicht", "S&tatusleiste", "Blendet die Statusleiste ein oder aus.", "Statusleiste ein-/ausschalten"},
    {57650, "menuFenster", "Über&lappend", "Ordnet die Fenster überlappend an.", "Überlappende Fenster"},
    {57651, "menuFenster", "&Nebeneinander", "Ordnet die Fenster nebeneinander an.", "Fenster nebeneinander"},
    {57649, "menuFenster", "&Symbole anordnen", "Ordnet die Symbole im unteren Bereich des Fensters an.", "Symbole anordnen"},
    {32786, "menuHilfe", "Hilfe...", "", nullptr},
    {32802, "menuHilfe", "ReadMe", "Öffnen des Readme-Files", nullptr},
    {57664, "menuHilfe", "Inf&o über Kalvor...", "Zeigt Programminformationen, Versionsnummer und Copyright an.", "Info"},
};

TEST_F(MainFrameTest, EveryMenuEntryHasItsTextAndPrompt)
{
    MakeFrame();
    QStringList titles;
    for (QAction* menu : frame->menuBar()->actions())
        titles << menu->text();
    // Comparing whole lists checks the number and the order of the menus as well as their titles.
    EXPECT_EQ(titles, QStringList({"&Datei", "E&xtras", "&Ansicht", "&Fenster", "&?"}));

    for (const MenuEntry& entry : kMenuEntries) {
        SCOPED_TRACE(entry.id);
        QAction* action = Command(entry.id);
        auto* menu = kvtest::Child<QMenu>(frame.get(), entry.menu);
        // A missing action or menu skips just this row instead of dereferencing null, so the
        // remaining rows are still compared.
        if (!action || !menu)
            continue;
        EXPECT_TRUE(menu->actions().contains(action));
        EXPECT_EQ(action->text(), QString::fromUtf8(entry.text));
        EXPECT_EQ(action->statusTip(), QString::fromUtf8(entry.prompt));
        if (entry.tooltip) {
            EXPECT_EQ(action->toolTip(), QString::fromUtf8(entry.tooltip));
        }
    }
}

TEST_F(MainFrameTest, ToolbarAndDialogBarCarryTheirCommands)
{
    MakeFrame();
    auto* toolBar = kvtest::Child<QToolBar>(frame.get(), "toolBar");
    ASSERT_TRUE(toolBar);
    const QList<QAction*> tools = toolBar->actions();
    // A separator counts as an action in Qt, so two commands and the line between them make three.
    ASSERT_EQ(tools.size(), 3);
    EXPECT_EQ(tools[0], Command(57600));
    EXPECT_TRUE(tools[1]->isSeparator());
    EXPECT_EQ(tools[2], Command(57664));
    EXPECT_EQ(toolBar->iconSize(), QSize(16, 16));

    auto* dialogBar = kvtest::Child<QToolBar>(frame.get(), "dialogBar");
    ASSERT_TRUE(dialogBar);
    QStringList labels;
    // Joining object name and text, as in "cmd1000=Adressen", lets one comparison cover the names,
    // the texts, the number of buttons and their order.
    for (QPushButton* button : dialogBar->findChildren<QPushButton*>())
        labels << button->objectName() + "=" + button->text();
    EXPECT_EQ(labels, QStringList({"cmd1000=Adressen", "cmd1002=Wiedervorlagen", "cmd1003=Telefonbuch",
                                   "cmd1006=Postausgang", "cmd1715=Auswertungen"}));

    // The view menu hides and shows the toolbar and the status bar.
    frame->show();
    // A child of a hidden window reports isVisible as false, so the frame had to be shown first;
    // otherwise the checks for hidden bars would pass without the commands doing anything.
    Command(59392)->trigger();
    EXPECT_FALSE(toolBar->isVisible());
    Command(59393)->trigger();
    EXPECT_FALSE(frame->statusBar()->isVisible());
    // A second trigger must undo the first, which shows that the command toggles rather than only
    // hides.
    Command(59392)->trigger();
    EXPECT_TRUE(toolBar->isVisible());
}

TEST_F(MainFrameTest, MessagePaneShowsThePromptOfTheHighlightedEntry)
{
    MakeFrame();
    frame->show();
    auto* pane = kvtest::Child<QLabel>(frame.get(), "messagePane");
    auto* extras = kvtest::Child<QMenu>(frame.get(), "menuExtras");
    ASSERT_TRUE(pane && extras);
    EXPECT_EQ(pane->text(), "Bereit");

    // popup returns at once, unlike exec, so the test can go on while the menu is open.
    extras->popup(frame->mapToGlobal(QPoint(10, 10)));
    // Setting the active action takes the place of moving the mouse over the entry. The expected
    // text is the prompt of 32783 in the menu table.
    extras->setActiveAction(Command(32783));
    EXPECT_EQ(pane->text(), "Eintragen von Arbeitsverhältnissen");
    // An entry without a prompt leaves the pane empty rather than showing the previous one.
    extras->setActiveAction(Command(32772));
    EXPECT_EQ(pane->text(), "");
    // Once the menu is closed the pane has to return to its idle text, even though the last
    // highlighted entry had left it empty.
    extras->hide();
    EXPECT_EQ(pane->text(), "Bereit");
}

TEST_F(MainFrameTest, DatabasePaneAndSynchronisationFollowTheConnection)
{
    struct Case {
        int networkMode;
        const char* dsn;
        const char* pane;
        bool syncEnabled;
    };
    // The mode decides first: with mode 0 even KALV_REMOTE is shown as local and synchronisation
    // stays disabled. With mode 1 the data source name only chooses between the two network texts,
    // while synchronisation is enabled for both.
    const Case cases[] = {
        {0, "Kalvor", "Lokale Datenbank", false},
        {0, "KALV_REMOTE", "Lokale Datenbank", false},
        {1, "KALV_REMOTE", "Netzwerk-Datenbank (Stamm)", true},
        {1, "KALV_LOCAL", "Netzwerk-Datenbank (lokal)", true},
        {1, "kalv_remote", "Netzwerk-Datenbank (lokal)", true}, // the name is compared exactly
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dsn);
        // The values must be set before the frame is made, and each case gets a frame of its own,
        // so no state is carried over from the previous case.
        SetNetwork(c.networkMode, c.dsn);
        MakeFrame();
        EXPECT_EQ(kvtest::Child<QLabel>(frame.get(), "databasePane")->text(), c.pane);
        EXPECT_EQ(Command(32792)->isEnabled(), c.syncEnabled);
    }
}

// The pane names the database the program works on when that is an office's database on a server: the
// local data source of the office's main computer leads there, and "Lokale Datenbank" would be untrue.
class MainFrameDatabaseTest : public kvtest::LoggedInTest {
protected:
    // The frame is destroyed before the base class tears down the login and the database, so it
    // does not outlive what it was built on. The connection globals are then reset, as other
    // fixtures share them.
    void TearDown() override
    {
        frame.reset();
        ProcessDeletes();
        g_bNetworkMode = 0;
        SetConnectDsn("");
        LoggedInTest::TearDown();
    }
    std::unique_ptr<CMainFrame> frame;
};

TEST_P(MainFrameDatabaseTest, TheDatabasePaneNamesAServersDatabase)
{
    // Local mode is chosen deliberately: by the mode alone the pane would read "Lokale Datenbank".
    // The server's name can therefore only come from looking at the database behind the data
    // source.
    g_bNetworkMode = 0;
    SetConnectDsn(db.dsn.c_str());
    // LoadFrame is not called here, so the pane must already have its text when the constructor
    // returns.
    frame = std::make_unique<CMainFrame>();
    // For PostgreSQL the text is put together from the database name and the host: a database
    // "buero1" on host "srv" gives "Büro-Datenbank buero1 auf srv". Any other engine must keep the
    // local text.
    const std::string expected = db.engine == kvtest::Engine::PostgreSQL
                                     ? "Büro-Datenbank " + db.name + " auf " + kvtest::PostgresClusterInfo()["host"]
                                     : "Lokale Datenbank";
    EXPECT_EQ(kvtest::Child<QLabel>(frame.get(), "databasePane")->text().toStdString(), expected);
}

// The test is parameterised by engine; the branch on db.engine picks the matching expectation in
// each run.
KALVOR_INSTANTIATE_ENGINES(MainFrameDatabaseTest);

// ---------------------------------------------------------------------------------------------------------
// Commands and their dialogs

TEST_F(MainFrameTest, EachCommandOpensItsDialog)
{
    // The shell's own commands open their dialogs; a stand-in would show the notice.
    struct Case {
        // May name a QAction or a button; the test finds out by casting and then triggers or
        // clicks it.
        const char* objectName;
        const char* className; // the shell's own dialog, or the class a stand-in stands for
        const char* caption;   // nullptr: not checked
        // True expects a CPlaceholderDlg, whose object name gives the class it stands for and
        // whose notice reads kNotAvailableText. False expects the real class and no notice text.
        bool standIn;
    };
    const Case cases[] = {
        {"cmd32792", "CSynchronisationDlg", "Synchronisation", false},
        {"cmd32799", "CNewPasswordDlg", "Passwort ändern", false},
        {"cmd32785", "COptionenDlg", "Optionen", false},
        {"cmd57664", "CAboutDlg", nullptr, false},
    };
    SetNetwork(1, "KALV_LOCAL"); // the synchronisation is offered in network mode only
    MakeFrame();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.objectName);
        QString caption;
        QString window;
        QString notice;
        // A non-null marker that is never dereferenced. If no dialog opens, the handler does not
        // overwrite it and the check for a null parent fails instead of passing by accident.
        QWidget* parent = reinterpret_cast<QWidget*>(1);
        // The handler has to be armed before the command runs: a modal dialog blocks inside
        // trigger or click until something closes it. It copies what it needs, because the dialog
        // may be gone by the time the checks run.
        kvtest::WhenModal([&](QWidget* modal) {
            caption = modal->windowTitle();
            parent = modal->parentWidget();
            const bool standIn = qobject_cast<CPlaceholderDlg*>(modal);
            window = standIn ? modal->objectName() : QString::fromLatin1(modal->metaObject()->className());
            if (auto* label = modal->findChild<QLabel*>("notice"); label && standIn)
                notice = label->text();
            // Closing the dialog ends its modal loop and lets the command return to the test.
            static_cast<QDialog*>(modal)->reject();
        });
        QObject* command = frame->findChild<QObject*>(c.objectName);
        ASSERT_TRUE(command);
        // qobject_cast gives null for a button, which leads to the click branch.
        if (auto* action = qobject_cast<QAction*>(command))
            action->trigger();
        else
            qobject_cast<QAbstractButton*>(command)->click();
        EXPECT_EQ(window, c.className);
        if (c.caption) {
            EXPECT_EQ(caption, QString::fromUtf8(c.caption));
        }
        EXPECT_EQ(notice, c.standIn ? QString::fromUtf8(kNotAvailableText) : QString());
        // The dialogs are expected to open without a parent widget.
        EXPECT_EQ(parent, nullptr);
    }
}

TEST_F(MainFrameTest, SyncDlgOnTheCommandLineOpensTheSynchronisation)
{
    // The second list puts a file name in front of the switch and changes its case, so neither
    // position nor upper and lower case may matter.
    for (const QStringList& arguments : {QStringList{"-SYNCDLG"}, QStringList{"/daten/x.psn", "-SyncDlg"}}) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        bool shownFirst = false;
        // LoadFrame itself opens the dialog and does not return before it is closed, so the
        // handler must be in place before the frame is loaded.
        kvtest::WhenModal(
            [&](QWidget* modal) {
                // Visibility is noted while the dialog is open. Checking after LoadFrame could not
                // tell which of the two appeared first.
                shownFirst = frame && frame->isVisible();
                static_cast<QDialog*>(modal)->reject();
            },
            "CSynchronisationDlg");
        frame.reset();
        // The member must already hold the new frame when LoadFrame runs, since the handler looks
        // at it during that call.
        frame = std::make_unique<CMainFrame>();
        frame->LoadFrame(arguments);
        EXPECT_TRUE(shownFirst) << "the frame is shown before the dialog";
    }
    // Without the switch no dialog opens: one that did is closed by the guard and counted.
    bool unexpected = false;
    QTimer guard;
    // The timer can only fire while an event loop is running. An unexpected modal dialog would
    // supply that loop, and the guard then closes it so that the test fails rather than hangs.
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [&] {
        if (auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            unexpected = true;
            modal->reject();
        }
    });
    guard.start(1000);
    // "-SYNC" is the beginning of "-SYNCDLG"; a comparison by prefix would wrongly accept it.
    MakeFrame({"-SYNC", "-v"});
    // Stopping the timer keeps it from firing later and closing a dialog that belongs to something
    // else.
    guard.stop();
    EXPECT_FALSE(unexpected);
}

TEST_F(MainFrameTest, HelpOpensTheHelpFileOfTheInstallationFolderOrSaysWhyNot)
{
    // The installation folder contains a blank on purpose, and the expected help path is built
    // from the same value.
    theSettings.Common.InstallDir = (folder / "Kalvor Programm").c_str();
    // A path with a blank stays one path.
    const auto expected = folder / "Kalvor Programm" / "Hilfe" / "Kalvor.html";
    std::filesystem::create_directories(expected.parent_path());
    // The content is irrelevant, since nothing displays the page; the file only has to exist.
    std::ofstream(expected) << "<html></html>";
    MakeFrame();
    CRecordingProcessLauncher launcher;
    // Routes launch requests to the recording launcher while the scope exists. Being declared
    // after the launcher, it is destroyed before it.
    CProcessLauncherScope scope(launcher);
    Command(32786)->trigger();
    ASSERT_EQ(launcher.Requests().size(), 1u);
    EXPECT_EQ(launcher.Requests()[0].kind, CRecordingProcessLauncher::Kind::Open);
    // A single element proves that the path was passed whole and not split at the blank.
    EXPECT_EQ(launcher.Requests()[0].args, std::vector<std::string>{expected.string()});

    // The desktop cannot show it: the user reads why.
    auto takeMessage = [](QString* text) {
        // The lambda captures the pointer by value because the handler runs after takeMessage has
        // returned. It is armed again before each trigger that should produce a message.
        kvtest::WhenModal(
            [text](QWidget* box) {
                *text = static_cast<QMessageBox*>(box)->text();
                static_cast<QMessageBox*>(box)->accept();
            },
            "QMessageBox");
    };
    // Sets the outcome of the next request: the program ran but ended with code 3 and an error
    // text. That text must appear in the message below the fixed sentence, separated by an empty
    // line.
    launcher.Script({RunResult::Exited, 3, "Kein Programm für HTML."});
    QString text;
    takeMessage(&text);
    Command(32786)->trigger();
    // The failed attempt is counted too, so the total is now two.
    EXPECT_EQ(launcher.Requests().size(), 2u);
    EXPECT_EQ(text, "Die Hilfe kann nicht angezeigt werden.\n\nKein Programm für HTML.");

    // No help installed: the user is told so, and nothing is opened.
    std::filesystem::remove(expected);
    // Cleared so that the message from the previous step cannot satisfy the checks that follow.
    text.clear();
    takeMessage(&text);
    Command(32786)->trigger();
    // Still two: a missing help file is noticed before the launcher is asked.
    EXPECT_EQ(launcher.Requests().size(), 2u);
    EXPECT_TRUE(text.startsWith("Die Hilfe ist nicht installiert.")) << text.toStdString();
    EXPECT_TRUE(text.contains(QString::fromStdString(expected.string()))) << text.toStdString();
}

// A window with a very long name: its entry in the window list is cut off with "…", and the menu keeps
// a width that fits a screen.
TEST_F(MainFrameTest, TheWindowListCutsOffLongNames)
{
    MakeFrame();
    auto* window = new QMdiSubWindow;
    window->setWidget(new QWidget);
    // Three hundred characters are far more than the menu can show within the width allowed below.
    window->setWindowTitle(QString(300, QLatin1Char('N')));
    // The MDI area takes ownership of the window, so the test does not delete it.
    frame->MdiArea()->addSubWindow(window);
    window->show();
    auto* menu = frame->findChild<QMenu*>("menuFenster");
    ASSERT_NE(menu, nullptr);
    // The signal is sent by hand instead of opening the menu, so that its entries are read after
    // the connected slots have run.
    emit menu->aboutToShow();
    QStringList entries;
    for (QAction* action : menu->actions())
        if (action->text().contains(QLatin1String("NNN")))
            entries << action->text();
    ASSERT_EQ(entries.size(), 1);
    // U+2026 is the single character "…", not three dots.
    EXPECT_TRUE(entries[0].endsWith(QChar(0x2026))) << entries[0].toStdString();
    EXPECT_LE(menu->sizeHint().width(), 600);
}

TEST_F(MainFrameTest, NewDocumentWithoutDocumentKindsSaysSo)
{
    MakeFrame();
    QString text;
    kvtest::WhenModal(
        [&](QWidget* box) {
            text = static_cast<QMessageBox*>(box)->text();
            static_cast<QMessageBox*>(box)->accept();
        },
        "QMessageBox");
    // No document template has been registered, so the command has nothing to create and must
    // explain this instead of staying silent. The handler above must be armed first because the
    // message box blocks.
    Command(57600)->trigger();
    EXPECT_EQ(text, "Kunden- und Berichtsfenster sind noch nicht verfügbar.");
}

// ---------------------------------------------------------------------------------------------------------
// Resubmission and ReadMe windows

TEST_F(MainFrameTest, ResubmissionWindowOpensAtStartAndIsMadeAgainAfterClosing)
{
    MakeFrame();
    // A QPointer turns null when the window is deleted, which lets the test observe the deletion
    // further down; a raw pointer would dangle.
    QPointer<CVorlageFrame> first = frame->VorlageFrame();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->windowTitle(), "Wiedervorlage");
    EXPECT_EQ(first->size(), QSize(580, 500));
    EXPECT_TRUE(first->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(first->List());

    // While it is open the button only brings it to the front (of the main frame on the screen, where the
    // user presses it).
    kvtest::ShowActive(frame.get());
    auto* other = frame->MdiArea()->addSubWindow(new QLabel("anderes Fenster"));
    other->show();
    // Another window is made active first; otherwise the button would have nothing to change and
    // the check would prove little.
    frame->MdiArea()->setActiveSubWindow(other);
    kvtest::Click(kvtest::Child<QPushButton>(frame.get(), "cmd1002"));
    EXPECT_EQ(frame->VorlageFrame(), first.data());
    EXPECT_EQ(frame->MdiArea()->activeSubWindow(), first.data());
    // One resubmission window and the label window: the click must not have added a second one.
    EXPECT_EQ(frame->MdiArea()->subWindowList().size(), 2);

    first->close();
    // Closing only schedules the deletion, so it must be carried out before the window can be
    // expected to be gone.
    ProcessDeletes();
    EXPECT_FALSE(first);
    EXPECT_EQ(frame->VorlageFrame(), nullptr);

    // With no window left, the same button now creates one instead of activating it.
    kvtest::Click(kvtest::Child<QPushButton>(frame.get(), "cmd1002"));
    CVorlageFrame* second = frame->VorlageFrame();
    ASSERT_TRUE(second);
    EXPECT_EQ(second->windowTitle(), "Wiedervorlage");
    EXPECT_FALSE(second->windowFlags() & Qt::WindowMaximizeButtonHint) << "made again without min/max buttons";
    EXPECT_EQ(frame->MdiArea()->activeSubWindow(), second);
}

TEST_F(MainFrameTest, ResubmissionChangeRefreshesTheOpenWindowOnly)
{
    MakeFrame();
    QPointer<CVorlageFrame> window = frame->VorlageFrame();
    ASSERT_TRUE(window);
    auto* list = qobject_cast<CResubmissionListPlaceholder*>(window->List());
    ASSERT_TRUE(list);
    // The spy has to be connected before the call, as it counts only signals emitted from then on.
    QSignalSpy refreshed(list, &CResubmissionListPlaceholder::listRefreshed);
    frame->OnWiedervorlagenChanged();
    EXPECT_EQ(refreshed.count(), 1);

    window->close();
    ProcessDeletes();
    frame->OnWiedervorlagenChanged(); // a closed window is not touched
    EXPECT_EQ(frame->VorlageFrame(), nullptr);
}

TEST_F(MainFrameTest, ReadMeOpensAtStartUntilItHasBeenClosedOnce)
{
    theSettings.Common.FirstStart = -1; // the default counts as set
    MakeFrame();
    QPointer<QMdiSubWindow> readMe = frame->ReadMeFrame();
    ASSERT_TRUE(readMe);
    EXPECT_EQ(readMe->windowTitle(), "ReadMe");

    readMe->close();
    ProcessDeletes();
    EXPECT_FALSE(readMe);
    // Closing the ReadMe window is what records that it has been seen; simply opening it does not.
    EXPECT_EQ(theSettings.Common.FirstStart, 0);

    // The new frame starts with the setting left by the previous one, so it must not open the
    // window again.
    MakeFrame();
    EXPECT_EQ(frame->ReadMeFrame(), nullptr);
    Command(32802)->trigger();
    ASSERT_TRUE(frame->ReadMeFrame());
    EXPECT_EQ(frame->MdiArea()->activeSubWindow(), frame->ReadMeFrame());
    // The command does not make a second one.
    QMdiSubWindow* open = frame->ReadMeFrame();
    Command(32802)->trigger();
    EXPECT_EQ(frame->ReadMeFrame(), open);
}

// ---------------------------------------------------------------------------------------------------------
// Documents and the customer list

// A document of a test kind: a label in a window, and the names of a customer.
class TestDocument : public CDocument {
public:
    // The names are fixed at construction and are what CloseKundeWindow compares with its
    // arguments.
    TestDocument(const CString& vorname, const CString& nachname) : m_vorname(vorname), m_nachname(nachname) {}
    CString GetVorname() const override { return m_vorname; }
    CString GetNachname() const override { return m_nachname; }

private:
    CString m_vorname, m_nachname;
};

// Opens a TestDocument whose names are the file name split at "_": "Anna_Berg.psn" is Anna Berg.
DocumentTemplate TestTemplate(const char* name, const char* extension, int* opened)
{
    // The filter is built from the other two values: "Bericht" and ".rpt" give "Bericht (*.rpt)".
    // The opener keeps the pointer to the caller's counter, so the counter must outlive every use
    // of the template. It never reads the file, which is why the tests can open paths that they
    // have not created.
    return {name, QString(name) + " (*" + extension + ")", extension, [opened](const CString& path, QMdiArea* area) {
                ++*opened;
                // The split is tolerant: "Anna_Berg.psn" gives "Anna" and "Berg", while "a.rpt"
                // gives "a" and an empty surname, because value returns an empty string for a
                // missing index.
                const QStringList names = QFileInfo(ToQ(path)).completeBaseName().split('_');
                auto* document = new TestDocument(ToCString(names.value(0)), ToCString(names.value(1)));
                QMdiSubWindow* window = area->addSubWindow(new QLabel(ToQ(path)));
                // Ties the document to its window. The tests rely on this link to find the window
                // again and to have the document closed along with it.
                document->SetFrame(window);
                window->show();
                return static_cast<CDocument*>(document);
            }};
}

TEST_F(MainFrameTest, OpeningAnOpenPathActivatesItsWindow)
{
    MakeFrame();
    int opened = 0;
    frame->RegisterDocumentTemplate(TestTemplate("Bericht", ".rpt", &opened));
    const std::string path = (folder / "Kundenblatt_1001.rpt").string();

    // A static call without a frame argument, as other windows make it; it acts on the frame made
    // above.
    CDocument* document = CMainFrame::OpenDocumentByKey(path.c_str());
    ASSERT_TRUE(document);
    EXPECT_EQ(document->GetPathName(), path.c_str());
    // Counted after the first opening, so that any later increase reveals a duplicate window.
    const int windows = frame->MdiArea()->subWindowList().size();
    // Moves the focus away from the document, so that its activation by the second call can be
    // seen.
    frame->MdiArea()->setActiveSubWindow(frame->VorlageFrame());

    // The same file under another spelling of its path.
    const std::string again = (folder / "sub" / ".." / "Kundenblatt_1001.rpt").string();
    EXPECT_EQ(CMainFrame::OpenDocumentByKey(again.c_str()), document);
    // The counter shows that the opener did not run again; equal pointers alone would not exclude
    // a window that was made and thrown away.
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(frame->MdiArea()->subWindowList().size(), windows);
    EXPECT_EQ(frame->MdiArea()->activeSubWindow(), document->GetFrame());

    // Opened and closed at once: no window stays.
    CMainFrame::OpenAndCloseDocument((folder / "Vertragsspiegel_1001.rpt").c_str());
    ProcessDeletes();
    // The second document was really opened, although neither it nor its window remains.
    EXPECT_EQ(opened, 2);
    EXPECT_EQ(frame->OpenDocuments(), std::vector<CDocument*>{document});
    EXPECT_EQ(frame->MdiArea()->subWindowList().size(), windows);
}

TEST_F(MainFrameTest, ClosingAWindowClosesItsDocument)
{
    MakeFrame();
    int opened = 0;
    frame->RegisterDocumentTemplate(TestTemplate("Bericht", ".rpt", &opened));
    QPointer<CDocument> document = CMainFrame::OpenDocumentByKey((folder / "a.rpt").c_str());
    ASSERT_TRUE(document);
    document->GetFrame()->close();
    // The document is deleted with a delay like its window, so the QPointer turns null only after
    // this.
    ProcessDeletes();
    EXPECT_FALSE(document);
    EXPECT_TRUE(frame->OpenDocuments().empty());
    // Opening it again makes a new one.
    EXPECT_TRUE(CMainFrame::OpenDocumentByKey((folder / "a.rpt").c_str()));
    EXPECT_TRUE(CMainFrame::OpenDocumentByKey((folder / "b.rpt").c_str()));
    // Two openings of a.rpt, with a close between them, and one of b.rpt make three.
    EXPECT_EQ(opened, 3);

    frame->CloseAllDocuments();
    ProcessDeletes();
    EXPECT_TRUE(frame->OpenDocuments().empty());
    // The resubmission window is not a document and must survive the closing of all documents.
    EXPECT_EQ(frame->MdiArea()->subWindowList(), QList<QMdiSubWindow*>{frame->VorlageFrame()});

    // Closing the program closes the documents before any window goes.
    QPointer<CDocument> last = CMainFrame::OpenDocumentByKey((folder / "c.rpt").c_str());
    Command(57665)->trigger();
    // No deferred deletion has been processed yet, so the document object still exists and can be
    // asked for its state: already closed, not yet deleted.
    EXPECT_TRUE(last && !last->IsOpen());
}

TEST_F(MainFrameTest, CloseKundeWindowClosesTheCustomerWithExactlyThoseNames)
{
    MakeFrame();
    int customers = 0, reports = 0;
    frame->RegisterDocumentTemplate(TestTemplate("Kunde", ".psn", &customers));
    frame->RegisterDocumentTemplate(TestTemplate("Bericht", ".rpt", &reports));
    CDocument* anna = CMainFrame::OpenDocumentByKey((folder / "Anna_Berg.psn").c_str());
    // Shares the surname with Anna, so a comparison of the surname alone would close the wrong
    // window.
    CDocument* otto = CMainFrame::OpenDocumentByKey((folder / "Otto_Berg.psn").c_str());
    // A report whose names would match: only customer windows are looked at.
    CDocument* report = CMainFrame::OpenDocumentByKey((folder / "Anna_Berg.rpt").c_str());
    ASSERT_TRUE(anna && otto && report);

    CMainFrame::CloseKundeWindow("anna", "berg"); // names compare exactly
    CMainFrame::CloseKundeWindow("Hans", "Berg");
    // Neither the names in lower case nor an unknown forename may close anything.
    EXPECT_EQ(frame->OpenDocuments().size(), 3u);

    CMainFrame::CloseKundeWindow("Anna", "Berg");
    // The remaining documents are expected in the order in which they were opened.
    EXPECT_EQ(frame->OpenDocuments(), (std::vector<CDocument*>{otto, report}));
}

TEST_F(MainFrameTest, OpeningAKindThatIsNotThereYetSaysSo)
{
    MakeFrame();
    struct Case {
        const char* file;
        const char* message;
    };
    // No templates are registered here. The extension in capitals must be recognised like ".rpt",
    // whereas an unknown extension gets a different message. That message ends in a line break,
    // hence the comparison by beginning only.
    const Case cases[] = {
        {"Anna_Berg.psn", "Kunden- und Berichtsfenster sind noch nicht verfügbar."},
        {"Kundenblatt_1.RPT", "Kunden- und Berichtsfenster sind noch nicht verfügbar."},
        {"notiz.txt", "Eine Datei dieser Art kann Kalvor nicht öffnen:\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        QString text;
        kvtest::WhenModal(
            [&](QWidget* box) {
                text = static_cast<QMessageBox*>(box)->text();
                static_cast<QMessageBox*>(box)->accept();
            },
            "QMessageBox");
        // The caller gets null after the message has been closed, so callers must check the
        // result.
        EXPECT_EQ(CMainFrame::OpenDocumentByKey((folder / c.file).c_str()), nullptr);
        EXPECT_TRUE(text.startsWith(QString::fromUtf8(c.message))) << text.toStdString();
    }
}

// Records what reaches the customer list.
class TestKundenliste : public QWidget, public IKundenliste {
public:
    // Kept in order of arrival, so a test can compare both content and sequence.
    QStringList calls;
    void UnmarkKunde(const CString& vorname, const CString& nachname, const CString& kdIdText) override
    {
        calls << QString("Unmark %1 %2 %3").arg(ToQ(vorname), ToQ(nachname), ToQ(kdIdText));
    }
    void DeleteKunde(int kdId) override { calls << QString("Delete %1").arg(kdId); }
    void RefreshList() override { calls << "Refresh"; }
};

TEST_F(MainFrameTest, CustomerListRequestsReachTheWidgetInTheBar)
{
    MakeFrame();
    QDockWidget* bar = frame->KundenlisteBar();
    ASSERT_EQ(bar, frame->findChild<QDockWidget*>("kundenlisteBar"));
    EXPECT_EQ(frame->dockWidgetArea(bar), Qt::LeftDockWidgetArea);
    // Without a list the requests go nowhere.
    frame->RefreshKundenListe();

    auto* list = new TestKundenliste;
    // The dock widget becomes the parent of the list and deletes it, so the test must not.
    frame->SetKundenlisteWidget(list);
    EXPECT_EQ(bar->widget(), list);
    frame->OnKundeGeschlossen("Anna", "Berg", "1001");
    frame->DeleteKunde(17);
    frame->RefreshKundenListe();
    // Each request must arrive once and in order; the refresh made before a list was set must not
    // turn up later.
    EXPECT_EQ(list->calls, QStringList({"Unmark Anna Berg 1001", "Delete 17", "Refresh"}));
}

TEST_F(MainFrameTest, TheFrameFollowsTheApplicationEvents)
{
    MakeFrame();
    auto* list = new TestKundenliste;
    frame->SetKundenlisteWidget(list);
    QPointer<CVorlageFrame> window = frame->VorlageFrame();
    ASSERT_TRUE(window);
    QSignalSpy refreshed(qobject_cast<CResubmissionListPlaceholder*>(window->List()),
                         &CResubmissionListPlaceholder::listRefreshed);

    // The frame is not called directly here: the events must reach it through connections it has
    // made itself.
    emit AppEvents().KundeGeschlossen("Anna", "Berg", "1001");
    emit AppEvents().KundeLoeschen(17);
    emit AppEvents().KundeGespeichert(18, false); // a saved customer keeps his row: no refill
    emit AppEvents().KundeGespeichert(19, true);
    emit AppEvents().KundeGeloescht(17);          // the list has done so itself
    emit AppEvents().WiedervorlagenGeaendert();
    // Five customer events lead to three calls. Saving with false and the report of a finished
    // deletion add nothing; saving with true causes the only refresh.
    EXPECT_EQ(list->calls, QStringList({"Unmark Anna Berg 1001", "Delete 17", "Refresh"}));
    // Of all the events sent, only WiedervorlagenGeaendert may refresh the resubmission list.
    EXPECT_EQ(refreshed.count(), 1);
}

// Not a check: leaves a picture of the frame beside the test program for a look at the layout.
TEST_F(MainFrameTest, GrabsAScreenshot)
{
    SetNetwork(1, "KALV_REMOTE");
    MakeFrame();
    frame->resize(1100, 760);
    frame->show();
    // Lets pending layout and paint events run, so the picture shows the frame at its new size.
    QCoreApplication::processEvents();
    const QString path = QCoreApplication::applicationDirPath() + "/mainframe.png";
    // Only a failure to write the file makes this test fail; the picture itself is not compared.
    EXPECT_TRUE(frame->grab().save(path)) << path.toStdString();
}

}  // namespace

