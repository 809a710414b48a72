// The removal of an installation in a temp world: what the record lists goes, except the uninstaller's
// folder and a saved copy; a changed InstallDir reaches nothing outside the record; the database and the
// documents are asked for before they go, even when the data source cannot be connected; a second run finds
// nothing. And the page: its boxes, its save dialog and what it tells the wizard.
#include "setup/app/DeinstallationDlg.h"
#include "setup/app/InstallationRecord.h"
#include "setup/app/OfficeMaster.h"
#include "setup/app/SetupHelpers.h"
#include "setup/app/SetupLog.h"
#include "setup/app/SetupWizard.h"
#include "setup/app/Uninstaller.h"

#include "FakeTools.h"
#include "dblib/DataSources.h"
#include "dblib/SQLDatabase.h"
#include "dblib/SQLResultCodes.h"
#include "dblib/StoredPassword.h"
#include "fixtures/GuiTest.h"
#include "fixtures/OpenGate.h"
#include "fixtures/PlantedFiles.h"
#include "fixtures/TestDatabase.h"
#include "fixtures/WalWriter.h"
#include "platform/Registry.h"

#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using platformtest::ReadText;
using platformtest::WriteText;

CString PathText(const fs::path& path)
{
    return CString(path.c_str());
}

// Scripted answers; every question asked is counted.
class Answers : public IUninstallQuestions {
public:
    bool AskSaveDatabase(const CString& file) override
    {
        ++saveQuestions;
        databasesAsked.push_back(file.Str());
        return saveDatabase;
    }
    bool ConfirmUnknownDatabase(const CString& file) override
    {
        unknownDatabase = file.Str();
        return goOnWithoutDatabase;
    }
    SaveChoice AskSavePath(const CString&, CString& path) override
    {
        ++saveDialogs;
        if (savePath.empty())
            return SaveChoice::Cancelled;
        path = savePath.c_str();
        return SaveChoice::Chosen;
    }
    bool ConfirmNoCopy() override
    {
        const bool answer = noCopyAnswers.empty() ? true : noCopyAnswers.front();
        if (!noCopyAnswers.empty())
            noCopyAnswers.erase(noCopyAnswers.begin());
        ++noCopyQuestions;
        return answer;
    }
    bool AskStopAfterFailedCopy() override
    {
        ++failedCopyQuestions;
        return stopAfterFailedCopy;
    }
    bool AskDeleteDocuments(const CString& folder) override
    {
        documentsAsked = folder.Str();
        return deleteDocuments;
    }
    bool AskDeleteSharedDocuments(const CString& folder) override
    {
        sharedDocumentsAsked = folder.Str();
        return deleteDocuments;
    }
    bool AskDeleteAccessFile(const CString& file) override
    {
        accessFileAsked = file.Str();
        return deleteAccessFile;
    }
    int Asked() const { return saveQuestions + saveDialogs + noCopyQuestions + failedCopyQuestions; }

    bool saveDatabase = false;
    bool goOnWithoutDatabase = true;
    std::string savePath;
    std::vector<bool> noCopyAnswers;
    bool stopAfterFailedCopy = false;
    bool deleteDocuments = false;
    bool deleteAccessFile = false;

    int saveQuestions = 0, saveDialogs = 0, noCopyQuestions = 0, failedCopyQuestions = 0;
    std::string unknownDatabase, documentsAsked, sharedDocumentsAsked, accessFileAsked;
    std::vector<std::string> databasesAsked;
};

class UninstallWizard : public CSetupWizard {
public:
    void PressNext() override { ++pressed; }
    void EnableNext(bool enable) override { nextEnabled = enable; }
    void SetNextText(const CString&) override {}
    void EnableCancel(bool enable) override { cancelEnabled = enable; }
    void OfferCleanup() override {}

    int pressed = 0;
    bool nextEnabled = false;
    bool cancelEnabled = true;
};

// The uninstall page shown in a host, with a wizard that records what the page tells it; the wizard is
// Setup's wizard while the page lives.
struct PageInWizard {
    PageInWizard()
    {
        g_pSetupDlg = &wizard;
        page = host.Show(new CDeinstallationDlg(host.Window()));
    }
    ~PageInWizard() { g_pSetupDlg = nullptr; }
    PageInWizard(const PageInWizard&) = delete;
    PageInWizard& operator=(const PageInWizard&) = delete;

    UninstallWizard wizard;
    kvtest::PanelHost host;
    CDeinstallationDlg* page = nullptr;
};

// While it lives, answers the page's boxes and save dialogs: a box with the answers scripted for its name,
// in turn, and when there are none with its default button, as Return does; it records "name: default"
// and the box's further text. A save dialog gets the next scripted path ("" cancels it).
class ReturnOnBoxes : public QObject {
public:
    ReturnOnBoxes() { qApp->installEventFilter(this); }
    ~ReturnOnBoxes() override { qApp->removeEventFilter(this); }

    std::map<std::string, std::vector<QMessageBox::StandardButton>> answers;
    std::vector<std::string> savePaths;
    std::string defaults, informative, texts;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget || event->type() != QEvent::Show || event->spontaneous())
            return false;
        if (auto* box = qobject_cast<QMessageBox*>(widget)) {
            const std::string name = box->objectName().toStdString();
            defaults += name + ": " + (box->defaultButton() ? box->defaultButton()->text().toStdString() : "-") + "\n";
            informative += box->informativeText().toStdString() + "\n";
            texts += box->text().toStdString() + "\n";
            std::vector<QMessageBox::StandardButton>& scripted = answers[name];
            QAbstractButton* button = box->defaultButton();
            if (!scripted.empty()) {
                button = box->button(scripted.front());
                scripted.erase(scripted.begin());
            }
            QMetaObject::invokeMethod(box, [button] { button->click(); }, Qt::QueuedConnection);
        } else if (auto* dialog = qobject_cast<QFileDialog*>(widget)) {
            const std::string path = savePaths.empty() ? std::string() : savePaths.front();
            if (!savePaths.empty())
                savePaths.erase(savePaths.begin());
            QMetaObject::invokeMethod(
                dialog,
                [dialog, path] {
                    if (path.empty())
                        return dialog->reject();
                    kvtest::ChooseFile(dialog, QString::fromStdString(path));
                },
                Qt::QueuedConnection);
        }
        return false;
    }
};

