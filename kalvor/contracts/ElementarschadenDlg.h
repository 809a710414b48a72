#pragma once
// CElementarschadenDlg ("Zusatzantrag Elementarschaden-Versicherung"): the natural-hazard add-on of a
// household-contents or residential-building contract, one row of table Elementar per contract. The two
// property dialogs open it through RunElementarschaden (ElementarschadenRun.h) and take its net premium
// ("Beitrag (netto)", typed, nothing computed) into their totals.
//
// It keeps its row through the line-dialog frame (LineDetailDlg.h). Beyond the frame:
//   - for a stored row the stored customer number and property ("Grundstück") win over the opener's, an
//     empty stored one included; the policy number is the opener's;
//   - "bzw. Vers-Schein-Nr:" shows the opener's policy number; it has no column and is not edited;
//   - a new row starts with today as the application date and the start; both dates accept 01.01.1970
//     to 01.01.2100;
//   - each answer pair's click works as ElementarWerte.h says; typing sets no "Ja".
//
// Object names: the dialog "ElementarschadenDlg"; its fields as ElementarFelder.h names them.
#include "kalvor/contracts/ElementarFelder.h"
#include "kalvor/domain/ElementarWerte.h"
#include "kalvor/shell/LineDetailDlg.h"

class CElementarschadenDlg : public CLineDetailDlg {
    Q_OBJECT
public:
    explicit CElementarschadenDlg(QWidget* parent = nullptr);

    SElementarWerte m_werte;
    // The second policy number: the opener's policy number, shown only.
    QString m_strVersnummer2;

    // Whether the last close was "Löschen" that deleted the row.
    bool Deleted() const { return m_bDeleted; }

protected:
    void DoDataExchange(CDataExchange& dx) override;
    void InitNewRow() override;
    void LoadLine() override;
    void OnLoeschen() override;

private:
    void LoadElementar();

    SElementarFelder m_f;
    bool m_bDeleted = false;
};
