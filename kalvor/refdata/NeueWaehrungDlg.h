#pragma once
// CNeueWaehrungDlg: "Neue Währung eintragen", the name and rate of a new currency, run by CWaehrungDlg's
// "Neu...". "OK" takes both (the rate must be a number, six decimals, no range); "Abbrechen" and Escape
// empty them. It stores nothing itself.
//
// Object names: "waehrung", "kurs", "ok", "abbrechen".
#include "gui/KalvorDialog.h"

#include <QString>

class CNumberEdit;
class QLineEdit;

class CNeueWaehrungDlg : public CKalvorDialog {
    Q_OBJECT
public:
    // The decimals of a rate, here and in the list of currencies.
    static constexpr int kRateDecimals = 6;

    explicit CNeueWaehrungDlg(QWidget* parent = nullptr);

    int DoModal() { return exec(); }

    void reject() override;

    QString m_strName;
    double m_dRate = 0.0;

protected:
    void OnInitDialog() override;

private:
    void OnOK();
    // true: the fields to the members (false when the rate is no number); false: the members to the fields.
    bool UpdateData(bool save);

    QLineEdit* m_name;
    CNumberEdit* m_rate;
};
