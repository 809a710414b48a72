#include "kalvor/shell/LoginDlg.h"

#include "dblib/ConnectFailure.h"
#include "dblib/SQLResultCodes.h"
#include "gui/PasswordEdit.h"
#include "gui/QtText.h"
#include "kalvor/data/AppDatabase.h"
#include "kalvor/data/ProgramLog.h"
#include "kalvor/shell/ConnectionValues.h"
#include "kalvor/shell/NewPasswordDlg.h"
#include "kalvor/shell/Settings.h"
#include "kalvor/shell/VerbindenDlg.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QPushButton* Button(QWidget* parent, const char* name, const QString& text)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    return button;
}

// A driver's text can quote a connection string; what reaches the screen never carries a password.
QString DriverText(const CSQLErrorInfo& record)
{
    return ToQ(MaskPasswords(record.text));
}

}  // namespace

CLoginDlg::CLoginDlg(QWidget* parent)
    : QDialog(parent)
    , m_UserList(new QListWidget(this))
    , m_PasswordEdit(new CPasswordEdit(this))
    , m_ok(Button(this, "ok", QStringLiteral("OK")))
    , m_cancel(Button(this, "cancel", QStringLiteral("Abbrechen")))
    , m_eigeneDatenbank(Button(this, "eigeneDatenbank", QStringLiteral("Mit eigener Datenbank verbinden")))
{
    setWindowTitle(QStringLiteral("Bitte melden Sie sich an"));
    m_UserList->setObjectName("userList");
    m_UserList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_PasswordEdit->setObjectName("password");
    m_PasswordEdit->setEnabled(false);
    auto* passwordLabel = new QLabel(QStringLiteral("Passwort:"), this);
    passwordLabel->setObjectName("passwordLabel");
    passwordLabel->setBuddy(m_PasswordEdit);
    m_ok->setDefault(true);
    m_ok->setEnabled(false);
    m_cancel->setAutoDefault(false);
    m_eigeneDatenbank->setAutoDefault(false);
    m_eigeneDatenbank->hide();

    connect(m_UserList, &QListWidget::itemSelectionChanged, this, &CLoginDlg::OnSelchangeUserList);
    connect(m_PasswordEdit, &QLineEdit::textChanged, this, &CLoginDlg::OnChangePassword);
    connect(m_ok, &QPushButton::clicked, this, &CLoginDlg::OnOK);
    connect(m_cancel, &QPushButton::clicked, this, &CLoginDlg::reject);
    connect(m_eigeneDatenbank, &QPushButton::clicked, this, &CLoginDlg::OnEigeneDatenbank);

    auto* password = new QHBoxLayout;
    password->addWidget(passwordLabel);
    password->addWidget(m_PasswordEdit, 1);

    auto* left = new QVBoxLayout;
    left->addWidget(m_UserList, 1);
    left->addLayout(password);

    auto* buttons = new QVBoxLayout;
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    buttons->addStretch();
    // With the other buttons, away from the password field: a click meant for the field must not
    // switch the database.
    buttons->addWidget(m_eigeneDatenbank);

    auto* top = new QHBoxLayout;
    top->addLayout(left, 1);
    top->addLayout(buttons);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    resize(380, 280);
}

int CLoginDlg::exec()
{
    // The connect comes first, as the window's own initialisation: a data source that cannot be used
    // ends the login before it is ever shown.
    if (!OnInitDialog()) {
        setResult(QDialog::Rejected);
        return QDialog::Rejected;
    }
    return QDialog::exec();
}

