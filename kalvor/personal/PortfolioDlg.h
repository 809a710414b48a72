#pragma once
// CPortfolioDlg ("Portfolio"): the fund portfolio of a unit-linked life contract, its rows of Portfolios:
// which funds (Fonds) the contract invests in and with what share in percent. The life dialog opens it
// (RunPortfolio, LifeSubDialogs.h); every change is stored at once and the grid is filled again, so "OK"
// and Escape only close it.
//
// Choosing a fund in the list offers it with a share for "Übernehmen", which adds a row; a row taken by a
// double click on the grid is changed instead (its key is kept in the grid's hidden third column), with
// the fund chosen in the list since, or its own fund when none was chosen. A new row needs a fund: without
// one the user is asked to choose it and nothing is stored. Once the fund or share changes, "Übernehmen"
// is the dialog's default button: Return presses it. "Löschen" deletes the grid's selected row without
// asking. A header click on the fund column sorts the rows by fund, ascending and descending in turn.
// Shares that add up to more than 100 are reported after every fill; they are stored as typed.
// A write that fails has been reported; what was typed stays for another try. A changed row is saved with
// only what its user changed since the grid was filled: a fund or share that another workstation changed
// meanwhile stays as stored, the user is told which ("konfliktBox") and the grid shows what is stored.
// A contract that is not stored (id below 1) gets no rows: the fund list stays disabled.
//
// Object names: the dialog "PortfolioDlg"; "kundennr", "versnummer", "fondsListe", "fondsName", "anteil",
// "uebernehmen", "grid", "ok", "loeschen"; the boxes "portfolioBox" (the shares' warning) and
// "fondsFehltBox" (no fund chosen).
#include "gui/KalvorDialog.h"
#include "gui/RowState.h"
#include "kalvor/data/PortfoliosService.h"

#include <QString>

#include <map>

class CDataExchange;
class CFlexGrid;
class QComboBox;
class QLineEdit;
class QPushButton;

class CPortfolioDlg : public CKalvorDialog {
    Q_OBJECT
public:
    explicit CPortfolioDlg(QWidget* parent = nullptr);

    int DoModal() { return exec(); }

    int m_nVtId = -1;
    int m_nKdId = -1; // the contract's customer
    QString m_strKundennr;
    QString m_strVersnummer;

    QString m_strFondsName;
    int m_nAnteil = 0;
    int m_nSelectedKey = -1; // iPoId of the row taken by a double click; below 1: none
    int m_nFoId = 0;          // iFoId of the entry chosen in the list
    int m_nRowState = kRowStateNew;
    int m_nFillCount = 0;     // rows read by the last fill plus 1; 0 when none was read

    void FillGrid();

protected:
    void OnInitDialog() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool UpdateData(bool save);
    void TakeQuietly();
    void DoDataExchange(CDataExchange& dx);
    void FillFondsList();
    void MakeApplyDefault();
    void AfterWrite();

    void OnFondsSelChange();
    void OnNameChange();
    void OnAnteilChange();
    void OnUebernehmen();
    void OnLoeschen();
    void OnGridDblClick();
    void OnGridMouseUp();
    void OnGridClick();

    QLineEdit* m_kundennr;
    QLineEdit* m_versnummer;
    QComboBox* m_fondsListe;
    QLineEdit* m_fondsName;
    QLineEdit* m_anteil;
    QPushButton* m_uebernehmen;
    CFlexGrid* m_grid;
    QPushButton* m_ok;
    QPushButton* m_loeschen;

    std::map<int, int> m_listToFonds; // list index -> iFoId
    std::map<int, int> m_fondsToList; // iFoId -> list index
    std::map<int, SPortfolioRow> m_rowsRead; // iPoId -> the row as the last fill read it
};
