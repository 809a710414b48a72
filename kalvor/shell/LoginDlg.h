#pragma once
// CLoginDlg: the login with which the program starts work, run by the start after the choice of the
// database: the shared core (gui/UserLoginDlg.h: the user list, the password, the login and the forced
// change) on theDatabase. Before it shows itself it connects theDatabase with the connection values;
// while the database refuses the connection it asks for the database password (CNewPasswordDlg), stores
// it in the settings and tries again. It then lists all users.
//
// A server that cannot be reached is no matter of passwords: the user is told so, with the driver's
// text, and may go on with the local database in network mode, or end the program.
//
// Accepted: a user is logged in, g_nLoggedInPid is the user's pid. Rejected: nobody is logged in and the
// start ends; that happens on Cancel, on Cancel in the database-password prompt, and when the data
// source cannot be reached at all or is no database of the program (a message says why; the login is
// then never shown).
//
// Object names besides the core's: "eigeneDatenbank".
#include "dblib/SQLErrorInfo.h"
#include "gui/UserLoginDlg.h"
#include "platform/CString.h"

class CNewPasswordDlg;

class CLoginDlg : public CUserLoginDlg {
    Q_OBJECT
public:
    explicit CLoginDlg(QWidget* parent = nullptr);

    // Connects and lists the users, then runs the dialog; Rejected without showing it when the connect
    // is given up.
    int exec() override;

    // The pid of the user logged in; -1 before.
    int m_nPid = -1;
    // The password with which the user finally logged in (after a forced change the new one); set
    // when the dialog ends accepted.
    CString m_strLoginPassword;

public slots:
    // A user whose password change is still pending is logged out again.
    void reject() override;

protected:
    CSQLDatabaseSec& RightsLayer() override;
    std::unique_ptr<CPasswordEntryDlg> NewPasswordDialog() override;
    void OnLoggedIn(int pid, const CString& password) override;

private:
    // Connects, asking for the database password while the connection is refused, and fills the user
    // list. False when the dialog is to end rejected (the user has been told why).
    bool OnInitDialog();
    // Asks for the database password after a refused connect, stores it and makes it the connection
    // password. The prompt is the same object for every retry of one connect. False on Cancel.
    bool AskDatabasePassword(CNewPasswordDlg& prompt, const CString& reason);
    // Says that the database server cannot be reached, with the driver's text, and offers what the
    // database choice offers: in network mode the local database (the connection values then name it,
    // true), and ending the program (false).
    bool OfferLocalDatabase(const CSQLErrorInfo& record);
    // Makes the connection values name the local database.
    void UseOwnDatabase();
    void OnEigeneDatenbank();

    QPushButton* m_eigeneDatenbank;
};
