#pragma once
// CNewPasswordDlg: one modal dialog for entering a password, which its caller sets up in one of three
// forms by the flags and texts below:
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
// The object may be run again: its texts keep the last accepted entries and show them again. The texts
// are the passwords as typed; the fields show one "*" per character.
//
// OK is the default button, so Return in a field confirms as soon as OK is enabled. Object names: "old",
// "new", "confirm" (CPasswordEdit), "oldLabel", "newLabel", "confirmLabel", "reason", "mustChange",
// "import", "ok", "cancel".
#include "platform/CString.h"

#include <QDialog>

#include <functional>

class CPasswordEdit;
class QCheckBox;
class QLabel;
class QPushButton;

class CNewPasswordDlg : public QDialog {
    Q_OBJECT
public:
    explicit CNewPasswordDlg(QWidget* parent = nullptr);

    int DoModal() { return exec(); }

    // ---- Set by the caller before a run ----
    CString m_strNewLabel;  // text of the new password's label when not empty ("Neues Passwort:")
    CString m_strCaption;   // caption when not empty ("Neues Passwort festlegen")
    CString m_strCheckText; // text of the must-change box when not empty
    // Why the caller asks, shown above the fields when not empty (the database's reason for refusing a
    // connection). It must never contain a password.
    CString m_strReason;
    bool m_bShowOld = false;
    bool m_bShowMustChange = true;
    bool m_bShowConfirm = true; // also requires the confirmation to equal the new password
    bool m_bShowImport = false;
    // Run on OK once the entries agree: the caller's use of the passwords (the change itself). An empty
    // answer closes the dialog; any other is the reason why not, and the dialog stays open showing it,
    // with the old password to be typed again.
    std::function<CString(const CString& oldPassword, const CString& newPassword)> m_onOK;

    // ---- Read by the caller after an accepted run ----
    int m_bMustChange = 0; // the box's state; it starts ticked at every run
    CString m_strConfirm;
    CString m_strNew;
    CString m_strOld;
    // A certificate was imported during the run: the settings have been read again (they hold its user
    // and password) and m_strNew is its password.
    bool m_bImported = false;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void OnInitDialog();
    // fromControls: the fields' texts into the members; else the members into the fields.
    void UpdateData(bool fromControls);
    void OnChangeEntry();
    void OnOK();
    void OnImportZertifikat();

    QLabel* m_reason;
    QLabel* m_oldLabel;
    CPasswordEdit* m_OldEdit;
    QLabel* m_newLabel;
    CPasswordEdit* m_NewEdit;
    QLabel* m_confirmLabel;
    CPasswordEdit* m_ConfirmEdit;
    QCheckBox* m_mustChange;
    QPushButton* m_import;
    QPushButton* m_ok;
    QPushButton* m_cancel;
    bool m_bMovingData = false; // the fields are being filled from the members: no change handling
};
