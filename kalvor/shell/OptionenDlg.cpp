/*
 * Runs the options dialog as a round trip between the settings and the controls. OnInitDialog
 * loads the stored values and the mail accounts into members, and UpdateData(false) shows them. A
 * handler that changes members calls UpdateData(true) first, so that what was typed meanwhile
 * survives when the members are shown again. OnOK checks the entries, stores the mail account,
 * saves the settings and the calendar file, and then announces the change. The certificate import
 * is different: it writes the store at once, so its handler reads the settings again.
 */
#include "kalvor/shell/OptionenDlg.h"

#include "dblib/DataSources.h"
#include "dblib/DatabaseErrorText.h"
#include "dblib/Lodriner.h"
#include "dblib/SQLDatabase.h"
#include "dblib/SQLResultCodes.h"
#include "gui/DialogParts.h"
#include "gui/PasswordEdit.h"
#include "gui/QtText.h"
#include "kalvor/data/ProgramLog.h"
#include "kalvor/shell/AppEvents.h"
#include "kalvor/shell/CertificateImport.h"
#include "kalvor/shell/DatenquelleDlg.h"
#include "kalvor/shell/MailKontoPanel.h"
#include "kalvor/shell/SettingsNotSavedBox.h"
#include "kalvor/shell/RemoteDatabase.h"
#include "kalvor/shell/VerbindenDlg.h"
#include "kalvor/shell/Settings.h"
#include "kalvor/shell/StringIds.h"
#include "kalvor/shell/StringTable.h"
#include "platform/TextCase.h"
#include "platform/calendar/CalendarFile.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QShowEvent>
#include <QSpinBox>
#include <QVBoxLayout>

#include <initializer_list>
#include <limits>
#include <string>

#include <netdb.h>
#include <sys/socket.h>

namespace {

// The parent owns the box, so no caller deletes it. The object name makes the box findable among
// the dialog's children.
QCheckBox* Check(QWidget* parent, const char* name, const QString& text)
{
    auto* box = new QCheckBox(text, parent);
    box->setObjectName(name);
    return box;
}

// The minutes before a reminder: the arrows run from 1 to 1440 and wrap around, while a typed number may
// lie beyond (a reminder days ahead). Only whole numbers from 0 up can be typed: a reminder after the
// appointment's start makes no sense.
class CMinutesSpinBox : public QSpinBox {
public:
    explicit CMinutesSpinBox(QWidget* parent)
        : QSpinBox(parent)
    {
        // The range also applies to setValue: a negative stored number shows as 0, while one
        // beyond the arrows' limit, such as 5000, is shown unchanged.
        setRange(0, std::numeric_limits<int>::max());
        setGroupSeparatorShown(false);
        setMaximumWidth(90);
    }

    // Wraps at the arrows' own limits instead of stopping at the range's. With limits of 1 and
    // 1440, one step up from 1440 gives 1441 and so 1, and one step down from 1 gives 0 and so
    // 1440. A page step of 10 from 1435 also lands on 1, not on 5. A step down from a typed 5000
    // gives 4999, still above the limit, and so 1 as well.
    void stepBy(int steps) override
    {
        // Added in long long, because a typed value may be the largest int, where one more step
        // would overflow.
        long long next = static_cast<long long>(value()) + steps;
        if (next > COptionenDlg::kMaxMinutes)
            next = COptionenDlg::kMinMinutes;
        else if (next < COptionenDlg::kMinMinutes)
            next = COptionenDlg::kMaxMinutes;
        setValue(static_cast<int>(next));
        // With the number selected, the next typed digit replaces it instead of being added to it.
        selectAll();
    }

protected:
    // The base class would grey an arrow at the end of the range. Both stay enabled here, since
    // stepBy wraps: at 0 the down arrow still leads to kMaxMinutes.
    StepEnabled stepEnabled() const override { return StepUpEnabled | StepDownEnabled; }
};

// A Database value that was missing from the store holds the read's fallback, the single character of
// code 255: no data source, user or password anybody typed. The field shows it as empty.
QString Shown(const CString& value)
{
    // Only the whole value counts as the marker; a longer text that contains this character is
    // shown as it is. Once shown as empty, the field is read back as empty text by
    // UpdateData(true).
    return value == "\xFF" ? QString() : ToQ(value);
}

// The LAN server takes numeric addresses only (a name would make the start wait on the resolver).
bool IsNumericAddress(const std::string& address)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE | AI_NUMERICHOST;
    addrinfo* found = nullptr;
    // A failed call leaves no list to free. A successful one allocates the list, which has to be
    // released even though only its existence matters here.
    if (::getaddrinfo(address.c_str(), nullptr, &hints, &found) != 0 || !found)
        return false;
    ::freeaddrinfo(found);
    return true;
}

}  // namespace

