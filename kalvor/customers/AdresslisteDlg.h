#pragma once
// CAdresslisteDlg: "Adressliste", every person and every company with its postal address in one grid,
// read from the signed-in user's views (Persadrview_, Firmenrest_), so that each user sees what he may
// read. The main frame's button "Adressen" opens it.
//
// Rows: a person with his own address (no company name); the company of a contact person with the
// company's name and address and his names (a contact person with an address of his own has both rows);
// a company without contact persons (pid -1). A person with neither address nor company is not listed.
//
// From the list the user opens a person (address dialog) or a company (company dialog) with a double
// click, creates a private or company address, deletes the selected entry after a question that names
// what goes with it, and marks entries (a click in the first column) to write a letter or fax to them:
// "Brief / Fax" writes one addressee record per marked row into the letter-template database and opens
// the template choice.
//
// A mark belongs to the entry, not to a position in the grid: it follows the row through sorts and
// refills, so a letter always goes to the entries the user marked. The headers "Firma1", "Nachname" and
// "Vorname" sort (ascending, then descending); an ascending sort is applied again after a refill.
//
// Object names: "AdresslisteDlg"; the grid "grid"; the buttons "ok", "neueFirmenAdresse",
// "neuePrivatAdresse", "adresseLoeschen", "briefFax"; message boxes "loeschenFrage", "hinweisBox",
// "fehlerBox".
#include "kalvor/customers/PersonenFirmenListeDlg.h"

#include "platform/CString.h"

class QPushButton;

class CAdresslisteDlg : public CPersonenFirmenListeDlg {
    Q_OBJECT
public:
    // The grid's columns; the last four are hidden.
    enum Column : long {
        kMark = 0,
        kFirma1,
        kFirma2,
        kAnrede,
        kNachname,
        kVorname,
        kNaZuSatz,
        kStrasse,
        kLand,
        kPlz,
        kOrt,
        kAdresseId,
        kPid,
        kFId,
        kKey, // the entry the row shows, which its mark belongs to
        kColumns
    };
    // Back colours (0xBBGGRR) of the columns 0 to 10 of a marked and an unmarked row.
    static constexpr long kMarkedColour = 0x00FFFF;
    static constexpr long kUnmarkedColour = 0xCEFFFF;

    explicit CAdresslisteDlg(QWidget* parent = nullptr);

    // Reads the list again; the marks and an ascending sort stay.
    void RefillAdressliste();

protected:
    void OnInitDialog() override;

private:
    void FillAdressliste();
    void ReapplySort();

    void OnMouseDownGrid(short button, short shift, long x, long y);
    void OnClickGrid();
    void OnDblClickGrid();
    void OnNeueFirmenAdresse();
    void OnNeuePrivatAdresse();
    void OnAdresseLoeschen();
    void OnBriefFax();

    // The deletions behind "Adresse löschen"; true when something may have changed.
    bool DeletePerson(long row);
    bool DeleteFirma(long row);
    // Asks the question of a deletion; true for "Ja".
    bool AskDelete(const QString& text);
    void ShowBox(const char* name, const QString& caption, const QString& text);

    bool IsCompanyRow(long row) const;

    QPushButton* m_neueFirmenAdresse;
    QPushButton* m_neuePrivatAdresse;
    QPushButton* m_adresseLoeschen;
    QPushButton* m_briefFax;

    // The column last pressed with the mouse.
    long m_nMouseCol = kNachname;
    // The last grid row written by the fill (0: none).
    long m_nLastRow = 0;
};