class UninstallerTest : public setuptest::FakeToolsTest {
protected:
    void SetUp() override
    {
        FakeToolsTest::SetUp();
        kvtest::TestFolder(); // the process's private ODBC files
        root = folder / "root";
        home = folder / "home";
        program = root / "opt" / "kalvor";
        zelvar = root / "opt" / "qvx" / "Sicherheitsverwaltung";
        uninstaller = root / "usr" / "local" / "lib" / "Kalvor";
        startMenu = root / "usr" / "local" / "share" / "applications" / "Kalvor";
        desktop = home / "Schreibtisch";
        database = program / "Database" / "Kalvor.db";
        fs::create_directories(desktop);
        Fake("xdg-user-dir", "echo '" + desktop.string() + "'\n");
        // The file server shares what a marker says it shares.
        Fake("net", "printf '%s\\n' \"$@\" -- >> \"$TOOLS/net.calls\"\n"
                    "[ \"$1 $2\" = 'usershare delete' ] && [ -f \"$TOOLS/share-$3\" ] && rm \"$TOOLS/share-$3\" && exit 0\n"
                    "exit 255\n");
        static int number = 0;
        dataSource = "KALV_Deinstallation_" + std::to_string(++number);
        g_nRunMode = RunModeRemove;
        g_bErrorReported = false;
        OpenLog();
    }

    void TearDown() override
    {
        CUninstaller::SetMountPointCheck(nullptr);
        CloseLog();
        // An uninstall that stopped leaves the data sources in the process's ODBC files, where the next
        // tests would find them.
        for (const std::string& name : {std::string("KALV_Database"), std::string("Kalvor_Briefvorlage"), dataSource})
            RemoveDataSource(name);
        g_bErrorReported = false;
        g_nRunMode = RunModeNone;
        FakeToolsTest::TearDown();
    }

    void MakeFile(const fs::path& path, const std::string& text = "x")
    {
        fs::create_directories(path.parent_path());
        WriteText(path, text);
    }

    // An installation as Setup leaves it, with its record: the program folder with its database, templates
    // and documents, Zelvar with the program that registered the certificate type, the uninstaller's folder,
    // settings, data sources, shortcuts and the share.
    void Install(bool documents = true)
    {
        MakeFile(program / "kalvor");
        MakeFile(program / "Vorlagen" / "Brief.odt");
        if (documents)
            MakeFile(program / "Dokumente" / "Meier_Hans_1" / "Vertrag.pdf");
        fs::create_symlink(folder / "draussen", program / "verweis"); // a link that must not be followed
        MakeFile(folder / "draussen" / "bleibt.txt");
        MakeFile(zelvar / "zelvar");
        MakeFile(zelvar / "lodrin", "#!/bin/sh\necho \"$@\" >> '" + (tools / "lodrin.calls").string() + "'\n");
        ::chmod((zelvar / "lodrin").c_str(), 0755);
        MakeFile(uninstaller / "setup");
        MakeFile(uninstaller / "Kalvor.uninstall");
        MakeFile(desktop / "Kalvor.desktop");
        MakeFile(startMenu / "Kalvor.desktop");
        MakeFile(tools / "share-Kalvor_Database");

        fs::create_directories(database.parent_path());
        ASSERT_TRUE(CreateAccessDataSource(dataSource.c_str(), "Kalvor Datenbank", database.c_str(), ""));
        ASSERT_TRUE(CreateAccessDataSource("KALV_Database", "Kalvor Datenbank", database.c_str(), ""));
        ASSERT_TRUE(CreateAccessDataSource("Kalvor_Briefvorlage", "Briefe", (program / "Database" / "Brief.db").c_str(), ""));
        CSQLDatabase db;
        ASSERT_EQ(db.Connect(dataSource.c_str(), "", ""), kResultOk);
        ASSERT_EQ(db.ExecuteSQL("CREATE TABLE Kunden (KdId INTEGER PRIMARY KEY, Name VARCHAR(50))"), kResultOk);
        ASSERT_EQ(db.ExecuteSQL("INSERT INTO Kunden (Name) VALUES ('Meier')"), kResultOk);
        db.Close();

        CRegistry registry;
        registry.SetKey(HKEY_LOCAL_MACHINE, "Software\\Quorvex");
        registry.WriteString("Kalvor\\Common", "InstallDir", PathText(program));
        registry.WriteString("Kalvor\\Database", "Server", dataSource.c_str());
        registry.WriteString("Kalvor\\Database", "User", "admin");
        registry.WriteString("Kalvor\\Database", "Password", EncodeStoredPassword("geheim"));
        registry.WriteString("Kalvor\\MAPI\\Konten\\Büro", "Server", "smtp.example.org");
        registry.WriteNumber("Zelvar", "DefaultGroup", 2);
        ASSERT_EQ(registry.TakeError(), 0);

        CInstallationRecord record;
        for (const fs::path& made : {program, root / "opt" / "qvx", zelvar, uninstaller, root / "var" / "lib" / "kalvor"})
            record.Add(CInstallationRecord::Folder, PathText(made));
        record.Add(CInstallationRecord::File, PathText(uninstaller / "Kalvor.uninstall"));
        for (const char* name : {"KALV_Database", "Kalvor_Briefvorlage"})
            record.Add(CInstallationRecord::DataSource, name);
        record.Add(CInstallationRecord::DataSource, dataSource.c_str());
        record.Add(CInstallationRecord::Share, "Kalvor_Database");
        record.Add(CInstallationRecord::Key, "Software\\Quorvex\\Kalvor");
        record.Add(CInstallationRecord::Key, "Software\\Quorvex\\Zelvar");
        record.Add(CInstallationRecord::Shortcut, PathText(desktop / "Kalvor.desktop"));
        ASSERT_TRUE(record.Add(CInstallationRecord::Shortcut, PathText(startMenu)));
    }

    // Every file below the folder (links included), relative to it.
    static std::set<std::string> FilesBelow(const fs::path& top)
    {
        std::set<std::string> files;
        std::error_code error;
        for (auto it = fs::recursive_directory_iterator(top, error); it != fs::recursive_directory_iterator(); ++it)
            if (!it->is_directory() || it->is_symlink())
                files.insert(fs::relative(it->path(), top).string());
        return files;
    }

    static std::string OdbcFiles()
    {
        return ReadText(fs::path(kvtest::TestFolder()) / "odbc.ini") +
               ReadText(fs::path(kvtest::TestFolder()) / "user-odbc.ini");
    }

    std::string Registry() const { return ReadText(machineStore); }

    fs::path root, home, program, zelvar, uninstaller, startMenu, desktop, database;
    std::string dataSource;
    Answers answers;
};

