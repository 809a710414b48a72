// The options dialog: every setting through the registry store and back, Cancel, the enabling of its
// groups, the connection tests against real data sources, the choice of a data source, the certificate
// import and the values it refuses.
#include "gui/PasswordEdit.h"
#include "gui/QtText.h"
#include "kalvor/shell/OptionenDlg.h"
#include "kalvor/shell/Settings.h"
#include "kalvor/shell/VerbindenDlg.h"

#include "dblib/Lodriner.h"
#include "dblib/StoredPassword.h"
#include "platform/MailAccounts.h"
#include "platform/Registry.h"
#include "platform/RegistryStore.h"

#include "../ShellTestSupport.h"
#include "fixtures/GuiTest.h"
#include "fixtures/TestDatabase.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeWidget>

#include <odbcinst.h>

#include <functional>
#include <string>

namespace {

// Filled from inside the modal callback and read after the click that raised the box has returned.
// `shown` starts false, so a test can tell that no box came from a box with an empty text or the
// default icon.
struct OptionenBox {
    QString caption;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    bool shown = false;
};

// Answers the next message box with its first button and keeps what it said.
void AnswerOptionenBox(OptionenBox* box)
{
    // Has to be called before the click that raises the box: a modal box runs its own event loop,
    // so that click does not return until the box is answered. The callback writes through the
    // pointer, so the `OptionenBox` must outlive it; the tests keep it on their own stack across
    // the click.
    kvtest::WhenModal(
        [box](QWidget* modal) {
            auto* messageBox = static_cast<QMessageBox*>(modal);
            // Caption, text and icon are read before the button is pressed, since the press closes
            // the box.
            box->caption = messageBox->windowTitle();
            box->text = messageBox->text();
            box->icon = messageBox->icon();
            box->shown = true;
            messageBox->buttons().first()->click();
        },
        "QMessageBox");
}

// Picks the file in the next file chooser of the given object name.
void ChooseFile(const QString& objectName, const std::string& path)
{
    kvtest::WhenModal(
        [objectName, path](QWidget* modal) {
            // An EXPECT rather than an ASSERT, so a chooser with the wrong name is still answered
            // and does not stay open and block the test.
            EXPECT_EQ(modal->objectName(), objectName);
            kvtest::ChooseFile(modal, QString::fromStdString(path));
        },
        "QFileDialog");
}

// Clears the field first, because typed characters are inserted into whatever it already holds. An
// empty text therefore leaves the field empty, which the cases without an address rely on.
void RetypeOption(QLineEdit* edit, const QString& text)
{
    edit->clear();
    kvtest::TypeText(edit, text);
}

// Reads through a registry object of its own, not through `theSettings`, so it sees what was
// really written. The error is taken after the read: a value that is absent fails the test here
// instead of passing as an empty string.
std::string StoredText(const char* section, const char* name)
{
    CRegistry registry;
    registry.SetKey(HKEY_LOCAL_MACHINE, kSettingsKey);
    const CString value = registry.ReadString(section, name);
    EXPECT_EQ(registry.TakeError(), 0) << section << "\\" << name << " is missing";
    return value.Str();
}

// The number counterpart of `StoredText`. The error check matters more here, since several tests
// expect 0 and an absent number must not pass for a stored 0.
int StoredNumber(const char* section, const char* name)
{
    CRegistry registry;
    registry.SetKey(HKEY_LOCAL_MACHINE, kSettingsKey);
    const int value = registry.ReadNumber(section, name);
    EXPECT_EQ(registry.TakeError(), 0) << section << "\\" << name << " is missing";
    return value;
}

// Holds one dialog at a time. The usual course of a test is to change `theSettings`, call
// `SaveSettings`, then `Open`, act on the widgets by object name, and compare the store. The
// settings have to be in place before `Open`, because showing the dialog is what fills it.
class OptionenDlgTest : public shelltest::ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        // As the start leaves them: every value present, missing ones with their defaults.
        LoadSettings();
        // Writes the defaults out, so that `StoredText` and `StoredNumber` find values the test
        // itself never touched, and tests that compare the text of the whole store start from a
        // complete one.
        SaveSettings();
        LoadSettings();
    }

    // A test may end with its dialog still open, as the connection tests do; it is then closed the
    // way Cancel closes it before being deleted. A test that skips before `Open` leaves the
    // pointer null, which the check and the delete both allow.
    void TearDown() override
    {
        if (dlg && dlg->isVisible())
            dlg->reject();
        delete dlg;
    }

    // A fresh dialog, shown (which fills it from the settings).
    // The network group's "Verbindung testen" stays hidden, as the program has it: no user presses it.
    // What its handler does is checked all the same, by a click no user could give.
    void PressHiddenTestNetwork() { Button("testNetwork")->click(); }

    // Deletes the previous dialog, so widget pointers fetched before this call are dangling
    // afterwards and have to be fetched again. Tests that loop over cases call it in each round to
    // start from the settings and not from leftover input.
    void Open()
    {
        delete dlg;
        dlg = new COptionenDlg;
        dlg->show();
    }

    // Reads the settings from the store as the next start would.
    static void Reload()
    {
        // Puts the defaults back into memory first. Without this a value that was not written
        // would keep its old content in `theSettings`, and the test would take it for one read
        // from the store.
        theSettings = CProgramSettings();
        LoadSettings();
    }

    // Looks the child up in the current dialog by object name, so `Open` must have run. The widget
    // belongs to the dialog and lives no longer than it does.
    template <class T>
    T* Get(const char* name)
    {
        return kvtest::Child<T>(dlg, name);
    }
    QCheckBox* Check(const char* name) { return Get<QCheckBox>(name); }
    QPushButton* Button(const char* name) { return Get<QPushButton>(name); }

    // Owned by the fixture, as the dialog has no parent widget to delete it. Null until the first
    // `Open`.
    COptionenDlg* dlg = nullptr;
};

