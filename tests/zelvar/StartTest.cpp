// Zelvar's start: settings from the registry, the profile dialog's list, the default profile or the
// dialog until a profile loads, and the settings dialog's checks.
#include "ZelvarWorld.h"

#include "fixtures/GuiTest.h"
#include "fixtures/OfficeAccounts.h"
#include "gui/QtText.h"
#include "platform/RecordingProcessLauncher.h"
#include "platform/Registry.h"
#include "platform/RegistryStore.h"
#include "zelvar/app/IconListBox.h"
#include "zelvar/app/LadeProfilDlg.h"
#include "zelvar/app/MainFrame.h"
#include "zelvar/app/ProgrammProfil.h"
#include "zelvar/app/Settings.h"
#include "zelvar/app/SettingsDlg.h"
#include "zelvar/app/ZelvarApp.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFile>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace {

using zvtest::ProfileText;

constexpr const char* kKey = "software\\Quorvex\\Zelvar";

class ZelvarStartTest : public zvtest::ZelvarWorldTest {
protected:
    RegistryValue Stored(const char* name) const
    {
        RegistryValue value;
        EXPECT_TRUE(RegistryStore(machineStore, RegistryScope::Machine).Read(kKey, name, value).Ok()) << name;
        return value;
    }
    void Store(const char* name, const RegistryValue& value) const
    {
        ASSERT_TRUE(RegistryStore(machineStore, RegistryScope::Machine).Write(kKey, name, value).Ok());
    }

    static QStringList Entries(CLadeProfilDlg& dialog)
    {
        QStringList texts;
        auto* list = kvtest::Child<CIconListBox>(&dialog, "profile");
        for (int i = 0; i < list->count(); ++i)
            texts << list->item(i)->text();
        return texts;
    }
};

TEST_F(ZelvarStartTest, SettingsDefaultWhenMissingAndEmptyTextsStayEmpty)
{
    setenv("HOME", folder.c_str(), 1);
    ASSERT_TRUE(LoadSettings());
    EXPECT_EQ(g_strProfilePath, folder.c_str());
    EXPECT_EQ(g_strDefaultProfile, "");
    EXPECT_EQ(g_nDefaultGroup, 2);

    g_strProfilePath = profiles.c_str();
    g_strDefaultProfile.Empty();
    g_nDefaultGroup = 7;
    ASSERT_TRUE(SaveSettings());
    EXPECT_EQ(Stored("DefaultProfile"), RegistryValue::String(""));
    EXPECT_EQ(Stored("DefaultGroup"), RegistryValue::Number(7));

    Store("DefaultProfile", RegistryValue::String(" "));
    g_strProfilePath.Empty();
    ASSERT_TRUE(LoadSettings());
    EXPECT_EQ(g_strProfilePath, profiles.c_str());
    EXPECT_EQ(g_strDefaultProfile, " ") << "a single blank is a name, as the installer writes it";
    EXPECT_EQ(g_nDefaultGroup, 7);

    setenv("KALVOR_REGISTRY", "/proc/kalvor-no-such-folder/registry", 1);
    EXPECT_FALSE(SaveSettings());
}

