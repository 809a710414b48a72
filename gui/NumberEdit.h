#pragma once
// CNumberEdit: the edit of amounts in the contract and commission dialogs. It carries a precision
// (decimal places, 2 unless set) and an option flag for the dialogs that read them; the edit itself
// accepts every character like a plain edit: the dialogs check the number when they save. When it is
// left (or Return is pressed), an amount typed in it is shown as the program shows amounts, with its
// precision ("25.000" becomes "25.000,00"), as long as that is the same amount. The owning dialog gives
// it its object name.
#include <QLineEdit>

class CNumberEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit CNumberEdit(QWidget* parent = nullptr);

    void SetPrecision(int precision) { m_precision = precision; }
    int Precision() const { return m_precision; }
    void SetOptionFlag(int option) { m_option = option; }
    int OptionFlag() const { return m_option; }

private:
    void Reformat();

    int m_precision = 2;
    int m_option = 0;
};
