// Setup's wizard: the mode page's choice for each installed version, the way through the pages that
// "Weiter >>" takes, cancelling with and without the clean-up, the final page with the whole log, the
// About box, and a log that cannot be made.
#include "setup/app/AbschlussDlg.h"
#include "setup/app/DeinstallationDlg.h"
#include "setup/app/FolderTreeCtrl.h"
#include "setup/app/InstallationRecord.h"
#include "setup/app/InstallationsmodiDlg.h"
#include "setup/app/KomplettinstallationDlg.h"
#include "setup/app/KontoerstellungDlg.h"
#include "setup/app/OfficeMaster.h"
#include "setup/app/SetupApp.h"
#include "setup/app/SetupDlg.h"
#include "setup/app/SetupHelpers.h"
#include "setup/app/SetupLog.h"
#include "setup/app/SetupWizard.h"
#include "setup/app/VersionOrder.h"

#include "SetupWorld.h"
#include "Unwritable.h"
#include "fixtures/GuiTest.h"
#include "fixtures/PreparedDatabaseTest.h"
#include "gui/QtText.h"
#include "dblib/DataSources.h"
#include "platform/PrivateProfile.h"
#include "platform/Registry.h"

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QLibraryInfo>
#include <QProcess>
#include <QResource>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// One answer to a window that comes up: the button of a message box, or the file a file dialog takes.
struct Answer {
    Answer(QMessageBox::StandardButton button) : button(button) {}
    Answer(fs::path file) : file(std::move(file)) {}

    QMessageBox::StandardButton button = QMessageBox::NoButton;
    fs::path file;
};

// Answers the modal windows that come up, one after the other, with the given answers, and records each: a
// message box as "caption: text", any other window as "class: object name". A window beyond the list, or
// one its answer does not fit, fails the test and is closed as escape closes it, so that no window an
// action did not expect can hold the test up. An answer whose window never came fails the test too.
class BoxAnswers : public QObject {
public:
    explicit BoxAnswers(std::vector<Answer> answers)
        : m_answers(std::move(answers))
    {
        connect(&m_timer, &QTimer::timeout, this, [this] { Poll(); });
        m_timer.start(10);
    }
    ~BoxAnswers() override
    {
        if (seen.size() < m_answers.size())
            ADD_FAILURE() << "only " << seen.size() << " of the " << m_answers.size()
                          << " windows answered came: " << ::testing::PrintToString(seen);
    }

    std::vector<std::string> seen;

private:
    void Poll()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal == m_last || !modal->isVisible())
            return;
        m_last = modal;
        auto* box = qobject_cast<QMessageBox*>(modal);
        auto* files = qobject_cast<QFileDialog*>(modal);
        seen.push_back(box ? box->windowTitle().toStdString() + ": " + box->text().toStdString()
                           : std::string(modal->metaObject()->className()) + ": " + modal->objectName().toStdString());
        // An error window's text says what went wrong.
        if (const auto* text = modal->findChild<QPlainTextEdit*>(); text && !box)
            seen.back() += " (" + text->toPlainText().toStdString() + ")";
        const Answer* answer = seen.size() <= m_answers.size() ? &m_answers[seen.size() - 1] : nullptr;
        if (answer && box && answer->button != QMessageBox::NoButton && box->button(answer->button)) {
            box->button(answer->button)->click();
            return;
        }
        if (answer && files && !answer->file.empty()) {
            kvtest::ChooseFile(files, QString::fromStdString(answer->file.string()));
            return;
        }
        ADD_FAILURE() << "an unexpected window: " << seen.back();
        if (box && box->escapeButton())
            kvtest::Click(box->escapeButton());
        else if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->close();
    }

    std::vector<Answer> m_answers;
    QTimer m_timer;
    QPointer<QWidget> m_last;
};

class SetupDlgTest : public setuptest::FakeToolsTest {
protected:
    void SetUp() override
    {
        FakeToolsTest::SetUp();
        sources = folder / "SourceFiles";
        fs::create_directories(sources);
        g_strSourceFolder = CString((sources.string() + "/").c_str());
        g_nRunMode = RunModeNone;
        g_nWordVersion = 0;
        g_bUninstallSwitch = 0;
    }

    void TearDown() override
    {
        Close();
        for (const std::string& name : dataSources)
            RemoveDataSource(name);
        g_strDataSource = "KALV_Database";
        g_strDbUser = "admin";
        g_strDbPassword.Empty();
        g_strZelvarFolder.Empty();
        g_strSourceFolder.Empty();
        g_strInstallFolder.Empty();
        g_nRunMode = RunModeNone;
        g_nWordVersion = 0;
        g_bUninstallSwitch = 0;
        g_bErrorReported = false;
        FakeToolsTest::TearDown();
    }

    void Installed(const char* version)
    {
        CRegistry registry;
        registry.SetKey(HKEY_LOCAL_MACHINE, "Software\\Quorvex\\Kalvor");
        registry.WriteString("Common", "Version", version);
        ASSERT_EQ(registry.TakeError(), 0);
    }

    // The wizard initialised and shown, on its mode page.
    void Open()
    {
        wizard = std::make_unique<CSetupDlg>();
        ASSERT_TRUE(wizard->OnInitDialog());
        wizard->show();
        ASSERT_EQ(wizard->GetStep(), StepModeChoice);
    }

    void Close()
    {
        wizard.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        CloseLog(); // a wizard left open must not leave the log open for the next test
    }

    kvtest::Ui Wizard() const { return kvtest::Ui(wizard.get()); }

    // The installation sources with their stand-in programs, the desktop folder and the file server, so that
    // an installation succeeds inside the test's world; the main data source gets a name of the pass's own
    // (the driver manager keeps what it once read of a data source).
    void InstallationSources()
    {
        setuptest::MakeSourceFiles(sources, tools);
        fs::create_directories(folder / "home" / "Desktop");
        Fake("xdg-user-dir", "echo '" + (folder / "home" / "Desktop").string() + "'\n");
        FakeRecorder("net");
        dataSources.push_back("Kalvor_Briefvorlage");
        NewMainDataSource();
    }