TEST_F(ZelvarStartTest, ProfileListSaysWhatItFound)
{
    g_strProfilePath = (folder / "fehlt").c_str();
    {
        CLadeProfilDlg dialog;
        kvtest::ShowActive(&dialog);
        EXPECT_EQ(Entries(dialog), QStringList({"Profilverzeichnis nicht gefunden!", ToQ(g_strProfilePath)}));
        EXPECT_FALSE(kvtest::Child<CIconListBox>(&dialog, "profile")->isEnabled());
        EXPECT_FALSE(kvtest::Child<QPushButton>(&dialog, "ok")->isEnabled());

        // No profile among the files of the folder typed next.
        platformtest::WriteText(profiles / "kaputt.ini", "[Profile]\nName=Ohne Version\nIcon=x.ico\n");
        platformtest::WriteText(profiles / "notiz.txt", ProfileText());
        kvtest::Ui(&dialog).Type("suchpfad", QString::fromStdString(profiles.string())).Click("profileSuchen");
        EXPECT_EQ(Entries(dialog), QStringList({"Keine Profile gefunden!"}));
        EXPECT_FALSE(kvtest::Child<QCheckBox>(&dialog, "standardProfil")->isEnabled());
    }

    // Profiles are listed by name, also those whose connection part fails; choosing one of those
    // loads nothing.
    WriteProfile("b.INI", ProfileText("Büro"));
    WriteProfile("a.ini", ProfileText("Büro"));
    WriteProfile("c.ini", ProfileText("Ohne Programme", "Programs=0\n"));
    g_strProfilePath = profiles.c_str();
    CLadeProfilDlg dialog;
    kvtest::ShowActive(&dialog);
    EXPECT_EQ(Entries(dialog), QStringList({"Büro", "Büro", "Ohne Programme"}));
    auto* list = kvtest::Child<CIconListBox>(&dialog, "profile");
    list->setCurrentRow(2);
    EXPECT_EQ(list->selectedItems().size(), 0);
    EXPECT_EQ(kvtest::Ui(&dialog).Text("programm"), "");
    EXPECT_FALSE(kvtest::Child<QPushButton>(&dialog, "ok")->isEnabled());

    list->setCurrentRow(1);
    kvtest::Ui ui(&dialog);
    EXPECT_EQ(ui.Text("programm"), "Büro");
    EXPECT_EQ(ui.Text("version"), "1.50");
    EXPECT_EQ(ui.Text("datenbank"), "kalvor_db");
    EXPECT_EQ(ui.Text("benutzer"), "admin");
    ui.Click("standardProfil").Click("ok");
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.GetFileName(), "b.INI") << "the index table keeps two profiles of one name apart";
    EXPECT_EQ(g_strDefaultProfile, "b.INI");
}

TEST_F(ZelvarStartTest, DefaultProfileLoadsWithoutAsking)
{
    WriteProfile("buero.ini", ProfileText());
    Store("ProfilePath", RegistryValue::String(profiles.string()));
    Store("DefaultProfile", RegistryValue::String("buero.ini"));
    CZelvarApp app;
    ASSERT_TRUE(app.LoadStartProfile());
    EXPECT_FALSE(app.ProfileDialogRan());
    EXPECT_EQ(theProfile.GetName(), "Büro");
    EXPECT_TRUE(theProfile.IsConnectionLoaded());
    EXPECT_EQ(g_strDefaultProfile, "buero.ini");
    EXPECT_EQ(std::filesystem::current_path(), profiles) << "the certificate's save dialog opens there";
}

// The start watches the dialogs before its first one: a window closed under a dialog waits for it. Run in a
// process of its own, where nothing else has started the watch.
TEST_F(ZelvarStartTest, AfterTheStartACloseUnderADialogWaits)
{
    WriteProfile("buero.ini", ProfileText());
    Store("ProfilePath", RegistryValue::String(profiles.string()));
    Store("DefaultProfile", RegistryValue::String("buero.ini"));
    CZelvarApp app;
    ASSERT_TRUE(app.InitInstance([] { return true; }));
    std::unique_ptr<CMainFrame> frame(app.GetMainWnd());
    kvtest::ExpectACloseUnderADialogWaits();
}

