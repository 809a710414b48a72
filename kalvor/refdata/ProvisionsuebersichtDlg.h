#pragma once
// CProvisionsuebersichtDlg ("Provisionsuebersicht"): the commission records of one adviser, as the user's
// commission view shows them to this user: contract, customer, insurer, kind of insurance, settlement
// date and the net, reserve and open amounts. A double click opens a record in the record dialog, "Neu..."
// makes one there, "Löschen" deletes the row chosen with the mouse since the list was last filled,
// without asking.
//
// The opener sets the adviser (m_nBeId) and runs it; the heading shows his name as the table of advisers
// holds it. The list is read again after every change made from here; it starts sorted by contract
// number. The headers of contract number, customer and insurer sort by their texts, that of the
// settlement date by date; the others do not sort.
//
// Object names: the dialog "ProvisionsuebersichtDlg"; "betreuer" (the heading), "grid", and the buttons
// "neu", "loeschen", "auswertungen", "ok".
#include "gui/KalvorDialog.h"

#include <QString>

class CFlexGrid;
class QLineEdit;

class CProvisionsuebersichtDlg : public CKalvorDialog {
    Q_OBJECT
public:
    // The grid's columns; the last three hold the keys and are hidden.
    enum Column : long {
        kVertragsnummer,
        kKunde,
        kGesellschaft,
        kVersicherungsart,
        kAbgerechnet,
        kProvNetto,
        kStornoReserve,
        kRestBetrag,
        kPvId,
        kVtId,
        kBtId,
        kColumns
    };

    explicit CProvisionsuebersichtDlg(QWidget* parent = nullptr);

    int DoModal() { return exec(); }

    int m_nBeId = -1;         // the adviser, set by the opener; below 1: none
    QString m_strBetreuer{};  // the heading: the adviser's name, read at every filling

    CFlexGrid* Grid() const { return m_grid; }

    // "Auswertungen": the evaluation of the adviser's commissions.
    void OnAuswertungen();

protected:
    void OnInitDialog() override;

private:
    void FillGrid();
    void ResetSort();

    void OnClickGrid();
    void OnDblClickGrid();
    void OnCompare(long row1, long row2, short* cmp);
    void OnNew();
    void OnDelete();

    int RecordOf(long row) const;

    CFlexGrid* m_grid = nullptr;
    QLineEdit* m_heading = nullptr;
    bool m_bRowChosen = false; // a data row was clicked since the last filling
};