TEST_F(UninstallerTest, ARecordedInstallationGoesExceptTheUninstallerFolderAndTheSavedCopy)
{
    Install();
    // A row that sits in the write-ahead log while another program holds the database open: only a copy
    // made by the engine has it.
    CSQLDatabase holder;
    ASSERT_EQ(holder.Connect(dataSource.c_str(), "", ""), kResultOk);
    ASSERT_EQ(holder.ExecuteSQL("INSERT INTO Kunden (Name) VALUES ('Schulze')"), kResultOk);
    ASSERT_GT(fs::file_size(database.string() + "-wal"), 0u);

    answers.saveDatabase = true;
    answers.savePath = (folder / "sicherung" / "Kalvor.db").string();
    answers.deleteDocuments = true;
    MakeFile(answers.savePath, "eine ältere Datei gleichen Namens"); // the dialog asked before overwriting
    CUninstaller uninstall(answers);
    EXPECT_EQ(uninstall.Run(), CUninstaller::Removed);
    holder.Close();

    EXPECT_EQ(answers.saveQuestions, 1);
    EXPECT_EQ(answers.documentsAsked, (program / "Dokumente").string());
    EXPECT_EQ(g_nRunMode, RunModeRemoved);
    EXPECT_EQ(FilesBelow(root), (std::set<std::string>{"usr/local/lib/Kalvor/Kalvor.uninstall",
                                                       "usr/local/lib/Kalvor/setup"}));
    for (const fs::path& gone : {program, root / "opt" / "qvx", startMenu, root / "var" / "lib" / "kalvor"})
        EXPECT_FALSE(fs::exists(gone)) << gone;
    EXPECT_TRUE(fs::is_directory(root / "opt")) << "the system's folders stay";
    EXPECT_FALSE(fs::exists(desktop / "Kalvor.desktop"));
    EXPECT_TRUE(fs::exists(folder / "draussen" / "bleibt.txt")) << "a link is removed, not followed";
    EXPECT_EQ(Registry().find("Quorvex"), std::string::npos) << Registry();
    for (const char* name : {"[KALV_Database]", "[Kalvor_Briefvorlage]", dataSource.c_str()})
        EXPECT_EQ(OdbcFiles().find(name), std::string::npos) << name;
    EXPECT_EQ(ReadText(tools / "lodrin.calls"), "-unregister\n");
    EXPECT_FALSE(fs::exists(tools / "share-Kalvor_Database")) << "the share is removed";

    // The saved copy is a database of its own with every row.
    const std::string copy = dataSource + "_K";
    ASSERT_TRUE(CreateAccessDataSource(copy.c_str(), "Sicherung", answers.savePath.c_str(), ""));
    kvtest::TestDatabase saved;
    saved.dsn = copy;
    kvtest::RawConnection raw(saved);
    EXPECT_EQ(raw.Query("SELECT Name FROM Kunden ORDER BY KdId"), (std::vector<std::vector<std::string>>{{"Meier"}, {"Schulze"}}));

    // Nothing is left to do the second time, and nothing is asked.
    Answers again;
    g_nRunMode = RunModeRemove;
    CUninstaller second(again);
    EXPECT_EQ(second.Run(), CUninstaller::NothingFound);
    EXPECT_EQ(again.Asked(), 0);
    EXPECT_EQ(g_nRunMode, RunModeRemoved);
    EXPECT_NE(ReadText(SetupLogPath().Str()).find("Es wurde keine Installation des Kalvor gefunden"), std::string::npos);
}

// What the installation made below the system's folders as a side effect goes with it when nothing else is
// left in it: the desktop's caches of the certificate type, the user's data source file the installer
// emptied, and the settings store with its folder and the key of the mail passwords. Whatever still holds
// something of another program stays.
TEST_F(UninstallerTest, WhatSetupLeftBesideItGoesWhenNothingElseIsInIt)
{
    const fs::path share = root / "usr" / "local" / "share";
    const fs::path userOdbc = fs::path(kvtest::TestFolder()) / "user-odbc.ini";
    for (const bool othersThere : {false, true}) {
        SCOPED_TRACE(othersThere ? "others there" : "nothing else");
        Install(false);
        MakeFile(share / "mime" / "mime.cache");
        MakeFile(share / "mime" / "application" / "x-kalvor-zertifikat.xml");
        fs::create_directories(share / "mime" / "packages");
        MakeFile(share / "applications" / "mimeinfo.cache");
        MakeFile(machineStore.string() + ".key");
        MakeFile(userOdbc, "\n\n");
        if (othersThere) {
            MakeFile(share / "mime" / "packages" / "andere.xml");
            MakeFile(share / "applications" / "andere.desktop");
            MakeFile(userOdbc, "[Andere]\nDriver=SQLite3\n");
            CRegistry registry;
            registry.SetKey(HKEY_LOCAL_MACHINE, "Software\\Andere");
            registry.WriteString("Produkt", "Wert", "bleibt");
        }
        EXPECT_EQ(CUninstaller(answers).Run(), CUninstaller::Removed);
        EXPECT_EQ(fs::exists(share / "mime" / "mime.cache"), othersThere);
        EXPECT_EQ(fs::exists(share / "applications" / "mimeinfo.cache"), othersThere);
        EXPECT_EQ(fs::exists(share / "applications"), othersThere);
        EXPECT_TRUE(fs::is_directory(share)) << "the system's folder stays";
        EXPECT_EQ(fs::exists(userOdbc), othersThere);
        EXPECT_EQ(fs::exists(machineStore), othersThere);
        EXPECT_EQ(fs::exists(machineStore.string() + ".key"), othersThere);
        EXPECT_EQ(fs::exists(machineStore.parent_path()), othersThere) << "the store's folder goes when empty";
        EXPECT_EQ(Registry().find("Quorvex"), std::string::npos) << Registry();
        fs::remove_all(share);
        fs::remove_all(folder / "draussen");
    }
    MakeFile(userOdbc, ""); // as the test world began
}

