// The complete installation page against a stand-in wizard, installing into a temp world: the files,
// databases, data sources, settings, shortcuts, Zelvar and the uninstaller it makes, each listed in the
// installation record; an existing database chosen instead of the prepared one; refusals and failing
// steps that offer the clean-up; and (on the test cluster) the office's database on a PostgreSQL server.
#include "setup/app/KomplettinstallationDlg.h"
#include "setup/app/KontoerstellungDlg.h"
#include "setup/app/FolderTreeCtrl.h"
#include "setup/app/InstallationPlan.h"
#include "setup/app/InstallationRecord.h"
#include "setup/app/OfficeAccess.h"
#include "setup/app/OfficeMaster.h"
#include "setup/app/Uninstaller.h"

#include "PlanCheck.h"
#include "SetupWorld.h"
#include "Unwritable.h"

#include "dblib/SQLDatabase.h"
#include "dblib/StoredPassword.h"
#include "fixtures/GuiTest.h"
#include "fixtures/OpenGate.h"
#include "fixtures/PlantedFiles.h"
#include "fixtures/WalWriter.h"
#include "platform/PrivateProfile.h"
#include "platform/Process.h"
#include "platform/Registry.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>

namespace {

namespace fs = std::filesystem;
using Kind = CInstallationRecord::Kind;

// While it lives, answers every message box and Setup error box that comes up and records it as
// "name: text" lines: message boxes named in yes get "Ja", the others "Nein" or OK.
class Boxes : public QObject {
public:
    explicit Boxes(std::set<std::string> yes = {}) : m_yes(std::move(yes)) { qApp->installEventFilter(this); }
    ~Boxes() override { qApp->removeEventFilter(this); }

    std::string seen;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget || event->type() != QEvent::Show || event->spontaneous())
            return false;
        if (auto* box = qobject_cast<QMessageBox*>(widget)) {
            const std::string name = box->objectName().toStdString();
            seen += name + ": " + box->text().toStdString() + "\n";
            const bool yes = m_yes.count(name) > 0;
            QMetaObject::invokeMethod(
                box,
                [box, yes] {
                    if (QAbstractButton* button = box->button(yes ? QMessageBox::Yes : QMessageBox::No))
                        button->click();
                    else if (QAbstractButton* ok = box->button(QMessageBox::Ok))
                        ok->click();
                    else
                        box->reject();
                },
                Qt::QueuedConnection);
        } else if (widget->inherits("CSetupFehlerDlg")) {
            seen += "fehler: " + kvtest::Child<QPlainTextEdit>(widget, "fehlertext")->toPlainText().toStdString() + "\n";
            QMetaObject::invokeMethod(
                widget, [widget] { kvtest::Ui(widget).Click("schliessen"); }, Qt::QueuedConnection);
        }
        return false;
    }

private:
    std::set<std::string> m_yes;
};

class KomplettinstallationTest : public setuptest::SetupWorld {
protected:
    CKomplettinstallationDlg* ShowPage()
    {
        page = host.Show(new CKomplettinstallationDlg(host.Window()));
        return page;
    }

    // Chooses the folder in the tree, as a click on it does.
    void ChooseFolder(const fs::path& path)
    {
        const QString text = QString::fromStdString(path.string()) + "/";
        kvtest::Child<CFolderTreeCtrl>(page, "folderTree")->Init(text);
        kvtest::Child<CFolderTreeCtrl>(page, "folderTree")->Commit();
    }

    kvtest::Ui Ui() const { return kvtest::Ui(page); }
    std::string Status() const { return kvtest::Child<QLabel>(page, "status")->text().toStdString(); }
    int Progress() const { return kvtest::Child<QProgressBar>(page, "fortschritt")->value(); }

    static std::string Stored(const char* section, const char* name)
    {
        CRegistry registry;
        registry.SetKey(HKEY_LOCAL_MACHINE, "software\\Quorvex\\Kalvor");
        const CString text = registry.ReadString(section, name);
        return registry.TakeError() ? "<missing>" : text.Str();
    }
    static std::string StoredNumber(const char* section, const char* name)
    {
        CRegistry registry;
        registry.SetKey(HKEY_LOCAL_MACHINE, "software\\Quorvex\\Kalvor");
        const int number = registry.ReadNumber(section, name);
        return registry.TakeError() ? "<missing>" : std::to_string(number);
    }
    static std::string Ini(const fs::path& file, const char* section, const char* key)
    {
        return GetPrivateProfileString(section, key, "<missing>", file.string()).Str();
    }

    // The value of a data source's key as the system's data source file holds it.
    static std::string DataSourceValue(const std::string& name, const char* key)
    {
        return Ini(fs::path(kvtest::TestFolder()) / "odbc.ini", name.c_str(), key);
    }

    // A copy of the prepared main database with one person in it, as an office's existing database.
    fs::path ExistingDatabase(const std::string& name)
    {
        const fs::path file = folder / "Bestand" / name;
        fs::create_directories(file.parent_path());
        fs::copy_file(setuptest::PreparedSourceDatabases() / "Kalvor.db", file);
        kvtest::TestDatabase db;
        db.dsn = "SW_Bestand_" + std::to_string(::getpid()) + "_" + name;
        db.file = file.string();
        kvtest::RegisterDataSource(db.dsn, {{"Driver", kSqliteDriverName}, {"Database", db.file}});
        kvtest::RawConnection raw(db);
        EXPECT_TRUE(raw.Exec("INSERT INTO Persadr (Vorname, Nachname) VALUES ('Erika', 'Bestand')")) << raw.LastError();
        return file;
    }

    // Answers the file chooser with the file, or cancels it for an empty path.
    static void ChooseFile(const fs::path& file)
    {
        kvtest::WhenModal(
            [file](QWidget* modal) {
                if (file.empty()) {
                    static_cast<QDialog*>(modal)->reject();
                    return;
                }
                kvtest::ChooseFile(modal, QString::fromStdString(file.string()));
            },
            "QFileDialog");
    }

    kvtest::PanelHost host;
    CKomplettinstallationDlg* page = nullptr;
};