    void NewMainDataSource()
    {
        static int counter = 0;
        dataSources.push_back("KALV_Wizard_" + std::to_string(::getpid()) + "_" + std::to_string(++counter));
        g_strDataSource = CString(dataSources.back());
    }

    // Opens the wizard and installs completely into target with Word XP's letters, the database folder not
    // shared: the wizard stands after its installation step.
    void InstallInto(const fs::path& target)
    {
        Open();
        kvtest::Ui modes(Current<CInstallationsmodiDlg>());
        modes.Choose("wordVersion", "Word XP");
        modes.Click("komplett");
        Wizard().Click("weiter");
        EXPECT_EQ(g_nRunMode, RunModeComplete);
        EXPECT_EQ(g_nWordVersion, 2);
        auto* page = Current<CKomplettinstallationDlg>();
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(wizard->GetStep(), StepCompleteOptions);
        ChooseTarget(target);

        BoxAnswers boxes({QMessageBox::No});
        Wizard().Click("weiter");
        ASSERT_EQ(boxes.seen.size(), 1u);
        EXPECT_EQ(boxes.seen[0].rfind("Freigabe: Wollen Sie den Ordner mit der Datenbank im Netzwerk freigeben?", 0), 0u)
            << boxes.seen[0];
        ASSERT_EQ(wizard->GetStep(), StepInstalled);
        EXPECT_EQ(g_strInstallFolder, CString(target.c_str()));
        EXPECT_TRUE(fs::exists(target / "kalvor"));
        EXPECT_TRUE(Wizard().Get<QPushButton>("weiter")->isEnabled());
        EXPECT_TRUE(Logged("Die Komplettinstallation wurde abgeschlossen.")) << platformtest::ReadText(SetupLogPath().Str());
    }

    // Chooses the folder on the complete installation's page, as a click in its tree does.
    void ChooseTarget(const fs::path& target) const
    {
        auto* tree = kvtest::Child<CFolderTreeCtrl>(Current<CKomplettinstallationDlg>(), "folderTree");
        tree->Init(QString::fromStdString(target.string()) + "/");
        tree->Commit();
    }

    template <class Page>
    Page* Current() const
    {
        return qobject_cast<Page*>(wizard->GetCurrentPage());
    }

    static std::vector<std::string> LogLines()
    {
        std::vector<std::string> lines;
        std::istringstream text(platformtest::ReadText(SetupLogPath().Str()));
        for (std::string line; std::getline(text, line);)
            lines.push_back(line);
        return lines;
    }

    static bool Logged(const std::string& text)
    {
        return platformtest::ReadText(SetupLogPath().Str()).find(text) != std::string::npos;
    }

    fs::path sources;
    std::unique_ptr<CSetupDlg> wizard;
    std::vector<std::string> dataSources;
};

struct ModeCase {
    const char* name;
    std::optional<const char*> version;
    bool uninstallSwitch;
    bool sourcesThere;
    int mode; // 0 complete, 1 update, 2 remove, -1 none
    bool complete, update, remove, wordList; // enabled
    const char* logLine;
};

TEST_F(SetupDlgTest, TheModePageChoosesByTheInstalledVersion)
{
    const ModeCase cases[] = {
        {"first installation", std::nullopt, false, true, 0, true, false, false, true,
         "Es wurde keine frühere Version gefunden."},
        {"this version", "1.00", false, true, 2, true, false, true, false,
         "=> Deinstallationsmodus wählen."},
        {"this version written shorter", "1.0", false, true, 2, true, false, true, false,
         "=> Deinstallationsmodus wählen."},
        {"an older version", "0.90", false, true, 1, true, true, true, true, "=> Aktualisierungsmodus wählen."},
        {"a newer version", "1.10", false, true, -1, false, false, false, false,
         "Es wurde eine vorhandene Version gefunden (Version: 1.10)."},
        {"-uninstall with an older version", "0.90", true, true, 2, true, true, true, false,
         "=> Aktualisierungsmodus wählen."},
        {"-uninstall without a version", std::nullopt, true, true, 0, true, false, false, true,
         "Es wurde keine frühere Version gefunden."},
        {"sources missing, this version installed", "1.00", false, false, 2, false, false, true, false,
         "Nur Deinstallation möglich."},
        {"sources missing, nothing installed", std::nullopt, false, false, -1, false, false, false, false,
         "Das Verzeichnis mit Quelldateien ("},
    };
    for (const ModeCase& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(machineStore);
        if (c.version)
            Installed(*c.version);
        if (c.sourcesThere)
            fs::create_directories(sources);
        else
            fs::remove_all(sources);
        g_bUninstallSwitch = c.uninstallSwitch ? 1 : 0;

        Open();
        auto* page = Current<CInstallationsmodiDlg>();
        ASSERT_NE(page, nullptr);
        const kvtest::Ui ui(page);
        EXPECT_EQ(page->GetMode(), c.mode);
        EXPECT_EQ(ui.Get<QRadioButton>("komplett")->isEnabled(), c.complete);
        EXPECT_EQ(ui.Get<QRadioButton>("aktualisieren")->isEnabled(), c.update);
        EXPECT_EQ(ui.Get<QRadioButton>("entfernen")->isEnabled(), c.remove);
        EXPECT_EQ(ui.Get<QComboBox>("wordVersion")->isEnabled(), c.wordList);
        EXPECT_EQ(ui.Get<QComboBox>("wordVersion")->currentText(), "Word 97");
        EXPECT_EQ(ui.Get<QLabel>("gefundeneVersion")->text().toStdString(), c.version.value_or(""));
        EXPECT_EQ(ui.Get<QLabel>("setupVersion")->text(), "Installationsversion: 1.00");
        EXPECT_TRUE(Logged(c.logLine)) << platformtest::ReadText(SetupLogPath().Str());
        Close();
    }
}

// The wizard at the top left of a laptop's screen: each page of a complete installation lies inside the
// work area with its buttons shown and its caption whole.
TEST_F(SetupDlgTest, TheWizardsPagesStayOnTheScreen)
{
    if (!kvtest::OnTestScreen())
        GTEST_SKIP() << "runs on a configured screen";
    Open();
    kvtest::ExpectFitsScreen(wizard.get());
    kvtest::Ui(Current<CInstallationsmodiDlg>()).Click("komplett");
    Wizard().Click("weiter");
    ASSERT_NE(Current<CKomplettinstallationDlg>(), nullptr);
    kvtest::ExpectFitsScreen(wizard.get());
}

