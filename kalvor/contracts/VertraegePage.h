#pragma once
// CVertraegePage: the tab "Verträge" of the customer window (registered as kVertraegePage). It lists the
// customer's contracts, one row per contract: policy number, product, begin, end, gross premium, annual
// premium (the gross premium times the payments a year; 0 for an unknown payment frequency) and the
// insurer ("Firma1 / Firma2"). Each row keeps its contract's id in a hidden key column, so that sorting
// (a click on the header of the policy number, ascending and descending in turn) keeps it with its row.
//
// A click in the first column marks the row or takes its mark away; marks belong to the contract and
// survive refills. "Summe..." shows the sums of the marked contracts (SummenDlg.h): their annual premiums
// as the list shows them, and the maturity sums and sums insured of their life tariff rows. "Neu..." and a double click open the contract editor;
// "Löschen" deletes the contract of the chosen row with its line rows, without asking, after a click on
// one of its cells outside the first column.
//
// While the database connection is lost the list keeps the rows it shows (a list that had none says that
// the connection is gone), and it reads again once the connection is back.
//
// Object names: the window "VertraegePage", its grid "vertraege", the buttons "neu", "loeschen", "summe".
#include "kalvor/shell/KundenPage.h"

class CFlexGrid;
class QPushButton;

class CVertraegePage : public CKundenPage {
public:
    // Columns of the grid; kKey is hidden.
    enum Column : long { kMark, kNummer, kProdukt, kBeginn, kEnde, kBrutto, kJahr, kGesellschaft, kKey };

    // Given by the tab control before the window is made.
    int m_nKdId = -1;

    void SetKunde(int kdId, int) override { m_nKdId = kdId; }
    void Refresh() override { FillVertragsliste(); }

    void FillVertragsliste();
    CFlexGrid* Grid() const { return m_grid; }

protected:
    QWidget* OnCreate(QWidget* parent) override;
    void OnInitDialog() override;

private:
    void OnNeu();
    void DeleteVertrag();
    void OnSumme();
    void OnClickGrid();
    void OnDblClickGrid();
    // The contract of a grid row; -1 for a row without one.
    int VtIdOfRow(long row) const;
    // Rewrites a row from the stored contract after an edit; false when it could not be read.
    bool RewriteRow(long row, int vtId);

    int m_nSortDirection = 1;
    long m_nMouseCol = 0;
    CFlexGrid* m_grid = nullptr;
    QPushButton* m_loeschen = nullptr;
};
