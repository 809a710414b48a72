#pragma once
// CWaehrungDlg: "Währung", the currencies with their rate to the euro (CWaehrungService). The main frame
// runs it from Extras "Währung".
//
// Choosing a currency in the list shows its rate (six decimals) and enables "Löschen"; "Übernehmen" is
// shown while the rate in the field differs from the stored one and stores it. "Neu..." asks for a new
// currency in CNeueWaehrungDlg; a cancelled one, one without a name and one whose name a currency bears
// already (whatever the case) are not stored: "Es wurde keine neue Währung übernommen". "Löschen" deletes
// the chosen currency. Currencies without a name are not listed. "OK" and Escape write nothing.
//
// Object names: "waehrungen" (the list), "kurs", "uebernehmen", "neu", "loeschen", "ok"; the box of a
// currency not taken over "keineWaehrungBox".
#include "gui/KalvorDialog.h"

#include <QString>

#include <map>

class CNumberEdit;
class QListWidget;
class QPushButton;

class CWaehrungDlg : public CKalvorDialog {
    Q_OBJECT
public:
    explicit CWaehrungDlg(QWidget* parent = nullptr);

    int DoModal() { return exec(); }

    QString m_strName;          // the chosen currency; empty: none
    double m_dRate = 0.0;       // the field's rate
    double m_dLoadedRate = 0.0; // the chosen currency's stored rate, for the change test

protected:
    void OnInitDialog() override;

private:
    void OnSelchangeCurrency();
    void OnChangeRate();
    void OnApply();
    void OnNew();
    void OnDelete();
    // true: the field to m_dRate (false after a refused number, which has been reported); false: m_dRate
    // to the field.
    bool UpdateData(bool save);
    // Nothing chosen: no selection, no name, rate 0, "Übernehmen" hidden, "Löschen" disabled.
    void ChooseNothing();

    std::map<QString, double> m_rates; // name to stored rate
    QListWidget* m_list;
    CNumberEdit* m_rate;
    QPushButton* m_apply;
    QPushButton* m_new;
    QPushButton* m_delete;
    QPushButton* m_ok;
    bool m_filling = false;
};