bool CLoginDlg::OnInitDialog()
{
    CNewPasswordDlg prompt(this);

    m_PidByPosition.RemoveAll();
    m_UserList->clear();
    m_PasswordEdit->clear();
    m_PasswordEdit->setEnabled(false);
    m_ok->setEnabled(false);

    for (;;) {
        const short code = theDatabase.Connect(CSQLString(GetDsnName()), CSQLString(GetConnectUser()),
                                               CSQLString(GetConnectPassword()));
        if (code == kResultOk)
            break;
        CSQLErrorInfo record;
        theDatabase.LoadDiagnostics(&record);
        // Errors of the ODBC layer itself (a data source that does not exist, a missing driver) and a
        // database without the program's tables cannot be cured by a password.
        if (code == kResultRefused || record.command.rfind("IM", 0) == 0) {
            QMessageBox::critical(this, QStringLiteral("Fehler"),
                                  QStringLiteral("Es konnte keine Verbindung zur Datenbank hergestellt werden. ")
                                      + DriverText(record));
            return false;
        }
        // Nor can a server that is not there.
        if (IsServerUnreachable(GetDsnName(), record)) {
            if (!OfferLocalDatabase(record))
                return false;
            continue;
        }
        if (!AskDatabasePassword(prompt, CString(MaskPasswords(record.text))))
            return false;
    }

    // A database password entered above reaches the machine store here, once it has proved right.
    SaveSettings();

    CTable<int, int, CString, CString> users;
    if (theDatabase.ListUsers(&users, "") == kResultOk) {
        for (int i = 0; i < users.GetSize(); ++i) {
            m_UserList->addItem(ToQ(users.GetValueAt(i)));
            m_PidByPosition.Add(m_UserList->count() - 1, users.GetKeyAt(i));
        }
    }

    if (g_bNetworkMode)
        m_eigeneDatenbank->show();
    m_UserList->setFocus();
    return true;
}

bool CLoginDlg::OfferLocalDatabase(const CSQLErrorInfo& record)
{
    // The sentence stands once, above the driver's words, also where the record's text begins with it.
    const QString lead = QString::fromUtf8(kServerUnreachableText);
    QString driverText = DriverText(record);
    if (driverText.startsWith(lead + QLatin1Char('\n')))
        driverText.remove(0, lead.size() + 1);
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Fehler"), lead + QStringLiteral("\n\n") + driverText,
                    QMessageBox::NoButton, this);
    QPushButton* local = nullptr;
    // The network database's workstation has a database of its own to go on with, as the connect
    // dialog offers it; the changes made there do not reach the master.
    if (g_bNetworkMode) {
        box.setInformativeText(QStringLiteral("Sie können mit der lokalen Datenbank weiterarbeiten. Die Änderungen, "
                                              "die Sie dann durchführen, können nicht mit der Hauptdatenbank "
                                              "synchronisiert werden."));
        local = box.addButton(QStringLiteral("Zur lokalen Datenbank verbinden"), QMessageBox::AcceptRole);
        local->setObjectName("local");
    }
    QPushButton* quit = box.addButton(QStringLiteral("Kalvor beenden"), QMessageBox::RejectRole);
    quit->setObjectName("quit");
    box.setDefaultButton(quit);
    box.setEscapeButton(quit);
    box.exec();
    if (!local || box.clickedButton() != local)
        return false;
    UseOwnDatabase();
    return true;
}

bool CLoginDlg::AskDatabasePassword(CNewPasswordDlg& prompt, const CString& reason)
{
    prompt.m_bShowOld = false;
    prompt.m_bShowMustChange = false;
    prompt.m_bShowConfirm = false;
    prompt.m_bShowImport = true;
    prompt.m_strNewLabel = "Passwort:";
    prompt.m_strCaption = "Datenbankkennwort eingeben";
    prompt.m_strCheckText = "Kennwort verschlüsselt im Profil speichern";
    // Not every refusal is a wrong password (a server that is down, a database that is locked): the
    // database's own reason lets the user tell.
    prompt.m_strReason = CString("Die Datenbank hat die Verbindung abgelehnt:\n") + reason;
    if (prompt.exec() != QDialog::Accepted)
        return false;

    // Kept in the settings in the stored form only; SaveSettings writes it after a successful connect.
    if (g_bNetworkMode)
        SetRemotePassword(prompt.m_strNew);
    else
        SetDatabasePassword(prompt.m_strNew);
    SetConnectPassword(prompt.m_strNew);
    // A certificate brings its user along: connect as that user, the one the settings now hold.
    if (prompt.m_bImported)
        SetConnectUser(g_bNetworkMode ? GetRemoteUser() : GetDatabaseUser());
    return true;
}

void CLoginDlg::OnSelchangeUserList()
{
    if (!m_UserList->selectedItems().isEmpty()) {
        m_PasswordEdit->setEnabled(true);
        m_PasswordEdit->setFocus();
    } else {
        m_PasswordEdit->setEnabled(false);
        m_UserList->setFocus();
    }
}

