#pragma once
// CNewPasswordDlg: the small password dialog, which its caller sets up by the flags and texts below:
//
//   database password prompt (login)  old hidden, box shown, confirmation hidden, caption
//                                     "Datenbankkennwort eingeben", label "Passwort:", box
//                                     "Kennwort verschlüsselt im Profil speichern"
//   forced change at login            old shown, box hidden, confirmation shown, the defaults' texts
//   a user's password on his page     as that page sets it
//
// The dialog only collects the texts; the caller acts on them after an accepted run. The texts are the
// passwords as typed; the fields show one "*" per character.
//
// OK is the default button. Object names: "old", "new", "confirm" (CPasswordEdit), "oldLabel",
// "newLabel", "confirmLabel", "mustChange", "ok", "abbrechen".
#include "platform/CString.h"

#include <QDialog>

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
    bool m_bShowOld = false;
    bool m_bShowMustChange = true;
    bool m_bShowConfirm = true; // also requires the confirmation to equal the new password
    CString m_strCaption;       // caption when not empty ("Neues Passwort festlegen")
    CString m_strNewLabel;      // text of the new password's label when not empty ("Neues Passwort:")
    CString m_strCheckText;     // text of the check box when not empty

    // ---- Read by the caller after an accepted run ----
    CString m_strNew;
    CString m_strOld;
    CString m_strConfirm;
    int m_bMustChange = 1; // the box's state; it starts ticked at every run

protected:
    void showEvent(QShowEvent* event) override;

private:
    void OnInitDialog();
    // fromControls: the fields' texts into the members; else the members into the fields.
    void UpdateData(bool fromControls);
    void OnChangeEntry();
    void OnOK();

    QLabel* m_oldLabel;
    CPasswordEdit* m_OldEdit;
    QLabel* m_newLabel;
    CPasswordEdit* m_NewEdit;
    QLabel* m_confirmLabel;
    CPasswordEdit* m_ConfirmEdit;
    QCheckBox* m_mustChange;
    QPushButton* m_ok;
    QPushButton* m_cancel;
    bool m_bMovingData = false; // the fields are being filled from the members: no change handling
};
