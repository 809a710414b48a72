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
#include "gui/KalvorDialog.h"

#include "platform/OleDateTime.h"

#include <QString>

#include <vector>

class QCheckBox;
class QComboBox;
class CDateField;
class QPushButton;

class CAuswertungslistenDlg : public CKalvorDialog {
    Q_OBJECT
public:
    explicit CAuswertungslistenDlg(QWidget* parent = nullptr);
    ~CAuswertungslistenDlg() override;

    int DoModal() { return exec(); }

    // Rebuild the insurer list (narrowed to the product when productId is 1 or more) and the product list
    // (narrowed to the insurer when insurerId is 1 or more). False, after the combination message, when
    // the chosen entry is not among them.
    bool RefillInsurers(int productId, int insurerId);
    bool RefillProducts(int insurerId, int productId);

    // The ids of the current selections; -1 without.
    int InsurerId() const;
    int ProductId() const;

    // Members of the data exchange.
    int m_nVersicherungWahl = 0;
    QString m_strVersicherung;
    int m_nProduktWahl = 0;
    QString m_strProdukt;
    int m_nBeginnWahl = 0;
    COleDateTime m_beginn;
    int m_nEndeWahl = 0;
    COleDateTime m_ende;

    void reject() override;

protected:
    void OnInitDialog() override;

private:
    void UpdateData(bool save);
    void FillInsurers(int productId, int insurerId, bool* found);
    void ShowCombinationError();
    void OnVersicherungWahl();
    void OnProduktWahl();
    void OnSelchangeVersicherung();
    void OnSelchangeProdukt();
    void OnBeginnWahl();
    void OnEndeWahl();
    void OnZeigeListe();

    QCheckBox* m_versicherungWahl = nullptr;
    QComboBox* m_versicherung = nullptr;
    QCheckBox* m_produktWahl = nullptr;
    QComboBox* m_produkt = nullptr;
    QCheckBox* m_beginnWahl = nullptr;
    CDateField* m_beginnFeld = nullptr;
    QCheckBox* m_endeWahl = nullptr;
    CDateField* m_endeFeld = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_zeigeListe = nullptr;

    // Item index to FId and to iSpId, rebuilt with their lists.
    std::vector<int> m_insurerIds;
    std::vector<int> m_productIds;
};
