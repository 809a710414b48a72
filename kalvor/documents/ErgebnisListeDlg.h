#pragma once
// CErgebnisListeDlg: "Ergebnis Liste", the contracts of the evaluation criteria from the signed-in user's
// contract view, one row per contract, ordered by customer number. A click in the first column of a row
// marks it or takes the mark off; the headers "KundenNr", "Nachname", "Produkt" and "Gesellschaft" sort
// (ascending, then descending; "Nachname" starts ascending, so its first click sorts descending).
//
// "Brief / Fax" writes one merge record per marked row into the letter-template database and opens the
// template choice; "Telefon" opens the phone book on the first marked row's person; "Drucken" has the
// contract-list report of the same criteria made in the evaluations folder and printed by the document
// program: it lists exactly the contracts of the screen, marked or not. Without a printer the report goes
// through the print dialog, which offers a PDF file.
//
// Object names: "ErgebnisListeDlg"; the grid "grid"; buttons "ok", "briefFax", "telefon", "drucken";
// message boxes "hinweisBox" (nothing marked), "fehlerBox" (records not written), "berichtBox" (report not
// made); the print's own box is "ddePrintErrorBox".
#include "kalvor/shell/EvaluationListDlg.h"

#include "platform/OleDateTime.h"

class QPushButton;

class CErgebnisListeDlg : public CEvaluationListDlg {
    Q_OBJECT
public:
    enum Column : long {
        kMark = 0,
        kKundenNr,
        kAnrede,
        kNachname,
        kVorname,
        kNaZuSatz,
        kVersicherungsNr,
        kProdukt,
        kGesellschaft,
        kPid,
        kAdresseId,
        kKey, // the contract the row shows, which its mark belongs to
        kColumns
    };
    static constexpr long kMarkedColour = 0x00FFFF;
    static constexpr long kUnmarkedColour = 0xCEFFFF;
    static constexpr const char* kNoData = "Es wurden keine passenden Daten gefunden";

    explicit CErgebnisListeDlg(QWidget* parent = nullptr);

    // Set by the opener: insurer and product (1 or more to narrow), the begin and end days (01.01.1910 and
    // 01.01.2100 when not chosen).
    int FId = -1;
    int iSpId = -1;
    COleDateTime m_beginn;
    COleDateTime m_ende;

    // The number of contract rows of the last fill.
    long FilledRows() const { return m_nFilledRows; }

protected:
    void OnInitDialog() override;

private:
    void FillList();
    void SelectFirstColumn();
    void OnMouseDownGrid(short button, short shift, long x, long y);
    void OnMouseUpGrid(short button, short shift, long x, long y);
    void OnClickGrid();
    void OnBriefFax();
    void OnTelefon();
    void PrintVertragsListe();
    int CellInt(long row, long col) const;

    QPushButton* m_ok;
    QPushButton* m_briefFax;
    QPushButton* m_telefon;
    QPushButton* m_drucken;

    long m_nFilledRows = 0;
    long m_nMouseCol = kKundenNr;
};