// The office group that the installation made goes with it, but only while nobody is in it: neither a
// member nor a user whose primary group it is. A group it did not make stays whatever it holds.
TEST_F(UninstallerTest, TheOfficeGroupItMadeGoesOnlyWhenNobodyIsInIt)
{
    const std::string users = "root:x:0:0:root:/root:/bin/bash\nanna:x:1000:1000:Anna:/home/anna:/bin/bash\n";
    const struct {
        const char* name;
        bool recorded;
        std::string group;
        std::string passwd;
        bool deleted;
    } cases[] = {
        {"nobody in it", true, "kalvor:x:990:", users, true},
        {"a member", true, "kalvor:x:990:anna", users, false},
        {"someone's primary group", true, "kalvor:x:990:", users + "buero:x:1001:990::/home/buero:/bin/sh\n", false},
        {"not made by Setup", false, "kalvor:x:990:", users, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fake("getent", "[ \"$1\" = group ] && [ \"$2\" = kalvor ] && printf '%s\\n' '" + c.group + "' && exit 0\n"
                       "[ \"$1\" = passwd ] && printf '%s' '" + c.passwd + "' && exit 0\n"
                       "exit 2\n");
        FakeRecorder("groupdel");
        CInstallationRecord record;
        ASSERT_TRUE(record.Add(CInstallationRecord::DataSource, dataSource.c_str()));
        if (c.recorded)
            ASSERT_TRUE(record.Add(CInstallationRecord::Group, "kalvor"));
        CUninstaller(answers).Run();
        // "groupdel -- kalvor", each argument a line and the call closed by "--".
        EXPECT_EQ(ReadText(tools / "groupdel.calls"), c.deleted ? "--\nkalvor\n--\n" : "");
        fs::remove(tools / "groupdel.calls");
    }
}

TEST_F(UninstallerTest, AChangedInstallDirReachesNothingOutsideTheRecord)
{
    // Stand-ins for the system's root and the user's home: the registry may name anything.
    MakeFile(root / "etc" / "wichtig.conf");
    MakeFile(home / "privat.txt");
    for (const fs::path& installDir : {root, home}) {
        SCOPED_TRACE(installDir.string());
        Install(false);
        CRegistry registry;
        registry.SetKey(HKEY_LOCAL_MACHINE, "Software\\Quorvex");
        registry.WriteString("Kalvor\\Common", "InstallDir", PathText(installDir));
        registry.WriteString("Andere\\Produkt", "Wert", "bleibt");

        CUninstaller uninstall(answers);
        EXPECT_EQ(uninstall.Run(), CUninstaller::Removed);
        EXPECT_TRUE(fs::exists(root / "etc" / "wichtig.conf"));
        EXPECT_TRUE(fs::exists(home / "privat.txt"));
        EXPECT_TRUE(fs::is_directory(desktop));
        EXPECT_FALSE(fs::exists(program));
        EXPECT_NE(Registry().find("Andere"), std::string::npos) << "another product of the maker keeps its key";
        EXPECT_EQ(Registry().find("Quorvex\\Kalvor"), std::string::npos) << Registry();
        fs::remove_all(folder / "draussen");
    }
}

TEST_F(UninstallerTest, WithoutARecordItBelievesOnlyTheFixedNamesAndLeavesTheFolders)
{
    Install();
    // A record that others could have changed is no record.
    ASSERT_EQ(::chmod(CInstallationRecord::DefaultPath().GetString(), 0666), 0);
    answers.saveDatabase = true;

    CUninstaller uninstall(answers);
    EXPECT_EQ(uninstall.Run(), CUninstaller::Removed);
    EXPECT_EQ(answers.Asked(), 0) << "nothing of the database goes";
    EXPECT_EQ(answers.documentsAsked, "");
    EXPECT_TRUE(fs::exists(database));
    EXPECT_TRUE(fs::exists(program / "Dokumente" / "Meier_Hans_1" / "Vertrag.pdf"));
    EXPECT_TRUE(fs::exists(zelvar / "zelvar"));
    EXPECT_FALSE(fs::exists(tools / "lodrin.calls"));

    EXPECT_EQ(Registry().find("Quorvex"), std::string::npos) << Registry();
    for (const char* name : {"[KALV_Database]", "[Kalvor_Briefvorlage]"})
        EXPECT_EQ(OdbcFiles().find(name), std::string::npos) << name;
    EXPECT_FALSE(fs::exists(desktop / "Kalvor.desktop"));
    EXPECT_FALSE(fs::exists(startMenu));
    EXPECT_FALSE(fs::exists(tools / "share-Kalvor_Database"));

    EXPECT_EQ(uninstall.FoldersLeft(), (std::vector<CString>{PathText(program), PathText(root / "opt" / "qvx")}));
    const std::string log = ReadText(SetupLogPath().Str());
    for (const fs::path& left : {program, root / "opt" / "qvx"})
        EXPECT_NE(log.find("Der Ordner (" + left.string() + ") bleibt"), std::string::npos) << log;
}

TEST_F(UninstallerTest, ADatabaseWhoseDataSourceCannotBeConnectedIsStillAskedFor)
{
    struct Case {
        const char* name;
        bool fileThere;
        bool goOn;
    };
    for (const Case& c : {Case{"file readable: the save question", true, true},
                          Case{"file missing: the warning, and going on", false, true},
                          Case{"file missing: the warning, and stopping", false, false}}) {
        SCOPED_TRACE(c.name);
        Install(false);
        // A driver that cannot be loaded: the file is known only from the data source's entry.
        const std::string broken = dataSource + "_kaputt";
        kvtest::RegisterDataSource(broken, {{"Driver", (folder / "fehlt" / "libsqlite3odbc.so").string()},
                                            {"Database", database.string()}});
        CRegistry registry;
        registry.SetKey(HKEY_LOCAL_MACHINE, "Software\\Quorvex");
        registry.WriteString("Kalvor\\Database", "Server", broken.c_str());
        if (!c.fileThere)
            fs::rename(database, folder / "Kalvor.db.weg"); // away from every folder that goes

        answers = Answers();
        answers.goOnWithoutDatabase = c.goOn;
        g_nRunMode = RunModeRemove;
        CUninstaller uninstall(answers);
        const CUninstaller::Outcome outcome = uninstall.Run();
        EXPECT_EQ(answers.saveQuestions, c.fileThere ? 1 : 0);
        EXPECT_EQ(answers.unknownDatabase, c.fileThere ? "" : database.string());
        if (c.goOn) {
            EXPECT_EQ(outcome, CUninstaller::Removed);
            EXPECT_FALSE(fs::exists(program));
        } else {
            EXPECT_EQ(outcome, CUninstaller::Stopped);
            EXPECT_EQ(g_nRunMode, RunModeRemove) << "the uninstaller stays usable";
            EXPECT_TRUE(fs::exists(program / "kalvor")) << "nothing is removed";
            EXPECT_TRUE(CInstallationRecord().Load());
            EXPECT_NE(Registry().find("InstallDir"), std::string::npos);
            CInstallationRecord().Remove();
            fs::remove_all(program);
        }
        fs::remove_all(folder / "draussen");
        fs::remove_all(zelvar);
    }
}

TEST_F(UninstallerTest, TheDocumentsStayUnlessTheUserSaysOtherwise)
{
    Install();
    answers.deleteDocuments = false;
    CUninstaller uninstall(answers);
    EXPECT_EQ(uninstall.Run(), CUninstaller::Removed);
    EXPECT_EQ(FilesBelow(program), std::set<std::string>{"Dokumente/Meier_Hans_1/Vertrag.pdf"});
    EXPECT_FALSE(fs::exists(zelvar));
    EXPECT_EQ(uninstall.FoldersLeft(), std::vector<CString>{PathText(program)});
    EXPECT_NE(ReadText(SetupLogPath().Str()).find("Der Ordner (" + program.string() + ") bleibt"), std::string::npos);
}

// The office's shared "Dokumente", mounted at the installation's folder on every workstation: the question
// says that the documents of the whole office would go. Whether the folder is a mount point is the check's
// that the test puts in place of the system's.
TEST_F(UninstallerTest, TheOfficesSharedDocumentsAreAskedForAsSuch)
{
    const fs::path documents = program / "Dokumente";
    CUninstaller::SetMountPointCheck([&documents](const fs::path& path) { return path == documents; });
    Install();
    CUninstaller uninstall(answers);
    EXPECT_EQ(uninstall.Run(), CUninstaller::Removed);
    EXPECT_EQ(answers.sharedDocumentsAsked, documents.string());
    EXPECT_EQ(answers.documentsAsked, "");
    EXPECT_TRUE(fs::exists(documents / "Meier_Hans_1" / "Vertrag.pdf"));

    Install();
    PageInWizard shown;
    {
        ReturnOnBoxes boxes;
        boxes.answers["datenbankSichern"] = {QMessageBox::No};
        boxes.answers["nichtSichern"] = {QMessageBox::Yes};
        shown.page->Uninstall();
        EXPECT_NE(boxes.texts.find("Der Ordner '" + documents.string() + "' ist die Freigabe mit den Dokumenten, "
                                   "die alle Arbeitsplätze des Büros teilen"),
                  std::string::npos)
            << boxes.texts;
    }
    EXPECT_TRUE(fs::exists(documents / "Meier_Hans_1" / "Vertrag.pdf"));
}

TEST_F(UninstallerTest, TheSaveDialogComesBackUntilTheUserGivesUpOrStops)
{
    struct Case {
        const char* name;
        std::string path;
        std::vector<bool> noCopyAnswers;
        bool stopAfterFailure;
        int dialogs;
        CUninstaller::Outcome outcome;
    };
    const std::string nowhere = (folder / "gibtsnicht" / "Kalvor.db").string();
    for (const Case& c : {Case{"cancelled twice, then no copy", "", {false, true}, false, 2, CUninstaller::Removed},
                          Case{"the copy fails, and the user stops", nowhere, {}, true, 1, CUninstaller::Stopped},
                          Case{"the copy fails, and the user goes on", nowhere, {}, false, 1, CUninstaller::Removed}}) {
        SCOPED_TRACE(c.name);
        Install(false);
        answers = Answers();
        answers.saveDatabase = true;
        answers.savePath = c.path;
        answers.noCopyAnswers = c.noCopyAnswers;
        answers.stopAfterFailedCopy = c.stopAfterFailure;
        CUninstaller uninstall(answers);
        EXPECT_EQ(uninstall.Run(), c.outcome);
        EXPECT_EQ(answers.saveDialogs, c.dialogs);
        EXPECT_EQ(fs::exists(database), c.outcome == CUninstaller::Stopped);
        EXPECT_FALSE(fs::exists(nowhere));
        CInstallationRecord().Remove();
        fs::remove_all(root / "opt");
        fs::remove_all(folder / "draussen");
    }
}

// Setup's error boxes while it lives: their texts are kept and each is closed.
class ErrorBoxes : public QObject {
public:
    ErrorBoxes() { qApp->installEventFilter(this); }
    ~ErrorBoxes() override { qApp->removeEventFilter(this); }

    std::string seen;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget && event->type() == QEvent::Show && !event->spontaneous() && widget->inherits("CSetupFehlerDlg")) {
            seen += kvtest::Child<QPlainTextEdit>(widget, "fehlertext")->toPlainText().toStdString() + "\n";
            QMetaObject::invokeMethod(
                widget, [widget] { kvtest::Ui(widget).Click("schliessen"); }, Qt::QueuedConnection);
        }
        return false;
    }
};

