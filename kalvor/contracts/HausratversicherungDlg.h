#pragma once
// CHausratversicherungDlg ("Hausratversicherung"): the household-contents details of one contract, one
// row of table Hausrat: the previous insurance, a refused application and earlier claims, the perils,
// the tariff zone with its base rate and the extensions with their rates per mille, the sum insured, the
// contents premium, three glass covers and the total premium, which goes back to the contract editor.
//
// It keeps its row through the line-dialog frame (LineDetailDlg.h). Beyond the frame:
//   - the total premium is the editor's premium as handed over (the stored total is not shown); the
//     total premium (RecalcPraemie) and the total rate (RecalcBeitragssatz) are recomputed by the
//     clicks and leaves of HausratWerte.h, not on opening;
//   - "Elementarschäden" runs the natural-hazard add-on for the contract (ElementarschadenRun.h); what
//     it stores is added into the total premium. The add-on's premium has no column here: on opening it
//     is read from the contract's add-on row, so that it stays in every recomputation, and a save reads it
//     again under the lock, so that the stored total counts what another workstation stored there since;
//   - typing into a field that only a "Ja" explains sets that "Ja".
//
// Object names: the dialog "HausratversicherungDlg"; its fields as HausratFelder.h names them.
#include "kalvor/contracts/HausratFelder.h"
#include "kalvor/domain/HausratWerte.h"
#include "kalvor/shell/LineDetailDlg.h"

class CHausratversicherungDlg : public CLineDetailDlg {
    Q_OBJECT
public:
    explicit CHausratversicherungDlg(QWidget* parent = nullptr);

    SHausratWerte m_werte;

    // The total premium from the four premiums and the add-on's; the total rate from the six rates. Each
    // takes the fields first and shows the values afterwards.
    void RecalcPraemie();
    void RecalcBeitragssatz();
    void OnElementarschaeden();

protected:
    void DoDataExchange(CDataExchange& dx) override;
    void LoadLine() override;
    void AfterLoad() override;
    void OnOK() override;
    void DerivedStored() override { m_dBeitrag = m_werte.gesamtPraemie; }

private:
    void LoadHausrat();
    // One click or leave on the values (HausratWerte.h); the frame takes the fields before and shows them
    // after.
    void Apply(EHausratEreignis ereignis);
    // A typing handler: sets the "Ja" of its question and clears the "Nein", no other field taken.
    void OnTyping(QLineEdit* edit, QCheckBox* ja, QCheckBox* nein);

    SHausratFelder m_f;
    bool m_bShowing = false;
};
