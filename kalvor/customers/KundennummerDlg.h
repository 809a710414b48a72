#pragma once
// CKundennummerDlg: "Kundennummer", where the user sets the last customer number handed out (the counter
// of Sys_Kundennummer). The main frame runs it from Extras "Kunden&nummer".
//
// The field "Letzte vergebene Kundennummer" shows the counter; "Maximal zu vergebende Kundennummer"
// (the end of the block last reserved for a field copy) is shown, read-only, only on the master reached
// over the network, and hidden elsewhere.
//
// The counter never goes back: a number below 1 or below the one read at the opening is refused with a
// message, and "OK" then writes nothing and leaves the dialog open; the write itself is refused as well
// when another workstation has handed out a higher number meanwhile. "OK" writes only the counter: the
// block end cannot be edited here, and writing it back would undo a reservation made meanwhile. When
// the counter cannot be read, "OK" stays disabled, so the empty fields are never written as zeros.
//
// Object names: "kundennummer" (1005), "kundenMax" (1006), "labelKundennummer", "labelKundenMax",
// "ok", "cancel"; the message boxes: "valueErrorBox" and "lowerNumberBox".
#include "gui/KalvorDialog.h"

#include "platform/CString.h"

class QLabel;
class QLineEdit;
class QPushButton;

class CKundennummerDlg : public CKalvorDialog {
    Q_OBJECT
public:
    explicit CKundennummerDlg(QWidget* parent = nullptr);

    int DoModal() { return exec(); }

    // The texts of the two fields.
    CString m_strKundennummer;
    CString m_strKundenMax;
    // The values read when the dialog opened.
    int m_nKundennummer = 0;
    int m_nKundenMax = 0;

protected:
    // Reads the counter, fills the fields and shows or hides the block end.
    void OnInitDialog() override;

private:
    // Leaving the counter field: says at once what "OK" would refuse.
    void OnKillFocusKundennummer();
    void OnOK();

    // true: fields to texts; false: texts to fields.
    void UpdateData(bool save);
    // Whether value may be written; otherwise the message is shown (and a lower number put back).
    bool CheckValue(int value);
    void ShowValueError();
    void ShowLowerNumber();

    QLabel* m_labelKundennummer;
    QLineEdit* m_editKundennummer;
    QLabel* m_labelKundenMax;
    QLineEdit* m_editKundenMax;
    QPushButton* m_ok;
    QPushButton* m_cancel;
    bool m_bChecking = false;
};