// The database's folder is the office group's: a clerk may put a link or a second name of a file only root
// may read at the database's name or at the names of the files the engine opens beside it. The copy the
// user asks for is then not made, for the engine, run as root, would read, write and give to the database's
// owner what they lead to: the file is named with its removal command, and the user may stop.
TEST_F(UninstallerTest, ADatabaseWithAForeignFileAtItsOrItsSideFilesNamesIsNotSaved)
{
    struct Case {
        const char* suffix;
        kvtest::Planted kind;
        bool leftoverWal; // a regular, empty -wal file beside, as a finished session may leave it
    };
    for (const Case& c : {Case{"", kvtest::Planted::Link, false}, Case{"-wal", kvtest::Planted::HardLink, false},
                          Case{"-shm", kvtest::Planted::HardLink, true}, Case{"-journal", kvtest::Planted::HardLink, false},
                          Case{"-journal", kvtest::Planted::Link, false}}) {
        SCOPED_TRACE(std::string(c.suffix) + " " + kvtest::PlantedName(c.kind));
        Install(false);
        CInstallationRecord record; // as the wizard records it
        ASSERT_TRUE(record.Load());
        ASSERT_TRUE(record.Add(CInstallationRecord::File, PathText(database)));
        // As /etc/shadow is: root's, of a group of its own, mode 0640.
        fs::create_directories(folder / "nurroot");
        const kvtest::SecretFile secret(folder / "nurroot");
        constexpr gid_t kShadowGroup = 42;
        ASSERT_EQ(::chown(secret.path.c_str(), 0, kShadowGroup), 0);
        const fs::path planted = database.string() + c.suffix;
        if (c.leftoverWal)
            WriteText(database.string() + "-wal", "");
        kvtest::Plant(c.kind, planted, secret);

        answers = Answers();
        answers.saveDatabase = true;
        answers.savePath = (folder / "sicherung" / "Kalvor.db").string();
        fs::create_directories(folder / "sicherung");
        answers.stopAfterFailedCopy = true;
        g_nRunMode = RunModeRemove;
        ErrorBoxes boxes;
        CUninstaller uninstall(answers);
        EXPECT_EQ(uninstall.Run(), CUninstaller::Stopped);
        EXPECT_EQ(answers.failedCopyQuestions, 1);
        EXPECT_TRUE(secret.Unchanged());
        struct stat st {};
        ASSERT_EQ(::stat(secret.path.c_str(), &st), 0);
        EXPECT_EQ(st.st_gid, kShadowGroup) << "given to the database's group";
        EXPECT_EQ(secret.CopiesBelow(folder), std::vector<fs::path>());
        EXPECT_FALSE(fs::exists(answers.savePath));
        const std::string log = ReadText(SetupLogPath().Str());
        EXPECT_FALSE(secret.IsIn(boxes.seen + log));
        EXPECT_NE(boxes.seen.find("'" + planted.string() + "'"), std::string::npos) << boxes.seen;
        EXPECT_NE(boxes.seen.find("rm " + planted.string()), std::string::npos) << boxes.seen;
        EXPECT_FALSE(g_bErrorReported) << "a second run of the page is no clean-up";

        CInstallationRecord().Remove();
        fs::remove_all(root / "opt");
        fs::remove_all(folder / "draussen");
        fs::remove_all(folder / "nurroot");
        fs::remove_all(folder / "sicherung");
    }
}