TEST_F(SetupDlgTest, VersionsCompareByDebiansRules)
{
    struct Case {
        const char* a;
        const char* b;
        int order;
    } const cases[] = {
        {"1.00", "1.0", 0},   {"1.10", "1.9", 1},   {"0.90", "1.00", -1}, {"10.0", "9.99", 1},
        {"1.0~rc1", "1.0", -1}, {"1:0.5", "2.0", 1}, {"1.0-2", "1.0-10", -1}, {"1.0a", "1.0", 1},
        {"1.0+b1", "1.0a", 1}, {"", "0", 0},
    };
    for (const Case& c : cases) {
        const int order = CompareVersions(c.a, c.b);
        EXPECT_EQ((order > 0) - (order < 0), c.order) << c.a << " vs " << c.b;
        const int reverse = CompareVersions(c.b, c.a);
        EXPECT_EQ((reverse > 0) - (reverse < 0), -c.order) << c.b << " vs " << c.a;
    }
}

TEST_F(SetupDlgTest, WeiterWithoutAChoiceShowsTheWholeLogAndFinishes)
{
    Installed("1.10");
    Open();
    Wizard().Click("weiter");
    auto* page = Current<CAbschlussDlg>();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(wizard->GetStep(), StepFinal);
    EXPECT_EQ(g_nRunMode, RunModeNone);
    EXPECT_EQ(page->findChild<QLabel*>("gruppenHinweis"), nullptr) << "nothing was installed";

    // The log was closed before it was read: the list holds every line of it, the end banner last.
    const std::vector<std::string> lines = LogLines();
    auto* list = kvtest::Child<QListWidget>(page, "protokoll");
    ASSERT_EQ(list->count(), static_cast<int>(lines.size()));
    for (int i = 0; i < list->count(); ++i)
        EXPECT_EQ(list->item(i)->text().toStdString(), lines[static_cast<std::size_t>(i)]);
    ASSERT_GE(lines.size(), 4u);
    EXPECT_NE(lines[1].find("Protokollstart am"), std::string::npos);
    EXPECT_NE(lines[lines.size() - 2].find("Protokollende am"), std::string::npos);
    EXPECT_NE(lines.back().find("-----"), std::string::npos);
    EXPECT_TRUE(Logged("Abschlussdialog gestartet."));

    auto* next = Wizard().Get<QPushButton>("weiter");
    EXPECT_EQ(next->text(), "Fertigstellen");
    EXPECT_TRUE(next->isEnabled());
    next->click();
    EXPECT_FALSE(wizard->isVisible());
    EXPECT_EQ(wizard->result(), QDialog::Accepted);
}

// Setup's start watches the dialogs before its wizard: a window closed under a dialog waits for it. Run in a
// process of its own, where nothing else has started the watch.
TEST_F(SetupDlgTest, AfterTheStartACloseUnderADialogWaits)
{
    // The start's wizard is cancelled at once.
    kvtest::WhenModal(
        [](QWidget* wizard) {
            kvtest::WhenModal([](QWidget* box) { static_cast<QMessageBox*>(box)->button(QMessageBox::Yes)->click(); },
                              "QMessageBox");
            static_cast<QDialog*>(wizard)->reject();
        },
        "CSetupDlg");
    theApp.InitInstance({});
    kvtest::ExpectACloseUnderADialogWaits();
}

TEST_F(SetupDlgTest, CancelAsksAndNoKeepsTheWizard)
{
    Open();
    {
        BoxAnswers boxes({QMessageBox::No});
        Wizard().Click("abbrechen");
        ASSERT_EQ(boxes.seen.size(), 1u);
        EXPECT_EQ(boxes.seen[0],
                  "Sind Sie sicher: Kalvor Setup wirklich abbrechen? Das Setup wurde noch nicht vollständig ausgeführt.");
    }
    EXPECT_TRUE(wizard->isVisible());
    EXPECT_EQ(wizard->GetStep(), StepModeChoice);
    EXPECT_NE(Current<CInstallationsmodiDlg>(), nullptr);

    BoxAnswers boxes({QMessageBox::Yes});
    Wizard().Click("abbrechen");
    EXPECT_EQ(boxes.seen.size(), 1u) << "before an installation step no clean-up is offered";
    EXPECT_FALSE(wizard->isVisible());
    EXPECT_EQ(wizard->result(), QDialog::Rejected);
    const std::vector<std::string> lines = LogLines();
    ASSERT_GE(lines.size(), 3u);
    EXPECT_NE(lines[lines.size() - 3].find("Das Setupprogramm wurde durch den Benutzer vorzeitig beendet."),
              std::string::npos);
    EXPECT_NE(lines[lines.size() - 2].find("Protokollende am"), std::string::npos);
}

TEST_F(SetupDlgTest, CancelAfterTheInstallationOffersTheCleanUpFirst)
{
    InstallationSources();
    // The pass that cleans up first: one installation at a time.
    for (const QMessageBox::StandardButton cleanUp : {QMessageBox::Yes, QMessageBox::No}) {
        const bool yes = cleanUp == QMessageBox::Yes;
        SCOPED_TRACE(yes ? "clean-up" : "no clean-up");
        // A folder of the pass's own: the installation wants an empty one.
        const fs::path target = folder / "root" / "srv" / (yes ? "Kalvor bereinigt" : "Kalvor behalten");
        if (yes)
            NewMainDataSource();
        InstallInto(target);
        if (HasFatalFailure())
            return;

        // Yes goes on to the uninstall, which asks for each database in the folder it deletes (the main one
        // and the letter database).
        BoxAnswers boxes(yes ? std::vector<Answer>{QMessageBox::Yes, cleanUp, QMessageBox::No, QMessageBox::No}
                             : std::vector<Answer>{QMessageBox::Yes, cleanUp});
        Wizard().Click("abbrechen");
        ASSERT_GE(boxes.seen.size(), 2u);
        EXPECT_EQ(boxes.seen[0].rfind("Sind Sie sicher: ", 0), 0u) << boxes.seen[0];
        EXPECT_EQ(boxes.seen[1], "Installation bereinigen: Wollen Sie jetzt die Deinstallation starten? Sie entfernt "
                                 "nur, was diese Installation angelegt hat; eine frühere Installation und vorhandene "
                                 "Dokumente bleiben erhalten.");
        EXPECT_EQ(boxes.seen.size(), yes ? 4u : 2u);
        if (yes && boxes.seen.size() > 2)
            EXPECT_EQ(boxes.seen[2].rfind("Datenbank sichern?: ", 0), 0u) << boxes.seen[2];
        EXPECT_FALSE(wizard->isVisible());
        EXPECT_EQ(wizard->result(), QDialog::Rejected);
        EXPECT_EQ(fs::exists(target), !yes);
        EXPECT_EQ(Logged("Das Abschlussfenster starten..."), !yes);
        Close();
    }
}

