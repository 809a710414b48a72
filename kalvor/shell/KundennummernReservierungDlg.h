#pragma once
// CKundennummernReservierungDlg: asks how many customer numbers the master reserves for the field copy
// about to be made, and reserves them on theDatabase (connected to the master). It ends with Accepted
// only when the block is reserved; a failure is shown and ends it with Rejected, like "Abbrechen",
// so that no copy is made without its block. A count that is no whole number from 0 to 1000000 is
// refused and the dialog stays open.
//
// Object names: "count" (the edit), "ok", "cancel".
#include "gui/KalvorDialog.h"
#include "kalvor/shell/NumberReservation.h"

#include "platform/CString.h"

class QLineEdit;

class CKundennummernReservierungDlg : public CKalvorDialog {
    Q_OBJECT
public:
    explicit CKundennummernReservierungDlg(QWidget* parent = nullptr);

    int DoModal() { return exec(); }

    // The count shown when the dialog opens; after OK the count typed.
    CString m_strCount;

    // After Accepted: the reserved block.
    const CustomerNumberBlock& Block() const { return m_block; }

protected:
    void OnInitDialog() override;
    bool InitOnEveryShow() const override { return true; }

private:
    void OnOK();

    QLineEdit* m_count;
    CustomerNumberBlock m_block;
};