TEST_F(OptionenDlgTest, EverySettingRoundTripsThroughTheStore)
{
    // Begins without a profile name, so the one found in the store later must have come from the
    // dialog.
    theSettings.MAPI.Profile = CString();
    SaveSettings();
    Open();
    RetypeOption(kvtest::Ui(dlg).Edit("dsn"), "Buero");
    RetypeOption(kvtest::Ui(dlg).Edit("user"), "admin");
    // Semicolon and closing brace have a meaning in ODBC connection strings, and the remote
    // password below adds an equals sign and an umlaut. All of them must come back unchanged.
    RetypeOption(kvtest::Ui(dlg).Edit("password"), QStringLiteral("Lokal;Geh}eim"));
    // Ticked before the server fields are typed, because they are disabled while the network is
    // switched off.
    kvtest::Click(Check("network"));
    RetypeOption(kvtest::Ui(dlg).Edit("server"), "server.buero:5433/kalvor");
    RetypeOption(kvtest::Ui(dlg).Edit("remoteUser"), "fern");
    RetypeOption(kvtest::Ui(dlg).Edit("remotePassword"), QStringLiteral("Fern=Wört"));
    // Has to follow the network box: ticking that box selects the network entry, index 2, and
    // would overwrite a 0 chosen earlier.
    Get<QComboBox>("askMode")->setCurrentIndex(0);
    RetypeOption(kvtest::Ui(dlg).Edit("serverAddress"), "127.0.0.1");
    RetypeOption(kvtest::Ui(dlg).Edit("scanProgram"), "/usr/bin/scanimage");
    kvtest::Click(Check("copyPath"));
    kvtest::Click(Check("mailSupport"));
    Get<QComboBox>("mapiProfile")->setEditText(QStringLiteral("Büro"));
    RetypeOption(kvtest::Ui(dlg).Edit("mapiPassword"), QStringLiteral("Mäil-Pw"));
    auto* minutes = Get<QSpinBox>("minutes");
    // With the old number selected, the typed digits replace it; otherwise they would be inserted
    // into it.
    minutes->selectAll();
    kvtest::TypeText(minutes, "5000"); // beyond the arrows' range, as typed
    // The order of these clicks counts. Unticking `createAppointment` disables the other two
    // boxes, so it comes last, and the minutes are typed before `setReminder` is unticked, because
    // that disables the minutes.
    kvtest::Click(Check("showAppointment"));
    kvtest::Click(Check("setReminder"));
    kvtest::Click(Check("createAppointment"));
    kvtest::Click(Button("ok"));
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_EQ(dlg->result(), QDialog::Accepted);

    EXPECT_EQ(StoredText("Database", "Server"), "Buero");
    EXPECT_EQ(StoredText("Database", "User"), "admin");
    // Checked from two sides: the typed text must not be readable in the stored value, and
    // decoding that value must give it back in full.
    const std::string localPassword = StoredText("Database", "Password");
    EXPECT_EQ(localPassword.find("Lokal"), std::string::npos) << "kept in the stored form only";
    EXPECT_EQ(DecodeStoredPassword(CString(localPassword)), "Lokal;Geh}eim");
    EXPECT_EQ(StoredNumber("Remote", "Enable"), 1);
    EXPECT_EQ(StoredText("Remote", "Server"), "server.buero:5433/kalvor");
    // The one address field feeds two values; what is typed as the server is expected under
    // `RemoteDatabase` as well.
    EXPECT_EQ(StoredText("Remote", "RemoteDatabase"), "server.buero:5433/kalvor");
    EXPECT_EQ(StoredText("Remote", "User"), "fern");
    EXPECT_EQ(DecodeStoredPassword(CString(StoredText("Remote", "Password"))), "Fern=Wört");
    EXPECT_EQ(StoredNumber("Common", "AskMode"), 0);
    EXPECT_EQ(StoredText("Common", "ServerAddress"), "127.0.0.1");
    EXPECT_EQ(StoredText("Scan", "Program"), "/usr/bin/scanimage");
    EXPECT_EQ(StoredNumber("Scan", "CopyPath"), 1);
    EXPECT_EQ(StoredNumber("MAPI", "Enable"), 1);
    EXPECT_EQ(StoredText("MAPI", "Profile"), "Büro");
    const std::string mailPassword = StoredText("MAPI", "Password");
    // Looks for the plain ASCII end of "Mäil-Pw", so that a different encoding of the umlaut could
    // not hide a password stored in clear.
    EXPECT_EQ(mailPassword.find("Pw"), std::string::npos) << "the mail password is stored encrypted";
    EXPECT_FALSE(mailPassword.empty());
    // One click on each box led to 0, so the three started ticked from the defaults. The two boxes
    // below are stored as unticked although they were disabled when OK was pressed.
    EXPECT_EQ(StoredNumber("Outlook", "CreateAppointment"), 0);
    EXPECT_EQ(StoredNumber("Outlook", "ShowAppointment"), 0);
    EXPECT_EQ(StoredNumber("Outlook", "SetReminder"), 0);
    EXPECT_EQ(StoredNumber("Outlook", "MinutesBeforeReminding"), 5000);

    // The next start reads them, and the dialog shows them again.
    Reload();
    EXPECT_EQ(GetMapiPassword(), "Mäil-Pw");
    Open();
    struct Field {
        const char* name;
        QString text;
    };
    // Plain text fields only. The three passwords are compared after the loop through
    // `GetPassword`.
    const Field fields[] = {
        {"dsn", "Buero"},
        {"user", "admin"},
        {"server", "server.buero:5433/kalvor"},
        {"remoteUser", "fern"},
        {"serverAddress", "127.0.0.1"},
        {"scanProgram", "/usr/bin/scanimage"},
    };
    for (const Field& field : fields)
        EXPECT_EQ(kvtest::Ui(dlg).Edit(field.name)->text(), field.text) << field.name;
    EXPECT_EQ(Get<CPasswordEdit>("password")->GetPassword(), QStringLiteral("Lokal;Geh}eim"));
    EXPECT_EQ(Get<CPasswordEdit>("remotePassword")->GetPassword(), QStringLiteral("Fern=Wört"));
    EXPECT_EQ(Get<CPasswordEdit>("mapiPassword")->GetPassword(), QStringLiteral("Mäil-Pw"));
    EXPECT_EQ(Get<QComboBox>("mapiProfile")->currentText(), QStringLiteral("Büro"));
    EXPECT_EQ(Get<QComboBox>("askMode")->currentIndex(), 0);
    EXPECT_EQ(Get<QSpinBox>("minutes")->value(), 5000);
    for (const char* box : {"network", "copyPath", "mailSupport"})
        EXPECT_TRUE(Check(box)->isChecked()) << box;
    for (const char* box : {"createAppointment", "showAppointment", "setReminder"})
        EXPECT_FALSE(Check(box)->isChecked()) << box;
}