// The same, put there by a clerk after the page's check, as the database is opened for the copy: the engine
// must not open the side files' names at all.
TEST_F(UninstallerTest, ADatabaseWithAForeignFilePutAtASideFilesNameDuringTheCopyIsNotSavedThroughIt)
{
    struct Case {
        const char* suffix;
        kvtest::Planted kind;
    };
    for (const Case& c : {Case{"-wal", kvtest::Planted::HardLink}, Case{"-wal", kvtest::Planted::Link},
                          Case{"-journal", kvtest::Planted::HardLink}}) {
        SCOPED_TRACE(std::string(c.suffix) + " " + kvtest::PlantedName(c.kind));
        Install(false);
        CInstallationRecord record;
        ASSERT_TRUE(record.Load());
        ASSERT_TRUE(record.Add(CInstallationRecord::File, PathText(database)));
        fs::create_directories(folder / "nurroot");
        const kvtest::SecretFile secret(folder / "nurroot");
        constexpr gid_t kShadowGroup = 42;
        ASSERT_EQ(::chown(secret.path.c_str(), 0, kShadowGroup), 0);
        const fs::path planted = database.string() + c.suffix;

        answers = Answers();
        answers.saveDatabase = true;
        answers.savePath = (folder / "sicherung" / "Kalvor.db").string();
        fs::create_directories(folder / "sicherung");
        answers.stopAfterFailedCopy = true;
        g_nRunMode = RunModeRemove;
        ErrorBoxes boxes;
        // The page checks the names and tries the file first; the third opening is the copy's.
        kvtest::OpenGate gate(database.parent_path(), database.filename().string(), 3,
                              [&] { kvtest::Plant(c.kind, planted, secret); });
        ASSERT_TRUE(gate.Available());
        CUninstaller uninstall(answers);
        EXPECT_EQ(uninstall.Run(), CUninstaller::Stopped);
        ASSERT_TRUE(gate.Fired());
        EXPECT_EQ(answers.failedCopyQuestions, 1);
        EXPECT_TRUE(secret.Unchanged());
        struct stat st {};
        ASSERT_EQ(::stat(secret.path.c_str(), &st), 0);
        EXPECT_EQ(st.st_gid, kShadowGroup) << "given to the database's group";
        EXPECT_EQ(secret.CopiesBelow(folder), std::vector<fs::path>());
        EXPECT_FALSE(fs::exists(answers.savePath));
        EXPECT_FALSE(secret.IsIn(boxes.seen + ReadText(SetupLogPath().Str())));
        EXPECT_NE(boxes.seen.find("'" + planted.string() + "'"), std::string::npos) << boxes.seen;

        CInstallationRecord().Remove();
        fs::remove_all(root / "opt");
        fs::remove_all(folder / "draussen");
        fs::remove_all(folder / "nurroot");
        fs::remove_all(folder / "sicherung");
    }
}

// A folder of the office that the record names a path in: a clerk may put a link in place of a folder on
// that path, or at the recorded name itself. The uninstaller, run as root, decides on the path as recorded:
// a link at the name goes as a link, whatever it leads to (a kept file included); a path that runs through
// a link is refused with the link named, and nothing it leads to is removed.
TEST_F(UninstallerTest, ALinkInARecordedPathLeadsTheRemovalNowhere)
{
    const fs::path office = root / "srv" / "buero";
    const fs::path outside = folder / "nurroot";
    struct Case {
        const char* name;
        CInstallationRecord::Kind kind;
        fs::path recorded;
        fs::path link;   // what the clerk replaces by a link
        fs::path target; // where it leads
        fs::path stays;  // what must be there afterwards
        bool refused;
    };
    const Case cases[] = {
        {"file below a linked folder", CInstallationRecord::File, office / "Vorlagen" / "Brief.dot",
         office / "Vorlagen", outside, outside / "Brief.dot", true},
        {"folder below a linked folder", CInstallationRecord::Folder, office / "Archiv" / "Kalvor", office / "Archiv",
         outside, outside / "Kalvor" / "alt.txt", true},
        {"link at the name to a kept file", CInstallationRecord::File, office / "Vorlagen" / "Brief.dot",
         office / "Vorlagen" / "Brief.dot", uninstaller / "setup", uninstaller / "setup", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Install(false);
        MakeFile(outside / "Brief.dot", "nur root");
        MakeFile(outside / "Kalvor" / "alt.txt", "nur root");
        fs::create_directories(c.link.parent_path());
        fs::create_symlink(c.target, c.link);
        CInstallationRecord record;
        ASSERT_TRUE(record.Load());
        ASSERT_TRUE(record.Add(c.kind, PathText(c.recorded)));

        answers = Answers();
        g_nRunMode = RunModeRemove;
        g_bErrorReported = false; // the box of the case before
        ErrorBoxes boxes;
        CUninstaller uninstall(answers);
        uninstall.Run();
        EXPECT_TRUE(fs::exists(c.stays)) << c.stays;
        if (c.refused) {
            EXPECT_TRUE(fs::is_symlink(c.link));
            EXPECT_NE(boxes.seen.find(c.link.string()), std::string::npos) << boxes.seen;
        } else {
            EXPECT_FALSE(fs::exists(fs::symlink_status(c.link))) << "the link goes as a link";
        }

        CInstallationRecord().Remove();
        fs::remove_all(root);
        fs::remove_all(outside);
        fs::remove_all(folder / "draussen");
    }
}

// A clerk's program keeps writing the database while it is saved, and its log is folded into the file just
// as the copy reaches the log: the saved copy is still one state of the database, with every commit made
// before the copy began and none torn.
TEST_F(UninstallerTest, TheSavedCopyIsOneStateOfADatabaseThatIsWrittenMeanwhile)
{
    Install(false);
    kvtest::WalWriter writer(database.string(), 200);
    ASSERT_TRUE(writer.Ready());
    const fs::path wal = database.string() + "-wal";
    ASSERT_GT(fs::file_size(wal), 0u);
    writer.Start();

    answers.saveDatabase = true;
    answers.savePath = (folder / "sicherung" / "Kalvor.db").string();
    fs::create_directories(folder / "sicherung");
    // The page checks the names first; the second opening of the log's name is the copy's.
    kvtest::OpenGate gate(wal.parent_path(), wal.filename().string(), 2, [&] { writer.Checkpoint(); });
    ASSERT_TRUE(gate.Available());
    const int before = writer.Committed();
    CUninstaller uninstall(answers);
    EXPECT_EQ(uninstall.Run(), CUninstaller::Removed);
    writer.Stop();
    ASSERT_TRUE(gate.Fired());
    ASSERT_EQ(writer.Checkpoints(), 1);
    writer.CheckCopy(answers.savePath, before);
}

// A program that keeps the database locked longer than the engine waits: no copy, and the user learns why.
TEST_F(UninstallerTest, ADatabaseLockedByAnotherProgramIsNotSavedAndTheUserIsTold)
{
    Install(false);
    kvtest::TestDatabase live;
    live.dsn = dataSource;
    kvtest::RawConnection holder(live);
    ASSERT_TRUE(holder.Exec("PRAGMA locking_mode=EXCLUSIVE")) << holder.LastError();
    ASSERT_TRUE(holder.Exec("INSERT INTO Kunden (Name) VALUES ('Schulze')")) << holder.LastError();

    answers.saveDatabase = true;
    answers.savePath = (folder / "sicherung" / "Kalvor.db").string();
    fs::create_directories(folder / "sicherung");
    answers.stopAfterFailedCopy = true;
    ErrorBoxes boxes;
    CUninstaller uninstall(answers);
    EXPECT_EQ(uninstall.Run(), CUninstaller::Stopped);
    EXPECT_EQ(answers.failedCopyQuestions, 1);
    EXPECT_FALSE(fs::exists(answers.savePath));
    EXPECT_NE(boxes.seen.find("Die Datenbank " + database.string() + " ist gerade von einem anderen Programm gesperrt"),
              std::string::npos)
        << boxes.seen;
}

TEST_F(UninstallerTest, TheCleanUpAfterAFailedInstallationAsksNothing)
{
    Install();
    g_bErrorReported = true;
    g_strInstallFolder = PathText(program);
    CUninstaller uninstall(answers);
    EXPECT_EQ(uninstall.Run(), CUninstaller::Removed);
    EXPECT_EQ(answers.Asked(), 0);
    EXPECT_EQ(answers.documentsAsked, "");
    // Documents in the folder were there before the failed run, which took them over: they stay, alone.
    EXPECT_TRUE(fs::exists(program / "Dokumente" / "Meier_Hans_1" / "Vertrag.pdf"));
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(program))
        left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"Dokumente"});
    g_strInstallFolder.Empty();
}

