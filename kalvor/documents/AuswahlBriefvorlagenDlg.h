#pragma once
// CAuswahlBriefvorlagenDlg: "Auswahl Briefvorlagen", the choice of letter templates after a "Brief / Fax"
// command has written the addressees into the letter-template database (CSelBrief). On opening it
// rebuilds the template register (CSelBriefService) from the files in the installation's folder "Vorlagen" (every "*.doc"
// file, lock files beginning with "~" left out) and lists the register sorted by file name.
//
// Writing the letters from the chosen templates is not available yet: the dialog says so, and "OK" and
// "Abbrechen" only close it. The addressees stay in the letter-template database until the next letter.
//
// Object names: "AuswahlBriefvorlagenDlg"; the grid "grid" (columns: mark, "Dateiname", "Beschreibung",
// the hidden BrId, the folder); the text "notice"; the buttons "ok" and "abbrechen".
#include "gui/KalvorDialog.h"
#include "kalvor/data/SelBriefService.h"

#include "platform/CString.h"

class CFlexGrid;
class QPushButton;

class CAuswahlBriefvorlagenDlg : public CKalvorDialog {
    Q_OBJECT
public:
    explicit CAuswahlBriefvorlagenDlg(QWidget* parent = nullptr);

    int DoModal() { return exec(); }

    // Set by the callers for the outgoing-mail entry of the letter (-1: none).
    int m_nPid = -1;
    int m_nFid = -1;
    int m_nId = -1;
    int m_nWdId = -1;

    CFlexGrid* Grid() const { return m_grid; }

protected:
    void OnInitDialog() override;

private:
    // Registers the template files of the folder; false (after the read-failure box) when the
    // register cannot be written.
    bool RegisterTemplateFiles();
    // Lists the register; false (after the read-failure box) when it cannot be read.
    bool FillGrid();

    CFlexGrid* m_grid;
    QPushButton* m_ok;
    QPushButton* m_abbrechen;
    CSelBriefService m_selBrief;
    CString m_strVorlagenPfad;
    // The register row last listed.
    int m_nBrId = -1;
    long m_nRowCounter = 1;
};