TEST_F(OptionenDlgTest, CancelChangesNothing)
{
    SetDatabaseServer("Buero");
    SetDatabasePassword("Lokal");
    theSettings.Remote.Enable = 1;
    SetRemoteServer("server/kalvor");
    SetMapiPassword("Mail");
    theSettings.MAPI.Enable = 1;
    SaveSettings();
    // Taken after the save, so it already holds the values set above. Comparing the whole text
    // catches a change to a value that this test does not name.
    const std::string before = shelltest::ReadText(machineStore);

    Open();
    RetypeOption(kvtest::Ui(dlg).Edit("dsn"), "Anders");
    RetypeOption(kvtest::Ui(dlg).Edit("password"), "Anders");
    // Network and mail were both stored as enabled, so these clicks switch two groups off. OK
    // would store that, so Cancel has something to discard.
    kvtest::Click(Check("network"));
    kvtest::Click(Check("mailSupport"));
    RetypeOption(kvtest::Ui(dlg).Edit("scanProgram"), "/bin/true");
    kvtest::Click(Check("createAppointment"));
    kvtest::Click(Button("cancel"));
    EXPECT_FALSE(dlg->isVisible());

    EXPECT_EQ(shelltest::ReadText(machineStore), before);
    // Nor the settings in memory: a later save writes what was there.
    SaveSettings();
    EXPECT_EQ(shelltest::ReadText(machineStore), before);
}

// A store that cannot be written, whoever runs the test: the folder it belongs in is a regular file. The
// machine store takes the settings, the user's own store the calendar file.
TEST_F(OptionenDlgTest, AFailedWriteNamesItsFileAndTheDialogKeepsWhatWasTyped)
{
    struct Case {
        const char* variable;
        const char* consequence;
    };
    // Each variable moves one of the two stores, and the second text is how the message tells the
    // user which part of the input was not taken over.
    const Case cases[] = {{"KALVOR_REGISTRY", "Die Einstellungen wurden nicht übernommen."},
                          {"XDG_CONFIG_HOME", "Die Kalenderdatei wurde nicht übernommen"}};
    // Both are taken while the real store is still in use, as the reference for the checks after
    // the failed write.
    const CString storedServer = GetDatabaseServer();
    const std::string storedText = shelltest::ReadText(machineStore);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.variable);
        // Each case gets a file of its own, such as "blocked-KALVOR_REGISTRY". Since it is a
        // regular file, nothing can be created below it, not even by an account that ignores file
        // permissions.
        const std::filesystem::path blocked = folder / (std::string("blocked-") + c.variable);
        shelltest::WriteText(blocked, "kein Ordner");
        // The variable has to be set at this point, because a null result of `getenv` cannot
        // initialise a `std::string`. The value is needed to point the program back at the real
        // store after the case.
        const std::string saved = std::getenv(c.variable);
        const bool machine = std::string(c.variable) == "KALVOR_REGISTRY";
        // The two variables differ in what they name: `KALVOR_REGISTRY` is the store file itself,
        // while `XDG_CONFIG_HOME` is the folder above "kalvor/registry". The path built here is
        // the one the message must show.
        const std::string file = machine ? (blocked / "registry").string() : (blocked / "kalvor" / "registry").string();
        setenv(c.variable, machine ? file.c_str() : blocked.c_str(), 1);

        Open();
        RetypeOption(kvtest::Ui(dlg).Edit("dsn"), "Anders");
        RetypeOption(kvtest::Ui(dlg).Edit("calendarFile"), "/tmp/anders.ics");
        OptionenBox box;
        AnswerOptionenBox(&box);
        kvtest::Click(Button("ok"));
        EXPECT_TRUE(box.shown) << "no box";
        EXPECT_EQ(box.icon, QMessageBox::Critical);
        EXPECT_TRUE(box.text.contains(QStringLiteral("Die Einstellungen konnten nicht in der Datei „%1“ gespeichert "
                                                     "werden.").arg(QString::fromStdString(file))))
            << box.text.toStdString();
        EXPECT_TRUE(box.text.contains(QString::fromUtf8(c.consequence))) << box.text.toStdString();
        // The dialog stays open with the typed text, so the user can put the cause right and press
        // OK again without typing anew.
        EXPECT_TRUE(dlg->isVisible());
        EXPECT_EQ(kvtest::Ui(dlg).Edit("dsn")->text(), "Anders");
        EXPECT_EQ(kvtest::Ui(dlg).Edit("calendarFile")->text(), "/tmp/anders.ics");

        kvtest::Click(Button("cancel"));
        setenv(c.variable, saved.c_str(), 1);
        // Checked for the machine store alone. In the other case the message speaks only of the
        // calendar file, and the test makes no statement about the data source name.
        if (machine) {
            // What the program works with is what the store still holds.
            EXPECT_EQ(GetDatabaseServer(), storedServer);
            EXPECT_EQ(shelltest::ReadText(machineStore), storedText);
        }
        // Holds in both cases: with either store blocked, the typed calendar file must not take
        // effect in memory.
        EXPECT_EQ(GetCalendarFile(), "");
    }
}

TEST_F(OptionenDlgTest, NetworkSwitchChoosesTheStartAndKeepsTheRemoteLogin)
{
    theSettings.Remote.Enable = 0;
    theSettings.Common.AskMode = 0;
    SetRemoteServer("server/kalvor");
    SetRemoteDatabase("server/kalvor");
    SetRemoteUser("fern");
    SetRemotePassword("Fern-1");
    SaveSettings();

    Open();
    // Stays valid through the following clicks and OK, as the dialog is only replaced by the
    // second `Open` further down.
    auto* askMode = Get<QComboBox>("askMode");
    EXPECT_EQ(askMode->currentIndex(), 0) << "the stored choice";
    EXPECT_EQ(askMode->count(), 3);
    EXPECT_EQ(askMode->itemText(2), "Immer mit der Netzwerk-Datenbank");
    for (const char* name : {"server", "remoteUser", "remotePassword", "sharedFolder", "askMode", "importCertificate", "serverLabel"})
        EXPECT_FALSE(Get<QWidget>(name)->isEnabled()) << name;
    EXPECT_FALSE(Button("testNetwork")->isVisible());

    // The stored choice was 0, so the change to the network entry comes from ticking the box and
    // not from the settings.
    kvtest::Click(Check("network"));
    EXPECT_EQ(askMode->currentText(), "Immer mit der Netzwerk-Datenbank");
    for (const char* name : {"server", "remoteUser", "remotePassword", "sharedFolder", "askMode", "importCertificate", "serverLabel"})
        EXPECT_TRUE(Get<QWidget>(name)->isEnabled()) << name;
    // Switched on again, the stored login is there: OK keeps it instead of storing empty fields.
    EXPECT_EQ(kvtest::Ui(dlg).Edit("server")->text(), "server/kalvor");
    EXPECT_EQ(Get<CPasswordEdit>("remotePassword")->GetPassword(), "Fern-1");
    kvtest::Click(Check("network"));
    EXPECT_EQ(askMode->currentText(), "Immer mit der lokalen Datenbank");
    // Code can change the index whether or not the user could. The box now says network start
    // while the network is switched off, and OK has to store 1, the local start, all the same.
    askMode->setCurrentIndex(2);
    kvtest::Click(Button("ok"));
    EXPECT_EQ(StoredNumber("Remote", "Enable"), 0);
    EXPECT_EQ(StoredNumber("Common", "AskMode"), 1) << "without the network database the start takes the local one";

    // The store now holds network off and start choice 1. A single click must turn these into 1
    // and 2, and the remote login must have survived the OK that was given with the network
    // switched off.
    Open();
    kvtest::Click(Check("network"));
    kvtest::Click(Button("ok"));
    Reload();
    EXPECT_EQ(theSettings.Remote.Enable, 1);
    EXPECT_EQ(theSettings.Common.AskMode, 2);
    EXPECT_EQ(GetRemoteDatabase(), "server/kalvor");
    EXPECT_EQ(GetRemoteUser(), "fern");
    EXPECT_EQ(GetRemotePassword(), "Fern-1");
}

