// Setup's steps of the end-to-end chain (see CMakeLists.txt here): the installation through the wizard as a
// user clicks it, the uninstall with its questions, the remover that Setup starts at its end, and a second
// uninstall. Each runs as a test of its own process in the chain's world; outside the chain they skip.
#include "setup/app/AbschlussDlg.h"
#include "setup/app/DeinstallationDlg.h"
#include "setup/app/InstallationsmodiDlg.h"
#include "setup/app/KomplettinstallationDlg.h"
#include "setup/app/KontoerstellungDlg.h"
#include "setup/app/SetupApp.h"
#include "setup/app/SetupDlg.h"
#include "setup/app/SetupHelpers.h"
#include "setup/app/SetupLog.h"
#include "setup/app/SetupWizard.h"

#include <QFileInfo>

#include "fixtures/EndToEndDriver.h"
#include "fixtures/EndToEndWorld.h"
#include "fixtures/GuiTest.h"
#include "platform/PrivateProfile.h"
#include "platform/Registry.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <cctype>
#include <memory>

namespace {

namespace fs = std::filesystem;
using e2e::ModalAnswers;

// The folder Setup copies the uninstaller to, which the remover empties and removes after the uninstall.
fs::path UninstallerFolder() { return e2e::Root() / "usr" / "local" / "lib" / "Kalvor"; }

// The administrators in a database file, read through the engine (-1 when it cannot be read).
int Administrators(const fs::path& file)
{
    SQLHENV env = SQL_NULL_HENV;
    SQLHDBC dbc = SQL_NULL_HDBC;
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    int count = -1;
    SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env);
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc);
    const std::string connect = "DRIVER=SQLite3;Database=" + file.string() + ";NoCreat=1";
    if (SQL_SUCCEEDED(SQLDriverConnect(dbc, nullptr, (SQLCHAR*)connect.c_str(), SQL_NTS, nullptr, 0, nullptr,
                                       SQL_DRIVER_NOPROMPT))) {
        SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt);
        SQLINTEGER value = 0;
        if (SQL_SUCCEEDED(SQLExecDirect(stmt, (SQLCHAR*)"SELECT COUNT(*) FROM Sys_Users WHERE GID = 1", SQL_NTS)) &&
            SQL_SUCCEEDED(SQLFetch(stmt)) &&
            SQL_SUCCEEDED(SQLGetData(stmt, 1, SQL_C_SLONG, &value, 0, nullptr)))
            count = value;
        SQLFreeHandle(SQL_HANDLE_STMT, stmt);
        SQLDisconnect(dbc);
    }
    SQLFreeHandle(SQL_HANDLE_DBC, dbc);
    SQLFreeHandle(SQL_HANDLE_ENV, env);
    return count;
}

// What the installation made outside the root: settings, data sources, shortcuts, the file type.
std::string Stored(const char* section, const char* name)
{
    CRegistry registry;
    registry.SetKey(HKEY_LOCAL_MACHINE, "software\\Quorvex\\Kalvor");
    const CString text = registry.ReadString(section, name);
    return registry.TakeError() ? "<missing>" : text.Str();
}

std::string DataSource(const char* name)
{
    return GetPrivateProfileString(name, "Database", "<missing>", (e2e::World() / "odbc" / "odbc.ini").string()).Str();
}

// The wizard of one run of Setup, from the built installation sources.
class EndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        E2E_REQUIRE_WORLD();
        g_strSourceFolder = CString(KALVOR_E2E_SOURCES "/");
    }

    void TearDown() override
    {
        wizard.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        CloseLog();
    }

    void Open()
    {
        wizard = std::make_unique<CSetupDlg>();
        ASSERT_TRUE(wizard->OnInitDialog());
        wizard->show();
        ASSERT_EQ(wizard->GetStep(), StepModeChoice);
    }

    kvtest::Ui Wizard() const { return kvtest::Ui(wizard.get()); }

    template <class Page>
    Page* Current() const
    {
        return qobject_cast<Page*>(wizard->GetCurrentPage());
    }

    // "Weiter >>" on the final page closes the wizard; then Setup ends as its program does.
    void Finish()
    {
        ASSERT_EQ(wizard->GetStep(), StepFinal);
        Wizard().Click("weiter");
        EXPECT_EQ(wizard->result(), QDialog::Accepted);
        wizard.reset();
        theApp.ExitInstance();
    }

    std::string Log() const { return e2e::ReadFile(SetupLogPath().Str()); }

    std::unique_ptr<CSetupDlg> wizard;
};

