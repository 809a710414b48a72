#pragma once
// CProvisionsListeDlg ("Auswahl ProvisionsListe"): the commission records of one adviser settled in a
// period, of one insurer or of all, with the sums of gross, net, paid and open amounts; "Drucken" prints
// the same list as a report.
//
// The opener sets the criteria and runs it; the records are read once, from the user's commission view.
// The sums add the amounts as the grid shows them, in whole cents. The grid starts sorted by insurer; a
// click on the header of "VersicherungsNr" or "Gesellschaft" sorts by its text, of "Abrechnungs Datum"
// by date (at first descending: the records come ascending by date), the other headers do not sort.
//
// "Drucken" has the commission-list report made in the evaluations folder of the installation, and the
// document program print it; without a printer the report goes through the print dialog, which offers a
// PDF file. A report that could not be made is not printed.
//
// Object names: the dialog "ProvisionsListeDlg"; "grid", "betreuer" (disabled), the sums "summeBrutto",
// "summeNetto", "summeAuszahlung", "summeRestBetrag"; the buttons "drucken", "ok". Message box
// "berichtBox" (the report could not be made); the print's own box is "ddePrintErrorBox".
#include "kalvor/shell/EvaluationListDlg.h"

#include "platform/OleDateTime.h"

#include <QString>

class QLineEdit;
class QPushButton;

class CProvisionsListeDlg : public CEvaluationListDlg {
    Q_OBJECT
public:
    // The grid's columns.
    enum Column {
        kVersicherungsNr,
        kGesellschaft,
        kAbrechnungsDatum,
        kBrutto,
        kStornoReserve,
        kNetto,
        kAuszahlung,
        kRestBetrag,
        kKunde,
        kColumns
    };

    explicit CProvisionsListeDlg(QWidget* parent = nullptr);
    ~CProvisionsListeDlg() override;

    // Set by the opener before the run.
    long m_nBeId = -1;       // the adviser; below 1: every adviser
    long m_nFId = -1;        // the insurer; 0 or below: every one
    COleDateTime m_von{};    // the settlement period, both days included
    COleDateTime m_bis{};
    QString m_strBetreuer{}; // the adviser's display text

    // The sums of the last filling.
    double m_dProvBrutto = 0.0;
    double m_dProvNetto = 0.0;
    double m_dAuszahlung = 0.0;
    double m_dRestBetrag = 0.0;

protected:
    void OnInitDialog() override;

private:
    void FillProvisionsListe();
    void OnCompare(long row1, long row2, short* cmp);
    void PrintProvisionsListe();

    QLineEdit* m_betreuer = nullptr;
    QLineEdit* m_summeBrutto = nullptr;
    QLineEdit* m_summeNetto = nullptr;
    QLineEdit* m_summeAuszahlung = nullptr;
    QLineEdit* m_summeRestBetrag = nullptr;
    QPushButton* m_drucken = nullptr;
    QPushButton* m_ok = nullptr;
};
