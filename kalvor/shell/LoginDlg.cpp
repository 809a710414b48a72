#include "kalvor/shell/LoginDlg.h"

#include "dblib/ConnectFailure.h"
#include "dblib/DatabaseErrorText.h"
#include "dblib/SQLResultCodes.h"
#include "gui/DialogParts.h"
#include "gui/QtText.h"
#include "kalvor/data/AppDatabase.h"
#include "kalvor/data/ProgramLog.h"
#include "kalvor/shell/ConnectionValues.h"
#include "kalvor/shell/NewPasswordDlg.h"
#include "kalvor/shell/Settings.h"
#include "kalvor/shell/SettingsNotSavedBox.h"
#include "kalvor/shell/VerbindenDlg.h"

#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// A driver's text can quote a connection string; what reaches the screen never carries a password.
QString DriverText(const CSQLErrorInfo& record)
{
    return ToQ(MaskPasswords(record.text));
}

}  // namespace

CLoginDlg::CLoginDlg(QWidget* parent)
    : CUserLoginDlg(parent)
    , m_eigeneDatenbank(NewDialogButton(this, QStringLiteral("Mit eigener Datenbank verbinden"), "eigeneDatenbank"))
{
    m_eigeneDatenbank->setAutoDefault(false);
    m_eigeneDatenbank->hide();
    connect(m_eigeneDatenbank, &QPushButton::clicked, this, &CLoginDlg::OnEigeneDatenbank);
    // With the other buttons, away from the password field: a click meant for the field must not
    // switch the database. The column keeps the switch's room while it is hidden, and the dialog is wider by
    // it, so that the list and the field stand in the same place whether the switch is offered or not.
    QSizePolicy policy = m_eigeneDatenbank->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    m_eigeneDatenbank->setSizePolicy(policy);
    m_buttons->addWidget(m_eigeneDatenbank);
    const int extra = m_eigeneDatenbank->sizeHint().width() -
                      std::max(m_ok->sizeHint().width(), m_cancel->sizeHint().width());
    resize(width() + std::max(0, extra), height());
}

CSQLDatabaseSec& CLoginDlg::RightsLayer()
{
    return theDatabase;
}

std::unique_ptr<CPasswordEntryDlg> CLoginDlg::NewPasswordDialog()
{
    auto change = std::make_unique<CNewPasswordDlg>(this);
    change->m_strCaption = "Sie müssen Ihr Passwort ändern";
    return change;
}

void CLoginDlg::OnLoggedIn(int pid, const CString& password)
{
    m_nPid = pid;
    m_strLoginPassword = password;
    g_nLoggedInPid = pid;
}

int CLoginDlg::exec()
{
    // The connect comes first, as the window's own initialisation: a data source that cannot be used
    // ends the login before it is ever shown.
    if (!OnInitDialog()) {
        setResult(QDialog::Rejected);
        return QDialog::Rejected;
    }
    return CUserLoginDlg::exec();
}

bool CLoginDlg::OnInitDialog()
{
    CNewPasswordDlg prompt(this);
    ClearUsers();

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
            WriteLogLine("Keine Verbindung zur Datenbank (%s): %s", record.command.c_str(),
                         MaskPasswords(record.text).c_str());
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
        // The driver's lines are English and name the server's internals: the prompt gives the German
        // sentence, and whoever has to look into it finds them in the log.
        WriteLogLine("Datenbankverbindung abgelehnt (%s): %s", record.command.c_str(),
                     MaskPasswords(record.text).c_str());
        if (!AskDatabasePassword(prompt, CString(DatabaseErrorSentence(record.text))))
            return false;
    }

    // A database password entered above reaches the machine store here, once it has proved right.
    if (CString problem; !SaveSettings(&problem))
        ShowSettingsNotSaved(this, problem,
                             QStringLiteral("Kalvor arbeitet weiter; ein hier eingegebenes Datenbankkennwort wird "
                                            "beim nächsten Start erneut erfragt."));

    ListUsers("");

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
    // refusal's German sentence lets the user tell.
    prompt.m_strReason = CString("Die Verbindung zur Datenbank kam nicht zustande:\n") + reason;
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
    CUserLoginDlg::reject();
}