TEST_F(OptionenDlgTest, CalendarFileIsTheUsersOwnAndAFullPath)
{
    // Set before `Open`, because the default calendar path is built from it: the test folder, then
    // "data/kalvor/Wiedervorlagen.ics".
    setenv("XDG_DATA_HOME", (folder / "data").c_str(), 1);
    theSettings.Outlook.CreateAppointment = 0;
    SaveSettings();
    Open();
    QLineEdit* file = kvtest::Ui(dlg).Edit("calendarFile");
    const QString defaultFile = QString::fromStdString((folder / "data" / "kalvor" / "Wiedervorlagen.ics").string());
    // An empty field stands for the default, which is shown as a placeholder and not as text. As
    // text it would look like a choice of the user's own and could be stored as one.
    EXPECT_TRUE(file->text().isEmpty());
    EXPECT_EQ(file->placeholderText(), defaultFile);
    EXPECT_FALSE(file->isEnabled());
    kvtest::Click(Check("createAppointment"));
    EXPECT_TRUE(file->isEnabled());

    OptionenBox box;
    // A bare file name is refused, because it would depend on the folder the program happens to
    // run in. The setting in memory must stay empty too.
    RetypeOption(file, "termine.ics");
    AnswerOptionenBox(&box);
    kvtest::Click(Button("ok"));
    EXPECT_TRUE(box.shown);
    EXPECT_TRUE(box.text.contains("vollständigen Pfad")) << box.text.toStdString();
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_TRUE(GetCalendarFile().IsEmpty());

    RetypeOption(file, "/srv/buero/termine.ics");
    // No answer is prepared for a box here, since a full path is accepted without one.
    kvtest::Click(Button("ok"));
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_EQ(GetCalendarFile(), "/srv/buero/termine.ics");
    EXPECT_EQ(CalendarFilePath(), "/srv/buero/termine.ics");
    // The user's own setting: the machine's store does not hold it.
    EXPECT_EQ(shelltest::ReadText(machineStore).find("CalendarFile"), std::string::npos);

    Open();
    EXPECT_EQ(kvtest::Ui(dlg).Edit("calendarFile")->text(), "/srv/buero/termine.ics");
    // Clearing the field is the way back to the default: the setting becomes empty again, and
    // `CalendarFilePath` then supplies the default path.
    kvtest::Ui(dlg).Edit("calendarFile")->clear();
    kvtest::Click(Button("ok"));
    EXPECT_TRUE(GetCalendarFile().IsEmpty());
    EXPECT_EQ(CalendarFilePath(), defaultFile.toStdString());
    // The environment belongs to the whole test process, so the variable would otherwise reach the
    // tests that run after this one.
    unsetenv("XDG_DATA_HOME");
}

// The calendar group names what the program writes, an iCalendar file, and no calendar program.
TEST_F(OptionenDlgTest, TheCalendarGroupIsNamedForTheFileItWrites)
{
    Open();
    EXPECT_EQ(Get<QGroupBox>("calendarGroup")->title(), QStringLiteral("Kalender (iCalendar-Datei)"));
    QStringList texts;
    // `findChildren` searches through every level of the dialog, and check boxes are abstract
    // buttons as well, so their captions are collected together with those of the push buttons.
    for (const QAbstractButton* button : dlg->findChildren<QAbstractButton*>())
        texts << button->text();
    for (const QLabel* label : dlg->findChildren<QLabel*>())
        texts << label->text();
    for (const QGroupBox* group : dlg->findChildren<QGroupBox*>())
        texts << group->title();
    // The separator keeps the end of one text and the start of the next from forming the word
    // between them. The store's section does carry this name; the check is about what the user
    // reads.
    EXPECT_FALSE(texts.join(QLatin1Char('|')).contains(QStringLiteral("Outlook"))) << texts.join('|').toStdString();
}