TEST_F(KomplettinstallationTest, ACompleteInstallationMakesEverythingAndRecordsIt)
{
    UniqueMainDataSource();
    const std::string dataSource = g_strDataSource.Str();
    g_nWordVersion = 1; // "Word 2000": the letter database of the folder "2K", and of no other
    for (const char* other : {"97", "XP", "2003", "2007"})
        fs::remove_all(sources / "Database" / other);
    // A shipped profile of an older version: the installed one names the version installed.
    const fs::path shipped = sources / "Zelvar" / "Profiles" / "KALV_Profile.ini";
    ASSERT_TRUE(WritePrivateProfileString("Profile", "Version", "0.90", shipped.string()));
    ASSERT_TRUE(WritePrivateProfileString("Programs", "Version0", "0.90", shipped.string()));

    ShowPage();
    EXPECT_EQ(Ui().Text("folderEdit"), (root / "opt" / "Kalvor").string() + "/");
    EXPECT_EQ(Status(), "Warten auf Benutzereingabe...");
    EXPECT_TRUE(Ui().Get<QRadioButton>("neueDatenbank")->isChecked());
    EXPECT_FALSE(Ui().Get<QLineEdit>("datenbankDatei")->isEnabled());
    EXPECT_FALSE(Ui().Get<QLineEdit>("serverHost")->isEnabled());
    EXPECT_TRUE(Ui().Get<QCheckBox>("desktop")->isChecked());
    EXPECT_TRUE(Ui().Get<QCheckBox>("startmenue")->isChecked());
    EXPECT_FALSE(Ui().Get<QCheckBox>("email")->isChecked());
    EXPECT_FALSE(Ui().Get<QCheckBox>("outlook")->isChecked());
    Ui().Click("email");

    const fs::path target = root / "srv" / "Kalvor Büro";
    ChooseFolder(target);
    ASSERT_TRUE(page->CheckTargetFolder());
    EXPECT_EQ(g_strInstallFolder, target.string()) << "the folder without its trailing slash";

    Boxes boxes({"freigabe"});
    page->InstallFiles();
    EXPECT_EQ(boxes.seen.substr(0, boxes.seen.find(':')), "freigabe") << boxes.seen;
    EXPECT_EQ(boxes.seen.find("fehler:"), std::string::npos) << boxes.seen;
    EXPECT_EQ(wizard.cleanupOffers, 0);
    EXPECT_TRUE(wizard.nextEnabled);
    EXPECT_EQ(Progress(), 8);
    EXPECT_EQ(Status(), "Installation abgeschlossen.");

    // Program files and both databases, each reached through its data source.
    const fs::path databases = target / "Database";
    EXPECT_TRUE(fs::exists(target / "kalvor"));
    EXPECT_TRUE(fs::exists(target / "ReadMe.rtf"));
    EXPECT_EQ(DataSourceValue("Kalvor_Briefvorlage", "Database"), (databases / "Briefvorlage.db").string());
    EXPECT_EQ(DataSourceValue(dataSource, "Database"), (databases / "Kalvor.db").string());
    EXPECT_EQ(DataSourceValue(dataSource, "Password"), "<missing>");
    CSQLDatabase installed;
    ASSERT_EQ(installed.Connect(dataSource, "admin", ""), 0);
    EXPECT_TRUE(installed.SelectTest("Sys_SchemaVersion", "*", "")) << "the prepared database with its tables";
    installed.Close();

    // Kalvor's settings, as the installation writes them.
    const std::pair<std::string, std::string> settings[] = {
        {Stored("Common", "Version"), CInstallationPlan::kVersion},
        {Stored("Common", "InstallDir"), target.string()},
        {StoredNumber("Common", "MainDb"), "1"},
        {StoredNumber("Common", "FirstStart"), "1"},
        {StoredNumber("MAPI", "Enable"), "1"},
        {Stored("MAPI", "Password"), ""},
        {Stored("MAPI", "Profile"), ""}, // Kalvor sends through the default mail account
        {StoredNumber("Outlook", "CreateAppointment"), "0"},
        {StoredNumber("Outlook", "MinutesBeforeReminding"), "5"},
        {StoredNumber("Outlook", "SetReminder"), "0"},
        {StoredNumber("Outlook", "ShowAppointment"), "0"},
        {Stored("Scan", "Program"), ""},
        {StoredNumber("Scan", "CopyPath"), "1"},
        {StoredNumber("Remote", "Enable"), "0"},
        {Stored("Remote", "Password"), ""},
        {Stored("Remote", "Server"), ""},
        {Stored("Remote", "User"), ""},
        {Stored("Remote", "RemoteDatabase"), ""},
        {Stored("Database", "Server"), dataSource},
        {Stored("Database", "User"), "admin"},
    };
    for (std::size_t i = 0; i < std::size(settings); ++i)
        EXPECT_EQ(settings[i].first, settings[i].second) << "setting " << i;
    EXPECT_EQ(setuptest::SettingsAgainstPlan(CInstallationPlan::Way::Complete, kSettingsKey), "");
    EXPECT_EQ(setuptest::FactsAgainstPlan(CInstallationPlan::Way::Complete, target.string(), dataSource), "");
    // They belong to the office's group (below a setup root the user's own), as the database does.
    struct stat settingsFolder {};
    ASSERT_EQ(::stat(machineStore.parent_path().c_str(), &settingsFolder), 0);
    EXPECT_EQ(settingsFolder.st_mode & 07777, 02770u);
    EXPECT_EQ(settingsFolder.st_gid, ::getgid());

    // The shortcuts start the installed programs and are valid desktop entries.
    const fs::path menu = root / "usr" / "local" / "share" / "applications" / "Kalvor";
    const fs::path zelvar = root / "opt" / "qvx" / "Sicherheitsverwaltung";
    EXPECT_EQ(g_strZelvarFolder, zelvar.string());
    const std::pair<fs::path, fs::path> shortcuts[] = {{desktop / "Kalvor.desktop", target / "kalvor"},
                                                       {menu / "Kalvor.desktop", target / "kalvor"},
                                                       {menu / "Sicherheitsverwaltung.desktop", zelvar / "zelvar"}};
    for (const auto& [shortcut, program] : shortcuts) {
        const RunResult validated = Process::RunAndWait({"desktop-file-validate", shortcut.string()});
        EXPECT_EQ(validated.exitCode, 0) << shortcut << ": " << validated.output << validated.error;
        EXPECT_NE(platformtest::ReadText(shortcut).find(program.filename().string()), std::string::npos) << shortcut;
    }

    // Zelvar's profile points at the main database and names the installed version, which a certificate
    // must carry to be imported; its importer ran once without arguments.
    EXPECT_EQ(Ini(zelvar / "Profiles" / "KALV_Profile.ini", "ODBC", "Server"), dataSource);
    EXPECT_EQ(Ini(zelvar / "Profiles" / "KALV_Profile.ini", "Profile", "Version"), Stored("Common", "Version"));
    EXPECT_EQ(Ini(zelvar / "Profiles" / "KALV_Profile.ini", "Programs", "Version0"), Stored("Common", "Version"));

    // The customers' folders go below "Dokumente", which every user of the office may write.
    EXPECT_TRUE(fs::is_directory(target / "Dokumente"));
    EXPECT_EQ(fs::status(target / "Dokumente").permissions() & fs::perms::all,
              fs::perms::owner_all | fs::perms::group_all);
    EXPECT_TRUE(QTest::qWaitFor([&] { return fs::exists(tools / "lodrin.calls"); }, 10000));

    // The uninstaller and its entry.
    const fs::path uninstaller = root / "usr" / "local" / "lib" / "Kalvor";
    EXPECT_TRUE(fs::exists(uninstaller / "setup"));
    EXPECT_TRUE(fs::exists(uninstaller / "ostrel"));
    const fs::path entry = uninstaller / "Kalvor.uninstall";
    EXPECT_EQ(Ini(entry, "Kalvor", "ApplicationName"), "setup");
    EXPECT_EQ(Ini(entry, "Kalvor", "AppToUninstall"), "setup");
    EXPECT_EQ(Ini(entry, "Kalvor", "DisplayName"), "Kalvor Setup");
    EXPECT_EQ(Ini(entry, "Kalvor", "UninstallString"), (uninstaller / "setup").string() + " -uninstall");

    // The share for the office group.
    const auto shares = Calls("net");
    ASSERT_FALSE(shares.empty());
    EXPECT_NE(std::find(shares.back().begin(), shares.back().end(), databases.string()), shares.back().end());

    // The record lists everything made.
    CInstallationRecord record;
    ASSERT_TRUE(record.Load());
    const std::pair<Kind, std::string> made[] = {
        {Kind::Folder, target.string()},
        {Kind::Folder, databases.string()},
        {Kind::File, (databases / "Briefvorlage.db").string()},
        {Kind::File, (databases / "Kalvor.db").string()},
        {Kind::DataSource, "Kalvor_Briefvorlage"},
        {Kind::DataSource, dataSource},
        {Kind::Share, "Kalvor_Database"},
        {Kind::Key, "software\\Quorvex\\Kalvor"},
        {Kind::Folder, zelvar.string()},
        {Kind::Folder, uninstaller.string()},
        {Kind::File, entry.string()},
        {Kind::Folder, menu.string()},
        {Kind::Shortcut, (desktop / "Kalvor.desktop").string()},
        {Kind::Shortcut, (menu / "Kalvor.desktop").string()},
        {Kind::Shortcut, (menu / "Sicherheitsverwaltung.desktop").string()},
    };
    for (const auto& [kind, value] : made)
        EXPECT_TRUE(record.Contains(kind, CString(value))) << static_cast<int>(kind) << " " << value;

    const std::string log = Log();
    EXPECT_NE(log.find("Verknüpfungen erstellen (Desktop: 1, Startmenü: 1)..."), std::string::npos) << log;
    EXPECT_NE(log.find("Die Komplettinstallation wurde abgeschlossen."), std::string::npos) << log;
}

TEST_F(KomplettinstallationTest, AnExistingDatabaseIsInstalledInsteadOfThePreparedOne)
{
    UniqueMainDataSource();
    const std::string dataSource = g_strDataSource.Str();
    const fs::path existing = ExistingDatabase("Buero.db");
    ShowPage();

    // A cancelled choice returns to the new database with the access as Setup started.
    g_strDbUser = "jemand";
    ChooseFile({});
    Ui().Click("vorhandeneDatenbank");
    EXPECT_TRUE(Ui().Get<QRadioButton>("neueDatenbank")->isChecked());
    EXPECT_EQ(Ui().Text("datenbankDatei"), "");
    EXPECT_FALSE(Ui().Get<QLineEdit>("datenbankDatei")->isEnabled());
    EXPECT_EQ(g_strDataSource, dataSource);
    EXPECT_EQ(g_strDbUser, "admin");

    ChooseFile(existing);
    Ui().Click("vorhandeneDatenbank");
    EXPECT_TRUE(Ui().Get<QRadioButton>("vorhandeneDatenbank")->isChecked());
    EXPECT_EQ(Ui().Text("datenbankDatei"), existing.string());
    EXPECT_TRUE(Ui().Get<QPushButton>("durchsuchen")->isEnabled());

    // No shortcuts asked for: none made, and that is no failure.
    Ui().Click("desktop").Click("startmenue");
    const fs::path target = root / "opt" / "Kalvor";
    ChooseFolder(target);
    ASSERT_TRUE(page->CheckTargetFolder());
    Boxes boxes; // "Freigabe": No
    page->InstallFiles();
    EXPECT_EQ(boxes.seen.substr(0, boxes.seen.find(':')), "freigabe") << boxes.seen;
    EXPECT_EQ(boxes.seen.find("fehler:"), std::string::npos) << boxes.seen;
    EXPECT_TRUE(wizard.nextEnabled);

    const fs::path installed = target / "Database" / "Buero.db";
    EXPECT_EQ(DataSourceValue(dataSource, "Database"), installed.string());
    EXPECT_FALSE(fs::exists(target / "Database" / "Kalvor.db"));
    kvtest::TestDatabase db;
    db.dsn = dataSource;
    kvtest::RawConnection raw(db);
    EXPECT_EQ(raw.Scalar("SELECT Nachname FROM Persadr WHERE Vorname = 'Erika'"), "Bestand");

    EXPECT_TRUE(Calls("net").empty()) << "no share when declined";
    EXPECT_TRUE(fs::is_empty(desktop));
    EXPECT_FALSE(fs::exists(root / "usr" / "local" / "share" / "applications" / "Kalvor"));
    CInstallationRecord record;
    ASSERT_TRUE(record.Load());
    EXPECT_TRUE(record.Values(Kind::Share).empty());
    EXPECT_TRUE(record.Values(Kind::Shortcut).empty());
    EXPECT_TRUE(record.Contains(Kind::File, CString(installed.string())));
    EXPECT_NE(Log().find("Verknüpfungen erstellen (Desktop: 0, Startmenü: 0)..."), std::string::npos);
}

TEST_F(KomplettinstallationTest, AFolderThatIsNotEmptyIsRefusedAndNothingIsInstalled)
{
    const fs::path target = root / "opt" / "Kalvor";
    fs::create_directories(target / "Dokumente");
    platformtest::WriteText(target / "alt.txt", "alt");
    ShowPage();
    ChooseFolder(target);
    Boxes boxes;
    EXPECT_FALSE(page->CheckTargetFolder()) << "kept documents make no room for other files";
    EXPECT_EQ(boxes.seen, "zielNichtLeer: Das Installationsverzeichnis muss leer sein!\n");
    EXPECT_FALSE(fs::exists(CInstallationRecord::DefaultPath().Str()));
}

// A folder directly below the root, and a new folder named "." or ".." that leads back into a folder that is
// there, are refused before anything is made: the folder is resolved before it is checked.
TEST_F(KomplettinstallationTest, AFolderOnTopOrReachedThroughDotsIsRefused)
{
    const fs::path office = root / "srv" / "Büro";
    fs::create_directories(office);
    platformtest::WriteText(office / "Liste.txt", "Kunden");
    ShowPage();
    const struct {
        std::string chosen;
        std::string box;
    } cases[] = {
        {"/srv/", "zielOberste: Kalvor kann nicht direkt in den Ordner '/srv' installiert werden."},
        {"/", "zielOberste: Kalvor kann nicht direkt in den Ordner '/' installiert werden."},
        {(root / "srv").string() + "/", "zielOberste: Kalvor kann nicht direkt in den Ordner '" + (root / "srv").string()},
        {(office / "Neu" / "..").string() + "/", "zielNichtLeer: Das Installationsverzeichnis muss leer sein!"},
        {(office / ".").string() + "/", "zielNichtLeer: Das Installationsverzeichnis muss leer sein!"},
    };
    // The edit as it reaches the check, whatever wrote it: the tree no longer answers its changes.
    auto* edit = kvtest::Child<CFolderEdit>(page, "folderEdit");
    edit->SetTree(nullptr);
    for (const auto& c : cases) {
        edit->setText(QString::fromStdString(c.chosen));
        Boxes boxes;
        EXPECT_FALSE(page->CheckTargetFolder()) << c.chosen;
        EXPECT_EQ(boxes.seen.rfind(c.box, 0), 0u) << c.chosen << "\n" << boxes.seen;
    }
    EXPECT_FALSE(fs::exists(CInstallationRecord::DefaultPath().Str()));
    EXPECT_FALSE(fs::exists(root / "srv" / "Büro" / "Neu"));
}