// Creates the controls, lays them out and connects them, but fills in no stored values; that is
// left to OnInitDialog. Each control gets the dialog as its parent, which deletes it, so the
// members are plain pointers without ownership.
COptionenDlg::COptionenDlg(QWidget* parent)
    : CKalvorDialog(parent)
    , m_dsn(NewEdit(this, "dsn"))
    , m_user(NewEdit(this, "user"))
    , m_password(NewPasswordEdit(this, "password"))
    , m_network(Check(this, "network", QStringLiteral("Netzwerk-Datenbank")))
    , m_serverLabel(NewNamedLabel(this, QStringLiteral("Serveradresse:"), "serverLabel"))
    , m_server(NewEdit(this, "server"))
    , m_remoteUserLabel(NewNamedLabel(this, QStringLiteral("Benutzername:"), "remoteUserLabel"))
    , m_remoteUser(NewEdit(this, "remoteUser"))
    , m_remotePasswordLabel(NewNamedLabel(this, QStringLiteral("Passwort:"), "remotePasswordLabel"))
    , m_remotePassword(NewPasswordEdit(this, "remotePassword"))
    , m_sharedFolderLabel(NewNamedLabel(this, QStringLiteral("Gemeinsamer Ordner:"), "sharedFolderLabel"))
    , m_sharedFolder(NewEdit(this, "sharedFolder"))
    , m_importCertificate(NewButton(this, QStringLiteral("Sicherheitszertifikat importieren"), "importCertificate"))
    , m_testNetwork(NewButton(this, QStringLiteral("Verbindung testen"), "testNetwork"))
    , m_askModeLabel(
          NewNamedLabel(this, QStringLiteral("Beim Start mit folgender Datenbank verbinden"), "askModeLabel"))
    , m_askMode(new QComboBox(this))
    , m_serverAddress(NewEdit(this, "serverAddress"))
    , m_scanProgram(NewEdit(this, "scanProgram"))
    , m_copyPath(Check(this, "copyPath", QStringLiteral("Zielpfad in  Zwischenablage kopieren")))
    , m_mailSupport(Check(this, "mailSupport", QStringLiteral("EMail Unterstützung aktivieren")))
    , m_profileLabel(NewNamedLabel(this, QStringLiteral("Profil:"), "profileLabel"))
    , m_mapiProfile(new QComboBox(this))
    , m_mailKonto(new CMailKontoPanel(this))
    , m_mapiPasswordLabel(NewNamedLabel(this, QStringLiteral("Passwort:"), "mapiPasswordLabel"))
    , m_mapiPassword(NewPasswordEdit(this, "mapiPassword"))
    , m_mailHint(NewNamedLabel(this,
                               QStringLiteral("Geben Sie unter 'Passwort' das Passwort ein, das Sie eingeben müssen "
                                              "wenn Sie Ihr EMail - Programm starten. Wenn Sie kein Passwort haben, "
                                              "lassen Sie das Feld leer."),
                               "mailHint"))
    , m_createAppointment(
          Check(this, "createAppointment", QStringLiteral("Wiedervorlagen als Termine in die Kalenderdatei eintragen")))
    , m_showAppointment(Check(this, "showAppointment", QStringLiteral("Erstellte Termine nach dem Speichern anzeigen")))
    , m_setReminder(Check(this, "setReminder", QStringLiteral("Termine mit Erinnerung erstellen")))
    , m_minutesLabel(NewNamedLabel(this, QStringLiteral("Minuten vor Erinnerung:"), "minutesLabel"))
    , m_minutes(new CMinutesSpinBox(this))
{
    setWindowTitle(QStringLiteral("Optionen"));
    m_askMode->setObjectName("askMode");
    m_mapiProfile->setObjectName("mapiProfile");
    // Editable, so that the name of an account that does not exist yet can be typed;
    // StoreMailAccount then saves the panel's fields under that name.
    m_mapiProfile->setEditable(true);
    m_mapiProfile->setInsertPolicy(QComboBox::InsertAlphabetically);
    m_mailKonto->setObjectName("mailKonto");
    m_minutes->setObjectName("minutes");
    m_mailHint->setWordWrap(true);
    // The placeholder explains what an empty field means. It is not part of text(), so OnOK still
    // sees an empty address and skips the numeric check.
    m_serverAddress->setPlaceholderText(QStringLiteral("alle Netzwerkschnittstellen"));
    m_testNetwork->hide();

    auto* chooseDsn = NewButton(this, QStringLiteral("..."), "chooseDsn");
    auto* testOdbc = NewButton(this, QStringLiteral("Verbindung testen"), "testOdbc");
    auto* browseScanProgram = NewButton(this, QStringLiteral("..."), "browseScanProgram");
    // The width follows the font: the dots' own width plus 24 pixels for the button's frame.
    for (QPushButton* narrow : {chooseDsn, browseScanProgram})
        narrow->setMaximumWidth(narrow->fontMetrics().horizontalAdvance(QStringLiteral("...")) + 24);
    auto* ok = NewButton(this, QStringLiteral("OK"), "ok");
    auto* cancel = NewButton(this, QStringLiteral("Abbrechen"), "cancel");

    // ---- Datenbankverbindung: the local database on the left, the network database on the right ----
    auto* database = new QGroupBox(QStringLiteral("Datenbankverbindung"), this);
    auto* local = new QGridLayout;
    auto* localHeading = NewLabel(this, QStringLiteral("Lokale Datenbank"));
    localHeading->setAlignment(Qt::AlignCenter);
    local->addWidget(localHeading, 0, 0, 1, 3);
    local->addWidget(NewLabel(this, QStringLiteral("Datenquellenname:")), 1, 0);
    local->addWidget(m_dsn, 1, 1);
    local->addWidget(chooseDsn, 1, 2);
    local->addWidget(NewLabel(this, QStringLiteral("Benutzername:")), 2, 0);
    local->addWidget(m_user, 2, 1, 1, 2);
    local->addWidget(NewLabel(this, QStringLiteral("Passwort:")), 3, 0);
    local->addWidget(m_password, 3, 1, 1, 2);
    local->addWidget(testOdbc, 4, 0, 1, 3);
    // An empty row takes the spare height, so the fields stay together at the top when the other
    // column is taller. The network column does the same with its row 7.
    local->setRowStretch(5, 1);

    auto* remote = new QGridLayout;
    remote->addWidget(m_network, 0, 0, 1, 2, Qt::AlignHCenter);
    remote->addWidget(m_serverLabel, 1, 0);
    remote->addWidget(m_server, 1, 1);
    remote->addWidget(m_remoteUserLabel, 2, 0);
    remote->addWidget(m_remoteUser, 2, 1);
    remote->addWidget(m_remotePasswordLabel, 3, 0);
    remote->addWidget(m_remotePassword, 3, 1);
    remote->addWidget(m_sharedFolderLabel, 4, 0);
    remote->addWidget(m_sharedFolder, 4, 1);
    remote->addWidget(m_importCertificate, 5, 0, 1, 2);
    remote->addWidget(m_testNetwork, 6, 0, 1, 2);
    remote->setRowStretch(7, 1);

    auto* columns = new QHBoxLayout;
    // Equal stretch factors share the width evenly between the local and the network column.
    columns->addLayout(local, 1);
    columns->addSpacing(16);
    columns->addLayout(remote, 1);

    auto* start = new QGridLayout;
    start->addWidget(m_askModeLabel, 0, 0);
    start->addWidget(m_askMode, 0, 1);
    start->addWidget(NewLabel(this, QStringLiteral("Adresse des LAN-Servers:")), 1, 0);
    start->addWidget(m_serverAddress, 1, 1);
    start->setColumnStretch(1, 1);

    auto* databaseLayout = new QVBoxLayout(database);
    databaseLayout->addLayout(columns);
    databaseLayout->addLayout(start);

    // ---- Scanner Unterstützung ----
    auto* scanner = new QGroupBox(QStringLiteral("Scanner Unterstützung"), this);
    auto* scannerLayout = new QGridLayout(scanner);
    scannerLayout->addWidget(NewLabel(this, QStringLiteral("Programm:")), 0, 0);
    scannerLayout->addWidget(m_scanProgram, 0, 1);
    scannerLayout->addWidget(browseScanProgram, 0, 2);
    // Starts in the second column, under the program field it depends on, and reaches across the
    // browse button.
    scannerLayout->addWidget(m_copyPath, 1, 1, 1, 2);
    scannerLayout->setColumnStretch(1, 1);

    // ---- Für den EMail - Versand ----
    auto* mail = new QGroupBox(QStringLiteral("Für den EMail - Versand"), this);
    auto* mailLayout = new QGridLayout(mail);
    mailLayout->addWidget(m_mailSupport, 0, 0, 1, 2);
    mailLayout->addWidget(m_profileLabel, 1, 0);
    mailLayout->addWidget(m_mapiProfile, 1, 1);
    mailLayout->addWidget(m_mailKonto, 2, 0, 1, 2);
    mailLayout->addWidget(m_mapiPasswordLabel, 3, 0);
    mailLayout->addWidget(m_mapiPassword, 3, 1);
    mailLayout->addWidget(m_mailHint, 4, 0, 1, 2);
    mailLayout->setColumnStretch(1, 1);
    mailLayout->setRowStretch(5, 1);

    // ---- The calendar: appointments go into an iCalendar file, which any calendar program reads ----
    auto* calendar = new QGroupBox(QStringLiteral("Kalender (iCalendar-Datei)"), this);
    calendar->setObjectName("calendarGroup");
    auto* minutes = new QHBoxLayout;
    // The indent shows that the minutes belong to the reminder box above them.
    minutes->addSpacing(16);
    minutes->addWidget(m_minutesLabel);
    minutes->addWidget(m_minutes);
    minutes->addStretch();
    auto* calendarLayout = new QVBoxLayout(calendar);
    calendarLayout->addWidget(m_createAppointment);
    calendarLayout->addWidget(m_showAppointment);
    calendarLayout->addWidget(m_setReminder);
    calendarLayout->addLayout(minutes);
    // This edit has no text member and takes no part in UpdateData: OnInitDialog fills it and OnOK
    // reads it directly.
    m_calendarFile = NewEdit(this, "calendarFile");
    // Shows the default path while the field is empty, without turning it into an entry that OnOK
    // would store.
    m_calendarFile->setPlaceholderText(QString::fromStdString(CCalendarFile::DefaultPath()));
    calendarLayout->addWidget(NewLabel(this, QStringLiteral("Kalenderdatei:")));
    calendarLayout->addWidget(m_calendarFile);
    calendarLayout->addStretch();

    auto* lower = new QHBoxLayout;
    lower->addWidget(mail, 1);
    lower->addWidget(calendar, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ok);
    buttons->addStretch();
    buttons->addWidget(cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(database);
    layout->addWidget(scanner);
    layout->addLayout(lower);
    layout->addLayout(buttons);
    // Room for the hint of the mail group, which wraps over several lines.
    m_mailHint->setMinimumHeight(m_mailHint->fontMetrics().lineSpacing() * 5);
    // Asked for after the layouts are complete, since sizeHint is worked out from them and from
    // the hint's minimum height.
    resize(640, sizeHint().height());

    // Not connected to accept: OnOK calls accept itself once everything is stored, and returns
    // without it to keep the dialog open.
    connect(ok, &QPushButton::clicked, this, &COptionenDlg::OnOK);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(chooseDsn, &QPushButton::clicked, this, &COptionenDlg::OnSelectDataSource);
    connect(testOdbc, &QPushButton::clicked, this, &COptionenDlg::OnTestOdbc);
    // The check boxes use clicked, which comes from the user's action and not from setChecked.
    // UpdateData(false) can therefore set them without starting their handlers halfway through the
    // transfer.
    connect(m_createAppointment, &QCheckBox::clicked, this, &COptionenDlg::OnCreateAppointment);
    connect(m_setReminder, &QCheckBox::clicked, this, &COptionenDlg::OnSetReminder);
    connect(m_mailSupport, &QCheckBox::clicked, this, &COptionenDlg::OnMailSupport);
    // Like clicked, activated comes from the user's choice and not from filling the list or
    // setting its text.
    connect(m_mapiProfile, &QComboBox::activated, this, &COptionenDlg::OnMailProfileChosen);
    // Unlike the signals above, textChanged also fires on setText, so its handler has to check
    // m_bMovingData.
    connect(m_scanProgram, &QLineEdit::textChanged, this, &COptionenDlg::OnScanProgramChanged);
    connect(browseScanProgram, &QPushButton::clicked, this, &COptionenDlg::OnBrowseScanProgram);
    connect(m_importCertificate, &QPushButton::clicked, this, &COptionenDlg::OnImportZertifikat);
    connect(m_network, &QCheckBox::clicked, this, &COptionenDlg::OnNetworkDatabase);
    connect(m_testNetwork, &QPushButton::clicked, this, &COptionenDlg::OnTestNetzwerk);
}

// Works in a fixed order: members from the settings, lists filled, UpdateData(false), then the
// enabled states, which are derived from the members. Filling the lists has to come before
// UpdateData, because adding the first entry to an empty combo box selects it, and UpdateData then
// sets the stored choice.
void COptionenDlg::OnInitDialog()
{
    // The network fields show the stored login also while the network database is off: switching it on
    // again must not store empty fields over it.
    m_bNetwork = theSettings.Remote.Enable != 0 ? 1 : 0;
    m_strServer = GetRemoteServer();
    // An installation whose address was written by another program may hold only the path that the start
    // uses; showing it keeps OK from storing the empty text over it.
    if (m_strServer.IsEmpty())
        m_strServer = GetRemoteDatabase();
    m_strRemoteUser = GetRemoteUser();
    m_strRemotePassword = GetRemotePassword();
    // The folder the network mode checks, its default too: the user sees what the start will look for.
    m_strSharedFolder = GetSharedFolderPath();

    // Emptied first, so that a second run of the same dialog does not list the texts twice.
    m_askMode->clear();
    for (const char* text : kAskModeTexts)
        m_askMode->addItem(ToQ(text));
    // A stored mode outside the list becomes -1, which shows no selection. OnOK leaves the stored
    // mode alone as long as the index is negative. The list has to be filled by now, since its
    // count is the upper limit.
    m_nAskMode = theSettings.Common.AskMode >= 0 && theSettings.Common.AskMode < m_askMode->count()
                     ? theSettings.Common.AskMode
                     : -1;

    m_strDataSource = GetDatabaseServer();
    m_strUser = GetDatabaseUser();
    m_strPassword = GetDatabasePassword();
    m_strServerAddress = theSettings.Common.ServerAddress;

    // The stored flags are reduced to 0 or 1, the values that UpdateData(true) produces, so any
    // other nonzero number counts as on.
    m_bMailSupport = theSettings.MAPI.Enable != 0 ? 1 : 0;
    m_bCopyPath = theSettings.Scan.CopyPath != 0 ? 1 : 0;
    m_strScanProgram = GetScanProgram();
    // The accounts as the profile's choices; the stored profile's account (if it is one) in the fields.
    m_mapiProfile->clear();
    std::vector<SMailAccount> accounts;
    std::string accountsProblem;
    CMailAccountStore().List(accounts, accountsProblem);
    m_strMapiProfile = GetMapiProfile();
    // Clears the panel first: when no account bears the stored profile's name, the fields stay
    // empty instead of showing an account from an earlier run.
    m_mailKonto->ShowAccount(SMailAccount());
    for (const SMailAccount& account : accounts) {
        m_mapiProfile->addItem(QString::fromStdString(account.name));
        // Upper and lower case do not matter in this comparison, so a profile stored as "Office"
        // finds an account named "office".
        if (TextCase::EqualNoCase(account.name, m_strMapiProfile.Str()))
            m_mailKonto->ShowAccount(account);
    }
    m_strMapiPassword = GetMapiPassword();

    m_bCreateAppointment = theSettings.Outlook.CreateAppointment != 0 ? 1 : 0;
    m_bShowAppointment = theSettings.Outlook.ShowAppointment != 0 ? 1 : 0;
    m_bSetReminder = theSettings.Outlook.SetReminder != 0 ? 1 : 0;
    m_nMinutes = theSettings.Outlook.MinutesBeforeReminding;

    // Has to come after the lists are filled and all members are set, since it overwrites every
    // control it handles with the member's value.
    UpdateData(false);

    EnableNetworkControls(m_bNetwork != 0);
    EnableMailControls(m_bMailSupport != 0);
    // Copying the target path depends on a scan program. This is set here because
    // OnScanProgramChanged ignores the text that UpdateData has just put into the field.
    m_copyPath->setEnabled(!m_strScanProgram.IsEmpty());
    m_showAppointment->setEnabled(m_bCreateAppointment != 0);
    m_setReminder->setEnabled(m_bCreateAppointment != 0);
    // The minutes need both boxes: an appointment must be created at all, and it must carry a
    // reminder.
    EnableMinutesControls(m_bCreateAppointment != 0 && m_bSetReminder != 0);
    m_calendarFile->setText(ToQ(GetCalendarFile()));
    m_calendarFile->setEnabled(m_bCreateAppointment != 0);
    m_dsn->setFocus();
}

// Moves all values at once, from the controls to the members with true and back with false. There
// is no partial transfer, so a handler that wants to change one field first calls it with true,
// sets the member and then calls it with false; leaving out the first call would put old values
// over what was typed. The calendar file and the fields of the mail panel are not included.
void COptionenDlg::UpdateData(bool fromControls)
{
    if (fromControls) {
        m_strDataSource = ToCString(m_dsn->text());
        m_strUser = ToCString(m_user->text());
        m_strPassword = ToCString(m_password->GetPassword());
        m_bNetwork = m_network->isChecked() ? 1 : 0;
        m_strServer = ToCString(m_server->text());
        m_strRemoteUser = ToCString(m_remoteUser->text());
        m_strRemotePassword = ToCString(m_remotePassword->GetPassword());
        // Trimmed, so that a field holding only blanks counts as empty and OnOK does not refuse
        // it. The LAN server's address below is treated the same way.
        m_strSharedFolder = ToCString(m_sharedFolder->text().trimmed());
        // Gives -1 when nothing is selected, the same value that OnInitDialog uses for an unknown
        // mode.
        m_nAskMode = m_askMode->currentIndex();
        m_strServerAddress = ToCString(m_serverAddress->text().trimmed());
        m_strScanProgram = ToCString(m_scanProgram->text());
        m_bCopyPath = m_copyPath->isChecked() ? 1 : 0;
        m_bMailSupport = m_mailSupport->isChecked() ? 1 : 0;
        m_strMapiProfile = ToCString(m_mapiProfile->currentText());
        m_strMapiPassword = ToCString(m_mapiPassword->GetPassword());
        m_bCreateAppointment = m_createAppointment->isChecked() ? 1 : 0;
        m_bShowAppointment = m_showAppointment->isChecked() ? 1 : 0;
        m_bSetReminder = m_setReminder->isChecked() ? 1 : 0;
        m_nMinutes = m_minutes->value();
        return;
    }
    // Setting the scan program's text fires textChanged in the middle of this transfer. Without
    // the flag, OnScanProgramChanged would read all controls back, and the members not yet shown,
    // such as m_bCopyPath, would take the old state of their controls.
    m_bMovingData = true;
    m_dsn->setText(Shown(m_strDataSource));
    m_user->setText(Shown(m_strUser));
    m_password->SetPassword(ToQ(m_strPassword));
    m_network->setChecked(m_bNetwork != 0);
    m_server->setText(ToQ(m_strServer));
    m_remoteUser->setText(ToQ(m_strRemoteUser));
    m_remotePassword->SetPassword(ToQ(m_strRemotePassword));
    m_sharedFolder->setText(ToQ(m_strSharedFolder));
    m_askMode->setCurrentIndex(m_nAskMode);
    m_serverAddress->setText(ToQ(m_strServerAddress));
    m_scanProgram->setText(ToQ(m_strScanProgram));
    m_copyPath->setChecked(m_bCopyPath != 0);
    m_mailSupport->setChecked(m_bMailSupport != 0);
    // Sets the text alone, so a stored profile that is not among the accounts is shown too.
    m_mapiProfile->setEditText(ToQ(m_strMapiProfile));
    m_mapiPassword->SetPassword(ToQ(m_strMapiPassword));
    m_createAppointment->setChecked(m_bCreateAppointment != 0);
    m_showAppointment->setChecked(m_bShowAppointment != 0);
    m_setReminder->setChecked(m_bSetReminder != 0);
    m_minutes->setValue(m_nMinutes);
    m_bMovingData = false;
}

// Goes through its stages in order: check the entries, store the mail account, copy the members
// into the settings, save them, save the calendar file, announce the change, close. Each refusal
// shows its reason and returns before accept, so the dialog stays open with the user's entries.
void COptionenDlg::OnOK()
{
    UpdateData(true);
    // Checked before anything is stored, so that a refused value leaves every setting as it was.
    if (!m_strServerAddress.IsEmpty() && !IsNumericAddress(m_strServerAddress.Str())) {
        QMessageBox::critical(this, ToQ(LoadStr(kTextAppTitle)),
                              QStringLiteral("Die Adresse des LAN-Servers \"%1\" ist keine numerische Netzwerkadresse "
                                             "(z. B. 192.168.1.10). Lassen Sie das Feld leer, damit der Server auf "
                                             "allen Netzwerkschnittstellen antwortet.")
                                  .arg(ToQ(m_strServerAddress)));
        m_serverAddress->setFocus();
        m_serverAddress->selectAll();
        return;
    }
    // The folder is checked only with the network database on, since it is stored only then. The
    // test for empty text comes before the look at the first character. "/srv/share" passes,
    // "share" is refused.
    if (m_bNetwork && !m_strSharedFolder.IsEmpty() && m_strSharedFolder[0] != '/') {
        QMessageBox::critical(this, ToQ(LoadStr(kTextAppTitle)),
                              QStringLiteral("Der gemeinsame Ordner \"%1\" muss mit seinem vollständigen Pfad angegeben "
                                             "werden (beginnend mit \"/\"). Lassen Sie das Feld leer, um den "
                                             "vorgegebenen Ordner zu verwenden.")
                                  .arg(ToQ(m_strSharedFolder)));
        m_sharedFolder->setFocus();
        m_sharedFolder->selectAll();
        return;
    }
    // Read straight from the edit, as UpdateData does not carry it. This trimmed text is both
    // checked here and stored further down.
    const QString calendarFile = m_calendarFile->text().trimmed();
    if (!calendarFile.isEmpty() && !calendarFile.startsWith(QLatin1Char('/'))) {
        QMessageBox::critical(this, ToQ(LoadStr(kTextAppTitle)),
                              QStringLiteral("Die Kalenderdatei \"%1\" muss mit ihrem vollständigen Pfad angegeben "
                                             "werden (beginnend mit \"/\"). Lassen Sie das Feld leer, um die "
                                             "vorgegebene Datei zu verwenden.")
                                  .arg(calendarFile));
        m_calendarFile->setFocus();
        m_calendarFile->selectAll();
        return;
    }
    // Has to run before the settings are touched: when the account is refused, theSettings needs
    // no restoring. With mail support off the panel is not looked at, so half-filled fields do not
    // block OK.
    if (m_bMailSupport && !StoreMailAccount())
        return;

    // What the store holds stays what the program works with when the store refuses the new values.
    const CProgramSettings stored = theSettings;
    SetDatabaseServer(m_strDataSource);
    SetDatabaseUser(m_strUser);
    SetDatabasePassword(m_strPassword);

    theSettings.Remote.Enable = m_bNetwork;
    // With the network database off, the server, login and folder stored earlier are left alone,
    // so they are there again when it is switched back on.
    if (m_bNetwork) {
        // The start reaches the master by this path; the server address is kept beside it.
        SetRemoteDatabase(m_strServer);
        SetRemoteServer(m_strServer);
        SetRemoteUser(m_strRemoteUser);
        SetRemotePassword(m_strRemotePassword);
        SetRemoteLocalLetter(m_strSharedFolder);
        // A negative index means that nothing was selected; the mode stored before then stays.
        if (m_nAskMode >= 0)
            theSettings.Common.AskMode = m_nAskMode;
    } else {
        // Without the network database there is nothing to choose: the mode is fixed to 1, the
        // index that OnNetworkDatabase also selects when the box is cleared.
        theSettings.Common.AskMode = 1;
    }
    theSettings.Common.ServerAddress = m_strServerAddress;

    theSettings.MAPI.Enable = m_bMailSupport;
    bool mailPasswordKept = true;
    // With mail support off, the stored profile and password remain unchanged.
    if (m_bMailSupport) {
        SetMapiProfile(m_strMapiProfile);
        // Without the installation's key the password cannot be stored encrypted, and it is never stored
        // in the clear: the one stored before stays, and the user is told.
        const CString before = theSettings.MAPI.Password;
        SetMapiPassword(m_strMapiPassword);
        // The failure shows in the result: a password was typed, yet the stored one is empty after
        // the call. An empty entry is no failure, as it clears the password on purpose.
        if (!m_strMapiPassword.IsEmpty() && theSettings.MAPI.Password.IsEmpty()) {
            theSettings.MAPI.Password = before;
            mailPasswordKept = false;
        }
    }

    SetScanProgram(m_strScanProgram);
    theSettings.Scan.CopyPath = m_bCopyPath;
    theSettings.Outlook.CreateAppointment = m_bCreateAppointment;
    theSettings.Outlook.ShowAppointment = m_bShowAppointment;
    theSettings.Outlook.SetReminder = m_bSetReminder;
    theSettings.Outlook.MinutesBeforeReminding = m_nMinutes;

    // The dialog stays open with what was typed: the user may try again once the file is mended, or cancel.
    CString problem;
    if (!SaveSettings(&problem)) {
        theSettings = stored;
        ShowSettingsNotSaved(this, problem, QStringLiteral("Die Einstellungen wurden nicht übernommen."));
        return;
    }
    // The calendar file is saved separately, after the other settings. A failure here therefore
    // does not restore the copy: the rest is already in the store, and the message says so.
    if (!SetCalendarFile(ToCString(calendarFile), &problem)) {
        ShowSettingsNotSaved(this, problem,
                             QStringLiteral("Die Kalenderdatei wurde nicht übernommen, alle anderen Einstellungen "
                                            "wurden gespeichert."));
        return;
    }
    // Told only after both saves have succeeded, because the text states that all other settings
    // were taken over.
    if (!mailPasswordKept)
        QMessageBox::warning(this, ToQ(LoadStr(kTextAppTitle)),
                             QStringLiteral("Das EMail-Passwort konnte nicht verschlüsselt gespeichert werden, weil "
                                            "der Schlüssel der Installation (%1) nicht gelesen oder angelegt werden "
                                            "konnte. Das bisherige Passwort bleibt gespeichert; alle anderen "
                                            "Einstellungen wurden übernommen.")
                                 .arg(QString::fromStdString(MapiKeyFilePath())));
    // Sent after the new values are in the store and in theSettings, so a receiver that reads the
    // settings finds the new ones.
    AppEvents().EinstellungenGeaendert();
    accept();
}

// Passes the current data source to the chooser as its starting value and takes the choice back
// only when the chooser was accepted. Cancelling changes neither members nor controls.
void COptionenDlg::OnSelectDataSource()
{
    UpdateData(true);
    CDatenquelleDlg chooser(this);
    chooser.m_strDataSource = m_strDataSource;
    if (chooser.exec() != QDialog::Accepted)
        return;
    m_strDataSource = chooser.m_strDataSource;
    // Data sources keep no password; a user stored with one replaces the typed user, whose password the
    // user may still have to type.
    if (!chooser.m_strUser.IsEmpty())
        m_strUser = chooser.m_strUser;
    UpdateData(false);
}

// Tries the login as typed, without storing it, so the user can test before pressing OK.
void COptionenDlg::OnTestOdbc()
{
    UpdateData(true);
    CSQLDatabase database;
    // The override cursor is a stack in Qt, so each set needs its restore. It is taken back before
    // a message box opens, which would otherwise show the wait cursor.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const short code = database.Connect(CSQLString(m_strDataSource), CSQLString(m_strUser), CSQLString(m_strPassword));
    CSQLErrorInfo record;
    // The error details are fetched before Close, while the failed attempt is still the object's
    // latest state.
    if (code != kResultOk)
        database.LoadDiagnostics(&record);
    database.Close();
    QApplication::restoreOverrideCursor();

    if (code == kResultOk) {
        QMessageBox::information(this, QStringLiteral("Information"), QStringLiteral("Verbindungsversuch erfolgreich!"));
        return;
    }
    // The details are added only if there are any, and they pass through MaskPasswords first,
    // since an error text may repeat parts of the login.
    QString text = QStringLiteral("Verbindungsversuch fehlgeschlagen!");
    if (!record.text.empty())
        text += QStringLiteral("\n\n") + ToQ(MaskPasswords(record.text));
    QMessageBox::critical(this, ToQ(LoadStr(kTextAppTitle)), text);
}

// By the time clicked arrives the box already has its new state, so UpdateData(true) reads the
// value that the enabled states have to follow.
void COptionenDlg::OnCreateAppointment()
{
    UpdateData(true);
    m_showAppointment->setEnabled(m_bCreateAppointment != 0);
    m_setReminder->setEnabled(m_bCreateAppointment != 0);
    m_calendarFile->setEnabled(m_bCreateAppointment != 0);
    EnableMinutesControls(m_bSetReminder != 0);
}

// Greys the minutes along with the reminder box. The number stays in the field and is stored by
// OnOK even while it is greyed.
void COptionenDlg::OnSetReminder()
{
    UpdateData(true);
    EnableMinutesControls(m_bSetReminder != 0);
}

// Switches the profile, account panel, password and hint together. Disabling them does not clear
// them, so switching the box off and on again loses no entry.
void COptionenDlg::OnMailSupport()
{
    UpdateData(true);
    EnableMailControls(m_bMailSupport != 0);
}

// Shows the chosen account in the panel. If no account is found under the name, for instance one
// just typed into the list, the panel keeps its fields, which can then be saved under the new
// name. The password field is not changed.
void COptionenDlg::OnMailProfileChosen(int index)
{
    SMailAccount account;
    std::string problem;
    if (index >= 0 && CMailAccountStore().Find(m_mapiProfile->itemText(index).toStdString(), account, problem))
        m_mailKonto->ShowAccount(account);
}

// Returns true when OnOK may go on. It uses m_strMapiProfile, so UpdateData(true) has to run
// first. An empty panel is accepted without storing an account: the profile name and password
// alone are then kept in the settings.
bool COptionenDlg::StoreMailAccount()
{
    if (m_mailKonto->IsEmpty())
        return true;
    QString reason;
    QWidget* field = nullptr;
    std::string problem;
    // Each way to the message below sets both reason and field, so field is not null when it gets
    // the focus. The assignment in the second condition is intended: Problem returns the widget to
    // correct, or null when the entries are in order, and only then is the account saved.
    if (m_strMapiProfile.IsEmpty()) {
        reason = QStringLiteral("Bitte geben Sie unter 'Profil' einen Namen für das EMail-Konto ein.");
        field = m_mapiProfile;
    } else if (!(field = m_mailKonto->Problem(reason))) {
        if (CMailAccountStore().Save(m_mailKonto->Account(m_strMapiProfile.Str()), problem))
            return true;
        reason = QStringLiteral("Das EMail-Konto konnte nicht gespeichert werden:\n") + QString::fromStdString(problem);
        field = m_mapiProfile;
    }
    QMessageBox::critical(this, ToQ(LoadStr(kTextAppTitle)), reason);
    field->setFocus();
    return false;
}

void COptionenDlg::OnScanProgramChanged()
{
    // Text set by UpdateData(false) is not the user's typing; the members already hold the right
    // values.
    if (m_bMovingData)
        return;
    UpdateData(true);
    m_copyPath->setEnabled(!m_strScanProgram.IsEmpty());
}

void COptionenDlg::OnBrowseScanProgram()
{
    QFileDialog chooser(this, QString(), QString(), QStringLiteral("Programme (*)"));
    chooser.setObjectName("scanProgramChooser");
    chooser.setFileMode(QFileDialog::ExistingFile);
    chooser.setAcceptMode(QFileDialog::AcceptOpen);
    // Programs are the files this user may run; folders stay listed for finding them.
    chooser.setFilter(QDir::AllDirs | QDir::Files | QDir::Executable | QDir::NoDotAndDotDot);
    // Cancelling leaves before any member is touched, so the field keeps its text.
    if (chooser.exec() != QDialog::Accepted || chooser.selectedFiles().isEmpty())
        return;
    // The other fields are read before the chosen program replaces its member, because the call
    // with false writes all of them back.
    UpdateData(true);
    m_strScanProgram = ToCString(QDir::toNativeSeparators(chooser.selectedFiles().first()));
    UpdateData(false);
    // Needed here, because OnScanProgramChanged returns at once while UpdateData moves the data.
    m_copyPath->setEnabled(!m_strScanProgram.IsEmpty());
}

// Reads the typed values first, so that they outlast both LoadSettings and the final
// UpdateData(false). The certificate's login goes into the network fields; the local login follows
// only if the import changed it.
void COptionenDlg::OnImportZertifikat()
{
    UpdateData(true);
    CLodriner importer;
    if (!ChooseAndImportCertificate(this, importer))
        return;

    // The import wrote the store behind the settings: read them again, or OK (or any later save) would
    // write the old login back over the certificate's.
    const CString oldUser = GetDatabaseUser();
    const CString oldPassword = GetDatabasePassword();
    LoadSettings();
    m_strRemoteUser = importer.GetUser();
    m_strRemotePassword = importer.GetPassword();
    // A certificate for the local database changes its login too; the fields follow, since OK stores them.
    if (!(GetDatabaseUser() == oldUser) || !(GetDatabasePassword() == oldPassword)) {
        // Replaced only when the stored login differs from the one held before the reload. If it
        // is the same, a user or password typed but not yet saved stays in the fields.
        m_strUser = GetDatabaseUser();
        m_strPassword = GetDatabasePassword();
    }
    UpdateData(false);
}

// Switching the network database also suggests a start mode: index 2 when it goes on, 1 when it
// goes off. The user may pick another one afterwards while it is on; while it is off the list is
// greyed and OnOK stores 1.
void COptionenDlg::OnNetworkDatabase()
{
    UpdateData(true);
    EnableNetworkControls(m_bNetwork != 0);
    m_nAskMode = m_bNetwork ? 2 : 1;
    m_askMode->setCurrentIndex(m_nAskMode);
}

// Tests what is typed, not what is stored. UpdateData(true) has to come first, since
// TestNetworkDatabase works on the members alone.
void COptionenDlg::OnTestNetzwerk()
{
    UpdateData(true);
    CString reason;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool connected = TestNetworkDatabase(reason);
    QApplication::restoreOverrideCursor();
    if (connected)
        QMessageBox::information(this, QStringLiteral("Erfolg"), QStringLiteral("Der Verbindungsversuch war erfolgreich!"));
    else
        QMessageBox::critical(this, ToQ(LoadStr(kTextAppTitle)),
                              QStringLiteral("Der Verbindungsversuch ist fehlgeschlagen!\n\n") + ToQ(reason));
}

// Returns false with the reason to show, and leaves any message box to its caller. The server text
// is first split into host, port and database name; if that fails, no connection is tried.
bool COptionenDlg::TestNetworkDatabase(CString& reason)
{
    CString host;
    CString database;
    int port = 0;
    if (!ParseRemoteDatabase(m_strServer, &host, &port, &database, &reason))
        return false;
    // Host and database name hold only the characters that ParseRemoteDatabase lets through.
    std::string error;
    if (!TestPostgresConnection(host.Str(), port, database.Str(), m_strRemoteUser.Str(), m_strRemotePassword.Str(),
                                error)) {
        // Masked for the same reason as in OnTestOdbc: the text goes straight into a message box.
        reason = CString(MaskPasswords(error));
        return false;
    }
    return true;
}

// The labels are switched along with their fields, so a whole row looks greyed. m_network itself
// is left out, otherwise the mode could not be switched on again. The list's type is spelled out
// because the controls are of different classes and a plain brace list would not compile.
void COptionenDlg::EnableNetworkControls(bool enable)
{
    for (QWidget* control : std::initializer_list<QWidget*>{m_serverLabel, m_server, m_remoteUserLabel, m_remoteUser,
                                                             m_remotePasswordLabel, m_remotePassword, m_sharedFolderLabel,
                                                             m_sharedFolder, m_askModeLabel,
                                                             m_askMode, m_testNetwork, m_importCertificate})
        control->setEnabled(enable);
}

// m_mailSupport is left out for the same reason as m_network above: it has to stay clickable while
// the rest is greyed.
void COptionenDlg::EnableMailControls(bool enable)
{
    for (QWidget* control :
         std::initializer_list<QWidget*>{m_profileLabel, m_mapiProfile, m_mailKonto, m_mapiPasswordLabel, m_mapiPassword,
                                         m_mailHint})
        control->setEnabled(enable);
}

// Kept apart from the other calendar controls, since the minutes depend on the reminder box as
// well.
void COptionenDlg::EnableMinutesControls(bool enable)
{
    m_minutesLabel->setEnabled(enable);
    m_minutes->setEnabled(enable);
}