TEST_F(ZelvarStartTest, AFailingDefaultProfileLeadsToTheDialogUntilAProfileLoads)
{
    WriteProfile("gut.ini", ProfileText("Gut"));
    WriteProfile("leer.ini", ProfileText("Leer", "Programs=0\n"));
    Store("ProfilePath", RegistryValue::String(profiles.string()));
    Store("DefaultProfile", RegistryValue::String(" "));

    // Cancelled: the program ends, and the default profile is forgotten.
    kvtest::WhenModal([](QWidget* modal) { kvtest::Ui(modal).Click("abbrechen"); }, "CLadeProfilDlg");
    CZelvarApp cancelled;
    EXPECT_FALSE(cancelled.LoadStartProfile());
    EXPECT_TRUE(cancelled.ProfileDialogRan());
    EXPECT_EQ(g_strDefaultProfile, "");

    // A profile that lists but does not load is refused with a message (removed between listing and
    // choosing); the next choice loads.
    std::string seen;
    kvtest::WhenModal(
        [this, &seen](QWidget* modal) {
            auto* list = kvtest::Child<CIconListBox>(modal, "profile");
            list->setCurrentRow(0);
            platformtest::WriteText(profiles / "gut.ini", ProfileText("Gut", "Programs=0\n"));
            kvtest::AnswerBox(QMessageBox::Ok, &seen);
            kvtest::WhenModal(
                [this](QWidget* again) {
                    platformtest::WriteText(profiles / "gut.ini", ProfileText("Gut"));
                    kvtest::Ui(again).Click("profileSuchen");
                    kvtest::Child<CIconListBox>(again, "profile")->setCurrentRow(0);
                    kvtest::Ui(again).Click("ok");
                },
                "CLadeProfilDlg");
            kvtest::Ui(modal).Click("ok");
        },
        "CLadeProfilDlg");
    CZelvarApp app;
    ASSERT_TRUE(app.LoadStartProfile());
    EXPECT_EQ(seen, "profilFehlerBox: Das gewählte Profil konnte nicht geladen werden!");
    EXPECT_EQ(theProfile.GetName(), "Gut");
    EXPECT_EQ(g_strProfilePath, profiles.c_str());
    EXPECT_EQ(std::filesystem::current_path(), profiles);
    EXPECT_EQ(g_strDefaultProfile, "") << "the check box was not set";
}

TEST_F(ZelvarStartTest, SettingsDialogChecksFolderAndProfileBeforeSaving)
{
    WriteProfile("buero.ini", ProfileText());
    g_strProfilePath = profiles.c_str();
    g_strDefaultProfile = "buero.ini";
    g_nDefaultGroup = 2;
    theGroups.Add(1, "Administratoren");
    theGroups.Add(2, "Benutzer");
    theGroups.Add(5, "Außendienst");

    CSettingsDlg dialog;
    kvtest::ShowActive(&dialog);
    kvtest::Ui ui(&dialog);
    EXPECT_EQ(ui.Text("profilpfad"), profiles.string());
    EXPECT_EQ(ui.Get<QComboBox>("gruppe")->currentText(), "Benutzer");

    struct Case {
        QString folder, profile;
        const char* box;
    };
    const Case refused[] = {
        {QString::fromStdString((folder / "fehlt").string()), "buero.ini",
         "profilpfadBox: Das angegebene Profilverzeichnis ist ungültig."},
        {QString::fromStdString(profiles.string()), "fehlt.ini",
         "standardprofilBox: Das angegebene Standardprofil ist ungültig."},
    };
    for (const Case& c : refused) {
        std::string seen;
        kvtest::AnswerBox(QMessageBox::Ok, &seen);
        ui.Type("profilpfad", c.folder).Type("standardprofil", c.profile).Click("ok");
        EXPECT_EQ(seen, c.box);
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(g_strDefaultProfile, "buero.ini");
    }
    EXPECT_EQ(std::filesystem::current_path(), profiles) << "the folder that was typed last and exists";
    EXPECT_EQ(ui.Text("standardprofil"), "buero.ini") << "the refused value is put back";

    ui.Type("standardprofil", "").Choose("gruppe", "Außendienst").Click("ok");
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(g_strDefaultProfile, "");
    EXPECT_EQ(g_nDefaultGroup, 5);
    EXPECT_EQ(Stored("DefaultProfile"), RegistryValue::String(""));
    EXPECT_EQ(Stored("DefaultGroup"), RegistryValue::Number(5));
    EXPECT_EQ(Stored("ProfilePath"), RegistryValue::String(profiles.string()));
}