TEST_F(UninstallerTest, ThePageAsksInBoxesSavesThroughItsDialogAndLeadsOn)
{
    Install(false);
    PageInWizard shown;
    auto* page = shown.page;
    EXPECT_FALSE(kvtest::Child<QLabel>(page, "abschluss")->isVisible());

    const fs::path saved = folder / "Kalvor.db";
    std::string seen;
    kvtest::AnswerBox(QMessageBox::Yes, &seen);
    kvtest::WhenModal(
        [&](QWidget* modal) { kvtest::ChooseFile(modal, QString::fromStdString(saved.string())); },
        "QFileDialog");
    page->Uninstall();

    EXPECT_EQ(seen.rfind("datenbankSichern: Die Kalvor Datenbank befindet sich", 0), 0u) << seen;
    EXPECT_TRUE(fs::exists(saved));
    EXPECT_FALSE(fs::exists(program));
    for (const char* line : {"dateienEntfernen", "dateienMarke", "einstellungenEntfernen", "einstellungenMarke",
                             "uninstallerEntfernen", "uninstallerMarke", "abschluss"})
        EXPECT_TRUE(kvtest::Child<QWidget>(page, line)->isVisible()) << line;
    EXPECT_TRUE(shown.wizard.nextEnabled);
    EXPECT_FALSE(shown.wizard.cancelEnabled) << "after the uninstall Setup only goes forward";
    EXPECT_EQ(shown.wizard.pressed, 0);
}

TEST_F(UninstallerTest, ThePageStoppedByTheUserShowsTheFinalPageAtOnce)
{
    Install(false);
    fs::remove(database);
    PageInWizard shown;
    auto* page = shown.page;
    std::string seen;
    kvtest::AnswerBox(QMessageBox::Cancel, &seen);
    page->Uninstall();

    EXPECT_EQ(seen.rfind("datenbankUnbekannt: Es konnte nicht festgestellt werden, ob die Datenbank '" +
                             database.string() + "' vorhanden ist.",
                         0),
              0u)
        << seen;
    EXPECT_EQ(shown.wizard.pressed, 1);
    EXPECT_TRUE(shown.wizard.nextEnabled);
    EXPECT_TRUE(shown.wizard.cancelEnabled);
    EXPECT_EQ(g_nRunMode, RunModeRemove);
    EXPECT_TRUE(fs::exists(program / "kalvor"));
    EXPECT_FALSE(kvtest::Child<QLabel>(page, "abschluss")->isVisible());
}

TEST_F(UninstallerTest, EveryDatabaseFileThatWouldGoIsAskedForByItsName)
{
    Install(false);
    // A second installation an earlier Setup put into the same record, and a copy the office left in the
    // program folder: the settings name neither of them.
    const fs::path second = root / "opt" / "kalvor2";
    fs::create_directories(second / "Database");
    fs::copy_file(database, second / "Database" / "Kalvor.db");
    fs::create_directories(program / "Sicherung");
    fs::copy_file(database, program / "Sicherung" / "Kalvor-alt.bak");
    MakeFile(program / "Sicherung" / "notiz.db", "kein Datenbankkopf"); // named so, but no database
    CInstallationRecord record;
    ASSERT_TRUE(record.Load());
    record.Add(CInstallationRecord::Folder, PathText(second));

    CUninstaller uninstall(answers);
    EXPECT_EQ(uninstall.Run(), CUninstaller::Removed);
    ASSERT_FALSE(answers.databasesAsked.empty());
    EXPECT_EQ(answers.databasesAsked.front(), database.string()) << "the settings' database first";
    EXPECT_EQ(std::set<std::string>(answers.databasesAsked.begin(), answers.databasesAsked.end()),
              (std::set<std::string>{database.string(), (second / "Database" / "Kalvor.db").string(),
                                     (program / "Sicherung" / "Kalvor-alt.bak").string()}));
    EXPECT_EQ(answers.databasesAsked.size(), 3u);
}