// A complete installation with a new database, as the page proposes it (program below /opt, shortcuts on
// the desktop and in the menu), no share for the database folder, and the administrator typed.
TEST_F(EndToEnd, Install)
{
    Open();
    kvtest::Ui(Current<CInstallationsmodiDlg>()).Click("komplett");
    Wizard().Click("weiter");
    ASSERT_NE(Current<CKomplettinstallationDlg>(), nullptr);
    {
        ModalAnswers answers({{"freigabe", ModalAnswers::Press(QMessageBox::No)}});
        Wizard().Click("weiter");
        EXPECT_EQ(answers.seen.rfind("freigabe: ", 0), 0u) << answers.seen;
        EXPECT_EQ(answers.seen.find('\n'), answers.seen.size() - 1) << "one question and no error: " << answers.seen;
    }
    ASSERT_EQ(wizard->GetStep(), StepInstalled) << Log();

    Wizard().Click("weiter");
    auto* account = Current<CKontoerstellungDlg>();
    ASSERT_NE(account, nullptr) << Log();
    kvtest::Ui(account)
        .Type("vorname", e2e::kAdminFirstName)
        .Type("nachname", e2e::kAdminLastName)
        .Type("passwort", e2e::kAdminPassword)
        .Type("bestaetigung", e2e::kAdminPassword);
    Wizard().Click("weiter");
    ASSERT_EQ(wizard->GetStep(), StepFinal) << Log();
    EXPECT_NE(Log().find("Die Komplettinstallation wurde abgeschlossen."), std::string::npos) << Log();
    Finish();

    const fs::path program = e2e::Root() / "opt" / "Kalvor";
    EXPECT_TRUE(fs::exists(program / "kalvor"));
    EXPECT_EQ(Stored("Common", "InstallDir"), program.string());
    EXPECT_EQ(DataSource("KALV_Database"), (program / "Database" / "Kalvor.db").string());
    EXPECT_EQ(Administrators(program / "Database" / "Kalvor.db"), 1);
    EXPECT_TRUE(fs::exists(e2e::Root() / "opt" / "qvx" / "Sicherheitsverwaltung" / "lodrin"));
    // The installed lodrin, started by Setup, has made the certificate type known to the desktop.
    const fs::path data = e2e::Root() / "usr" / "local" / "share";
    EXPECT_TRUE(QTest::qWaitFor(
        [&data] {
            return fs::exists(data / "mime" / "packages" / "kalvor-certificate.xml") &&
                   fs::exists(data / "applications" / "kalvor-lodrin.desktop");
        },
        30000));
    EXPECT_TRUE(fs::exists(e2e::Home() / "Desktop" / "Kalvor.desktop"));
    EXPECT_TRUE(fs::exists(UninstallerFolder() / "Kalvor.uninstall"));
}