TEST_F(SetupDlgTest, TheRemovalRunsOnItsPageAndEndsOnTheFinalPage)
{
    InstallationSources();
    const fs::path target = folder / "root" / "srv" / "Kalvor";
    InstallInto(target);
    if (HasFatalFailure())
        return;
    Close();

    Open();
    ASSERT_NE(Current<CInstallationsmodiDlg>(), nullptr);
    EXPECT_EQ(Current<CInstallationsmodiDlg>()->GetMode(), 2) << "the version just installed is offered for removal";
    Wizard().Click("weiter");
    EXPECT_EQ(g_nRunMode, RunModeRemove);
    ASSERT_NE(Current<CDeinstallationDlg>(), nullptr);
    EXPECT_EQ(wizard->GetStep(), StepUninstallReady);
    EXPECT_TRUE(Logged("Benutzer hat die Deinstallation gewählt. Dialog für Deinstallation starten..."));

    // The main database, then the letter database: each database file that goes is asked for.
    const fs::path copy = folder / "Kalvor.db";
    const fs::path letters = folder / "Briefvorlage.db";
    {
        BoxAnswers boxes({QMessageBox::Yes, copy, QMessageBox::Yes, letters});
        Wizard().Click("weiter");
        ASSERT_EQ(boxes.seen.size(), 4u);
        EXPECT_EQ(boxes.seen[0].rfind("Datenbank sichern?: ", 0), 0u) << boxes.seen[0];
        EXPECT_EQ(boxes.seen[1], "QFileDialog: datenbankSpeichern");
        EXPECT_EQ(boxes.seen[2].rfind("Datenbank sichern?: ", 0), 0u) << boxes.seen[2];
    }
    EXPECT_TRUE(fs::exists(letters));
    EXPECT_EQ(wizard->GetStep(), StepUninstalled);
    EXPECT_EQ(g_nRunMode, RunModeRemoved);
    EXPECT_TRUE(fs::exists(copy));
    EXPECT_FALSE(fs::exists(target));
    EXPECT_TRUE(Wizard().Get<QPushButton>("weiter")->isEnabled());
    EXPECT_FALSE(Wizard().Get<QPushButton>("abbrechen")->isEnabled()) << "after the removal Setup only goes on";

    Wizard().Click("weiter");
    EXPECT_NE(Current<CAbschlussDlg>(), nullptr);
    EXPECT_EQ(wizard->GetStep(), StepFinal);
}

// The server's entries are checked on their page when "Weiter >>" is pressed, before the folder is made: a
// server that cannot be reached is named in German and the page stays for the entries to be mended.
TEST_F(SetupDlgTest, AServerThatCannotBeReachedIsRefusedBeforeAnythingIsMade)
{
    InstallationSources();
    const fs::path target = folder / "root" / "srv" / "Kalvor";
    Open();
    Wizard().Click("weiter");
    auto* page = Current<CKomplettinstallationDlg>();
    ASSERT_NE(page, nullptr);
    kvtest::Ui entries(page);
    entries.Click("serverDatenbank").Type("serverHost", "127.0.0.1").Type("serverVerwalter", "postgres");
    entries.Get<QSpinBox>("serverPort")->setValue(1); // nobody listens there
    ChooseTarget(target);

    // 127.0.0.1 leads every other workstation to itself: asked first, then ("Ja") the server is tried.
    BoxAnswers boxes({QMessageBox::Yes, QMessageBox::Ok});
    Wizard().Click("weiter");
    ASSERT_EQ(boxes.seen.size(), 2u);
    EXPECT_EQ(boxes.seen[0].rfind("Datenbankserver: Der Datenbankserver \"127.0.0.1\" ist dieser Rechner selbst", 0), 0u)
        << boxes.seen[0];
    EXPECT_EQ(boxes.seen[1].rfind("Achtung: Die Anmeldung als \"postgres\" am Datenbankserver 127.0.0.1:1 ist "
                                  "fehlgeschlagen: Der Datenbankserver ist nicht erreichbar.", 0), 0u)
        << boxes.seen[1];
    EXPECT_EQ(wizard->GetStep(), StepCompleteOptions);
    EXPECT_EQ(Current<CKomplettinstallationDlg>(), page);
    EXPECT_FALSE(fs::exists(target));
    EXPECT_FALSE(fs::exists(CInstallationRecord::DefaultPath().Str()));
}