// Scripted answers of an uninstall: the databases asked for by name, copies saved, documents kept.
class KeepingQuestions : public IUninstallQuestions {
public:
    bool AskSaveDatabase(const CString& file) override { return asked.push_back(file.Str()), true; }
    bool ConfirmUnknownDatabase(const CString& file) override { return asked.push_back(file.Str()), true; }
    SaveChoice AskSavePath(const CString& file, CString& path) override
    {
        path = CString((copies / fs::path(file.Str()).filename()).string());
        return SaveChoice::Chosen;
    }
    bool ConfirmNoCopy() override { return false; }
    bool AskStopAfterFailedCopy() override { return true; }
    bool AskDeleteDocuments(const CString&) override { return false; }
    fs::path copies;
    std::vector<std::string> asked;
};

// While Kalvor is installed, a second installation into another folder is refused by name. One that runs
// all the same and fails is cleaned up without touching the first installation's database and documents,
// and the first one's record is its record again.
TEST_F(KomplettinstallationTest, ASecondInstallationLeavesTheFirstOnesDataAlone)
{
    UniqueMainDataSource();
    const fs::path first = root / "srv" / "Erste";
    ShowPage();
    ChooseFolder(first);
    ASSERT_TRUE(page->CheckTargetFolder());
    {
        Boxes boxes;
        page->InstallFiles();
        ASSERT_EQ(wizard.cleanupOffers, 0) << boxes.seen;
    }
    const fs::path firstDatabase = first / "Database" / "Kalvor.db";
    const fs::path documents = first / "Dokumente" / "Meier_Hans_1" / "Vertrag.pdf";
    ASSERT_TRUE(fs::exists(firstDatabase));
    fs::create_directories(documents.parent_path());
    platformtest::WriteText(documents, "Vertrag");
    const std::string firstRecord = platformtest::ReadText(CInstallationRecord::DefaultPath().Str());

    const fs::path second = root / "srv" / "Zweite";
    ShowPage();
    ChooseFolder(second);
    {
        Boxes boxes;
        EXPECT_FALSE(page->CheckTargetFolder());
        EXPECT_EQ(boxes.seen, "bereitsInstalliert: Kalvor ist bereits im Ordner '" + first.string() +
                                  "' installiert. Entfernen Sie zuerst diese Installation, bevor Sie Kalvor in "
                                  "einen anderen Ordner installieren.\n");
    }
    EXPECT_FALSE(fs::exists(second));
    EXPECT_EQ(platformtest::ReadText(CInstallationRecord::DefaultPath().Str()), firstRecord);

    // Run anyway, it fails at its letter database, after its program files; its clean-up asks nothing.
    fs::remove_all(sources / "Database" / "97");
    KeepingQuestions questions;
    wizard.onCleanup = [&] { CUninstaller(questions).Run(); };
    {
        Boxes boxes;
        page->InstallFiles();
    }
    ASSERT_EQ(wizard.cleanupOffers, 1);
    EXPECT_TRUE(questions.asked.empty());
    EXPECT_FALSE(fs::exists(second));
    EXPECT_TRUE(fs::exists(firstDatabase));
    EXPECT_TRUE(fs::exists(documents));
    EXPECT_TRUE(fs::exists(first / "kalvor"));
    EXPECT_EQ(platformtest::ReadText(CInstallationRecord::DefaultPath().Str()), firstRecord);

    // The first installation's uninstall asks for its database by name before it goes.
    g_bErrorReported = false;
    questions.copies = folder / "Sicherung";
    fs::create_directories(questions.copies);
    CUninstaller(questions).Run();
    EXPECT_NE(std::find(questions.asked.begin(), questions.asked.end(), firstDatabase.string()), questions.asked.end());
    EXPECT_TRUE(fs::exists(questions.copies / "Kalvor.db"));
    EXPECT_TRUE(fs::exists(documents)) << "the documents stay on \"Nein\"";
    EXPECT_FALSE(fs::exists(first / "kalvor"));
}

// The proposed folder does not exist yet: its name is open for typing in the tree, where the user sees it
// also when it lies deep below the root, and the first Return ends the typing, the second presses "Weiter".
class ReturnOnTheFolderTest : public KomplettinstallationTest, public ::testing::WithParamInterface<int> {};

TEST_P(ReturnOnTheFolderTest, EndsAFolderNameBeingTypedElsePressesWeiter)
{
    fs::path below = root;
    for (int level = 0; level < GetParam(); ++level)
        below /= "ebene" + std::to_string(level);
    fs::create_directories(below);
    setenv("KALVOR_SETUP_ROOT", below.c_str(), 1);

    ShowPage();
    auto* tree = kvtest::Child<CFolderTreeCtrl>(page, "folderTree");
    ASSERT_TRUE(tree->IsEditingLabel());
    QWidget* editor = tree->itemWidget(tree->currentItem(), 0);
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return editor->isVisible() && tree->viewport()->rect().intersects(editor->geometry());
    })) << "the name being typed is out of sight";
    QTest::keyClick(page, Qt::Key_Return);
    EXPECT_FALSE(tree->IsEditingLabel());
    EXPECT_EQ(wizard.pressed, 0);
    QTest::keyClick(page, Qt::Key_Return);
    EXPECT_EQ(wizard.pressed, 1);
    EXPECT_EQ(Ui().Text("folderEdit"), (below / "opt" / "Kalvor").string() + "/");
}

INSTANTIATE_TEST_SUITE_P(Depths, ReturnOnTheFolderTest, ::testing::Values(0, 12),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return info.param ? "Deep" : "NearTheRoot";
                         });

// A step the installation cannot do without stops it: the error box names the step, the clean-up is
// offered once, "Weiter >>" stays disabled and no version is stored, so that the next Setup starts anew.
struct FailingStep {
    const char* name;
    const char* removedSource; // below the sources
    const char* message;
};

class FailingStepTest : public KomplettinstallationTest, public ::testing::WithParamInterface<FailingStep> {};

TEST_P(FailingStepTest, StopsAndOffersTheCleanup)
{
    UniqueMainDataSource();
    fs::remove_all(sources / GetParam().removedSource);
    ShowPage();
    const fs::path target = root / "opt" / "Kalvor";
    ChooseFolder(target);
    ASSERT_TRUE(page->CheckTargetFolder());
    Boxes boxes;
    page->InstallFiles();
    EXPECT_NE(boxes.seen.find(std::string("fehler: ") + GetParam().message), std::string::npos) << boxes.seen;
    EXPECT_EQ(wizard.cleanupOffers, 1);
    EXPECT_FALSE(wizard.nextEnabled);
    EXPECT_EQ(Status(), "Installation abgebrochen");
    EXPECT_EQ(Stored("Common", "Version"), "<missing>");
    CInstallationRecord record;
    EXPECT_TRUE(record.Load());
    EXPECT_TRUE(record.Contains(Kind::Folder, CString(target.string())));
}

INSTANTIATE_TEST_SUITE_P(
    Steps, FailingStepTest,
    ::testing::Values(FailingStep{"ProgramFiles", "Kalvor", "Die Dateien konnten nicht kopiert werden!"},
                      FailingStep{"LetterDatabase", "Database/97", "Die Datenbank konnte nicht eingerichtet werden!"},
                      FailingStep{"Zelvar", "Zelvar/lodrin", "Die Sicherheitsverwaltung konnte nicht installiert werden!"}),
    [](const ::testing::TestParamInfo<FailingStep>& info) { return std::string(info.param.name); });

// What a clerk of the office may put in its folders before an installation (Zelvar's profiles' folder left by
// an earlier one, the settings' folder): a link or a second name of a file only root may read. The wizard,
// run as root, never reads, changes or copies what they lead to: a profile is replaced by the shipped one
// and given the database, a second name elsewhere in the profiles' folder is left alone, and the settings'
// lock and key stop the installation with the file named.
struct PlantedName {
    const char* name;
    const char* path; // below the test's folder; "PROFILES/" stands for Zelvar's profiles' folder
    kvtest::Planted kind;
    bool completes;
};

class PlantedNameTest : public KomplettinstallationTest, public ::testing::WithParamInterface<PlantedName> {};

