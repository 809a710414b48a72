#pragma once
// CLoginDlg: the login of an administrator, run at the start and at each profile change. Before it shows
// itself it connects the loaded profile's database through the rights layer; while the database refuses
// the connection it asks for the database password (CNewPasswordDlg), giving the refusal's German
// sentence, and tries again; the driver's own lines go to standard error. After the connect it loads the
// groups and the watched tables, writes the profile back, refuses a database whose security settings
// forbid changes, and lists the administrators (group 1). OK checks the chosen administrator's password
// with the layer's Login, makes him choose a new password when his record demands it, and opens his own
// user window.
//
// Accepted: g_nLoginPid and g_strLoginPassword name the administrator and the password he now has.
// Rejected: on "Abbrechen", on "Abbrechen" in the database-password prompt, when the driver manager or
// the rights layer refuses the connection, and on a database that may not be changed (a message says
// why; the dialog is then never shown). g_bConnected is 1 once the connect succeeded.
//
// The dialog's connection serves only the login: when the object ends, the administrator is forgotten
// without dropping his rights views (a Kalvor of the same administrator may read them) and the
// connection is closed. Everything after works on the profile connection.
//
// The user list, the password, the login and the forced change are the shared core's
// (gui/UserLoginDlg.h).
#include "dblib/SQLDatabase.h"
#include "dblib/SQLDatabaseSec.h"
#include "gui/UserLoginDlg.h"
#include "platform/CString.h"

#include <functional>
#include <string>

class CLoginDlg : public CUserLoginDlg {
    Q_OBJECT
public:
    explicit CLoginDlg(QWidget* parent = nullptr);
    ~CLoginDlg() override;

    // Connects and lists the administrators, then runs the dialog; Rejected without showing it when the
    // connect is given up or the database refused.
    int exec() override;

    // Opens a document by its path; the login asks it for "<!" and the pid, the administrator's own user
    // window. Set by the caller before the run; nothing is opened while it is empty.
    std::function<void(const CString& path)> m_openDocument;

    // The pid of the administrator logged in; -1 before.
    int m_nPid = -1;
    // The password with which he finally logged in (after a forced change the new one).
    CString m_strPassword;

protected:
    CSQLDatabaseSec& RightsLayer() override;
    std::unique_ptr<CPasswordEntryDlg> NewPasswordDialog() override;
    void OnLoggedIn(int pid, const CString& password) override;

private:
    // Connects, asking for the database password while the connection is refused, loads what the
    // program needs of the database and fills the list. False when the dialog is to end rejected.
    bool OnInitDialog();
    // Asks for the database password, showing the German sentence of the database's refusal, and keeps it
    // in the profile. False on "Abbrechen".
    bool AskDatabasePassword(const std::string& reason);

    CSQLDatabase m_db;
    CSQLDatabaseSec m_sec{&m_db};
};

// Runs the login over theProfile; true when an administrator logged in. openDocument as
// CLoginDlg::m_openDocument.
bool RunLogin(QWidget* parent, const std::function<void(const CString& path)>& openDocument = {});