// The uninstall saves the database at its question and deletes the documents when told to; afterwards only
// the copy and the uninstaller folder are left, and Setup's end starts the remover.
TEST_F(EndToEnd, Uninstall)
{
    const fs::path copy = e2e::World() / "saved" / "Kalvor.db";
    Open();
    Wizard().Click("weiter");
    ASSERT_NE(Current<CDeinstallationDlg>(), nullptr) << "the installed version leads to the uninstall";
    {
        ModalAnswers answers({{"datenbankSichern", ModalAnswers::Press(QMessageBox::Yes)},
                              {"datenbankSpeichern",
                               [&copy](QWidget* modal) {
                                   // Each database that goes (the main one, the letter database) is
                                   // saved beside the copy under the name the dialog proposes.
                                   auto* dialog = static_cast<QFileDialog*>(modal);
                                   const std::string proposed =
                                       QFileInfo(dialog->selectedFiles().value(0)).fileName().toStdString();
                                   const fs::path target = proposed.empty() ? copy : copy.parent_path() / proposed;
                                   kvtest::ChooseFile(dialog, QString::fromStdString(target.string()));
                               }},
                              {"dokumenteLoeschen", ModalAnswers::Press(QMessageBox::Yes)}});
        Wizard().Click("weiter");
        EXPECT_EQ(answers.seen.rfind("datenbankSichern: ", 0), 0u) << answers.seen;
    }
    ASSERT_EQ(wizard->GetStep(), StepUninstalled) << Log();
    EXPECT_EQ(g_nRunMode, RunModeRemoved);
    Wizard().Click("weiter");

    EXPECT_EQ(Administrators(copy), 1) << "the copy holds the installation's data";
    // Below the root only the uninstaller folder is left of the installation. The folders the system
    // has anyway stay (here empty ones); the desktop's caches that the certificate type's registration
    // made go with it, as nothing else is registered there.
    std::vector<std::string> left;
    for (const std::string& entry : e2e::EntriesBelow(e2e::Root())) {
        const fs::path path = e2e::Root() / entry;
        if (entry.rfind("usr/local/lib/Kalvor", 0) == 0 || fs::is_directory(fs::symlink_status(path)))
            continue;
        left.push_back(entry);
    }
    EXPECT_EQ(left, std::vector<std::string>{});
    for (const char* cache : {"usr/local/share/mime", "usr/local/share/applications"})
        EXPECT_FALSE(fs::exists(e2e::Root() / cache)) << cache;
    // The settings store held the installation's settings alone, and goes with them.
    EXPECT_FALSE(fs::exists(e2e::World() / "registry"));
    EXPECT_FALSE(fs::exists(e2e::World() / "registry.key"));
    EXPECT_TRUE(fs::exists(UninstallerFolder() / "Kalvor.uninstall"));
    EXPECT_TRUE(fs::exists(UninstallerFolder() / "ostrel"));
    // Nor anything else the installation made.
    EXPECT_EQ(e2e::EntriesBelow(e2e::Home() / "Desktop"), std::vector<std::string>{});
    EXPECT_EQ(Stored("Common", "Version"), "<missing>");
    EXPECT_EQ(DataSource("KALV_Database"), "<missing>");
    EXPECT_EQ(DataSource("Kalvor_Briefvorlage"), "<missing>");
    Finish();
}

// Started by Setup's end, the remover deletes the uninstaller folder and its own temporary copy.
TEST_F(EndToEnd, RemoverClearsTheUninstallerFolder)
{
    const bool gone = QTest::qWaitFor([] { return !fs::exists(UninstallerFolder()); }, 30000);
    EXPECT_TRUE(gone) << "left: " << ::testing::PrintToString(e2e::EntriesBelow(UninstallerFolder()));
    // Its temporary copy deletes itself first thing; give it the same bound to have ended.
    EXPECT_TRUE(QTest::qWaitFor(
        [] {
            for (const std::string& entry : e2e::EntriesBelow(e2e::World() / "tmp"))
                if (entry.rfind("Del", 0) == 0)
                    return false;
            return true;
        },
        30000));
}

// After everything went, a second uninstall finds nothing to remove and says so.
TEST_F(EndToEnd, SecondUninstallFindsNothing)
{
    const auto everything = [] {
        std::vector<std::string> entries = e2e::EntriesBelow(e2e::Root());
        for (const std::string& entry : e2e::EntriesBelow(e2e::Home()))
            entries.push_back("~/" + entry);
        entries.push_back(e2e::ReadFile(e2e::World() / "etc" / "kalvor" / "registry"));
        return entries;
    };
    const std::vector<std::string> before = everything();
    g_bUninstallSwitch = 1; // as "setup -uninstall" starts it
    Open();
    EXPECT_FALSE(kvtest::Child<QWidget>(Current<CInstallationsmodiDlg>(), "entfernen")->isEnabled())
        << "no installed version to remove";
    // The uninstall page as the clean-up reaches it: it looks for what it could remove.
    wizard->ShowUninstallPage();
    ASSERT_NE(Current<CDeinstallationDlg>(), nullptr);
    {
        ModalAnswers answers({});
        Wizard().Click("weiter");
        EXPECT_EQ(answers.seen, "") << "nothing to ask about";
    }
    EXPECT_EQ(kvtest::Child<QLabel>(wizard.get(), "abschluss")->text().toStdString(),
              "Auf diesem System wurde keine Installation des Kalvor gefunden.");
    Wizard().Click("weiter");
    Finish();
    EXPECT_EQ(everything(), before) << "nothing removed, nothing made";
}

}  // namespace