// The record's files lie in the office's folders, where a clerk may put a link to a database only root may
// read, or a pipe, at any name: neither is read to see whether it is a database, and neither is asked for.
// They go as names; what the link leads to stays.
TEST_F(UninstallerTest, ALinkOrAPipeAtARecordedNameIsNoDatabaseToAskFor)
{
    Install(false);
    const fs::path secret = folder / "nurroot" / "Fremd.db";
    fs::create_directories(secret.parent_path());
    fs::copy_file(database, secret);
    fs::permissions(secret, fs::perms(0640));
    const fs::path link = program / "Database" / "Verweis.db";
    fs::create_symlink(secret, link);
    // A pipe that a writer holds open and that begins as a database does: reading it would not even wait.
    const fs::path pipe = program / "Database" / "Rohr.db";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0660), 0);
    const int writer = ::open(pipe.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    ASSERT_EQ(::write(writer, "SQLite format 3", 16), 16);
    CInstallationRecord record;
    ASSERT_TRUE(record.Load());
    record.Add(CInstallationRecord::File, PathText(link));
    record.Add(CInstallationRecord::File, PathText(pipe));

    CUninstaller uninstall(answers);
    EXPECT_EQ(uninstall.Run(), CUninstaller::Removed);
    ::close(writer);
    EXPECT_EQ(answers.databasesAsked, std::vector<std::string>{database.string()});
    EXPECT_EQ(answers.failedCopyQuestions, 0) << "neither is a database whose copy is refused";
    EXPECT_FALSE(fs::exists(fs::symlink_status(link)));
    EXPECT_FALSE(fs::exists(fs::symlink_status(pipe)));
    EXPECT_TRUE(fs::is_regular_file(secret));
    fs::remove_all(folder / "nurroot");
}

TEST_F(UninstallerTest, ReturnOnEveryBoxOfThePageKeepsTheData)
{
    Install();
    PageInWizard shown;
    auto* page = shown.page;
    {
        // The save dialog cancelled: the question whether not to save keeps "Nein" as its default; the
        // second time the user says "Ja" himself. The documents stay on Return.
        ReturnOnBoxes boxes;
        boxes.answers["nichtSichern"] = {QMessageBox::No, QMessageBox::Yes};
        page->Uninstall();
        EXPECT_EQ(boxes.defaults, "datenbankSichern: Ja\nnichtSichern: Nein\nnichtSichern: Nein\n"
                                  "dokumenteLoeschen: Nein\n");
        EXPECT_NE(boxes.informative.find(database.string()), std::string::npos) << boxes.informative;
    }
    EXPECT_FALSE(fs::exists(database));
    EXPECT_TRUE(fs::exists(program / "Dokumente" / "Meier_Hans_1" / "Vertrag.pdf"));
}

// `setup --office-master` records the access file that opens the office's database: it goes only when the
// user says so, as the database and the documents do.
TEST_F(UninstallerTest, TheOfficesAccessFileGoesOnlyWhenTheUserSaysSo)
{
    const fs::path accessFile = OfficeAccessFilePath().Str();
    for (const bool remove : {false, true}) {
        SCOPED_TRACE(remove ? "Ja" : "Nein");
        MakeFile(accessFile, "[Buero]\nHost=server.buero\n");
        CInstallationRecord record;
        ASSERT_TRUE(record.Add(CInstallationRecord::File, OfficeAccessFilePath()));
        ASSERT_TRUE(record.Add(CInstallationRecord::DataSource, kOfficeMasterDataSource));
        ASSERT_TRUE(record.Add(CInstallationRecord::Key, "Software\\Quorvex\\Kalvor"));
        Answers asked;
        asked.deleteAccessFile = remove;
        EXPECT_EQ(CUninstaller(asked).Run(), CUninstaller::Removed);
        EXPECT_EQ(asked.accessFileAsked, accessFile.string());
        EXPECT_EQ(fs::exists(accessFile), !remove);
        EXPECT_FALSE(fs::exists(CInstallationRecord::DefaultPath().Str()));
    }

    // The page's box names the file and keeps it on Return. An installation that stopped after making the
    // office's database on a server is asked about that too, and Return keeps it there with the settings
    // that hold its role's password.
    MakeFile(accessFile, "[Buero]\nHost=server.buero\n");
    CInstallationRecord record;
    ASSERT_TRUE(record.Add(CInstallationRecord::File, OfficeAccessFilePath()));
    OfficeMasterInfo master;
    master.strHost = "server.buero";
    master.strAdminRole = "postgres";
    ASSERT_TRUE(record.Add(CInstallationRecord::Server, OfficeServerRecordValue(master)));
    CRegistry registry;
    registry.SetKey(HKEY_LOCAL_MACHINE, "Software\\Quorvex\\Kalvor");
    registry.WriteString("Remote", "Password", EncodeStoredPassword("buero-geheim"));
    registry.WriteString("Database", "Password", EncodeStoredPassword("buero-geheim"));
    registry.WriteString("Scan", "Programm", "scan");
    PageInWizard shown;
    ReturnOnBoxes boxes;
    shown.page->Uninstall();
    EXPECT_EQ(boxes.defaults, "zugangsdateiLoeschen: Nein\nserverDatenbankEntfernen: Nein\n");
    EXPECT_NE(boxes.informative.find(accessFile.string()), std::string::npos) << boxes.informative;
    EXPECT_TRUE(fs::exists(accessFile));
    registry.SetKey(HKEY_LOCAL_MACHINE, "Software\\Quorvex\\Kalvor");
    EXPECT_EQ(DecodeStoredPassword(registry.ReadString("Remote", "Password")).Str(), "buero-geheim");
    EXPECT_EQ(DecodeStoredPassword(registry.ReadString("Database", "Password")).Str(), "buero-geheim");
    EXPECT_EQ(Registry().find("Scan"), std::string::npos) << "the other settings go";
}

TEST_F(UninstallerTest, ReturnOnTheUnknownDatabaseStopsTheUninstall)
{
    Install(false);
    fs::remove(database);
    PageInWizard shown;
    auto* page = shown.page;
    ReturnOnBoxes boxes;
    page->Uninstall();
    EXPECT_EQ(boxes.defaults, "datenbankUnbekannt: Abbrechen\n");
    EXPECT_EQ(g_nRunMode, RunModeRemove);
    EXPECT_TRUE(fs::exists(program / "kalvor"));
}

} // namespace
