#pragma once
// CNewPasswordDlg: Kalvor's password dialog, the shared core (gui/PasswordEntryDlg.h: fields, enable rule,
// mismatch check, the reason above the fields) with the certificate import below as its own part.
// Its caller sets it up in one of three forms by the flags and texts:
//
//   forced change at login    "Sie müssen Ihr Passwort ändern"   old password and confirmation shown
//   database password prompt  "Datenbankkennwort eingeben"       one field "Passwort:", certificate import
//   change from the menu      "Passwort ändern"                  old password and confirmation shown
//
// The dialog collects the texts; the caller acts on them after an accepted run (storing the database
// password), or on OK through m_onOK (a password change through the rights layer, which may refuse).
// The one exception is the certificate import, which writes the certificate's database user and
// password into the machine store.
//
// Object names besides the core's: "import".
#include "gui/PasswordEntryDlg.h"

#include <functional>

class QLabel;
class QPushButton;

class CNewPasswordDlg : public CPasswordEntryDlg {
    Q_OBJECT
public:
    explicit CNewPasswordDlg(QWidget* parent = nullptr);

    // ---- Set by the caller before a run, besides the core's flags and texts ----
    bool m_bShowImport = false;
    // Run on OK once the entries agree: the caller's use of the passwords (the change itself). An empty
    // answer closes the dialog; any other is the reason why not, and the dialog stays open showing it,
    // with the old password to be typed again.
    std::function<CString(const CString& oldPassword, const CString& newPassword)> m_onOK;

    // ---- Read by the caller after an accepted run ----
    // A certificate was imported during the run: the settings have been read again (they hold its user
    // and password) and m_strNew is its password.
    bool m_bImported = false;

protected:
    void OnInitDialog() override;
    bool OnEntriesAgree() override;

private:
    void OnImportZertifikat();

    QPushButton* m_import;
};