TEST_F(OptionenDlgTest, GroupsEnableTheirControls)
{
    // The reminder is stored as set while appointments are off. This shows that on opening, the
    // reminder's tick alone does not enable the minutes.
    theSettings.Outlook.CreateAppointment = 0;
    theSettings.Outlook.SetReminder = 1;
    theSettings.MAPI.Enable = 0;
    SetMapiProfile("Büro");
    SetMapiPassword("Mail-1");
    SetScanProgram("");
    SaveSettings();
    Open();

    // Gives one digit for each name, in the order of the list, so a single comparison covers a
    // group and a failure shows which widget differs. For the calendar list "1100" means that both
    // boxes are enabled and the minutes with their label are not.
    const auto enabled = [this](std::initializer_list<const char*> names) {
        std::string states;
        for (const char* name : names)
            states += Get<QWidget>(name)->isEnabled() ? '1' : '0';
        return states;
    };
    const std::initializer_list<const char*> calendar = {"showAppointment", "setReminder", "minutesLabel", "minutes"};
    EXPECT_EQ(enabled(calendar), "0000");
    kvtest::Click(Check("createAppointment"));
    EXPECT_EQ(enabled(calendar), "1111");
    kvtest::Click(Check("setReminder"));
    EXPECT_EQ(enabled(calendar), "1100");
    // Ticking the reminder again brings back "1111". Switching appointments off then disables the
    // two boxes and leaves the minutes enabled, which gives "0011", whereas the same two states
    // gave "0000" on opening.
    kvtest::Click(Check("setReminder"));
    kvtest::Click(Check("createAppointment"));
    EXPECT_EQ(enabled(calendar), "0011") << "the minutes follow the reminder box alone";

    const std::initializer_list<const char*> mail = {"profileLabel", "mapiProfile", "mailKonto", "mapiPasswordLabel",
                                                     "mapiPassword", "mailHint"};
    EXPECT_EQ(enabled(mail), "000000");
    // The stored profile and password are there, greyed, so switching mail on does not lose them.
    EXPECT_EQ(Get<QComboBox>("mapiProfile")->currentText(), QStringLiteral("Büro"));
    kvtest::Click(Check("mailSupport"));
    EXPECT_EQ(enabled(mail), "111111");
    EXPECT_EQ(Get<CPasswordEdit>("mapiPassword")->GetPassword(), "Mail-1");

    EXPECT_FALSE(Check("copyPath")->isEnabled());
    // A single character is enough to enable the copy option, which needs some scan program to be
    // entered. Clearing the field disables it again at once, without leaving the field.
    kvtest::TypeText(kvtest::Ui(dlg).Edit("scanProgram"), "/");
    EXPECT_TRUE(Check("copyPath")->isEnabled());
    kvtest::Ui(dlg).Edit("scanProgram")->clear();
    EXPECT_FALSE(Check("copyPath")->isEnabled());

    // The arrows run through 1 to 1440 and wrap.
    auto* minutes = Get<QSpinBox>("minutes");
    // Set to the upper end, so one step up must give 1, and one step down from there 1440 again.
    minutes->setValue(1440);
    minutes->stepUp();
    EXPECT_EQ(minutes->value(), 1);
    minutes->stepDown();
    EXPECT_EQ(minutes->value(), 1440);
    minutes->selectAll();
    // Whatever the box does with the minus sign, the result must not be negative. The test leaves
    // open which value it becomes.
    kvtest::TypeText(minutes, "-5");
    EXPECT_GE(minutes->value(), 0) << "no reminder after the appointment";

    // Mail switched off again: OK keeps the stored profile and password whatever the fields hold.
    Get<QComboBox>("mapiProfile")->setEditText("Anders");
    // The profile was changed to "Anders" while mail was still on. With mail off at OK the field
    // must be ignored, so "Büro" is expected after the reload.
    kvtest::Click(Check("mailSupport"));
    kvtest::Click(Button("ok"));
    Reload();
    EXPECT_EQ(GetMapiProfile(), "Büro");
    EXPECT_EQ(GetMapiPassword(), "Mail-1");
}

TEST_F(OptionenDlgTest, ConnectionTestReportsTheRealResult)
{
    const kvtest::TestDatabase db = kvtest::CreateTestDatabase(kvtest::Engine::SQLite);
    // The driver exists and the entry is known, but the folder of the file does not exist. SQLite
    // creates a missing database file and not a missing folder, so the attempt has to fail on
    // opening.
    kvtest::RegisterDataSource("OPT_BROKEN", {{"Driver", "SQLite3"},
                                              {"Database", folder.string() + "/fehlt/kalvor.db"},
                                              {"Timeout", "5000"}});
    struct Case {
        const char* name;
        std::string dsn;
        bool success;
    };
    const Case cases[] = {
        {"SQLite data source", db.dsn, true},
        {"file in a missing folder", "OPT_BROKEN", false},
        {"unknown data source", "OPT_GIBT_ES_NICHT", false},
    };
    Open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RetypeOption(kvtest::Ui(dlg).Edit("dsn"), QString::fromStdString(c.dsn));
        RetypeOption(kvtest::Ui(dlg).Edit("user"), QString::fromStdString(db.user));
        RetypeOption(kvtest::Ui(dlg).Edit("password"), QString::fromStdString(db.password));
        OptionenBox box;
        AnswerOptionenBox(&box);
        // Nothing has been confirmed with OK, so the test has to use the values as they stand in
        // the fields and not the stored ones.
        kvtest::Click(Button("testOdbc"));
        // Stops the test if no box came, because the comparisons below would then read an empty
        // record.
        ASSERT_TRUE(box.shown);
        if (c.success) {
            EXPECT_EQ(box.caption, "Information");
            EXPECT_EQ(box.text, "Verbindungsversuch erfolgreich!");
            EXPECT_EQ(box.icon, QMessageBox::Information);
        } else {
            EXPECT_EQ(box.caption, "Kalvor");
            EXPECT_TRUE(box.text.startsWith("Verbindungsversuch fehlgeschlagen!")) << box.text.toStdString();
            EXPECT_EQ(box.icon, QMessageBox::Critical);
        }
        EXPECT_TRUE(dlg->isVisible());
    }
    kvtest::DropTestDatabase(db);
}

