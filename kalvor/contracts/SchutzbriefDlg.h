#pragma once
// CSchutzbriefDlg ("Schutzbrief"): the details of a breakdown-cover contract, one row of Schutzbrief:
// the standard cover for the cars with the given number plates or the partner cover for the vehicles of
// the applicant or the partner, and the preliminary motor cover granted (own damage, motor accident,
// breakdown) with the day and time from which it holds. The line computes no premium.
//
// The two covers exclude each other: setting one clears the other and empties its text, and leaving one
// of the plates fields (also without typing) chooses its cover. Clearing a box leaves everything else,
// so both may be clear. A new row starts with today as the day and midnight as the time; a stored row
// without a day or time shows them empty and keeps them NULL. The time is typed "hh:mm:ss" (a date in
// front of it is accepted and dropped); only the time of day is stored.
//
// Object names: the dialog "SchutzbriefDlg"; "standard", "kennzSt", "partner", "kennzPa", "fzeug",
// "unfall", "schutzbr", "deckungDat", "deckungZeit", and those of the frame (LineDetailDlg.h).
#include "kalvor/shell/LineDetailDlg.h"

class CDateField;
class QCheckBox;
class QLineEdit;

class CSchutzbriefDlg : public CLineDetailDlg {
    Q_OBJECT
public:
    explicit CSchutzbriefDlg(QWidget* parent = nullptr);

    int m_bStandard = 0;
    QString m_strKennzSt;
    int m_bPartner = 0;
    QString m_strKennzPa;
    int m_bFzeug = 0;
    int m_bUnfall = 0;
    int m_bSchutzbr = 0;
    COleDateTime m_DeckungDat;  // null: no day
    COleDateTime m_DeckungZeit; // the time of day on 30.12.1899; null: no time

protected:
    void InitNewRow() override;
    void LoadLine() override { LoadSchutzbrief(); }
    short DeleteLine() override { return DeleteSchutzbrief(); }

private:
    void LoadSchutzbrief();
    short DeleteSchutzbrief();

    void OnStandard();
    void OnPartner();
    void OnKennzStLeft();
    void OnKennzPaLeft();

    QCheckBox* m_standard;
    QLineEdit* m_kennzSt;
    QCheckBox* m_partner;
    QLineEdit* m_kennzPa;
    QCheckBox* m_fzeug;
    QCheckBox* m_unfall;
    QCheckBox* m_schutzbr;
    CDateField* m_deckungDat;
    QLineEdit* m_deckungZeit;
};
