#pragma once
// CTelefonbuchDlg: "Telefonbuch Personen", the phone numbers and e-mail addresses of every person and
// company in one grid, read from the signed-in user's views (PersTelefon_, Firmenrest_). The main
// frame's button "Telefonbuch" opens it; the correspondence lists open it for one person or company.
//
// Rows: a person (his business phone, fax and e-mail falling back to his company's); for a contact person
// also his company's row with its names and numbers; a company without contact persons, whose phone
// stands in "Tel. Privat". A double click opens the person (address dialog) or, on a row that carries a
// company, the company (company dialog). "EMail" writes one e-mail to the selected rows; it is enabled
// only when e-mail is switched on in the settings and set up on this computer, and the text beside it
// says otherwise why not. The headers "Nachname" and "Vorname" sort.
//
// Object names: "TelefonbuchDlg"; the grid "grid"; the buttons "ok" and "email"; the text "mailHinweis";
// message boxes "hinweisBox", "empfaengerNichtAkzeptiert", "fehlendeEmailAdresse".
#include "gui/SimpleMAPI.h"
#include "kalvor/customers/PersonenFirmenListeDlg.h"

class QLabel;
class QPushButton;

class CTelefonbuchDlg : public CPersonenFirmenListeDlg {
    Q_OBJECT
public:
    enum Column : long {
        kNachname = 0, // Firma1 on a company row
        kVorname,      // Firma2 on a company row
        kNaZuSatz,
        kTelPrivat,
        kTelGesch,
        kFax,
        kHandy,
        kEmail,
        kPid,   // -1 on a company without contact persons
        kFId,
        kKind,  // "P" a person's row, "F" a company's
        kColumns
    };

    explicit CTelefonbuchDlg(QWidget* parent = nullptr);
    ~CTelefonbuchDlg() override;

    // The entry to show first, set before the dialog runs: a person (pid) or, without one, a company
    // (FId); -1 for none.
    int pid = -1;
    int FId = -1;

    void FillTelefonbuch();

protected:
    void OnInitDialog() override;

private:
    // The row of the requested entry; 0 when it is not listed.
    long LocateEntry() const;
    void SortByNachname();
    void SetUpMail();

    void OnDblClickGrid();
    void OnEMail();
    // Asks whether to leave the row out; true for "Ja".
    bool AskSkip(const char* name, const QString& caption, const QString& text);

    QPushButton* m_email;
    QLabel* m_mailHinweis;
    CSimpleMAPI m_mapi;
};