TEST_F(ZelvarStartTest, SettingsDialogWithoutGroups)
{
    g_strProfilePath = profiles.c_str();
    g_nDefaultGroup = 3;
    CSettingsDlg dialog;
    kvtest::ShowActive(&dialog);
    auto* group = kvtest::Child<QComboBox>(&dialog, "gruppe");
    EXPECT_EQ(group->currentText(), "Keine Gruppen vorhanden.");
    EXPECT_FALSE(group->isEnabled());
    kvtest::Ui(&dialog).Click("ok");
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(g_nDefaultGroup, 3) << "without a group to choose the setting stays";
}

// A store nobody can write (its folder is a regular file): the box names the file, the dialog stays with what
// was typed, and the program keeps the settings the store still holds.
TEST_F(ZelvarStartTest, SettingsDialogNamesTheFileItCannotWrite)
{
    WriteProfile("buero.ini", ProfileText());
    g_strProfilePath = profiles.c_str();
    g_strDefaultProfile.Empty();
    g_nDefaultGroup = 3;
    const std::filesystem::path store = folder / "blocked" / "registry";
    std::ofstream(folder / "blocked") << "kein Ordner";
    setenv("KALVOR_REGISTRY", store.c_str(), 1);
    CSettingsDlg dialog;
    kvtest::ShowActive(&dialog);
    kvtest::Ui ui(&dialog);
    std::string seen;
    kvtest::AnswerBox(QMessageBox::Ok, &seen);
    ui.Type("standardprofil", "buero.ini").Click("ok");
    EXPECT_NE(seen.find("speichernBox: Die Einstellungen konnten nicht in der Datei „" + store.string() +
                        "“ gespeichert werden."),
              std::string::npos)
        << seen;
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(ui.Text("standardprofil"), "buero.ini");
    EXPECT_EQ(g_strDefaultProfile, "");
}

// The saves Zelvar makes by itself, after the login at the start and after a profile change, tell a store
// nobody can write with its file; Zelvar carries on with the profile it loaded.
TEST_F(ZelvarStartTest, SavesAfterTheLoginAndAProfileChangeNameTheFileTheyCannotWrite)
{
    WriteProfile("buero.ini", ProfileText());
    Store("ProfilePath", RegistryValue::String(profiles.string()));
    Store("DefaultProfile", RegistryValue::String("buero.ini"));
    const std::filesystem::path store = folder / "blocked" / "registry";
    std::ofstream(folder / "blocked") << "kein Ordner";
    const std::string told = "speichernBox: Die Einstellungen konnten nicht in der Datei „" + store.string() +
                             "“ gespeichert werden.";
    // The store turns unwritable while the administrator logs in.
    const auto login = [&store] {
        setenv("KALVOR_REGISTRY", store.c_str(), 1);
        return true;
    };

    kvtest::ShownBoxes atStart;
    CZelvarApp app;
    ASSERT_TRUE(app.InitInstance(login));
    std::unique_ptr<CMainFrame> frame(app.GetMainWnd());
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(atStart.seen.rfind(told, 0), 0u) << atStart.seen;
    EXPECT_TRUE(frame->isVisible());
    EXPECT_EQ(theProfile.GetName(), "Büro");

    WriteProfile("zweit.ini", ProfileText("Zweitbüro"));
    kvtest::WhenModal(
        [](QWidget* modal) {
            auto* list = kvtest::Child<CIconListBox>(modal, "profile");
            list->setCurrentItem(list->findItems("Zweitbüro", Qt::MatchExactly).value(0));
            kvtest::Ui(modal).Click("ok");
        },
        "CLadeProfilDlg");
    kvtest::ShownBoxes afterChange;
    frame->OnChangeProfile();
    EXPECT_EQ(afterChange.seen.rfind(told, 0), 0u) << afterChange.seen;
    EXPECT_TRUE(frame->isVisible());
    EXPECT_EQ(theProfile.GetName(), "Zweitbüro");
}