// An installation that stopped halfway, its clean-up declined, stored no version but left its record: the
// next Setup offers its removal, which takes what the record lists.
TEST_F(SetupDlgTest, AStoppedInstallationIsOfferedForRemovalAndRemoved)
{
    InstallationSources();
    fs::remove(sources / "Zelvar" / "lodrin"); // the installation stops at Zelvar, after its databases
    const fs::path target = folder / "root" / "srv" / "Kalvor";
    Open();
    Wizard().Click("weiter");
    ChooseTarget(target);
    {
        kvtest::WhenModal([](QWidget* box) { kvtest::Ui(box).Click("schliessen"); }, "CSetupFehlerDlg");
        BoxAnswers boxes({QMessageBox::No, QMessageBox::No});
        Wizard().Click("weiter");
        ASSERT_EQ(boxes.seen.size(), 2u);
        EXPECT_EQ(boxes.seen[1].rfind("Installation bereinigen: ", 0), 0u) << boxes.seen[1];
    }
    ASSERT_EQ(wizard->GetStep(), StepFinal);
    Close();
    ASSERT_TRUE(fs::exists(target / "kalvor"));
    ASSERT_TRUE(fs::exists(CInstallationRecord::DefaultPath().Str()));

    // The next Setup is a program of its own: the failure the first one reported is not its own (its
    // removal would run as the first one's clean-up, which asks for no database).
    g_nRunMode = RunModeNone;
    g_bErrorReported = false;
    Open();
    const kvtest::Ui modes(Current<CInstallationsmodiDlg>());
    EXPECT_EQ(Current<CInstallationsmodiDlg>()->GetMode(), 2);
    EXPECT_TRUE(modes.Get<QRadioButton>("entfernen")->isEnabled());
    EXPECT_TRUE(modes.Get<QRadioButton>("komplett")->isEnabled()) << "another folder may still be chosen";
    Wizard().Click("weiter");
    ASSERT_NE(Current<CDeinstallationDlg>(), nullptr);
    {
        // Each database in the folder is asked for; no copies.
        BoxAnswers boxes({QMessageBox::No, QMessageBox::No});
        Wizard().Click("weiter");
        for (const std::string& seen : boxes.seen)
            EXPECT_EQ(seen.rfind("Datenbank sichern?: ", 0), 0u) << seen;
    }
    EXPECT_EQ(g_nRunMode, RunModeRemoved);
    EXPECT_FALSE(fs::exists(target));
    EXPECT_FALSE(fs::exists(CInstallationRecord::DefaultPath().Str()));
    EXPECT_FALSE(fs::exists(folder / "root" / "opt" / "qvx"));
}

// The system's data source file that cannot be written is found before anything is copied: the box names
// the file, the wizard stays on its page, and neither the folder, the settings' folder nor a record is made.
TEST_F(SetupDlgTest, AnUnwritableDataSourceFileIsNamedBeforeAnythingIsMade)
{
    InstallationSources();
    const fs::path store = folder / "root" / "etc" / "kalvor" / "registry";
    setenv("KALVOR_REGISTRY", store.c_str(), 1);
    const fs::path systemFile = SystemDataSourceFile();
    if (!fs::exists(systemFile))
        platformtest::WriteText(systemFile, "");
    const fs::path target = folder / "root" / "srv" / "Kalvor";
    Open();
    Wizard().Click("weiter");
    ChooseTarget(target);
    {
        setuptest::Unwritable locked(systemFile);
        if (!locked.Ok())
            GTEST_SKIP() << "Die Datei " << systemFile << " kann hier nicht schreibgeschützt werden.";
        BoxAnswers boxes({QMessageBox::Ok});
        Wizard().Click("weiter");
        ASSERT_EQ(boxes.seen.size(), 1u);
        EXPECT_NE(boxes.seen[0].find("in die Datei " + systemFile.string()), std::string::npos) << boxes.seen[0];
        EXPECT_NE(boxes.seen[0].find("Es wurde nichts installiert."), std::string::npos) << boxes.seen[0];
    }
    EXPECT_EQ(wizard->GetStep(), StepCompleteOptions);
    EXPECT_FALSE(fs::exists(target));
    EXPECT_FALSE(fs::exists(store.parent_path()));
    EXPECT_FALSE(fs::exists(CInstallationRecord::DefaultPath().Str()));
}

