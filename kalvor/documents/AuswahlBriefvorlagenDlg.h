#pragma once
// CAuswahlBriefvorlagenDlg: "Auswahl Briefvorlagen", the choice of letter templates after a "Brief / Fax"
// command has written the addressees into the letter-template database (CSelBrief).
//
// On opening it brings the template register up to the installation's folder "Vorlagen": every text
// document there ("*.odt"; lock files beginning with "~" left out) gets a row, rows whose file is gone
// are dropped, and the descriptions of the others stay. The register is listed sorted by file name.
//
// A click into the first column of a row marks the template or takes the mark off; the headers
// "Dateiname" and "Beschreibung" sort. "Neu" and "Bearbeiten" open "VORLAGEN" for a new row or the row
// clicked last; "Löschen" deletes the row clicked last (both act only after a click on a row).
//
// OK writes one document per marked template, a letter per addressee (LetterMerge), into the
// installation's folder "Dokumente/Briefe" and opens each. With "Ja" under "Eintragen in den
// Postausgang", the outgoing-mail book gets its entries once a letter has been written: for a
// resubmission (m_nWdId) one from its row, else one per addressee with his customer number. OK without
// a mark says so and keeps the dialog open; a letter that could not be written or opened is named with
// its path. The dialog closes when a letter was written.
//
// Object names: "AuswahlBriefvorlagenDlg"; the grid "grid" (columns: mark, "Dateiname", "Beschreibung",
// the hidden BrId, the folder); the radio buttons "ja", "nein"; the buttons "neu", "bearbeiten",
// "loeschen", "ok", "abbrechen". Message boxes: "keineVorlageBox", "briefFehlerBox".
#include "gui/KalvorDialog.h"
#include "kalvor/documents/LetterMerge.h"
#include "kalvor/documents/SelBrief.h"

#include "platform/CString.h"

class CFlexGrid;
class QPushButton;
class QRadioButton;

class CAuswahlBriefvorlagenDlg : public CKalvorDialog {
    Q_OBJECT
public:
    static constexpr long kMark = 0;
    static constexpr long kDatName = 1;
    static constexpr long kBeschreibung = 2;
    static constexpr long kBrId = 3;
    static constexpr long kPath = 4;

    explicit CAuswahlBriefvorlagenDlg(QWidget* parent = nullptr);

    int DoModal() { return exec(); }

    // Set by the callers for the outgoing-mail entry of the letter (-1: none). OK reads the resubmission
    // and, with it, the address.
    int m_nPid = -1;
    int m_nFid = -1;
    int m_nId = -1;
    int m_nWdId = -1;

    CFlexGrid* Grid() const { return m_grid; }

protected:
    void OnInitDialog() override;
    void accept() override;

private:
    // Brings the register up to the template folder; false (after the failure box) when the register
    // cannot be read or written.
    bool RegisterTemplateFiles();
    // Lists the register; false (after the read-failure box) when it cannot be read.
    bool FillGrid();
    void OnMouseDownGrid();
    void OnClickGrid();
    void OnNeu();
    void OnBearbeiten();
    void OnLoeschen();
    // Opens "VORLAGEN" for the row brId (-1: a new one) and lists the register again after OK.
    void EditVorlage(int brId);
    // The row now clicked last (-1: none); "Bearbeiten" and "Löschen" follow it.
    void SetCurrentVorlage(int brId);
    // The outgoing-mail entries of the letters written to the records.
    void BookPostausgang(const std::vector<BriefDatensatz>& records);

    CFlexGrid* m_grid;
    QRadioButton* m_ja;
    QRadioButton* m_nein;
    QPushButton* m_neu;
    QPushButton* m_bearbeiten;
    QPushButton* m_loeschen;
    QPushButton* m_ok;
    QPushButton* m_abbrechen;
    CSelBrief m_selBrief;
    CString m_strVorlagenPfad;
    // The register row clicked last; -1 until a row is clicked.
    int m_nBrId = -1;
    long m_nRowCounter = 1;
    long m_nMouseCol = 1;
};