TEST_F(OptionenDlgTest, NetworkConnectionTestFailsWithoutAServer)
{
    struct Case {
        const char* name;
        const char* server;
        const char* reason;
    };
    // The last column is a fragment the message must contain, so each kind of failure has to state
    // its own cause: nothing entered, an entry that is no server address, and an address that
    // cannot be reached, which the message has to name.
    const Case cases[] = {
        {"no address", "", "nicht eingestellt"},
        {"a file path of old", "\\\\SERVER\\Kalvor\\kalvor.mdb", "ungültig"},
        {"nobody listening", "127.0.0.1:1/kalvor", "127.0.0.1"},
    };
    Open();
    // Ticked once before the loop, as the dialog stays open for all the cases and each one only
    // replaces the address.
    kvtest::Click(Check("network"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RetypeOption(kvtest::Ui(dlg).Edit("server"), c.server);
        OptionenBox box;
        AnswerOptionenBox(&box);
        PressHiddenTestNetwork();
        ASSERT_TRUE(box.shown);
        EXPECT_EQ(box.icon, QMessageBox::Critical);
        EXPECT_TRUE(box.text.startsWith("Der Verbindungsversuch ist fehlgeschlagen!")) << box.text.toStdString();
        EXPECT_TRUE(box.text.contains(c.reason)) << box.text.toStdString();
    }
}

TEST_F(OptionenDlgTest, NetworkConnectionTestReachesPostgreSQL)
{
    if (!kvtest::PostgresAvailable())
        GTEST_SKIP() << "no PostgreSQL cluster";
    const kvtest::TestDatabase db = kvtest::CreateTestDatabase(kvtest::Engine::PostgreSQL);
    char host[256] = {0};
    char port[16] = {0};
    // The dialog wants an address and not a data source name, so host and port are read back from
    // the ODBC entry of the test database. An entry that is absent yields the empty default.
    SQLGetPrivateProfileString(db.dsn.c_str(), "Servername", "", host, sizeof host, "odbc.ini");
    SQLGetPrivateProfileString(db.dsn.c_str(), "Port", "", port, sizeof port, "odbc.ini");

    Open();
    kvtest::Click(Check("network"));
    RetypeOption(kvtest::Ui(dlg).Edit("server"), QString("%1:%2/%3").arg(host, port, QString::fromStdString(db.name)));
    RetypeOption(kvtest::Ui(dlg).Edit("remoteUser"), QString::fromStdString(db.user));
    // This password is not taken from `db`, so the success expected below needs a cluster that
    // lets the user in with it. Braces and semicolon have to arrive as part of the password and
    // must not break up the connection string.
    RetypeOption(kvtest::Ui(dlg).Edit("remotePassword"), QStringLiteral("{egal;}"));
    OptionenBox box;
    AnswerOptionenBox(&box);
    PressHiddenTestNetwork();
    EXPECT_EQ(box.caption, "Erfolg");
    EXPECT_EQ(box.text, "Der Verbindungsversuch war erfolgreich!");
    EXPECT_EQ(box.icon, QMessageBox::Information);

    // Same host, port and login, with a database that does not exist, so the failure can only come
    // from the name, and the message has to mention it.
    RetypeOption(kvtest::Ui(dlg).Edit("server"), QString("%1:%2/%3").arg(host, port, "gibt_es_nicht"));
    // The record still holds the success from the first attempt. If no second box came, the icon
    // would still be Information and the next check would fail.
    AnswerOptionenBox(&box);
    PressHiddenTestNetwork();
    EXPECT_EQ(box.icon, QMessageBox::Critical);
    EXPECT_TRUE(box.text.contains("gibt_es_nicht")) << box.text.toStdString();
    kvtest::DropTestDatabase(db);
}

TEST_F(OptionenDlgTest, ChosenDataSourceFillsNameAndStoredUser)
{
    // The two entries differ in `UID`, the user kept with the data source. It decides whether the
    // user field is replaced or left as typed.
    kvtest::RegisterDataSource("OPT_MIT_BENUTZER", {{"Driver", "SQLite3"}, {"Database", "/tmp/a.db"}, {"UID", "verwalter"}});
    kvtest::RegisterDataSource("OPT_OHNE_BENUTZER", {{"Driver", "SQLite3"}, {"Database", "/tmp/b.db"}});
    struct Case {
        const char* name;
        const char* pick; // null: Cancel
        const char* dsn;
        const char* user;
    };
    // The expected name and user per case. With "Vorher" and "getippt" typed first, the entry
    // without a user changes the name alone, and Cancel changes neither.
    const Case cases[] = {
        {"with a stored user", "OPT_MIT_BENUTZER", "OPT_MIT_BENUTZER", "verwalter"},
        {"without one the typed user stays", "OPT_OHNE_BENUTZER", "OPT_OHNE_BENUTZER", "getippt"},
        {"cancelled", nullptr, "Vorher", "getippt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Open();
        RetypeOption(kvtest::Ui(dlg).Edit("dsn"), "Vorher");
        RetypeOption(kvtest::Ui(dlg).Edit("user"), "getippt");
        RetypeOption(kvtest::Ui(dlg).Edit("password"), "Geheim");
        QStringList listed;
        // Capturing by reference works because the callback runs during the click on `chooseDsn`
        // below, while `listed` and `c` are still in scope.
        kvtest::WhenModal(
            [&](QWidget* modal) {
                auto* list = kvtest::Child<QTreeWidget>(modal, "list");
                for (int i = 0; i < list->topLevelItemCount(); ++i) {
                    listed << list->topLevelItem(i)->text(0);
                    // The null check comes first, since the cancelled case has no name to compare
                    // with. The loop does not stop at a match, so `listed` ends up with every
                    // entry for the checks that follow.
                    if (c.pick && list->topLevelItem(i)->text(0) == c.pick)
                        list->setCurrentItem(list->topLevelItem(i));
                }
                kvtest::Click(kvtest::Child<QPushButton>(modal, c.pick ? "ok" : "cancel"));
            },
            "CDatenquelleDlg");
        kvtest::Click(Button("chooseDsn"));
        EXPECT_TRUE(listed.contains("OPT_MIT_BENUTZER")) << listed.join(",").toStdString();
        EXPECT_TRUE(listed.contains("OPT_OHNE_BENUTZER"));
        EXPECT_EQ(kvtest::Ui(dlg).Edit("dsn")->text(), c.dsn);
        EXPECT_EQ(kvtest::Ui(dlg).Edit("user")->text(), c.user);
        EXPECT_EQ(Get<CPasswordEdit>("password")->GetPassword(), "Geheim");
    }
}

TEST_F(OptionenDlgTest, ImportedCertificateSurvivesOkAndCancel)
{
    const std::string kalvor = kSettingsKey;
    const RegistryStore store(machineStore, RegistryScope::Machine);
    // Gives the store a version that agrees with the 1.0 named in the certificates written below.
    ASSERT_TRUE(store.Write(kalvor + "\\Common", "Version", RegistryValue::String("1.00")).Ok());
    SetDatabaseUser("alt");
    SetDatabasePassword("Alt-1");
    SetRemoteUser("fern_alt");
    SetRemotePassword("Fern-alt");
    theSettings.Remote.Enable = 1;
    SaveSettings();

    struct Case {
        const char* name;
        const char* section; // null: a damaged file
        bool ok;             // OK, else Cancel after the import
    };
    // The cases build on each other, because the settings are not reset between them: the third
    // one starts with the login that the second has imported and confirmed.
    const Case cases[] = {
        {"damaged file", nullptr, true},
        {"local login, then OK", "Database", true},
        {"network login, then Cancel", "Remote", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::filesystem::path file = folder / (std::string(c.name) + ".dbc");
        // The certificate carries the registry key it is meant for, ending in "Database" or
        // "Remote", and its password in the stored form. The damaged file is plain text without
        // any of this.
        if (c.section)
            shelltest::WriteText(file, WriteCertificate("Büro", 1.0, CString(std::string("zert_") + c.section),
                                                        EncodeStoredPassword("Zert-Geheim"),
                                                        {{"Kalvor", 1.0, kalvor + "\\" + c.section}}));
        else
            shelltest::WriteText(file, "kein Zertifikat");
        // Read anew in each case, because earlier ones change them. In the third case the local
        // user is already "zert_Database", and a network certificate has to leave exactly that in
        // the local field.
        const CString localUser = GetDatabaseUser();
        const CString remoteUser = GetRemoteUser();

        Open();
        OptionenBox box;
        ChooseFile("certificateChooser", file.string());
        // With a damaged file two modal windows follow one another during the same click, so both
        // answers are prepared beforehand, each bound to its own window class.
        if (!c.section)
            AnswerOptionenBox(&box);
        kvtest::Click(Button("importCertificate"));
        if (!c.section) {
            EXPECT_EQ(box.caption, "Achtung");
            EXPECT_TRUE(box.text.startsWith("Das Sicherheitszertifikat konnte nicht geladen werden!"))
                << box.text.toStdString();
            EXPECT_EQ(box.icon, QMessageBox::Critical);
            EXPECT_EQ(kvtest::Ui(dlg).Edit("remoteUser")->text(), ToQ(remoteUser));
            EXPECT_EQ(StoredText("Database", "User"), localUser.Str());
            // Leaves the dialog open without pressing OK; the `Open` of the next case deletes it.
            continue;
        }
        const QString certUser = QString("zert_") + c.section;
        // The network fields take the certificate's login, and so do the local ones when it was theirs.
        EXPECT_EQ(kvtest::Ui(dlg).Edit("remoteUser")->text(), certUser);
        EXPECT_EQ(Get<CPasswordEdit>("remotePassword")->GetPassword(), "Zert-Geheim");
        const bool local = std::string(c.section) == "Database";
        EXPECT_EQ(kvtest::Ui(dlg).Edit("user")->text(), local ? certUser : ToQ(localUser));
        // Cancel discards typed input, but an import has already been written by then, so the
        // certificate's login must remain after either button.
        kvtest::Click(Button(c.ok ? "ok" : "cancel"));
        // Neither OK nor a later save writes the old login back over the certificate's.
        SaveSettings();
        Reload();
        if (local) {
            EXPECT_EQ(GetDatabaseUser(), "zert_Database");
            EXPECT_EQ(GetDatabasePassword(), "Zert-Geheim");
        } else {
            EXPECT_EQ(GetRemoteUser(), "zert_Remote");
            EXPECT_EQ(GetRemotePassword(), "Zert-Geheim");
        }
    }
}

// The network mode checks the office's shared folder: the dialog shows the one the start will look for,
// by default below the installation folder, and keeps a full path the user types.
TEST_F(OptionenDlgTest, TheSharedFolderDefaultsBelowTheInstallationFolderAndIsStored)
{
    theSettings.Common.InstallDir = "/opt/kalvor";
    // The shared folder field is disabled while the network is off, so the network is switched on
    // before the dialog is opened.
    theSettings.Remote.Enable = 1;
    SaveSettings();
    const std::string before = shelltest::ReadText(machineStore);

    Open();
    EXPECT_EQ(kvtest::Ui(dlg).Edit("sharedFolder")->text(), "/opt/kalvor/Gemeinsam");
    // A path without a leading slash is refused as a whole: the dialog stays open, the message
    // quotes the entry, and the store keeps its text.
    RetypeOption(kvtest::Ui(dlg).Edit("sharedFolder"), "buero/dokumente");
    OptionenBox box;
    AnswerOptionenBox(&box);
    kvtest::Click(Button("ok"));
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_EQ(box.icon, QMessageBox::Critical);
    EXPECT_TRUE(box.text.contains("buero/dokumente")) << box.text.toStdString();
    EXPECT_EQ(shelltest::ReadText(machineStore), before);

    RetypeOption(kvtest::Ui(dlg).Edit("sharedFolder"), "/srv/buero");
    kvtest::Click(Button("ok"));
    EXPECT_FALSE(dlg->isVisible());
    // The folder is kept under the name `LocalLetter`, and `GetSharedFolderPath` returns it after
    // a reload.
    EXPECT_EQ(StoredText("Remote", "LocalLetter"), "/srv/buero");
    Reload();
    EXPECT_EQ(GetSharedFolderPath(), "/srv/buero");
}

TEST_F(OptionenDlgTest, RefusedServerAddressStoresNothing)
{
    // Compared after each refusal, which is why the refused cases stand first in the table: an
    // accepted one stores "Neu" as data source, and this text would no longer match.
    const std::string before = shelltest::ReadText(machineStore);
    struct Case {
        const char* address;
        bool accepted;
    };
    const Case cases[] = {
        {"server.buero", false}, {"192.168.1.300", false}, {"", true}, {"::1", true}, {" 192.168.1.10 ", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        Open();
        // A valid change next to the address, so a refusal is seen to hold back the other fields
        // as well and not just the address.
        RetypeOption(kvtest::Ui(dlg).Edit("dsn"), "Neu");
        RetypeOption(kvtest::Ui(dlg).Edit("serverAddress"), c.address);
        OptionenBox box;
        if (!c.accepted)
            AnswerOptionenBox(&box);
        kvtest::Click(Button("ok"));
        EXPECT_EQ(dlg->isVisible(), !c.accepted);
        if (c.accepted) {
            EXPECT_EQ(StoredText("Common", "ServerAddress"), QString(c.address).trimmed().toStdString());
            continue;
        }
        EXPECT_EQ(box.icon, QMessageBox::Critical);
        EXPECT_TRUE(box.text.contains(c.address)) << box.text.toStdString();
        EXPECT_EQ(shelltest::ReadText(machineStore), before);
    }
}

TEST_F(OptionenDlgTest, MailPasswordWithoutKeyKeepsTheStoredOne)
{
    // Stored while the key still works. The key file is damaged only afterwards, so a valid old
    // password exists that must be kept.
    SetMapiPassword("Alt-Mail");
    theSettings.MAPI.Enable = 1;
    SaveSettings();
    const std::string stored = StoredText("MAPI", "Password");
    // A key file that cannot be used (the wrong size) is never replaced.
    shelltest::WriteText(MapiKeyFilePath(), "kaputt");

    Open();
    RetypeOption(kvtest::Ui(dlg).Edit("mapiPassword"), "Neu-Mail");
    Get<QComboBox>("mapiProfile")->setEditText("Neu");
    OptionenBox box;
    AnswerOptionenBox(&box);
    kvtest::Click(Button("ok"));
    // A warning and not an error: OK carries on, leaves out the password alone, and stores the
    // rest, such as the new profile name.
    EXPECT_EQ(box.icon, QMessageBox::Warning);
    EXPECT_TRUE(box.text.contains("EMail-Passwort")) << box.text.toStdString();
    EXPECT_EQ(StoredText("MAPI", "Password"), stored);
    EXPECT_EQ(StoredText("MAPI", "Profile"), "Neu") << "the other settings are stored";
    // The new password must not end up in the store in clear when it cannot be encrypted.
    EXPECT_EQ(shelltest::ReadText(machineStore).find("Neu-Mail"), std::string::npos);
}

TEST_F(OptionenDlgTest, MailAccountsAreEditedThroughTheStore)
{
    const CMailAccountStore store;
    std::string error;
    // Port 0 means that no port was chosen; the dialog shows it as "Standard" further down.
    ASSERT_TRUE(store.Save({"Büro", "smtp.buero.example", 0, MailConnection::StartTls, "makler", "buero@makler.example", ""},
                           error));
    ASSERT_TRUE(store.Save({"Filiale", "smtp.filiale.example", 465, MailConnection::Tls, "", "filiale@makler.example",
                            "/etc/kalvor/ca.pem"},
                           error));
    theSettings.MAPI.Enable = 1;
    // Written in lower case while the account is called "Filiale". The account has to be found
    // regardless of case, and the field keeps the spelling that was stored.
    SetMapiProfile("filiale");
    SaveSettings();
    Open();

    auto* profile = Get<QComboBox>("mapiProfile");
    ASSERT_EQ(profile->count(), 2);
    EXPECT_EQ(profile->itemText(0), QStringLiteral("Büro"));
    EXPECT_EQ(profile->currentText(), QStringLiteral("filiale"));
    // Joins server, port, connection, user, sender and CA file in that order. An empty field stays
    // visible as two adjoining bars, as with the user of "Filiale", or as a bar at the end.
    const auto shown = [this] {
        return kvtest::Ui(dlg).Edit("mailServer")->text().toStdString() + "|" +
               Get<QSpinBox>("mailPort")->text().toStdString() + "|" +
               Get<QComboBox>("mailConnection")->currentText().toStdString() + "|" +
               kvtest::Ui(dlg).Edit("mailUser")->text().toStdString() + "|" +
               kvtest::Ui(dlg).Edit("mailSender")->text().toStdString() + "|" +
               kvtest::Ui(dlg).Edit("mailCaFile")->text().toStdString();
    };
    EXPECT_EQ(shown(), "smtp.filiale.example|465|SSL/TLS||filiale@makler.example|/etc/kalvor/ca.pem");
    kvtest::Ui(dlg).Choose("mapiProfile", QStringLiteral("Büro"));
    EXPECT_EQ(shown(), "smtp.buero.example|Standard|STARTTLS|makler|buero@makler.example|");

    // Fields that cannot send are refused before anything is stored, with the field to mend focused.
    const std::string before = shelltest::ReadText(machineStore);
    // Each row breaks one rule: no name, two addresses as sender, a login over an unencrypted
    // connection, and a backslash, which separates keys in the registry. The third row depends on
    // the user "makler", still in its field from choosing "Büro" above.
    const struct {
        const char* profile;
        const char* connection;
        const char* sender;
        const char* focus;
        const char* says;
    } refused[] = {
        {"", "STARTTLS", "neu@makler.example", "mapiProfile", "Namen für das EMail-Konto"},
        {"Neu", "STARTTLS", "neu@makler.example, chef@makler.example", "mailSender", "keine gültige EMail-Adresse"},
        {"Neu", "keine", "neu@makler.example", "mailConnection", "keine Anmeldung"},
        {"Neu\\Unter", "STARTTLS", "neu@makler.example", "mapiProfile", "Backslash"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.says);
        profile->setEditText(QString::fromUtf8(c.profile));
        // Every row sets name, connection and sender again, so the faulty value of one row does
        // not carry over and cause the refusal of the next.
        kvtest::Ui(dlg).Choose("mailConnection", QString::fromUtf8(c.connection));
        RetypeOption(kvtest::Ui(dlg).Edit("mailSender"), QString::fromUtf8(c.sender));
        OptionenBox box;
        AnswerOptionenBox(&box);
        kvtest::Click(Button("ok"));
        EXPECT_TRUE(dlg->isVisible());
        EXPECT_EQ(box.icon, QMessageBox::Critical);
        EXPECT_TRUE(box.text.contains(QString::fromUtf8(c.says))) << box.text.toStdString();
        // `focusWidget` may be null, and the empty name then fails the comparison instead of
        // crashing the test.
        EXPECT_EQ(dlg->focusWidget() ? dlg->focusWidget()->objectName().toStdString() : "",
                  c.focus);
        EXPECT_EQ(shelltest::ReadText(machineStore), before);
    }

    // A new name stores a new account; the others stay as they were.
    profile->setEditText(QStringLiteral("Neu"));
    // The last refused row left its sender and STARTTLS in the fields, so connection and sender
    // are set again together with server and port.
    RetypeOption(kvtest::Ui(dlg).Edit("mailServer"), "smtp.neu.example");
    Get<QSpinBox>("mailPort")->setValue(2525);
    kvtest::Ui(dlg).Choose("mailConnection", QStringLiteral("SSL/TLS"));
    RetypeOption(kvtest::Ui(dlg).Edit("mailSender"), "neu@makler.example");
    kvtest::Click(Button("ok"));
    EXPECT_FALSE(dlg->isVisible());
    std::vector<SMailAccount> accounts;
    ASSERT_TRUE(store.List(accounts, error)) << error;
    // The order is part of what is checked: the two existing accounts first, the new one third.
    ASSERT_EQ(accounts.size(), 3u);
    EXPECT_EQ(accounts[0].server, "smtp.buero.example");
    EXPECT_EQ(accounts[1].server, "smtp.filiale.example");
    EXPECT_EQ(accounts[2].name, "Neu");
    EXPECT_EQ(accounts[2].server, "smtp.neu.example");
    EXPECT_EQ(accounts[2].port, 2525);
    EXPECT_EQ(accounts[2].connection, MailConnection::Tls);
    // The user was not typed for this account. A new name keeps the other fields as they stand, so
    // "makler" comes from "Büro".
    EXPECT_EQ(accounts[2].user, "makler");
    EXPECT_EQ(accounts[2].sender, "neu@makler.example");
    EXPECT_EQ(StoredText("MAPI", "Profile"), "Neu");
}

}  // namespace