TEST_F(ZelvarStartTest, HelpOpensTheFileBesideTheProgram)
{
    const QString path = QCoreApplication::applicationDirPath() + QStringLiteral("/ZelvarHelp.html");
    QFile::remove(path);
    CRecordingProcessLauncher launcher;
    CProcessLauncherScope scope(launcher);
    std::string seen;
    kvtest::AnswerBox(QMessageBox::Ok, &seen);
    CZelvarApp::OnHelp(nullptr);
    EXPECT_EQ(seen, "hilfeBox: Die Hilfe ist nicht installiert.\n\nDie Hilfedatei " + path.toStdString() + " fehlt.");
    EXPECT_TRUE(launcher.Requests().empty());

    platformtest::WriteText(path.toStdString(), "<html></html>");
    launcher.Script(RunResult{RunResult::Exited, 0, {}});
    CZelvarApp::OnHelp(nullptr);
    QFile::remove(path);
    ASSERT_EQ(launcher.Requests().size(), 1u);
    EXPECT_EQ(launcher.Requests()[0].kind, CRecordingProcessLauncher::Kind::Open);
    EXPECT_EQ(launcher.Requests()[0].args.back(), path.toStdString());
}

// What a clerk put at a profile's name (a link to a profile elsewhere, a second name of it, a pipe, a folder)
// is neither listed as that profile nor left out unsaid: its row names the file, and the text beneath names
// what it is with the command that takes it away. That text stands whole beneath the list, never over it, also
// when it comes with a search after the dialog took its size.
TEST_F(ZelvarStartTest, AProfileThatIsNoRegularFileIsNamedBeneathTheList)
{
    WriteProfile("a.ini", ProfileText("Büro"));
    const std::filesystem::path elsewhere = folder / "fremd.ini";
    platformtest::WriteText(elsewhere, ProfileText("Fremd"));
    std::filesystem::create_symlink(elsewhere, profiles / "b.ini");
    std::filesystem::create_hard_link(elsewhere, profiles / "c.ini");
    ASSERT_EQ(::mkfifo((profiles / "d.ini").c_str(), 0660), 0);
    // Held open for reading and writing, so that an open of the pipe can never wait for a writer.
    const int pipe = ::open((profiles / "d.ini").c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(pipe, 0);
    std::filesystem::create_directory(profiles / "e.ini");
    const QStringList rows = {"Büro", "b.ini (keine gewöhnliche Datei)", "c.ini (keine gewöhnliche Datei)",
                              "d.ini (keine gewöhnliche Datei)", "e.ini (keine gewöhnliche Datei)"};
    const auto named = [&](const QString& text) {
        std::string missing;
        for (const char* file : {"b.ini", "c.ini", "d.ini"})
            if (!text.contains(ToQ("'" + (profiles / file).string() + "' ist keine gewöhnliche Datei")) ||
                !text.contains(ToQ("rm " + (profiles / file).string())))
                missing += std::string(file) + " ";
        if (!text.contains(ToQ("rm -r " + (profiles / "e.ini").string())))
            missing += "e.ini";
        return missing;
    };

    for (const bool searched : {false, true}) {
        SCOPED_TRACE(searched ? "after a search" : "at the start");
        g_strProfilePath = searched ? (folder / "leer").c_str() : profiles.c_str();
        std::filesystem::create_directories(folder / "leer");
        CLadeProfilDlg dialog;
        kvtest::ShowActive(&dialog);
        if (searched)
            kvtest::Ui(&dialog).Type("suchpfad", QString::fromStdString(profiles.string())).Click("profileSuchen");
        EXPECT_EQ(Entries(dialog).join(" | ").toStdString(), rows.join(" | ").toStdString());
        auto* told = kvtest::Child<QLabel>(&dialog, "unlesbar");
        ASSERT_TRUE(kvtest::ExpectShown(told));
        EXPECT_EQ(named(told->text()), "") << told->text().toStdString();
        EXPECT_FALSE(told->text().contains("Fremd")) << "read through the link";
        auto* list = kvtest::Child<CIconListBox>(&dialog, "profile");
        const auto bottom = [](const QWidget* widget) { return std::to_string(widget->geometry().bottom()); };
        EXPECT_TRUE(QTest::qWaitFor([&] {
            return !list->geometry().intersects(told->geometry()) && dialog.rect().contains(told->geometry());
        })) << "the list ends at " << bottom(list) << ", the text begins at " << told->geometry().top() << " and ends at "
            << bottom(told) << ", the dialog at " << dialog.rect().bottom();
        kvtest::ExpectTextWhole(told);
        // A window the program moved stands at its new place once the window system has placed it.
        const QRect area = dialog.screen()->availableGeometry();
        EXPECT_TRUE(QTest::qWaitFor([&] { return area.contains(dialog.frameGeometry()); }));
        kvtest::ExpectFitsScreen(&dialog);
    }
    ::close(pipe);
}

// The machine store as Setup leaves it for an office: a clerk in its group reads Zelvar's settings; an
// account outside learns why Zelvar ends, instead of a profile dialog of profiles it may not open.
// The profile Setup gave the office (root's, the group's, 0660) stays so whichever clerk's Zelvar saves it: she
// cannot take it from her colleagues with a chmod, and the colleague's Zelvar finds it. A profile that an
// earlier version let a clerk make her own is named with the administrator's command, not left out unsaid.
TEST_F(ZelvarStartTest, AClerksSaveLeavesTheOfficesProfileToEveryColleague)
{
    kvtest::OfficeAccounts office;
    if (!office.Ready())
        GTEST_SKIP() << office.Reason();
    const std::filesystem::path shared = office.reachable / "Profiles";
    std::filesystem::create_directories(shared);
    ASSERT_EQ(::chown(shared.c_str(), 0, office.gid), 0);
    ASSERT_EQ(::chmod(shared.c_str(), 02770), 0);
    const std::filesystem::path profile = shared / "KALV_Profile.ini";
    platformtest::WriteText(profile, ProfileText("Kalvor"));
    ASSERT_EQ(::chown(profile.c_str(), 0, office.gid), 0);
    ASSERT_EQ(::chmod(profile.c_str(), 0660), 0);
    const auto owned = [](const std::filesystem::path& file) {
        struct stat info {};
        return ::stat(file.c_str(), &info) == 0
                   ? std::to_string(info.st_uid) + ":" + std::to_string(info.st_gid) + " " +
                         std::to_string(info.st_mode & 07777)
                   : std::string("<fehlt>");
    };
    const std::string asSetupMadeIt = "0:" + std::to_string(office.gid) + " " + std::to_string(0660);

    // The clerk logs in (Zelvar saves the profile with her as user), then tries to keep it for herself.
    EXPECT_EQ(office.RunAs(office.clerk, [&] {
        CProgrammProfil saved;
        if (!saved.Load(CString(profile.string()), true))
            return std::string("nicht geladen");
        saved.SetUser(CString("sachbearbeiterin"));
        const bool stored = saved.Save();
        return std::string(stored ? "gespeichert" : "nicht gespeichert") +
               (::chmod(profile.c_str(), 0600) == 0 ? ", chmod gelungen" : ", chmod abgewiesen");
    }), "gespeichert, chmod abgewiesen");
    EXPECT_EQ(owned(profile), asSetupMadeIt);
    EXPECT_EQ(office.RunAs(office.colleague, [&] {
        CProgrammProfil found;
        return found.Load(CString(profile.string()), true) ? found.GetUser().Str() : std::string("nicht gefunden");
    }), "sachbearbeiterin");

    // A profile a clerk's Zelvar of an earlier version made her own, with mode 0600.
    const struct passwd* clerk = ::getpwnam(office.clerk.c_str());
    ASSERT_NE(clerk, nullptr);
    ASSERT_EQ(::chown(profile.c_str(), clerk->pw_uid, office.gid), 0);
    ASSERT_EQ(::chmod(profile.c_str(), 0600), 0);
    g_strProfilePath = shared.c_str();
    const QString named = QStringLiteral("Das Profil %1 kann nicht gelesen werden. Der Systemverwalter gibt es der "
                                         "Gruppe „%2“ zurück mit dem Befehl: chown root:%2 %1 && chmod 660 %1")
                              .arg(QString::fromStdString(profile.string()), QString::fromStdString(office.group));
    {
        kvtest::FileAccessAs colleague(office.colleague);
        ::setfsgid(office.gid); // the office's group, as a member's login has it
        CLadeProfilDlg dialog;
        kvtest::ShowActive(&dialog);
        // The row names the file; the administrator's command stands whole beneath the list, to be copied.
        EXPECT_EQ(Entries(dialog), QStringList({"KALV_Profile.ini (nicht lesbar)"}));
        auto* list = kvtest::Child<CIconListBox>(&dialog, "profile");
        kvtest::ExpectCellWhole(list, list->model()->index(0, 0));
        auto* told = kvtest::Child<QLabel>(&dialog, "unlesbar");
        ASSERT_NE(told, nullptr);
        ASSERT_TRUE(kvtest::ExpectShown(told));
        EXPECT_EQ(told->text(), named);
        kvtest::ExpectTextWhole(told);
        EXPECT_TRUE(told->textInteractionFlags() & Qt::TextSelectableByMouse);
    }
}

TEST_F(ZelvarStartTest, AnAccountOutsideTheOfficeGroupIsToldWhyZelvarEnds)
{
    kvtest::OfficeAccounts office;
    if (!office.Ready())
        GTEST_SKIP() << office.Reason();
    const std::filesystem::path store = office.reachable / "etc" / "kalvor" / "registry";
    setenv("KALVOR_REGISTRY", store.c_str(), 1);
    ASSERT_TRUE(RegistryStore::ForScope(RegistryScope::Machine).Write(kKey, "ProfilePath", RegistryValue::String(profiles.string())).Ok());
    office.HandOver(store);

    const auto load = [] {
        const bool loaded = LoadSettings();
        return std::string(loaded ? "gelesen " : "abgewiesen ") + g_strProfilePath.Str() + GetSettingsRefusal().Str();
    };
    EXPECT_EQ(office.RunAs(office.clerk, load), "gelesen " + profiles.string());
    const std::string refused = office.RunAs(office.outsider, load);
    EXPECT_EQ(refused.rfind("abgewiesen ", 0), 0u) << refused;
    EXPECT_NE(refused.find("ist nicht Mitglied der Gruppe „" + office.group + "“"), std::string::npos) << refused;
    EXPECT_NE(refused.find("(adduser " + office.outsider + " " + office.group + ")"), std::string::npos) << refused;

    // Whatever comes up is closed: the profile dialog would be the wrong answer.
    std::string seen;
    kvtest::WhenModal([&seen](QWidget* modal) {
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            seen = box->objectName().toStdString() + ": " + box->text().toStdString();
            box->buttons().first()->click();
        } else {
            seen = modal->metaObject()->className();
            kvtest::Ui(modal).Click("abbrechen");
        }
    });
    CZelvarApp app;
    {
        kvtest::FileAccessAs outsider(office.outsider);
        EXPECT_FALSE(app.LoadStartProfile());
    }
    EXPECT_FALSE(app.ProfileDialogRan());
    EXPECT_EQ(seen.rfind("einstellungenFehlerBox: Die Einstellungen können nicht gelesen werden, Zelvar wird beendet.", 0), 0u)
        << seen;
    EXPECT_NE(seen.find("Mitglied der Gruppe „" + office.group + "“"), std::string::npos) << seen;
}

} // namespace
