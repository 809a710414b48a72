#pragma once
// CAuswertungslistenDlg: "Auswertungslisten", the criteria of the contract evaluation: an insurer, a
// product, contracts beginning on or after a day, contracts ending on or after a day. The insurer and
// product lists narrow each other to the combinations that contracts hold; a combination that none holds
// gives "Die gewählte Kombination der Auswahl ist nicht möglich. Bitte wählen Sie neu ! " and clears
// the criterion just set. "Zeige Liste" (and Escape, and the close box) shows the matching contracts in
// CErgebnisListeDlg; only "OK" closes.
//
// Object names: "AuswertungslistenDlg"; "versicherungWahl", "versicherung", "produktWahl", "produkt",
// "beginnWahl", "beginn", "endeWahl", "ende"; buttons "ok", "zeigeListe"; the combination box
// "kombinationBox".
#include "kalvor/shell/EvaluationCriteriaDlg.h"

#include <QString>

#include <vector>

class QCheckBox;
class QComboBox;

class CAuswertungslistenDlg : public CEvaluationCriteriaDlg {
    Q_OBJECT
public:
    explicit CAuswertungslistenDlg(QWidget* parent = nullptr);
    ~CAuswertungslistenDlg() override;

    // Rebuild the insurer list (narrowed to the product when productId is 1 or more) and the product list
    // (narrowed to the insurer when insurerId is 1 or more). False, after the combination message, when
    // the chosen entry is not among them.
    bool RefillInsurers(int productId, int insurerId);
    bool RefillProducts(int insurerId, int productId);

    // The id of the current product; -1 without (the insurer's: InsurerId).
    int ProductId() const;

    // Members of the data exchange besides the insurer and the dates.
    int m_nProduktWahl = 0;
    QString m_strProdukt;

protected:
    void OnInitDialog() override;
    void UpdateData(bool save) override;
    // "Zeige Liste": the matching contracts; a list closed with OK clears the criteria, the dates stay.
    void ShowList() override;
    void OnVersicherungWahl() override;
    void OnSelchangeVersicherung(int index) override;

private:
    void ShowCombinationError();
    void OnProduktWahl();
    void OnSelchangeProdukt();

    QCheckBox* m_produktWahl = nullptr;
    QComboBox* m_produkt = nullptr;

    // Item index of the product list to iSpId, rebuilt with the list.
    std::vector<int> m_productIds;
};
