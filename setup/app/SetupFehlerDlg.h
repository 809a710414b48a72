#pragma once
// Setup's error box "Kalvor Setup Fehler": the error number and the text of what failed, the system's
// reason and what happens now, both read-only, and "Schliessen".

#include "gui/KalvorDialog.h"

#include "platform/CString.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;

class CSetupFehlerDlg : public CKalvorDialog {
    Q_OBJECT
public:
    explicit CSetupFehlerDlg(QWidget* parent = nullptr);

    // An empty number hides the number's row.
    void SetTexts(const CString& number, const CString& text);

private:
    QLabel* m_numberLabel;
    QLineEdit* m_number;
    QPlainTextEdit* m_text;
};