void CLoginDlg::OnChangePassword()
{
    m_ok->setEnabled(!m_PasswordEdit->GetPassword().isEmpty());
}

void CLoginDlg::OnOK()
{
    CString password = ToCString(m_PasswordEdit->GetPassword());
    const QList<QListWidgetItem*> selected = m_UserList->selectedItems();
    if (selected.isEmpty()) {
        m_ok->setEnabled(false);
        return;
    }
    const int position = m_UserList->row(selected.first());
    m_nPid = m_PidByPosition.GetValueAt(m_PidByPosition.IndexOf(position));

    bool mustChange = false;
    if (theDatabase.Login(m_nPid, CSQLString(password), &mustChange, true) != kResultOk) {
        QMessageBox::critical(
            this, QStringLiteral("Anmeldung fehlgeschlagen"),
            QStringLiteral("Sie konnten nicht angemeldet werden. Wahrscheinlich haben Sie ein falsches Passwort eingegeben."));
        m_PasswordEdit->setFocus();
        m_PasswordEdit->selectAll();
        return;
    }

    if (mustChange && !ForcePasswordChange(password)) {
        // The rights layer keeps the user logged in with the change pending, which it refuses every
        // checked operation; another login or Cancel ends that.
        QMessageBox::critical(this, QStringLiteral("Fehler"),
                              QStringLiteral("Sie können sich nur anmelden, wenn Sie Ihr Passwort jetzt ändern."));
        m_UserList->clearSelection();
        m_UserList->setCurrentRow(-1);
        m_PasswordEdit->clear();
        m_PasswordEdit->setEnabled(false);
        m_UserList->setFocus();
        return;
    }

    m_strLoginPassword = password;
    g_nLoggedInPid = m_nPid;
    accept();
}

bool CLoginDlg::ForcePasswordChange(CString& password)
{
    // One object for all attempts, so that a refused entry is shown again for correcting.
    CNewPasswordDlg change(this);
    change.m_strCaption = "Sie müssen Ihr Passwort ändern";
    change.m_bShowOld = true;
    change.m_bShowMustChange = false;
    change.m_bShowConfirm = true;
    change.m_bShowImport = false;
    for (;;) {
        if (change.exec() != QDialog::Accepted)
            return false;
        if (change.m_strNew.Str() == password.Str()) {
            QMessageBox::critical(this, QStringLiteral("Passwort ändern"),
                                  QStringLiteral("Ihr neues Passwort darf nicht Ihrem alten Passwort entsprechen!"));
            continue;
        }
        const short code = theDatabase.ChangePassword(m_nPid, CSQLString(change.m_strOld), CSQLString(change.m_strNew));
        if (code == kResultNoData) {
            QMessageBox::critical(
                this, QStringLiteral("Fehler"),
                QStringLiteral("Ihr Passwort konnte nicht geändert werden. Sie haben ein falsches altes Passwort eingegeben."));
            continue;
        }
        if (code != kResultOk) {
            QMessageBox::critical(this, QStringLiteral("Fehler"),
                                  QStringLiteral("Beim Ändern Ihres Passwortes trat ein Fehler auf."));
            continue;
        }
        password = change.m_strNew;
        return true;
    }
}

void CLoginDlg::UseOwnDatabase()
{
    SetConnectDsn(GetDatabaseServer());
    SetConnectUser(GetDatabaseUser());
    SetConnectPassword(GetDatabasePassword());
    // The connection values now name the local database, and the network flag says so: a password
    // asked for below belongs to the local database, and the frame must not offer the synchronisation
    // or treat the customer numbers as those of a network database.
    g_bNetworkMode = 0;
}

void CLoginDlg::OnEigeneDatenbank()
{
    // The same question as the connect dialog's for the same switch: what is done there does not reach
    // the main database.
    if (!AskWorkOnLocalDatabase(this))
        return;
    UseOwnDatabase();
    if (!OnInitDialog()) {
        reject();
        return;
    }
    m_eigeneDatenbank->hide();
}

void CLoginDlg::reject()
{
    if (theDatabase.GetUID() != -1)
        theDatabase.Logout();
    QDialog::reject();
}
