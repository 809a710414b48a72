#include "zelvar/app/LoginDlg.h"

#include "dblib/DatabaseErrorText.h"
#include "dblib/SQLResultCodes.h"
#include "gui/DialogParts.h"
#include "gui/QtText.h"
#include "platform/WipeSecret.h"
#include "zelvar/app/NewPasswordDlg.h"
#include "zelvar/app/ZelvarGlobals.h"

#include <QListWidget>
#include <QMessageBox>

#include <cstdio>
#include <string>

namespace {

// Zelvar keeps no log of its own: the refusal goes to standard error in one line, where a desktop
// session's journal keeps it, with any password it quotes masked.
void WriteRefusal(const CSQLErrorInfo& record)
{
    std::string text = MaskPasswords(record.text);
    for (char& c : text)
        if (c == '\n' || c == '\r')
            c = ' ';
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    std::fprintf(stderr, "zelvar: Datenbankverbindung abgelehnt (%s): %s\n", record.command.c_str(), text.c_str());
    std::fflush(stderr);
}

} // namespace

CLoginDlg::CLoginDlg(QWidget* parent) : CUserLoginDlg(parent) {}

CSQLDatabaseSec& CLoginDlg::RightsLayer()
{
    return m_sec;
}

std::unique_ptr<CPasswordEntryDlg> CLoginDlg::NewPasswordDialog()
{
    return std::make_unique<CNewPasswordDlg>(this);
}

void CLoginDlg::OnLoggedIn(int pid, const CString& password)
{
    // The password he has now: later logins of this run (a new person) use it.
    m_nPid = pid;
    m_strPassword = password;
    g_nLoginPid = pid;
    g_strLoginPassword = password;
    if (m_openDocument)
        m_openDocument(CString("<!" + std::to_string(pid)));
}

CLoginDlg::~CLoginDlg()
{
    // Zelvar never logs out: the administrator's rights views stay for his other programs. Forgetting
    // him first keeps the layer's close from dropping them.
    m_sec.LogoutKeepingViews();
    m_sec.Close();
    WipeSecret(m_strPassword);
}

int CLoginDlg::exec()
{
    // The connect comes first: a database that cannot be used ends the login before it is ever shown.
    if (!OnInitDialog()) {
        setResult(QDialog::Rejected);
        return QDialog::Rejected;
    }
    return CUserLoginDlg::exec();
}

bool CLoginDlg::OnInitDialog()
{
    ClearUsers();

    for (;;) {
        const short code = m_sec.Connect(CSQLString(theProfile.GetServer()), CSQLString(theProfile.GetUser()),
                                         CSQLString(theProfile.GetPassword()));
        if (code == kResultOk)
            break;
        CSQLErrorInfo record;
        m_sec.LoadDiagnostics(&record);
        // Errors of the driver manager (no such data source, no driver) cannot be cured by a password,
        // nor can a database without the rights tables, which the layer refuses.
        if (code == kResultRefused || record.command.rfind("IM", 0) == 0) {
            WriteRefusal(record); // the administrator finds the file that stood in the way named there too
            ShowNotice(this, "verbindungBox", QMessageBox::Critical, QStringLiteral("Fehler"),
                       QStringLiteral("Es konnte keine Verbindung zur Datenbank hergestellt werden. ")
                           + ToQ(record.text));
            return false;
        }
        // The driver's lines are English and name the server's internals: the prompt gives the German
        // sentence, and whoever has to look into it finds them on standard error.
        WriteRefusal(record);
        if (!AskDatabasePassword(DatabaseErrorSentence(record.text)))
            return false;
    }

    theGroups.Load(theProfile);
    theTables.Load(m_db);
    g_bConnected = 1;
    // The password lands in the file only when it is to be saved; a failed write changes nothing here.
    theProfile.Save();

    if (!m_sec.GetCanChange()) {
        ShowNotice(this, "sicherheitBox", QMessageBox::Critical, QStringLiteral("Achtung"),
                   QStringLiteral("Die Datenbank kann in Ihren Sicherheitseinstellungen nicht geändert werden."));
        return false;
    }

    ListUsers("GID = 1");
    m_UserList->setFocus();
    return true;
}

bool CLoginDlg::AskDatabasePassword(const std::string& reason)
{
    CNewPasswordDlg prompt(this);
    prompt.m_bShowOld = false;
    prompt.m_bShowMustChange = true;
    prompt.m_bShowConfirm = false;
    prompt.m_strCaption = "Datenbankkennwort eingeben";
    prompt.m_strNewLabel = "Passwort:";
    prompt.m_strCheckText = "Kennwort verschlüsselt im Profil speichern";
    // Not every refusal is a wrong password (a server that is down, a user the server does not know): the
    // refusal's German sentence lets the administrator tell, as Kalvor's login does.
    prompt.m_strReason = CString("Die Verbindung zur Datenbank kam nicht zustande:\n") + CString(reason);
    if (prompt.exec() != QDialog::Accepted)
        return false;
    // Kept in the profile in its stored form; Save writes it after a successful connect, and only when
    // the box asks for it.
    theProfile.SetSavePassword(prompt.m_bMustChange != 0);
    theProfile.SetPassword(prompt.m_strNew);
    return true;
}

bool RunLogin(QWidget* parent, const std::function<void(const CString& path)>& openDocument)
{
    CLoginDlg dialog(parent);
    dialog.m_openDocument = openDocument;
    return dialog.exec() == QDialog::Accepted;
}
