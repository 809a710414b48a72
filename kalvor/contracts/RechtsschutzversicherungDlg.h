#pragma once
// CRechtsschutzversicherungDlg ("Rechtsschutzversicherung"): the details of a legal-expenses contract,
// one row of Rechtsschutz: the prior insurance (whether there was one, who cancelled it, its scope,
// company and policy number) and the cover by its clause of the standard conditions (§ 21, § 21a, § 26,
// and § 29 only together with § 26) with the term in years. The line computes no premium.
//
// The answers keep to one of a pair: "Ja"/"Nein" of the prior insurance, "Antragsteller"/"Versicherer"
// of the cancellation (both may be clear). "Nein" empties the prior insurance's texts and clears the
// cancellation. Leaving one of those texts with something in it answers "Ja". The clause boxes choose
// exactly one of § 21, § 21a and § 26; § 29 sets § 26 too and goes with § 21 and § 21a.
//
// Object names: the dialog "RechtsschutzversicherungDlg"; "vorVersicherungJa", "vorVersicherungNein",
// "kuendAntrag", "kuendVers", "versumfang", "versGesell", "kuendversNr", "para21", "para21a", "para26",
// "para29", "laufzeit", and those of the frame (LineDetailDlg.h).
#include "kalvor/shell/LineDetailDlg.h"

class QCheckBox;
class QLineEdit;

class CRechtsschutzversicherungDlg : public CLineDetailDlg {
    Q_OBJECT
public:
    explicit CRechtsschutzversicherungDlg(QWidget* parent = nullptr);

    int m_bVorVersicherungJa = 0;
    int m_bVorVersicherungNein = 0;
    int m_bKuendAntrag = 0;
    int m_bKuendVers = 0;
    QString m_strVersumfang;
    QString m_strVersGesell;
    QString m_strKuendversNr;
    int m_bPara21 = 0;
    int m_bPara21a = 0;
    int m_bPara26 = 0;
    int m_bPara29 = 0;
    QString m_strLaufzeit; // the term as typed; stored as the whole number it begins with, empty as 0

protected:
    void LoadLine() override { LoadRechtsschutz(); }
    short DeleteLine() override { return DeleteRechtsschutz(); }

private:
    void LoadRechtsschutz();
    short DeleteRechtsschutz();

    // "Nein" to the prior insurance: its details and the cancellation are emptied.
    void OnVorVersicherungNein();
    void OnKuendAntrag();
    void OnKuendVers();
    // One clause chosen: the other two main clauses are cleared; § 29 stays only with § 26.
    void OnClause(int* chosen);
    void OnPara29();

    QCheckBox* m_vorVersicherungJa;
    QCheckBox* m_vorVersicherungNein;
    QCheckBox* m_kuendAntrag;
    QCheckBox* m_kuendVers;
    QLineEdit* m_versumfang;
    QLineEdit* m_versGesell;
    QLineEdit* m_kuendversNr;
    QCheckBox* m_para21;
    QCheckBox* m_para21a;
    QCheckBox* m_para26;
    QCheckBox* m_para29;
    QLineEdit* m_laufzeit;
};