// A working installation (its version stored, its record whole) on settings that cannot be read: the wizard
// names the file, the damaged line and the administrator's command, and offers no choice at all, least of
// all the removal of an installation that seemed to stop halfway.
TEST_F(SetupDlgTest, UnreadableSettingsAreNamedAndNothingIsOffered)
{
    const std::string journal = machineStore.string() + ".journal";
    struct Case {
        const char* name;
        std::function<void()> spoil;
        std::vector<std::string> said;
    };
    const Case cases[] = {
        {"a damaged line",
         [&] { platformtest::WriteText(machineStore, platformtest::ReadText(machineStore) + "kaputt\n"); },
         {"'" + machineStore.string() + "'", "Zeile ", "(„kaputt“)", "editor " + machineStore.string()}},
        {"a pipe at the journal", [&] { ASSERT_EQ(::mkfifo(journal.c_str(), 0660), 0); },
         {"'" + journal + "'", "rm "}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(machineStore);
        fs::remove(journal);
        Installed("1.00");
        CInstallationRecord record;
        record.Add(CInstallationRecord::Folder, (folder / "root" / "srv" / "Kalvor").string());
        ASSERT_TRUE(record.Save());
        c.spoil();
        const std::string storeBefore = platformtest::ReadText(machineStore);

        std::string text;
        kvtest::WhenModal(
            [&](QWidget* box) {
                text = kvtest::Child<QPlainTextEdit>(box, "fehlertext")->toPlainText().toStdString();
                kvtest::Ui(box).Click("schliessen");
            },
            "CSetupFehlerDlg");
        wizard = std::make_unique<CSetupDlg>();
        EXPECT_FALSE(wizard->OnInitDialog());
        EXPECT_EQ(wizard->GetCurrentPage(), nullptr) << "no page, no choice";
        EXPECT_NE(text.find("Die Einstellungen dieses Computers können nicht gelesen werden."), std::string::npos)
            << text;
        for (const std::string& part : c.said)
            EXPECT_NE(text.find(part), std::string::npos) << part << " in: " << text;
        EXPECT_NE(text.find("Das Setup-Programm wird wieder beendet."), std::string::npos) << text;
        EXPECT_EQ(platformtest::ReadText(machineStore), storeBefore);
        EXPECT_TRUE(fs::exists(CInstallationRecord::DefaultPath().Str()));
        Close();
    }
    fs::remove(journal);
}

// `setup --office-master` on a computer without Kalvor, then `setup`: the master's record lists the access
// file, the workstations' data source and the settings, and that is no installation that stopped halfway.
// The complete installation is the choice, the removal only one of them, and the access file stays.
TEST_F(SetupDlgTest, TheMastersRecordAloneIsNoStoppedInstallation)
{
    InstallationSources();
    const fs::path accessFile = OfficeAccessFilePath().Str();
    fs::create_directories(accessFile.parent_path());
    platformtest::WriteText(accessFile, "[Buero]\nHost=server.buero\n");
    CInstallationRecord record;
    ASSERT_TRUE(record.Add(CInstallationRecord::File, OfficeAccessFilePath()));
    ASSERT_TRUE(record.Add(CInstallationRecord::DataSource, kOfficeMasterDataSource));
    ASSERT_TRUE(record.Add(CInstallationRecord::Key, OfficeMasterInfo().strRegistryKey));

    Open();
    const kvtest::Ui modes(Current<CInstallationsmodiDlg>());
    EXPECT_EQ(Current<CInstallationsmodiDlg>()->GetMode(), 0);
    EXPECT_TRUE(modes.Get<QRadioButton>("entfernen")->isEnabled());
    Wizard().Click("weiter");
    EXPECT_EQ(g_nRunMode, RunModeComplete);
    EXPECT_NE(Current<CKomplettinstallationDlg>(), nullptr);
    EXPECT_TRUE(fs::exists(accessFile));
    EXPECT_TRUE(fs::exists(CInstallationRecord::DefaultPath().Str()));
}

// The office's master made by its command first, on a computer without Kalvor; then the wizard installs
// Kalvor there. Its question about the office's data source, answered "Nein" as it stands, keeps the data
// source with the office's settings: Kalvor and Zelvar stay on the office's database, the administrator the
// command made is found, and the command's record becomes part of the installation's.
TEST_F(SetupDlgTest, AfterTheOfficesMasterOnPostgreSQLTheWizardKeepsItsDataSourceOnNein)
{
    if (!kvtest::PostgresAvailable())
        GTEST_SKIP() << "no PostgreSQL cluster";
    std::map<std::string, std::string> cluster = kvtest::PostgresClusterInfo();
    kvtest::TestDatabase admin;
    admin.dsn = "SW_PgWizard_" + std::to_string(::getpid());
    admin.user = cluster["user"];
    kvtest::RegisterDataSource(admin.dsn, {{"Driver", kPostgresDriverName},
                                           {"Servername", cluster["host"]},
                                           {"Port", cluster["port"]},
                                           {"Database", "postgres"}});
    const auto dropMaster = [&admin] {
        kvtest::RawConnection raw(admin);
        raw.Exec("DROP DATABASE IF EXISTS kalvor WITH (FORCE)");
        raw.Exec("DROP OWNED BY kalvor_office");
        raw.Exec("DROP ROLE IF EXISTS kalvor_office");
    };
    dropMaster();
    InstallationSources();
    g_strDataSource = "KALV_Database";
    dataSources.push_back("KALV_Database");

    {
        std::vector<std::string> args = {"setup", "--office-master", "--host", cluster["host"], "--port",
                                         cluster["port"], "--admin", cluster["user"], "--this-computer-only"};
        std::vector<char*> argv;
        for (std::string& arg : args)
            argv.push_back(arg.data());
        std::istringstream in("beliebig\n"); // the test cluster asks for no password
        std::ostringstream out;
        auto* savedIn = std::cin.rdbuf(in.rdbuf());
        auto* savedOut = std::cout.rdbuf(out.rdbuf());
        auto* savedErr = std::cerr.rdbuf(out.rdbuf());
        const int status = RunOfficeMasterCommand(static_cast<int>(argv.size()), argv.data());
        std::cin.rdbuf(savedIn);
        std::cout.rdbuf(savedOut);
        std::cerr.rdbuf(savedErr);
        ASSERT_EQ(status, 0) << out.str();
    }
    const auto stored = [](const char* section, const char* name) {
        CRegistry registry;
        registry.SetKey(HKEY_LOCAL_MACHINE, "Software\\Quorvex\\Kalvor");
        return registry.ReadString(section, name).Str();
    };
    const std::string remote = stored("Remote", "RemoteDatabase");
    const std::string officePassword = stored("Database", "Password");
    ASSERT_FALSE(remote.empty());

    const fs::path target = folder / "root" / "opt" / "Kalvor";
    Open();
    // The command's record (with the way that wrote it and the office group) is no stopped installation.
    EXPECT_EQ(Current<CInstallationsmodiDlg>()->GetMode(), 0);
    kvtest::Ui(Current<CInstallationsmodiDlg>()).Click("komplett");
    Wizard().Click("weiter");
    ASSERT_NE(Current<CKomplettinstallationDlg>(), nullptr);
    ChooseTarget(target);
    {
        // The data source question, and no other: no database of this computer's own to share.
        BoxAnswers boxes({QMessageBox::No});
        Wizard().Click("weiter");
        ASSERT_EQ(boxes.seen.size(), 1u) << boxes.seen.back();
        EXPECT_EQ(boxes.seen[0].rfind("Datenquelle: Die Datenquelle KALV_Database gibt es auf diesem Rechner schon", 0), 0u)
            << boxes.seen[0];
    }
    ASSERT_EQ(wizard->GetStep(), StepInstalled) << platformtest::ReadText(SetupLogPath().Str());
    EXPECT_EQ(GetDataSourceValue("KALV_Database", "Servername"), cluster["host"]);
    EXPECT_FALSE(fs::exists(target / "Database" / "Kalvor.db"));
    EXPECT_EQ(stored("Remote", "RemoteDatabase"), remote);
    {
        CRegistry registry;
        registry.SetKey(HKEY_LOCAL_MACHINE, "Software\\Quorvex\\Kalvor");
        EXPECT_EQ(registry.ReadNumber("Remote", "Enable"), 1) << "the network mode stays on";
    }
    EXPECT_EQ(stored("Database", "Server"), "KALV_Database");
    EXPECT_EQ(stored("Database", "User"), "kalvor_office");
    EXPECT_EQ(stored("Database", "Password"), officePassword);
    const fs::path profile = folder / "root" / "opt" / "qvx" / "Sicherheitsverwaltung" / "Profiles" / "KALV_Profile.ini";
    EXPECT_EQ(GetPrivateProfileString("ODBC", "User", "", profile.string()).Str(), "kalvor_office");

    // The administrator the command made is there: no account page, the installation ends.
    Wizard().Click("weiter");
    EXPECT_EQ(wizard->GetStep(), StepFinal);
    EXPECT_EQ(Current<CKontoerstellungDlg>(), nullptr);
    Close();

    CInstallationRecord record;
    ASSERT_TRUE(record.Load());
    EXPECT_TRUE(record.Contains(CInstallationRecord::Folder, CString(target.string())));
    EXPECT_TRUE(record.Contains(CInstallationRecord::DataSource, "KALV_Database"));
    EXPECT_TRUE(record.Contains(CInstallationRecord::File, OfficeAccessFilePath()))
        << "the command's work belongs to the installation now";
    EXPECT_FALSE(fs::exists(record.Path().Str() + ".1")) << "no record is left behind";
    dropMaster();
}

TEST_F(SetupDlgTest, PicturesComeFromTheResourceFileWhenItIsThere)
{
    const auto colourOf = [](const QLabel* label) { return label->pixmap().toImage().pixelColor(1, 1); };
    Installed("1.10");
    Open();
    EXPECT_TRUE(Wizard().Get<QLabel>("obenBild")->pixmap().isNull()) << "no resource file, no picture";
    EXPECT_TRUE(Wizard().Get<QLabel>("seitenBild")->pixmap().isNull());
    Close();

    const QString rcc = QLibraryInfo::path(QLibraryInfo::LibraryExecutablesPath) + "/rcc";
    if (!QFileInfo::exists(rcc))
        GTEST_SKIP() << "no resource compiler";
    const fs::path source = folder / "res";
    fs::create_directories(source / "KALVRes");
    const std::pair<int, Qt::GlobalColor> pictures[] = {{133, Qt::red}, {129, Qt::green}, {131, Qt::blue}};
    std::string files;
    for (const auto& [number, colour] : pictures) {
        QImage image(40, 20, QImage::Format_RGB32);
        image.fill(colour);
        const std::string name = "KALVRes/bitmap" + std::to_string(number) + ".png";
        ASSERT_TRUE(image.save(QString::fromStdString((source / name).string())));
        files += "<file>" + name + "</file>";
    }
    std::ofstream(source / "KALVRes.qrc") << "<RCC><qresource prefix=\"/\">" << files << "</qresource></RCC>\n";
    const QString compiled = QString::fromStdString((folder / "KALVRes.rcc").string());
    QProcess compiler;
    compiler.setWorkingDirectory(QString::fromStdString(source.string()));
    compiler.start(rcc, {"-binary", "KALVRes.qrc", "-o", compiled});
    ASSERT_TRUE(compiler.waitForFinished(30000));
    ASSERT_EQ(compiler.exitCode(), 0) << compiler.readAllStandardError().toStdString();
    ASSERT_TRUE(QResource::registerResource(compiled));

    Open();
    EXPECT_EQ(colourOf(Wizard().Get<QLabel>("obenBild")), QColor(Qt::red));
    EXPECT_EQ(colourOf(Wizard().Get<QLabel>("seitenBild")), QColor(Qt::green)) << "the mode page's picture";
    Wizard().Click("weiter");
    EXPECT_EQ(colourOf(Wizard().Get<QLabel>("seitenBild")), QColor(Qt::blue)) << "the final page's picture";
    Close();
    QResource::unregisterResource(compiled);
}

TEST_F(SetupDlgTest, TheMenuOpensTheAboutBox)
{
    Open();
    std::unique_ptr<QMenu> menu(wizard->CreateContextMenu());
    QAction* about = menu->findChild<QAction*>("infoUeberSetup");
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(about->text(), "Inf&o über Setup...");
    std::string caption, version;
    kvtest::WhenModal(
        [&](QWidget* box) {
            caption = box->windowTitle().toStdString();
            version = kvtest::Child<QLabel>(box, "version")->text().toStdString();
            static_cast<QDialog*>(box)->accept();
        },
        "CAboutDlg");
    about->trigger();
    EXPECT_EQ(caption, "Info über Setup");
    EXPECT_EQ(version, "Setup Version 1.0");
}

TEST_F(SetupDlgTest, ALogThatCannotBeMadeEndsSetupAfterTheErrorBox)
{
    // A file where the private temp folder should be.
    platformtest::WriteText(folder / "tmp" / ("kalvor-" + std::to_string(::getuid())), "");
    std::string text;
    kvtest::WhenModal(
        [&](QWidget* box) {
            text = kvtest::Child<QPlainTextEdit>(box, "fehlertext")->toPlainText().toStdString();
            kvtest::Ui(box).Click("schliessen");
        },
        "CSetupFehlerDlg");
    wizard = std::make_unique<CSetupDlg>();
    EXPECT_FALSE(wizard->OnInitDialog());
    EXPECT_NE(text.find("Die Protokolldatei '" + std::string(SetupLogPath().Str()) + "' konnte nicht erstellt werden."),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("Das Setup-Programm wird wieder beendet."), std::string::npos) << text;
    EXPECT_EQ(g_pSetupDlg, nullptr);
}

// The installation's way on from its installation step: the administrator account on the installed
// database, found or made on its page, and a creation that fails.
class SetupDlgAccountTest : public kvtest::PreparedDatabaseTest {
protected:
    void SetUp() override
    {
        PreparedDatabaseTest::SetUp();
        if (IsSkipped())
            return;
        const fs::path world = CaseFolder();
        const fs::path tools = world / "tools";
        fs::create_directories(world / "tmp");
        fs::create_directories(world / "home" / "Desktop");
        fs::create_directories(tools);
        setenv("TMPDIR", (world / "tmp").c_str(), 1);
        setenv("KALVOR_REGISTRY", (world / "registry").c_str(), 1);
        setenv("KALVOR_SETUP_ROOT", (world / "root").c_str(), 1);
        // The installation's sources, and stand-ins for the desktop folder and the file server.
        setuptest::MakeSourceFiles(world / "SourceFiles", tools);
        setuptest::MakeProgram(tools / "xdg-user-dir", "echo '" + (world / "home" / "Desktop").string() + "'\n");
        setuptest::MakeProgram(tools / "net");
        const char* path = std::getenv("PATH");
        savedPath = path ? path : "";
        setenv("PATH", (tools.string() + ":" + savedPath).c_str(), 1);
        const char* home = std::getenv("HOME");
        savedHome = home ? home : "";
        setenv("HOME", (world / "home").c_str(), 1);
        g_strSourceFolder = CString((world / "SourceFiles/").c_str());
        g_strDataSource = CString(db.dsn);
        g_strDbUser = CString(db.user);
    }

    void TearDown() override
    {
        wizard.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        CloseLog();
        if (!savedPath.empty()) {
            setenv("PATH", savedPath.c_str(), 1);
            setenv("HOME", savedHome.c_str(), 1);
        }
        for (const std::string& name : {installedDataSource, std::string("Kalvor_Briefvorlage")})
            if (!name.empty())
                RemoveDataSource(name);
        unsetenv("KALVOR_SETUP_ROOT");
        g_strSourceFolder.Empty();
        g_strInstallFolder.Empty();
        g_strZelvarFolder.Empty();
        g_strDataSource = "KALV_Database";
        g_strDbUser = "admin";
        g_strDbPassword.Empty();
        g_nRunMode = RunModeNone;
        g_bErrorReported = false;
        PreparedDatabaseTest::TearDown();
    }

    // The wizard after the installation step of a first installation, the database folder not shared. The
    // installation makes a database of its own; the steps after it work on the test's database.
    void Installed()
    {
        static int counter = 0;
        installedDataSource = "KALV_Konto_" + std::to_string(::getpid()) + "_" + std::to_string(++counter);
        g_strDataSource = CString(installedDataSource);
        wizard = std::make_unique<CSetupDlg>();
        ASSERT_TRUE(wizard->OnInitDialog());
        wizard->show();
        kvtest::Ui ui(wizard.get());
        ui.Click("weiter");
        BoxAnswers boxes({QMessageBox::No});
        ui.Click("weiter");
        ASSERT_EQ(boxes.seen.size(), 1u);
        ASSERT_EQ(boxes.seen[0].rfind("Freigabe: ", 0), 0u) << boxes.seen[0];
        ASSERT_EQ(wizard->GetStep(), StepInstalled);
        g_strDataSource = CString(db.dsn);
        g_strDbUser = CString(db.user);
    }

    std::unique_ptr<CSetupDlg> wizard;
    std::string installedDataSource;
    std::string savedPath;
    std::string savedHome;
};

TEST_P(SetupDlgAccountTest, TheAccountPageMakesTheFirstAdministratorAndTheFinalPageFollows)
{
    Installed();
    kvtest::Ui ui(wizard.get());
    ui.Click("weiter");
    auto* page = qobject_cast<CKontoerstellungDlg*>(wizard->GetCurrentPage());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(wizard->GetStep(), StepAccountEntry);
    EXPECT_FALSE(ui.Get<QPushButton>("abbrechen")->isEnabled());
    kvtest::Ui(page)
        .Type("vorname", "Anna")
        .Type("nachname", "Chef")
        .Type("passwort", "Geheim-Wort-7")
        .Type("bestaetigung", "Geheim-Wort-7");
    ui.Click("weiter");
    EXPECT_EQ(wizard->GetStep(), StepFinal);
    auto* finalPage = qobject_cast<CAbschlussDlg*>(wizard->GetCurrentPage());
    ASSERT_NE(finalPage, nullptr);
    EXPECT_EQ(Count("Sys_Users WHERE GID = 1"), "1");
    // The administrator learns that nobody starts the programs before his account is in the office's group.
    const QString notice = kvtest::Child<QLabel>(finalPage, "gruppenHinweis")->text();
    EXPECT_TRUE(notice.contains("Gruppe \"" + ToQ(OfficeGroupName()) + "\"")) << notice.toStdString();
    EXPECT_TRUE(notice.contains("adduser NAME " + ToQ(OfficeGroupName()))) << notice.toStdString();
}

TEST_P(SetupDlgAccountTest, AnExistingAdministratorLeadsStraightToTheFinalPage)
{
    AddUser({.vorname = "Anna", .nachname = "Chef", .group = 1});
    Installed();
    kvtest::Ui(wizard.get()).Click("weiter");
    EXPECT_EQ(wizard->GetStep(), StepFinal);
    EXPECT_NE(qobject_cast<CAbschlussDlg*>(wizard->GetCurrentPage()), nullptr);
    EXPECT_NE(platformtest::ReadText(SetupLogPath().Str())
                  .find("Es ist bereits ein Administratorkonto vorhanden. Installation wird beendet."),
              std::string::npos);
}

TEST_P(SetupDlgAccountTest, AFailedCreationKeepsTheWizardOnTheFinalPage)
{
    Installed();
    kvtest::Ui ui(wizard.get());
    ui.Click("weiter");
    auto* page = qobject_cast<CKontoerstellungDlg*>(wizard->GetCurrentPage());
    ASSERT_NE(page, nullptr);
    kvtest::Ui(page)
        .Type("vorname", "Anna")
        .Type("nachname", "Chef")
        .Type("passwort", "Geheim-Wort-7")
        .Type("bestaetigung", "Geheim-Wort-7");
    g_strDataSource = "KALV_Nirgends";
    kvtest::WhenModal([](QWidget* box) { kvtest::Ui(box).Click("schliessen"); }, "CSetupFehlerDlg");
    BoxAnswers boxes({QMessageBox::No});
    ui.Click("weiter");
    ASSERT_EQ(boxes.seen.size(), 1u);
    EXPECT_EQ(boxes.seen[0].rfind("Installation bereinigen: ", 0), 0u) << boxes.seen[0];
    // The declined clean-up went on to the final page, which stays for the user to read.
    EXPECT_TRUE(wizard->isVisible());
    EXPECT_EQ(wizard->GetStep(), StepFinal);
    EXPECT_NE(qobject_cast<CAbschlussDlg*>(wizard->GetCurrentPage()), nullptr);
    EXPECT_EQ(Count("Sys_Users"), "0");
}

KALVOR_INSTANTIATE_ENGINES(SetupDlgAccountTest);

}  // namespace
