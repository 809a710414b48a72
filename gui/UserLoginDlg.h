#pragma once
// CUserLoginDlg: the core of every program's login (Kalvor's and Zelvar's CLoginDlg derive from it and
// connect their own database first): the list of users, the password field, OK and "Abbrechen".
//
// Choosing a user enables the password field; a password enables OK. OK logs the chosen user in through
// the rights layer (RightsLayer()), which also makes his rights views. A refused password says so and
// leaves the user chosen, the password selected for typing again. When the user's record demands a new
// password, the program's password dialog (NewPasswordDialog()) asks for it until the layer takes it or
// the user gives up; given up, the login does not count, the choice is undone and the user is told. A
// login that counts calls OnLoggedIn with the pid and the password he now has, and ends the dialog
// accepted.
//
// OK is the default button, so Return in the password field logs in. Object names: "userList",
// "passwordLabel", "password" (CPasswordEdit), "ok", "cancel"; the notices "anmeldungBox" (wrong
// password), "gleichBox" (new password equal to the old), "aendernBox" (the change failed or was given up).
#include "dblib/SQLString.h"
#include "dblib/Table.h"
#include "platform/CString.h"

#include <QDialog>

#include <memory>

class CPasswordEdit;
class CPasswordEntryDlg;
class CSQLDatabaseSec;
class QListWidget;
class QPushButton;
class QVBoxLayout;

class CUserLoginDlg : public QDialog {
    Q_OBJECT
public:
    explicit CUserLoginDlg(QWidget* parent = nullptr);

    int DoModal() { return exec(); }

protected:
    // The rights layer the users log in to, connected by the program's dialog.
    virtual CSQLDatabaseSec& RightsLayer() = 0;
    // The program's password dialog for the forced change, with the program's texts; the core shows the
    // old password and the confirmation and hides the box.
    virtual std::unique_ptr<CPasswordEntryDlg> NewPasswordDialog() = 0;
    // The user pid has logged in with password (after a forced change the new one); the dialog then ends
    // accepted.
    virtual void OnLoggedIn(int pid, const CString& password) = 0;

    // Empties the list and the field and disables them and OK, before a connect.
    void ClearUsers();
    // Lists the users of the rights layer that meet condition ("" for all), in the layer's order.
    void ListUsers(const CSQLString& condition);

    QListWidget* m_UserList;
    CPasswordEdit* m_PasswordEdit;
    QPushButton* m_ok;
    QPushButton* m_cancel;
    // The buttons' column, for a program's own button below the stretch.
    QVBoxLayout* m_buttons;

private:
    void OnSelchangeUserList();
    void OnChangePassword();
    void OnOK();
    // Runs the forced change until it succeeds; password becomes the new one. False when given up.
    bool ForcePasswordChange(int pid, CString& password);

    CTable<int, int, int, int> m_PidByPosition; // list position -> pid
};
