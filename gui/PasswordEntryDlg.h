#pragma once
// CPasswordEntryDlg: the core of every program's password dialog (Kalvor's and Zelvar's CNewPasswordDlg
// derive from it and add their own parts): the fields for the old password, the new one and its
// confirmation, the box under them, OK and "Abbrechen". The caller shows the parts it needs by the flags
// and sets the texts below; the program's dialog acts on the entries in OnEntriesAgree, or its caller
// does after an accepted run.
//
// OK is enabled while there is a new password and, where the confirmation is shown, a confirmation. On
// OK the two must be equal (compared with case), else "Achtung" says so and the dialog stays. The texts
// are the passwords as typed; the fields show one "*" per character. The object may be run again: its
// texts keep the last accepted entries and show them again, ready to be confirmed.
//
// Each run the dialog takes the size its parts and reason need, and opens centred over its parent, or in
// the middle of the screen while the parent is not shown yet.
//
// OK is the default button, so Return in a field confirms as soon as OK is enabled. Object names: "old",
// "new", "confirm" (CPasswordEdit), "oldLabel", "newLabel", "confirmLabel", "mustChange", "ok", "cancel";
// the mismatch notice "ungleichBox"; "reason" for the caller's reason above the fields.
#include "platform/CString.h"

#include <QDialog>

class CPasswordEdit;
class QCheckBox;
class QLabel;
class QPushButton;
class QVBoxLayout;

class CPasswordEntryDlg : public QDialog {
    Q_OBJECT
public:
    explicit CPasswordEntryDlg(QWidget* parent = nullptr);

    int DoModal() { return exec(); }

    // ---- Set by the caller before a run ----
    CString m_strNewLabel;  // text of the new password's label when not empty ("Neues Passwort:")
    CString m_strCaption;   // caption when not empty ("Neues Passwort festlegen")
    CString m_strCheckText; // text of the box when not empty
    bool m_bShowOld = false;
    bool m_bShowMustChange = true;
    bool m_bShowConfirm = true; // also requires the confirmation to equal the new password
    // Why the caller asks, shown above the fields when not empty (the database's reason for refusing a
    // connection, so that a server that is down is not taken for a wrong password). Never a password.
    CString m_strReason;

    // ---- Read by the caller after an accepted run ----
    int m_bMustChange = 1; // the box's state; it starts ticked at every run
    CString m_strConfirm;
    CString m_strNew;
    CString m_strOld;

protected:
    void showEvent(QShowEvent* event) override;

    // Prepares each run from the flags and texts; a program's dialog shows its own parts after calling it.
    virtual void OnInitDialog();
    // The entries are complete and agree: true accepts the dialog. A program's dialog that acts on them
    // itself (and may be refused) answers false to stay open.
    virtual bool OnEntriesAgree() { return true; }

    // fromControls: the fields' texts into the members; else the members into the fields.
    void UpdateData(bool fromControls);
    // OK's rule: a new password, and its confirmation where that is shown.
    bool EntriesComplete() const;
    // The field that takes the focus at the opening and after a refusal.
    CPasswordEdit* FirstField() const;

    // The whole dialog, top to bottom: a program's dialog adds rows above or below the fields.
    QVBoxLayout* m_layout;
    // The caller's reason, at the top; a program's dialog may show its own refusals there.
    QLabel* m_reason;
    // Made in this order, which is the order of the Tab key.
    QLabel* m_oldLabel;
    CPasswordEdit* m_OldEdit;
    QLabel* m_newLabel;
    CPasswordEdit* m_NewEdit;
    QLabel* m_confirmLabel;
    CPasswordEdit* m_ConfirmEdit;
    QCheckBox* m_mustChange;
    QPushButton* m_ok;
    QPushButton* m_cancel;

private:
    void OnChangeEntry();
    void OnOK();

    bool m_bMovingData = false; // the fields are being filled from the members: no change handling
};
