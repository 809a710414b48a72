#pragma once
// CZusatzVersicherungenDlg ("Zusatz-Versicherungen zur Lebens- / Renten- / oder Risiko-Versicherung"): the
// riders of a life contract, one row of ZusatzVers: the disability rider (premium waiver Bfr and annuity
// Buz, as "Standard BUZ" or "Comfort-BUZ"), the accident-disability rider (UBfr, UBuz) with the accident
// rider (UZV), and a term rider, each with end ages, durations, amounts and a premium. The total of the
// three premiums ("Summe", m_dBeitrag) goes back to the life dialog.
//
// Only the life dialog opens it (RunZusatzVersicherungen, LifeSubDialogs.h), after storing its own row. The
// row is kept as the line dialogs keep theirs (LineDetailDlg.h), except that the customer and policy
// numbers are written by the insert only: an update never touches iVtId, Kundennr or Versnummer.
//
// The total is recomputed when one of the three premiums loses the focus: UZV + term + disability in cents; a
// total typed over it holds until then. It is stored and handed back rounded to cents. "Standard BUZ" and
// "Comfort-BUZ" exclude each other, and either may be cleared. End ages and durations are whole numbers
// from 0 to 999; an emptied one is stored NULL. "Löschen" deletes the row and closes (Deleted()).
//
// Object names: the dialog "ZusatzVersicherungenDlg"; every field by its column (e.g. "StandardBuz",
// "BfrEnde", "UZVBeitrag", "GesamtBeitrag"), and those of the frame (LineDetailDlg.h).
#include "kalvor/shell/LineDetailDlg.h"

#include <array>

class QCheckBox;

class CZusatzVersicherungenDlg : public CLineDetailDlg {
    Q_OBJECT
public:
    explicit CZusatzVersicherungenDlg(QWidget* parent = nullptr);

    // The end ages and durations, in the order of kAgeColumns (as typed: "" is none).
    static constexpr int kAges = 14;
    static const std::array<const char*, kAges> kAgeColumns;
    std::array<QString, kAges> m_strAges;

    int m_bStandardBuz = 0;
    int m_bComfortBuz = 0;
    int m_bLstgDynamik = 0;
    double m_dBuzRente = 0.0;
    double m_dBuzBeitrag = 0.0;
    double m_dUBuzRente = 0.0;
    double m_dUZVSumme = 0.0;
    double m_dUZVBeitrag = 0.0;
    QString m_strRisikoZusatz;
    double m_dRisikoSumme = 0.0;
    double m_dRisikoBeitrag = 0.0;
    // GesamtBeitrag is the frame's premium member m_dBeitrag.

    // Whether "Löschen" deleted the row (the dialog then closed as accepted).
    bool Deleted() const { return m_bDeleted; }

    void CalcGesamtBeitrag();

protected:
    void DoDataExchange(CDataExchange& dx) override;
    void InitNewRow() override;
    void LoadLine() override { LoadZusatzVers(); }
    short DeleteLine() override { return DeleteZusatzVers(); }
    void HoldAsStored() override;

private:
    void LoadZusatzVers();
    short DeleteZusatzVers();

    void OnStandardBuz();
    void OnComfortBuz();

    QCheckBox* m_standardBuz;
    QCheckBox* m_comfortBuz;
    std::array<QLineEdit*, kAges> m_ages{};
    bool m_bDeleted = false;
};
