#pragma once
// CSummenDlg ("Summen"): the totals of the contracts marked in the contract list (annual premiums, sums
// insured, maturity sums), a proposal of a further contract that the user types, and the new totals:
// proposal plus totals. "Addieren", and leaving one of the three totals, works them out; the computed
// figures stay editable. Nothing is stored.
//
// The proposal's amounts lie between 0 and 9999999. The totals and the new totals are only checked to be
// numbers: a broker's contracts together can exceed that range, and a figure the dialog worked out itself
// must never keep "Addieren" or "OK" from working.
//
// Object names: "summeBeitraege", "versicherungssumme", "ablaufsumme" (the totals), "vorschlagBeitrag",
// "vorschlagVersicherungssumme", "vorschlagAblaufsumme", "neuBeitrag", "neuVersicherungssumme",
// "neuAblaufsumme", the buttons "addieren" and "ok".
#include "gui/KalvorDialog.h"

class CDataExchange;
class CNumberEdit;

class CSummenDlg : public CKalvorDialog {
    Q_OBJECT
public:
    explicit CSummenDlg(QWidget* parent = nullptr);

    int DoModal() { return exec(); }

    // "Summen aller ausgewählten Verträge"
    double m_dSummeBeitraege = 0.0;
    double m_dVersicherungssumme = 0.0;
    double m_dAblaufsumme = 0.0;
    // "Neuer Vorschlag"
    double m_dVorschlagBeitrag = 0.0;
    double m_dVorschlagVersicherungssumme = 0.0;
    double m_dVorschlagAblaufsumme = 0.0;
    // "Neue Summe"
    double m_dNeuBeitrag = 0.0;
    double m_dNeuVersicherungssumme = 0.0;
    double m_dNeuAblaufsumme = 0.0;

    // Controls to members; the new totals; members to controls. A field that fails its check is reported
    // and nothing is worked out.
    void OnAddieren();
    // The new totals from the members.
    void CalcSummen();

    // Controls to members (with the checks and their messages) or back; false when a field failed.
    bool UpdateData(bool save = true);

protected:
    void OnInitDialog() override;
    void OnOK();

private:
    void DoDataExchange(CDataExchange& dx);

    CNumberEdit* m_summeBeitraege;
    CNumberEdit* m_versicherungssumme;
    CNumberEdit* m_ablaufsumme;
    CNumberEdit* m_vorschlagBeitrag;
    CNumberEdit* m_vorschlagVersicherungssumme;
    CNumberEdit* m_vorschlagAblaufsumme;
    CNumberEdit* m_neuBeitrag;
    CNumberEdit* m_neuVersicherungssumme;
    CNumberEdit* m_neuAblaufsumme;
};