TEST_P(PlantedNameTest, TheWizardNeverGoesThroughIt)
{
    UniqueMainDataSource();
    const kvtest::SecretFile secret(folder / "etc");
    const fs::path profiles = root / "opt" / "qvx" / "Sicherheitsverwaltung" / "Profiles";
    fs::create_directories(profiles);
    fs::permissions(profiles, fs::perms(02770));
    std::string path = GetParam().path;
    if (path.rfind("PROFILES/", 0) == 0)
        path = (profiles / path.substr(9)).string();
    else
        path = (folder / path).string();
    kvtest::Plant(GetParam().kind, path, secret);

    ShowPage();
    ChooseFolder(root / "opt" / "Kalvor");
    ASSERT_TRUE(page->CheckTargetFolder());
    Boxes boxes;
    page->InstallFiles();
    EXPECT_TRUE(secret.Unchanged());
    EXPECT_EQ(secret.CopiesBelow(folder), std::vector<fs::path>());
    EXPECT_FALSE(secret.IsIn(boxes.seen)) << boxes.seen;
    EXPECT_FALSE(secret.IsIn(Log()));
    const fs::path profile = profiles / "KALV_Profile.ini";
    if (GetParam().completes) {
        EXPECT_EQ(wizard.cleanupOffers, 0) << boxes.seen;
        struct stat st {};
        ASSERT_EQ(::lstat(profile.c_str(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode) && st.st_nlink == 1 && st.st_uid == ::geteuid());
        EXPECT_EQ(Ini(profile, "ODBC", "Server"), g_strDataSource.Str());
        EXPECT_EQ(Ini(profile, "Programs", "Program0"), "Kalvor") << "the shipped profile";
    } else {
        EXPECT_EQ(wizard.cleanupOffers, 1) << boxes.seen;
        EXPECT_NE((boxes.seen + Log()).find("'" + path + "'"), std::string::npos) << boxes.seen << Log();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Names, PlantedNameTest,
    ::testing::Values(PlantedName{"ProfileLink", "PROFILES/KALV_Profile.ini", kvtest::Planted::Link, true},
                      PlantedName{"ProfileHardLink", "PROFILES/KALV_Profile.ini", kvtest::Planted::HardLink, true},
                      PlantedName{"ProfilePipe", "PROFILES/KALV_Profile.ini", kvtest::Planted::Pipe, true},
                      PlantedName{"OtherProfileHardLink", "PROFILES/Kollege.ini", kvtest::Planted::HardLink, true},
                      PlantedName{"LockHardLink", "etc/registry.lock", kvtest::Planted::HardLink, false},
                      PlantedName{"KeyHardLink", "etc/registry.key", kvtest::Planted::HardLink, false}),
    [](const ::testing::TestParamInfo<PlantedName>& info) { return std::string(info.param.name); });

// The database's folder is the office group's: a clerk may put a link or a second name of a file only root
// may read at the database's name or at the names of the files the engine opens beside it, between the
// installation and the account page. The page, run as root, then opens nothing: the engine would write
// through them and give what they lead to the database's owner and group. A regular file left there by a
// clerk's session is taken.
struct PlantedDatabaseName {
    const char* name;
    const char* suffix; // after the database's path
    std::optional<kvtest::Planted> kind;
    bool leftoverWal; // a regular, empty -wal file beside, as a finished session may leave it
};

class PlantedDatabaseNameTest : public KomplettinstallationTest,
                                public ::testing::WithParamInterface<PlantedDatabaseName> {};

TEST_P(PlantedDatabaseNameTest, TheAccountPageNeverOpensTheDatabaseThroughIt)
{
    UniqueMainDataSource();
    ShowPage();
    ChooseFolder(root / "opt" / "Kalvor");
    ASSERT_TRUE(page->CheckTargetFolder());
    {
        Boxes installing;
        page->InstallFiles();
        ASSERT_EQ(wizard.cleanupOffers, 0) << installing.seen;
    }
    const fs::path database = root / "opt" / "Kalvor" / "Database" / "Kalvor.db";
    ASSERT_TRUE(fs::is_regular_file(database));
    // As /etc/shadow is: root's, of a group of its own, mode 0640.
    const kvtest::SecretFile secret(folder / "etc");
    constexpr gid_t kShadowGroup = 42;
    ASSERT_EQ(::chown(secret.path.c_str(), 0, kShadowGroup), 0);
    const fs::path planted = database.string() + GetParam().suffix;
    if (GetParam().leftoverWal) {
        // As the engine leaves it: with the database's mode, whatever the umask.
        std::ofstream(database.string() + "-wal");
        fs::permissions(database.string() + "-wal", fs::perms(0660));
    }
    if (GetParam().kind)
        kvtest::Plant(*GetParam().kind, planted, secret);

    kvtest::PanelHost accountHost;
    auto* account = accountHost.Show(new CKontoerstellungDlg(accountHost.Window()));
    kvtest::Ui(account)
        .Type("vorname", "Anna")
        .Type("nachname", "Chef")
        .Type("passwort", "Geheim-Wort-7")
        .Type("bestaetigung", "Geheim-Wort-7");
    Boxes boxes;
    const bool created = account->CreateAdministrator();
    EXPECT_TRUE(secret.Unchanged());
    struct stat st {};
    ASSERT_EQ(::stat(secret.path.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 0u);
    EXPECT_EQ(st.st_gid, kShadowGroup) << "given to the database's group";
    EXPECT_EQ(secret.CopiesBelow(folder), std::vector<fs::path>());
    EXPECT_FALSE(secret.IsIn(boxes.seen + Log()));
    if (!GetParam().kind) {
        EXPECT_TRUE(created) << boxes.seen;
        return;
    }
    EXPECT_FALSE(created);
    EXPECT_EQ(wizard.cleanupOffers, 1) << boxes.seen;
    EXPECT_NE(boxes.seen.find("'" + planted.string() + "'"), std::string::npos) << boxes.seen;
    EXPECT_NE(boxes.seen.find("rm " + planted.string()), std::string::npos) << boxes.seen;
    EXPECT_TRUE(fs::is_symlink(planted) || fs::exists(planted)) << "what the clerk put there stays for the administrator";
}

INSTANTIATE_TEST_SUITE_P(
    Names, PlantedDatabaseNameTest,
    ::testing::Values(PlantedDatabaseName{"DatabaseLink", "", kvtest::Planted::Link, false},
                      PlantedDatabaseName{"WalLink", "-wal", kvtest::Planted::Link, false},
                      PlantedDatabaseName{"WalHardLink", "-wal", kvtest::Planted::HardLink, false},
                      PlantedDatabaseName{"ShmLink", "-shm", kvtest::Planted::Link, true},
                      PlantedDatabaseName{"ShmHardLink", "-shm", kvtest::Planted::HardLink, true},
                      PlantedDatabaseName{"JournalLink", "-journal", kvtest::Planted::Link, false},
                      PlantedDatabaseName{"JournalHardLink", "-journal", kvtest::Planted::HardLink, false},
                      PlantedDatabaseName{"LeftoverWal", "", std::nullopt, true}),
    [](const ::testing::TestParamInfo<PlantedDatabaseName>& info) { return std::string(info.param.name); });

// The same link or second name put there by a clerk after the page's check, just as the engine opens the
// database: the engine makes its side files there by name whenever it needs them, and root's would follow
// it. Nothing the clerk may not touch himself is read, changed or given to the database's group; the account
// is not made and the user learns what lies there.
class LateDatabaseNameTest : public KomplettinstallationTest,
                             public ::testing::WithParamInterface<PlantedDatabaseName> {};

TEST_P(LateDatabaseNameTest, TheAccountPageNeverWritesThroughIt)
{
    UniqueMainDataSource();
    ShowPage();
    ChooseFolder(root / "opt" / "Kalvor");
    ASSERT_TRUE(page->CheckTargetFolder());
    {
        Boxes installing;
        page->InstallFiles();
        ASSERT_EQ(wizard.cleanupOffers, 0) << installing.seen;
    }
    const fs::path database = root / "opt" / "Kalvor" / "Database" / "Kalvor.db";
    ASSERT_TRUE(fs::is_regular_file(database));
    const kvtest::SecretFile secret(folder / "etc");
    constexpr gid_t kShadowGroup = 42;
    ASSERT_EQ(::chown(secret.path.c_str(), 0, kShadowGroup), 0);
    const fs::path planted = database.string() + GetParam().suffix;
    // The page's check opens the database first; the engine's opening comes second.
    kvtest::OpenGate gate(database.parent_path(), database.filename().string(), 2,
                          [&] { kvtest::Plant(*GetParam().kind, planted, secret); });
    ASSERT_TRUE(gate.Available());

    kvtest::PanelHost accountHost;
    auto* account = accountHost.Show(new CKontoerstellungDlg(accountHost.Window()));
    kvtest::Ui(account)
        .Type("vorname", "Anna")
        .Type("nachname", "Chef")
        .Type("passwort", "Geheim-Wort-7")
        .Type("bestaetigung", "Geheim-Wort-7");
    Boxes boxes;
    const bool created = account->CreateAdministrator();
    ASSERT_TRUE(gate.Fired());
    EXPECT_TRUE(secret.Unchanged());
    struct stat st {};
    ASSERT_EQ(::stat(secret.path.c_str(), &st), 0);
    EXPECT_EQ(st.st_gid, kShadowGroup) << "given to the database's group";
    EXPECT_EQ(secret.CopiesBelow(folder), std::vector<fs::path>());
    EXPECT_FALSE(secret.IsIn(boxes.seen + Log()));
    EXPECT_FALSE(created);
    EXPECT_EQ(wizard.cleanupOffers, 1) << boxes.seen;
    EXPECT_NE(boxes.seen.find("'" + planted.string() + "'"), std::string::npos) << boxes.seen;
}

INSTANTIATE_TEST_SUITE_P(
    Names, LateDatabaseNameTest,
    ::testing::Values(PlantedDatabaseName{"WalLink", "-wal", kvtest::Planted::Link, false},
                      PlantedDatabaseName{"WalHardLink", "-wal", kvtest::Planted::HardLink, false},
                      PlantedDatabaseName{"ShmLink", "-shm", kvtest::Planted::Link, false},
                      PlantedDatabaseName{"ShmHardLink", "-shm", kvtest::Planted::HardLink, false},
                      PlantedDatabaseName{"JournalHardLink", "-journal", kvtest::Planted::HardLink, false}),
    [](const ::testing::TestParamInfo<PlantedDatabaseName>& info) { return std::string(info.param.name); });

// An existing database chosen for the installation lies in a folder others may write, the office's as a
// rule: the engine that copies it, run as root, would read, write and give to the database's owner what a
// link or a second name at its name or at its side files' names leads to. The installation stops with the
// file named instead.
class PlantedSourceNameTest : public KomplettinstallationTest,
                              public ::testing::WithParamInterface<PlantedDatabaseName> {};

TEST_P(PlantedSourceNameTest, TheExistingDatabaseIsNeverCopiedThroughIt)
{
    UniqueMainDataSource();
    const fs::path existing = ExistingDatabase("Buero.db");
    const kvtest::SecretFile secret(folder / "etc");
    constexpr gid_t kShadowGroup = 42;
    ASSERT_EQ(::chown(secret.path.c_str(), 0, kShadowGroup), 0);
    const fs::path planted = existing.string() + GetParam().suffix;
    if (GetParam().leftoverWal)
        std::ofstream(existing.string() + "-wal");
    if (GetParam().kind)
        kvtest::Plant(*GetParam().kind, planted, secret);

    ShowPage();
    ChooseFile(existing);
    Ui().Click("vorhandeneDatenbank");
    ChooseFolder(root / "opt" / "Kalvor");
    ASSERT_TRUE(page->CheckTargetFolder());
    Boxes boxes;
    page->InstallFiles();
    EXPECT_TRUE(secret.Unchanged());
    struct stat st {};
    ASSERT_EQ(::stat(secret.path.c_str(), &st), 0);
    EXPECT_EQ(st.st_gid, kShadowGroup) << "given to the database's group";
    EXPECT_EQ(secret.CopiesBelow(folder), std::vector<fs::path>());
    EXPECT_FALSE(secret.IsIn(boxes.seen + Log()));
    if (!GetParam().kind) {
        EXPECT_EQ(wizard.cleanupOffers, 0) << boxes.seen;
        return;
    }
    EXPECT_EQ(wizard.cleanupOffers, 1) << boxes.seen;
    EXPECT_NE(boxes.seen.find("'" + planted.string() + "'"), std::string::npos) << boxes.seen;
    EXPECT_NE(boxes.seen.find("rm " + planted.string()), std::string::npos) << boxes.seen;
    EXPECT_FALSE(fs::exists(root / "opt" / "Kalvor" / "Database" / "Buero.db"));
}

INSTANTIATE_TEST_SUITE_P(
    Names, PlantedSourceNameTest,
    ::testing::Values(PlantedDatabaseName{"DatabaseLink", "", kvtest::Planted::Link, false},
                      PlantedDatabaseName{"WalHardLink", "-wal", kvtest::Planted::HardLink, false},
                      PlantedDatabaseName{"ShmHardLink", "-shm", kvtest::Planted::HardLink, true},
                      PlantedDatabaseName{"JournalHardLink", "-journal", kvtest::Planted::HardLink, false},
                      PlantedDatabaseName{"LeftoverWal", "", std::nullopt, true}),
    [](const ::testing::TestParamInfo<PlantedDatabaseName>& info) { return std::string(info.param.name); });

// The same link or second name put there after the page's checks, as the existing database is opened for
// its copy: the engine must not open the side files' names at all.
struct LateSourceName {
    const char* name;
    const char* suffix;
    kvtest::Planted kind;
    bool completes;
};

class LateSourceNameTest : public KomplettinstallationTest, public ::testing::WithParamInterface<LateSourceName> {};

TEST_P(LateSourceNameTest, TheExistingDatabaseIsNeverCopiedThroughIt)
{
    UniqueMainDataSource();
    const fs::path existing = ExistingDatabase("Buero.db");
    const kvtest::SecretFile secret(folder / "etc");
    constexpr gid_t kShadowGroup = 42;
    ASSERT_EQ(::chown(secret.path.c_str(), 0, kShadowGroup), 0);
    const fs::path planted = existing.string() + GetParam().suffix;

    ShowPage();
    ChooseFile(existing);
    Ui().Click("vorhandeneDatenbank");
    ChooseFolder(root / "opt" / "Kalvor");
    ASSERT_TRUE(page->CheckTargetFolder());
    // The installation tries the file, then checks its names; the third opening is the copy's.
    kvtest::OpenGate gate(existing.parent_path(), existing.filename().string(), 3,
                          [&] { kvtest::Plant(GetParam().kind, planted, secret); });
    ASSERT_TRUE(gate.Available());
    Boxes boxes;
    page->InstallFiles();
    ASSERT_TRUE(gate.Fired());
    EXPECT_TRUE(secret.Unchanged());
    struct stat st {};
    ASSERT_EQ(::stat(secret.path.c_str(), &st), 0);
    EXPECT_EQ(st.st_gid, kShadowGroup) << "given to the database's group";
    EXPECT_EQ(secret.CopiesBelow(folder), std::vector<fs::path>());
    EXPECT_FALSE(secret.IsIn(boxes.seen + Log()));
    if (GetParam().completes) {
        EXPECT_EQ(wizard.cleanupOffers, 0) << boxes.seen;
        EXPECT_TRUE(fs::is_regular_file(root / "opt" / "Kalvor" / "Database" / "Buero.db"));
        return;
    }
    EXPECT_EQ(wizard.cleanupOffers, 1) << boxes.seen;
    EXPECT_NE(boxes.seen.find("'" + planted.string() + "'"), std::string::npos) << boxes.seen;
    EXPECT_FALSE(fs::exists(root / "opt" / "Kalvor" / "Database" / "Buero.db"));
}

INSTANTIATE_TEST_SUITE_P(
    Names, LateSourceNameTest,
    ::testing::Values(LateSourceName{"WalHardLink", "-wal", kvtest::Planted::HardLink, false},
                      LateSourceName{"WalLink", "-wal", kvtest::Planted::Link, false},
                      LateSourceName{"JournalHardLink", "-journal", kvtest::Planted::HardLink, false}),
    [](const ::testing::TestParamInfo<LateSourceName>& info) { return std::string(info.param.name); });

// An office's existing database, in a folder of the office's group, that a clerk's program keeps writing
// while it is installed, its log folded into the file just as the copy reaches the log: the installed
// database is still one state of it, with every commit made before the copy began and none torn, and the
// engine's snapshot leaves nothing in the office's folder.
TEST_F(KomplettinstallationTest, AnExistingDatabaseWrittenMeanwhileIsInstalledAsOneStateOfIt)
{
    UniqueMainDataSource();
    const fs::path existing = ExistingDatabase("Buero.db");
    constexpr gid_t kOfficeGroup = 100;
    for (const fs::path& path : {existing.parent_path(), existing})
        ASSERT_EQ(::chown(path.c_str(), 0, kOfficeGroup), 0);
    fs::permissions(existing.parent_path(), fs::perms(02770));
    fs::permissions(existing, fs::perms(0660));
    kvtest::WalWriter writer(existing.string(), 200);
    ASSERT_TRUE(writer.Ready());
    const fs::path wal = existing.string() + "-wal";
    ASSERT_GT(fs::file_size(wal), 0u);
    writer.Start();

    ShowPage();
    ChooseFile(existing);
    Ui().Click("vorhandeneDatenbank");
    ChooseFolder(root / "opt" / "Kalvor");
    ASSERT_TRUE(page->CheckTargetFolder());
    // The installation checks the names first; the second opening of the log's name is the copy's.
    kvtest::OpenGate gate(wal.parent_path(), wal.filename().string(), 2, [&] { writer.Checkpoint(); });
    ASSERT_TRUE(gate.Available());
    const int before = writer.Committed();
    Boxes boxes;
    page->InstallFiles();
    writer.Stop();
    EXPECT_EQ(boxes.seen.find("fehler:"), std::string::npos) << boxes.seen;
    EXPECT_EQ(wizard.cleanupOffers, 0) << boxes.seen;
    ASSERT_TRUE(gate.Fired());
    ASSERT_EQ(writer.Checkpoints(), 1);
    writer.CheckCopy((root / "opt" / "Kalvor" / "Database" / "Buero.db").string(), before);
    std::set<std::string> left;
    for (const auto& entry : fs::directory_iterator(existing.parent_path()))
        left.insert(entry.path().filename().string());
    EXPECT_EQ(left, (std::set<std::string>{"Buero.db", "Buero.db-shm", "Buero.db-wal"}));
}

// The clean-up after a failed step removes what the record lists; a folder it cannot delete is logged as
// left, not as deleted.
class NoQuestions : public IUninstallQuestions {
public:
    bool AskSaveDatabase(const CString&) override { return ++asked, false; }
    bool ConfirmUnknownDatabase(const CString&) override { return ++asked, true; }
    SaveChoice AskSavePath(const CString&, CString&) override { return ++asked, SaveChoice::Cancelled; }
    bool ConfirmNoCopy() override { return ++asked, true; }
    bool AskStopAfterFailedCopy() override { return ++asked, false; }
    bool AskDeleteDocuments(const CString&) override { return ++asked, false; }
    int asked = 0;
};

// A folder on a small file system of its own (tmpfs), which Fill makes full: a file there cannot grow. The
// mount needs root; Ok() is false elsewhere.
class FullFolder {
public:
    explicit FullFolder(const fs::path& folder) : m_folder(folder)
    {
        fs::create_directories(folder);
        m_mounted = ::mount("kalvor-voll", folder.c_str(), "tmpfs", 0, "size=256k") == 0;
    }
    ~FullFolder()
    {
        if (m_mounted)
            ::umount2(m_folder.c_str(), MNT_DETACH);
    }
    FullFolder(const FullFolder&) = delete;
    FullFolder& operator=(const FullFolder&) = delete;

    bool Ok() const { return m_mounted; }
    // Takes every block that is left; true once a write was refused for want of room.
    bool Fill() const
    {
        const int fd = ::open((m_folder / "fuellung").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        const std::string block(4096, 'x');
        while (fd >= 0 && ::write(fd, block.data(), block.size()) > 0) {
        }
        const bool full = errno == ENOSPC;
        if (fd >= 0)
            ::close(fd);
        return full;
    }

private:
    fs::path m_folder;
    bool m_mounted = false;
};

// The settings' folder full when the database step writes the database's settings: the box names the
// settings' file and does not blame the database, and the clean-up removes the data source the step wrote,
// which would lead to the database the clean-up deletes.
TEST_F(KomplettinstallationTest, AFullSettingsFolderIsNamedAndTheCleanupLeavesNoDataSource)
{
    UniqueMainDataSource();
    const std::string dataSource = g_strDataSource.Str();
    const fs::path settings = root / "etc" / "kalvor";
    const FullFolder full(settings);
    if (!full.Ok())
        GTEST_SKIP() << "Hier kann kein kleines Dateisystem eingehängt werden (nur als root).";
    const fs::path store = settings / "registry";
    setenv("KALVOR_REGISTRY", store.c_str(), 1);
    const fs::path target = root / "opt" / "Kalvor";
    NoQuestions questions;
    wizard.onCleanup = [&] { CUninstaller(questions).Run(); };
    ShowPage();
    ChooseFolder(target);
    ASSERT_TRUE(page->CheckTargetFolder());
    ASSERT_TRUE(full.Fill());
    Boxes boxes;
    page->InstallFiles();
    ASSERT_EQ(wizard.cleanupOffers, 1) << boxes.seen;
    EXPECT_NE(boxes.seen.find("fehler: Die Einstellungen konnten nicht in der Datei „" + store.string() +
                              "“ gespeichert werden."),
              std::string::npos)
        << boxes.seen;
    EXPECT_EQ(boxes.seen.find("Die Datenbank konnte nicht eingerichtet werden"), std::string::npos) << boxes.seen;
    EXPECT_FALSE(fs::exists(target / "Database"));
    EXPECT_EQ(DataSourceValue(dataSource, "Database"), "<missing>");
}

TEST_F(KomplettinstallationTest, TheCleanupRemovesWhatWasMadeAndLogsAKeptFolderAsKept)
{
    UniqueMainDataSource();
    const std::string dataSource = g_strDataSource.Str();
    fs::remove(sources / "Zelvar" / "lodrin"); // the installation stops at Zelvar, after the databases
    const fs::path target = root / "opt" / "Kalvor";
    const fs::path stuck = target / "ReadMe.rtf";
    // A file that not even the system's administrator may delete keeps its folder.
    struct Unstick {
        fs::path file;
        ~Unstick() { Process::RunAndWait({"chattr", "-i", file.string()}); }
    } unstick{stuck};
    NoQuestions questions;
    bool stuckMade = false;
    wizard.onCleanup = [&] {
        const RunResult made = Process::RunAndWait({"chattr", "+i", stuck.string()});
        stuckMade = made.outcome == RunResult::Exited && made.exitCode == 0;
        if (stuckMade)
            CUninstaller(questions).Run();
    };

    ShowPage();
    ChooseFolder(target);
    ASSERT_TRUE(page->CheckTargetFolder());
    Boxes boxes;
    page->InstallFiles();
    ASSERT_EQ(wizard.cleanupOffers, 1);
    if (!stuckMade)
        GTEST_SKIP() << "this file system keeps no file from its administrator";

    EXPECT_EQ(questions.asked, 0) << "the clean-up asks nothing";
    EXPECT_TRUE(fs::exists(stuck));
    EXPECT_FALSE(fs::exists(target / "Database"));
    EXPECT_FALSE(fs::exists(root / "opt" / "qvx"));
    EXPECT_EQ(DataSourceValue("Kalvor_Briefvorlage", "Database"), "<missing>");
    EXPECT_EQ(DataSourceValue(dataSource, "Database"), "<missing>");
    EXPECT_EQ(Stored("Database", "Server"), "<missing>");
    const std::string log = Log();
    const std::string deleting = "Kalvor Ordner (" + target.string() + ") löschen...";
    const auto at = log.find(deleting);
    ASSERT_NE(at, std::string::npos) << log;
    const std::string next = log.substr(at + deleting.size(), log.find('\n', log.find('\n', at) + 1) - at - deleting.size());
    EXPECT_NE(next.find("konnte nicht gelöscht werden und bleibt"), std::string::npos) << next;
    EXPECT_EQ(next.find("Der Ordner wurde gelöscht."), std::string::npos) << next;
}

// A run that stops before it wrote a setting (here at the system's data source file, which the wizard's own
// check would have refused first) leaves no folder of the settings that it made for the office's group.
TEST_F(KomplettinstallationTest, TheCleanupLeavesNoSettingsFolderItMade)
{
    UniqueMainDataSource();
    const fs::path store = root / "etc" / "kalvor" / "registry";
    setenv("KALVOR_REGISTRY", store.c_str(), 1);
    NoQuestions questions;
    wizard.onCleanup = [&] { CUninstaller(questions).Run(); };
    ShowPage();
    ChooseFolder(root / "opt" / "Kalvor");
    ASSERT_TRUE(page->CheckTargetFolder());
    const fs::path systemFile = fs::path(kvtest::TestFolder()) / "odbc.ini";
    if (!fs::exists(systemFile))
        platformtest::WriteText(systemFile, "");
    Boxes boxes;
    {
        setuptest::Unwritable locked(systemFile);
        if (!locked.Ok())
            GTEST_SKIP() << "Die Datei " << systemFile << " kann hier nicht schreibgeschützt werden.";
        page->InstallFiles();
    }
    ASSERT_EQ(wizard.cleanupOffers, 1);
    EXPECT_NE(boxes.seen.find("fehler: Die Datenbank konnte nicht eingerichtet werden!"), std::string::npos)
        << boxes.seen;
    EXPECT_FALSE(fs::exists(root / "opt" / "Kalvor"));
    EXPECT_FALSE(fs::exists(store.parent_path())) << "the settings' folder stays behind";
}

// A computer the office's commands set up: its data source names the office's server and the settings
// name the office role. The wizard asks before it replaces that data source, "Nein" first: "Nein" keeps it
// with the office's settings (the Remote settings too) and points Zelvar at the office; "Ja" installs the
// computer's own database as without the question and empties the Remote settings.
// The access file names the server as typed: "localhost" would lead every other workstation to itself. The
// page says so before the server is asked, and goes on only on "Ja".
TEST_F(KomplettinstallationTest, AServerPageWithLocalhostWarnsBeforeTheServerIsAsked)
{
    ShowPage();
    Ui().Click("serverDatenbank");
    Ui().Type("serverHost", QStringLiteral("localhost")).Type("serverVerwalter", QStringLiteral("postgres"));
    Ui().Get<QSpinBox>("serverPort")->setValue(1); // nobody listens there
    {
        Boxes boxes; // "Nein"
        EXPECT_FALSE(page->CheckServerEntries());
        EXPECT_EQ(boxes.seen.rfind("nurDieserRechner: Der Datenbankserver \"localhost\" ist dieser Rechner selbst", 0), 0u)
            << boxes.seen;
        EXPECT_EQ(boxes.seen.find("serverFehler"), std::string::npos) << "asked the server after Nein: " << boxes.seen;
    }
    {
        Boxes boxes({"nurDieserRechner"});
        EXPECT_FALSE(page->CheckServerEntries());
        EXPECT_NE(boxes.seen.find("\nserverFehler: "), std::string::npos) << "Ja goes on to the server: " << boxes.seen;
    }
}

TEST_F(KomplettinstallationTest, TheOfficesDataSourceIsReplacedOnlyOnJa)
{
    const std::string officePassword = EncodeStoredPassword("Buero-Geheim-1").Str();
    for (const bool replace : {false, true}) {
        SCOPED_TRACE(replace ? "Ja" : "Nein");
        // Each pass stands for a run of Setup of its own, with the database access it starts with.
        g_strDbUser = "admin";
        g_strDbPassword.Empty();
        UniqueMainDataSource();
        const std::string dataSource = g_strDataSource.Str();
        // As the office's command writes it.
        ASSERT_TRUE(CreatePostgresDataSource(dataSource, "Kalvor Datenbank", "buero-server", "5433", "kalvor",
                                             "kalvor_office"));
        {
            CRegistry registry;
            registry.SetKey(HKEY_LOCAL_MACHINE, "software\\Quorvex\\Kalvor");
            registry.WriteNumber("Remote", "Enable", 1);
            registry.WriteString("Remote", "RemoteDatabase", "buero-server:5432/kalvor");
            registry.WriteString("Remote", "User", "kalvor_office");
            registry.WriteString("Remote", "Password", CString(officePassword));
            registry.WriteString("Database", "Server", CString(dataSource));
            registry.WriteString("Database", "User", "kalvor_office");
            registry.WriteString("Database", "Password", CString(officePassword));
            registry.WriteString("Common", "InstallDir", ""); // no Kalvor installed here yet
            ASSERT_EQ(registry.TakeError(), 0);
        }
        ShowPage();
        const fs::path target = root / "opt" / (replace ? "Kalvor-eigen" : "Kalvor-buero");
        ChooseFolder(target);
        Boxes boxes(replace ? std::set<std::string>{"datenquelleErsetzen"} : std::set<std::string>{});
        ASSERT_TRUE(page->CheckTargetFolder()) << boxes.seen;
        ASSERT_TRUE(page->CheckServerEntries());
        ASSERT_TRUE(page->CheckDataSource());
        EXPECT_EQ(boxes.seen.rfind("datenquelleErsetzen: Die Datenquelle " + dataSource +
                                       " gibt es auf diesem Rechner schon: sie zeigt auf die Datenbank kalvor auf dem "
                                       "Server buero-server:5433, die Datenbank des Büros.",
                                   0),
                  0u)
            << boxes.seen;
        page->InstallFiles();
        EXPECT_EQ(boxes.seen.find("fehler:"), std::string::npos) << boxes.seen;
        EXPECT_EQ(wizard.cleanupOffers, 0);

        const fs::path profile = root / "opt" / "qvx" / "Sicherheitsverwaltung" / "Profiles" / "KALV_Profile.ini";
        if (replace) {
            EXPECT_EQ(DataSourceValue(dataSource, "Database"), (target / "Database" / "Kalvor.db").string());
            EXPECT_EQ(StoredNumber("Remote", "Enable"), "0");
            EXPECT_EQ(Stored("Remote", "RemoteDatabase"), "");
            EXPECT_EQ(Stored("Remote", "User"), "");
            EXPECT_EQ(Stored("Database", "User"), "admin");
            EXPECT_EQ(Ini(profile, "ODBC", "User"), "admin");
        } else {
            EXPECT_EQ(DataSourceValue(dataSource, "Servername"), "buero-server");
            EXPECT_FALSE(fs::exists(target / "Database" / "Kalvor.db"));
            EXPECT_EQ(boxes.seen.find("freigabe"), std::string::npos) << "no database of its own to share";
            EXPECT_EQ(StoredNumber("Remote", "Enable"), "1");
            EXPECT_EQ(Stored("Remote", "RemoteDatabase"), "buero-server:5432/kalvor");
            EXPECT_EQ(Stored("Remote", "User"), "kalvor_office");
            EXPECT_EQ(Stored("Database", "User"), "kalvor_office");
            EXPECT_EQ(Stored("Database", "Password"), officePassword);
            EXPECT_EQ(Ini(profile, "ODBC", "User"), "kalvor_office");
            EXPECT_EQ(DecodeStoredPassword(CString(Ini(profile, "ODBC", "Password"))).Str(), "Buero-Geheim-1");
        }
        RemoveDataSource(dataSource);
        delete page; // the next pass shows a page of its own
        page = nullptr;
    }
}

// The folder an uninstall left with the customers' documents it kept is taken for a new installation: the
// documents stay as they are, also through the clean-up of a run that fails.
TEST_F(KomplettinstallationTest, AFolderHoldingOnlyKeptDocumentsIsTakenAndTheDocumentsStay)
{
    UniqueMainDataSource();
    const fs::path target = root / "opt" / "Kalvor";
    const fs::path contract = target / "Dokumente" / "Meier_Hans_1" / "Vertrag.pdf";
    fs::create_directories(contract.parent_path());
    platformtest::WriteText(contract, "Vertrag");
    const fs::path lodrin = sources / "Zelvar" / "lodrin";
    fs::rename(lodrin, folder / "lodrin"); // the first run stops at Zelvar
    NoQuestions questions;
    wizard.onCleanup = [&] { CUninstaller(questions).Run(); };

    for (const bool fails : {true, false}) {
        SCOPED_TRACE(fails ? "failing run" : "second run");
        if (!fails)
            fs::rename(folder / "lodrin", lodrin);
        ShowPage();
        ChooseFolder(target);
        Boxes boxes;
        ASSERT_TRUE(page->CheckTargetFolder()) << boxes.seen;
        page->InstallFiles();
        EXPECT_EQ(wizard.cleanupOffers, 1);
        EXPECT_EQ(fs::exists(target / "kalvor"), !fails);
        EXPECT_EQ(platformtest::ReadText(contract), "Vertrag");
    }
    EXPECT_EQ(questions.asked, 0);
    EXPECT_TRUE(wizard.nextEnabled);
    EXPECT_EQ(Stored("Common", "InstallDir"), target.string());
}

// The uninstaller and the shortcuts are passed over when they fail: the installation ends all the same.
TEST_F(KomplettinstallationTest, AMissingUninstallerOrDesktopIsReportedAndTheInstallationGoesOn)
{
    UniqueMainDataSource();
    fs::remove_all(sources / "Uninstall");
    Fake("xdg-user-dir", "exit 1\n");
    ShowPage();
    EXPECT_FALSE(Ui().Get<QCheckBox>("desktop")->isChecked()) << "without a desktop folder none is offered";
    Ui().Click("desktop"); // ticked all the same: the shortcut cannot be made, which is reported
    ChooseFolder(root / "opt" / "Kalvor");
    ASSERT_TRUE(page->CheckTargetFolder());
    Boxes boxes;
    page->InstallFiles();
    EXPECT_NE(boxes.seen.find("fehler: Das Deinstallationsprogramm konnte nicht installiert werden!"), std::string::npos)
        << boxes.seen;
    EXPECT_NE(boxes.seen.find("fehler: Nicht alle Verknüpfungen konnten erstellt werden!"), std::string::npos)
        << boxes.seen;
    EXPECT_EQ(wizard.cleanupOffers, 0);
    EXPECT_TRUE(wizard.nextEnabled);
    EXPECT_EQ(Stored("Common", "Version"), "1.00");
    EXPECT_TRUE(fs::exists(root / "usr" / "local" / "share" / "applications" / "Kalvor" / "Kalvor.desktop"));
}

// The server mode: the office's database is made on the PostgreSQL server instead of a local file being
// shared; Kalvor, Zelvar and the administrator page then reach it as the office role.
class OfficeMasterPageTest : public KomplettinstallationTest {
protected:
    void SetUp() override
    {
        KomplettinstallationTest::SetUp();
        if (!kvtest::PostgresAvailable())
            GTEST_SKIP() << "no PostgreSQL cluster";
        cluster = kvtest::PostgresClusterInfo();
        admin.dsn = "SW_PgAdmin_" + std::to_string(::getpid());
        admin.user = cluster["user"];
        kvtest::RegisterDataSource(admin.dsn, {{"Driver", kPostgresDriverName},
                                               {"Servername", cluster["host"]},
                                               {"Port", cluster["port"]},
                                               {"Database", "postgres"}});
        DropMaster();
    }

    void TearDown() override
    {
        ReleaseHeldOfficeMaster();
        if (!admin.dsn.empty())
            DropMaster();
        KomplettinstallationTest::TearDown();
    }

    void DropMaster()
    {
        kvtest::RawConnection raw(admin);
        raw.Exec("DROP DATABASE IF EXISTS kalvor WITH (FORCE)");
        raw.Exec("DROP OWNED BY kalvor_office");
        raw.Exec("DROP ROLE IF EXISTS kalvor_office");
    }

    // Chooses the server's database with the cluster's entries, the port and the role as given.
    void EnterServer(const std::string& port, const std::string& role)
    {
        Ui().Click("serverDatenbank");
        Ui().Type("serverHost", QString::fromStdString(cluster["host"])).Type("serverVerwalter", QString::fromStdString(role));
        Ui().Get<QSpinBox>("serverPort")->setValue(std::stoi(port));
    }

    // Whether the cluster has the office's database and its role.
    std::pair<bool, bool> OnServer()
    {
        kvtest::RawConnection raw(admin);
        return {raw.Scalar("SELECT count(*) FROM pg_database WHERE datname = 'kalvor'") == "1",
                raw.Scalar("SELECT count(*) FROM pg_roles WHERE rolname = 'kalvor_office'") == "1"};
    }

    std::map<std::string, std::string> cluster;
    kvtest::TestDatabase admin;
};

TEST_F(OfficeMasterPageTest, TheOfficeDatabaseIsMadeOnThePostgreSQLServer)
{
    ShowPage();
    Ui().Click("serverDatenbank");
    EXPECT_FALSE(Ui().Get<QLineEdit>("datenbankDatei")->isEnabled());
    ASSERT_TRUE(Ui().Get<QLineEdit>("serverHost")->isEnabled());
    EnterServer(cluster["port"], cluster["user"]);
    const fs::path target = root / "opt" / "Kalvor";
    ChooseFolder(target);
    ASSERT_TRUE(page->CheckTargetFolder());
    Boxes boxes({"nurDieserRechner"}); // the test cluster is this computer
    ASSERT_TRUE(page->CheckServerEntries());
    EXPECT_EQ(boxes.seen.rfind("nurDieserRechner: Der Datenbankserver \"" + cluster["host"] + "\" ist dieser Rechner selbst", 0),
              0u)
        << boxes.seen;
    boxes.seen.clear();
    page->InstallFiles();
    EXPECT_EQ(boxes.seen, "") << "no share question, no error";
    EXPECT_EQ(wizard.cleanupOffers, 0);
    ASSERT_TRUE(wizard.nextEnabled) << Log();

    EXPECT_EQ(DataSourceValue("KALV_Database", "Servername"), cluster["host"]);
    EXPECT_EQ(DataSourceValue("Kalvor_Briefvorlage", "Database"), (target / "Database" / "Briefvorlage.db").string())
        << "the letters stay the workstation's own";
    EXPECT_FALSE(fs::exists(target / "Database" / "Kalvor.db"));
    EXPECT_EQ(Stored("Database", "Server"), "KALV_Database");
    EXPECT_EQ(Stored("Database", "User"), "kalvor_office");
    EXPECT_EQ(Stored("Remote", "User"), "kalvor_office") << "the server's settings are not overwritten";
    const CString password = DecodeStoredPassword(CString(Stored("Database", "Password")));
    EXPECT_FALSE(password.IsEmpty());
    EXPECT_EQ(g_strDbUser, "kalvor_office");
    EXPECT_EQ(Ini(root / "opt" / "qvx" / "Sicherheitsverwaltung" / "Profiles" / "KALV_Profile.ini", "ODBC", "User"),
              "kalvor_office");

    CSQLDatabase office;
    ASSERT_EQ(office.Connect("KALV_Database", "kalvor_office", password.Str()), 0);
    EXPECT_TRUE(office.SelectTest("Sys_SchemaVersion", "*", ""));
    office.Close();
    EXPECT_TRUE(Calls("net").empty());
}

// Entries the office's database cannot be made with are refused on the page, in German, and nothing is made
// on the server; a database of the same name that is there already is named before anything is copied.
TEST_F(OfficeMasterPageTest, BadPostgreSQLEntriesAreRefusedOnThePage)
{
    ShowPage();
    const struct {
        const char* name;
        std::string port;
        std::string role;
        bool databaseThere;
        std::string box;
        bool otherOfficesAccessFile = false;
    } cases[] = {
        {"unknown role", cluster["port"], "niemand_im_buero", false, "serverFehler: Die Anmeldung als \"niemand_im_buero\""},
        {"another office's access file", cluster["port"], cluster["user"], false,
         "serverFehler: Auf diesem Rechner liegt schon die Zugangsdatei " + OfficeAccessFilePath().Str() +
             " eines anderen Büros: Datenbank \"kalvor\" auf dem Server anderer-server:5433",
         true},
        {"database there", cluster["port"], cluster["user"], true, "serverFehler: Die Datenbank \"kalvor\" gibt es auf dem Server"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string written;
        if (c.otherOfficesAccessFile)
            ASSERT_TRUE(office::WriteAccessFile({"anderer-server", 5433, "kalvor", "kalvor_office",
                                                 EncodeStoredPassword("Anderes-Buero-1").Str()},
                                                OfficeAccessFilePath().Str(), written))
                << written;
        else
            fs::remove(OfficeAccessFilePath().Str());
        if (c.databaseThere)
            ASSERT_TRUE(kvtest::RawConnection(admin).Exec("CREATE DATABASE kalvor"));
        EnterServer(c.port, c.role);
        Boxes boxes({"nurDieserRechner"}); // the test cluster is this computer
        EXPECT_FALSE(page->CheckServerEntries());
        EXPECT_NE(boxes.seen.find(c.box), std::string::npos) << boxes.seen;
        EXPECT_NE(boxes.seen.find("Bitte prüfen Sie die Angaben zum Datenbankserver."), std::string::npos);
        EXPECT_EQ(OnServer().second, false);
    }
    EXPECT_FALSE(OfficeMasterHeld());
}

// A run that fails after the office's database was made takes database and role away again in its clean-up,
// with the settings that held the role's password: the second attempt with the same entries succeeds.
TEST_F(OfficeMasterPageTest, TheCleanupOfAFailedPostgreSQLRunLetsTheSecondAttemptSucceed)
{
    const fs::path lodrin = sources / "Zelvar" / "lodrin";
    fs::rename(lodrin, folder / "lodrin"); // the first run stops at Zelvar, after the database
    NoQuestions questions;
    std::pair<bool, bool> duringCleanup;
    wizard.onCleanup = [&] {
        duringCleanup = OnServer();
        CUninstaller(questions).Run();
    };
    const fs::path target = root / "opt" / "Kalvor";
    for (const bool fails : {true, false}) {
        SCOPED_TRACE(fails ? "failing run" : "second run");
        if (!fails)
            fs::rename(folder / "lodrin", lodrin);
        ShowPage();
        EnterServer(cluster["port"], cluster["user"]);
        ChooseFolder(target);
        Boxes boxes({"nurDieserRechner"}); // the test cluster is this computer
        ASSERT_TRUE(page->CheckTargetFolder()) << boxes.seen;
        ASSERT_TRUE(page->CheckServerEntries()) << boxes.seen;
        page->InstallFiles();
        EXPECT_EQ(wizard.cleanupOffers, 1);
        if (fails) {
            EXPECT_EQ(duringCleanup, std::make_pair(true, true)) << "the failure came after the database";
            EXPECT_EQ(OnServer(), std::make_pair(false, false));
            EXPECT_EQ(Stored("Remote", "Password"), "<missing>");
            EXPECT_FALSE(fs::exists(target));
        }
    }
    EXPECT_TRUE(wizard.nextEnabled) << Log();
    CSQLDatabase office;
    ASSERT_EQ(office.Connect("KALV_Database", "kalvor_office", DecodeStoredPassword(CString(Stored("Database", "Password"))).Str()), 0);
    EXPECT_TRUE(office.SelectTest("Sys_SchemaVersion", "*", ""));
    office.Close();
}

// An installation that replaced what an office left on this computer (the office's data source, its access file,
// its settings) and then failed: the clean-up removes what the installation made and puts back what it replaced,
// byte for byte. Once through the server's database (on an office's master whose database the server's
// administrator removed), once through a database of the computer's own (on a workstation of an office), and
// once keeping the office's database ("Nein"), whose settings the installation wrote beside its own.
TEST_F(OfficeMasterPageTest, TheCleanupOfAFailedPostgreSQLRunPutsBackWhatItReplacedOfAnOffice)
{
    const auto section = [](const std::string& name) {
        const std::string text = SystemDataSources();
        const auto at = text.find("[" + name + "]\n");
        if (at == std::string::npos)
            return std::string("<none>");
        const auto next = text.find("\n[", at + 1);
        return text.substr(at, next == std::string::npos ? std::string::npos : next + 1 - at);
    };
    const auto officeSettings = [] {
        std::string text;
        for (const char* sec : {"Database", "Remote"})
            for (const char* name : {"Server", "RemoteDatabase", "User", "Password"})
                text += std::string(sec) + "\\" + name + "=" + Stored(sec, name) + "\n";
        return text + "Remote\\Enable=" + StoredNumber("Remote", "Enable");
    };
    const std::string accessFile = OfficeAccessFilePath().Str();
    const auto accessText = [&] { return fs::exists(accessFile) ? platformtest::ReadText(accessFile) : "<none>"; };
    const fs::path lodrin = sources / "Zelvar" / "lodrin";
    fs::rename(lodrin, folder / "lodrin"); // the runs stop at Zelvar, after the database
    NoQuestions questions;
    wizard.onCleanup = [&] { CUninstaller(questions).Run(); };
    const struct {
        const char* what;
        bool server;
        bool replace;
    } passes[] = {{"the server's database on a master", true, true},
                  {"a database of its own on a workstation", false, true},
                  {"the office's database kept on a workstation", false, false}};
    for (const auto& [what, server, replace] : passes) {
        SCOPED_TRACE(what);
        if (server)
            g_strDataSource = kOfficeMasterDataSource;
        else
            UniqueMainDataSource();
        const std::string dataSource = g_strDataSource.Str();
        const std::string officePassword = EncodeStoredPassword("Buero-Geheim-1").Str();
        ASSERT_TRUE(CreatePostgresDataSource(dataSource, "Kalvor Datenbank", cluster["host"], cluster["port"], "kalvor",
                                             "kalvor_office"));
        {
            CRegistry registry;
            registry.SetKey(HKEY_LOCAL_MACHINE, "software\\Quorvex\\Kalvor");
            registry.WriteNumber("Remote", "Enable", 1);
            registry.WriteString("Remote", "RemoteDatabase", CString(cluster["host"] + ":" + cluster["port"] + "/kalvor"));
            registry.WriteString("Remote", "User", "kalvor_office");
            registry.WriteString("Remote", "Password", CString(officePassword));
            registry.WriteString("Database", "Server", CString(dataSource));
            registry.WriteString("Database", "User", "kalvor_office");
            registry.WriteString("Database", "Password", CString(officePassword));
            ASSERT_EQ(registry.TakeError(), 0);
        }
        fs::remove(accessFile);
        if (server) {
            std::string error;
            ASSERT_TRUE(office::WriteAccessFile({cluster["host"], std::stoi(cluster["port"]), "kalvor", "kalvor_office",
                                                 officePassword},
                                                accessFile, error))
                << error;
        }
        const std::string dataSourceBefore = section(dataSource), accessBefore = accessText(),
                          settingsBefore = officeSettings();
        ShowPage();
        if (server)
            EnterServer(cluster["port"], cluster["user"]);
        const fs::path target = root / "opt" / "Kalvor";
        ChooseFolder(target);
        // The test cluster is this computer.
        Boxes boxes(replace ? std::set<std::string>{"nurDieserRechner", "datenquelleErsetzen"}
                            : std::set<std::string>{"nurDieserRechner"});
        ASSERT_TRUE(page->CheckTargetFolder()) << boxes.seen;
        ASSERT_TRUE(page->CheckServerEntries()) << boxes.seen;
        ASSERT_TRUE(page->CheckDataSource()) << boxes.seen;
        EXPECT_NE(boxes.seen.find("datenquelleErsetzen"), std::string::npos) << boxes.seen;
        page->InstallFiles();
        ASSERT_EQ(wizard.cleanupOffers, 1) << boxes.seen;
        EXPECT_NE(Log().find("Sicherheitsverwaltung"), std::string::npos);
        EXPECT_FALSE(fs::exists(target));
        EXPECT_EQ(section(dataSource), dataSourceBefore);
        EXPECT_EQ(accessText(), accessBefore);
        EXPECT_EQ(officeSettings(), settingsBefore);
        EXPECT_EQ(OnServer(), std::make_pair(false, false));
        RemoveDataSource(dataSource);
        wizard.cleanupOffers = 0;
        g_bErrorReported = false;
        delete page;
        page = nullptr;
    }
    fs::remove(accessFile);
}

// An installation that stopped after the office's database was made, its clean-up declined: its later
// removal asks whether database and role go from the server as well, since the settings that go with the
// computer's files hold the only password of that role. "Nein" keeps them and those settings; "Ja" with the
// administering role's password drops them.
TEST_F(OfficeMasterPageTest, TheRemovalOfAStoppedPostgreSQLInstallationAsksForTheServersDatabase)
{
    class ServerAnswers : public NoQuestions {
    public:
        bool AskDropServerMaster(const CString& what, const CString& adminRole, CString& password) override
        {
            asked = what.Str() + " / " + adminRole.Str();
            password = "irgendeins"; // the test cluster trusts its logins
            return drop;
        }
        bool drop = false;
        std::string asked;
    };
    fs::remove(sources / "Zelvar" / "lodrin"); // the run stops at Zelvar, after the database
    for (const bool drop : {false, true}) {
        SCOPED_TRACE(drop ? "Ja" : "Nein");
        DropMaster();
        ShowPage();
        EnterServer(cluster["port"], cluster["user"]);
        ChooseFolder(root / "opt" / "Kalvor");
        Boxes boxes({"nurDieserRechner"}); // the test cluster is this computer
        ASSERT_TRUE(page->CheckTargetFolder());
        ASSERT_TRUE(page->CheckServerEntries());
        page->InstallFiles();
        ASSERT_EQ(wizard.cleanupOffers, 1);
        // The clean-up declined, Setup ended; the removal comes in a later run.
        ReleaseHeldOfficeMaster();
        g_bErrorReported = false;
        ASSERT_EQ(OnServer(), std::make_pair(true, true));

        ServerAnswers answers;
        answers.drop = drop;
        CUninstaller(answers).Run();
        EXPECT_EQ(answers.asked, "die Datenbank \"kalvor\" und die Rolle \"kalvor_office\" auf dem Server " +
                                     cluster["host"] + ":" + cluster["port"] + " / " + cluster["user"]);
        EXPECT_FALSE(fs::exists(root / "opt" / "Kalvor"));
        EXPECT_EQ(OnServer(), std::make_pair(!drop, !drop));
        if (drop) {
            EXPECT_EQ(Stored("Remote", "Password"), "<missing>");
            continue;
        }
        // The office role's password stays where Kalvor and a new access file can find it.
        EXPECT_EQ(Stored("Remote", "User"), "kalvor_office");
        EXPECT_FALSE(DecodeStoredPassword(CString(Stored("Remote", "Password"))).IsEmpty());
        EXPECT_FALSE(DecodeStoredPassword(CString(Stored("Database", "Password"))).IsEmpty());
        wizard.cleanupOffers = 0;
    }
}

// When the office's database cannot be taken away again, the clean-up keeps the settings with the office
// role's password, the only way into what stays on the server.
TEST_F(OfficeMasterPageTest, WhatCannotBeDroppedFromPostgreSQLKeepsThePasswordsSettings)
{
    fs::remove(sources / "Zelvar" / "lodrin");
    NoQuestions questions;
    wizard.onCleanup = [&] {
        // A right on another database keeps the role on the server.
        EXPECT_TRUE(kvtest::RawConnection(admin).Exec("GRANT CONNECT ON DATABASE postgres TO kalvor_office"));
        CUninstaller(questions).Run();
    };
    ShowPage();
    EnterServer(cluster["port"], cluster["user"]);
    ChooseFolder(root / "opt" / "Kalvor");
    Boxes boxes;
    ASSERT_TRUE(page->CheckTargetFolder());
    page->InstallFiles();
    ASSERT_EQ(wizard.cleanupOffers, 1);
    EXPECT_TRUE(OnServer().second);
    EXPECT_EQ(Stored("Remote", "User"), "kalvor_office");
    EXPECT_FALSE(DecodeStoredPassword(CString(Stored("Remote", "Password"))).IsEmpty());
    EXPECT_EQ(Stored("Database", "Server"), "<missing>") << "the rest of the settings goes";
    EXPECT_NE(Log().find("Auf dem Datenbankserver bleiben: die Rolle \"kalvor_office\"."), std::string::npos) << Log();
}

}  // namespace
