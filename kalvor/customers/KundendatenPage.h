#pragma once
// CKundendatenPage: the tab "Kundendaten" of the customer window, the customer's master record (a row of
// Kunden) with his person (the person panel, a row of Persadr) and that person's address (the address
// panel, a row of Adressen): customer number, adviser, bank accounts, birthday, customer type, employment
// type, marital status, nationality and profession.
//
// There is no save button. The page saves what the user changed when the tab is left, when the customer
// window closes (SaveOnClose) and, for a new customer, when the tab control has it validated and
// inserted before another tab may be chosen. What counts as changed is what differs from the state the
// page showed after loading or after its last save, so merely opening a customer writes nothing, and an
// edit is saved on every visit of the tab, the customer number alone included. A birthday that is empty
// stays NULL. A person the page loaded is saved into his own row whatever his names become; the address
// is saved under the address panel's sharing rule, with the customer's person as its owner.
//
// A new customer receives his number the moment the page opens; the number goes back to the counter
// when the customer is given up or the window is closed without anything to save. After every save the
// customer's document folder exists below "Dokumente"; when the names or the number changed, the folder
// is renamed with them. A changed number is written also into the copies that the contracts, the
// resubmissions and the outgoing mail keep of it, in the same transaction as the customer row.
//
// Another workstation may edit the same customer meanwhile: the three rows are written through CRowChange
// (only the columns this user changed, compared with what the page read), so its changes of other fields
// stay. A field both changed keeps the other's value; the page then shows the stored customer and names
// those fields in "konfliktBox". A number the other workstation changed stays its, with its copies.
//
// A save of a stored customer first locks his row, so that no other workstation deletes him while his rows
// are written. A save that finds him deleted meanwhile writes nothing of him (neither his person nor his
// address, which the other workstation may have deleted with him) and has the window tell the user and
// close (KundeAnderswoGeloescht). A person or address the page loaded that is gone while the customer is
// still there is not made anew either: the save stores nothing and names the row that is gone.
//
// A visit that finds the database connection lost shows no customer: the page stays disabled under the
// notice "verbindungHinweis", so that nothing empty passes for his data or is typed in over it, and it
// loads the customer once the connection is back.
//
// Object names: the window "KundendatenPage"; "kundennummer", "betreuer", "personendaten" (frame with the
// person panel), "adresse" (frame with the address panel), "kontonr", "blz", "bank", "kontonr2", "blz2",
// "bank2", "geburtstag", "kundenart", "arbeitsverhaeltnis", "familienstand", "nationalitaet", "beruf".
// Message boxes: "kundennameBox", "geburtstagBox", "nummerVergebenBox", "nichtGespeichertBox", "konfliktBox",
// "kundeGeloeschtBox".
#include "gui/RowState.h"
#include "kalvor/data/AdressenService.h"
#include "kalvor/data/KundenService.h"
#include "kalvor/data/PersadrService.h"
#include "kalvor/shell/KundenPage.h"

#include "platform/CString.h"

#include <QString>

#include <string>
#include <utility>
#include <vector>

class CAdressePanel;
class CDateField;
class CPersonPanel;
class CRefComboBox;
class QComboBox;
class QLabel;
class QLineEdit;

class CKundendatenPage : public CKundenPage {
public:
    CKundendatenPage() = default;

    // The customer and his person. Given by the tab control before the window is made (a customer id
    // below 1: a new customer); the page sets both when it inserts the customer.
    int m_nKdId = -1;
    int m_nPid = -1;

    // The checks before a save: 1 = go on (the page may be left or closed), 0 = stay. A missing surname
    // asks "Bitte Kundennamen angeben!": OK stays, Cancel gives the customer up (IsAbandoned; a new
    // customer's number goes back). A birthday that is no date, and a customer number that another
    // customer holds, are refused with their message.
    int ValidateKunde();
    // Writes address, person and customer row in one transaction after a validation that passed.
    // True when they hold what the page shows; false after a failure (shown by the database wrappers,
    // nothing stored) or without a passed validation.
    bool SaveKunde();
    // When the customer window closes or the tab is left: validates and saves what was changed.
    // 1 = may close; 0 = refuse (the user wants to correct something). Runs once per visit of the tab.
    int SaveOnClose();

    // Whether a save found the customer deleted at another workstation; SetKundeGone tells the page so
    // from outside. Either way the page saves nothing any more.
    bool IsKundeGone() const { return m_bKundeGone; }
    void SetKundeGone() { m_bKundeGone = true; }
    // Whether the user gave the customer up in the last validation.
    bool IsAbandoned() const { return m_bAbandoned; }
    // Whether the window shows anything other than what was loaded or last saved.
    bool IsModified() const;
    int GetRowState() const { return m_nRowState; }
    // The customer's names and number as last loaded or saved.
    CString GetVorname() const;
    CString GetNachname() const;
    CString GetKundennummer() const;

protected:
    QWidget* OnCreate(QWidget* parent) override;
    void OnInitDialog() override;
    void OnDestroy() override;

private:
    // Everything the window shows, for telling whether anything changed.
    struct SShown {
        QString kundennummer, kontonr, blz, bank, kontonr2, blz2, bank2, beruf, geburtstag;
        int betreuer = 0, kundenart = 0, arbeitsverhaeltnis = 0, nationalitaet = 0; // list positions
        int familienstand = -1;
        SPerson person;
        SAdresse adresse;
        int adresseId = -1;
        bool operator==(const SShown&) const = default;
    };

    void FillLists();
    void LoadKunde();
    SShown Shown() const;

    bool NumberTakenByOther(const QString& number);
    // The customer's columns as the page shows them, with his person pid.
    SKunde KundeOf(const SShown& shown, int pid) const;
    // Locks the stored customer's row for the caller's transaction; 100 (and m_bKundeGone) when he is gone.
    short LockKunde();
    short InsertKunde(const SKunde& kunde, long* newId);
    short UpdateKunde(const SKunde& kunde);
    short RewriteNumberCopies(const QString& oldNumber, const QString& newNumber);
    void KeepCustomerFolder(const SShown& before, const SShown& now);
    void GiveBackReservedNumber();

    // Row state, flags.
    int m_nRowState = kRowStateNew;
    bool m_bValidated = false;
    bool m_bDone = false;      // SaveOnClose has run for this visit
    bool m_bAbandoned = false;
    // The number reserved for a new customer while it is not yet his: given back when he is given up.
    CString m_strReserved;
    bool m_bProvisional = false; // the reserved number is a provisional one

    // What the window showed after loading or after the last save; and the same before the window
    // existed, for the names and number the document asks for.
    SShown m_loaded;
    // The customer's columns as read from the database (or as the last save stored them), not as the
    // window shows them: a save writes only those that differ from them.
    SKunde m_kundeLoaded;
    // The customer's columns the last save left as another workstation had stored them.
    SEditConflicts m_conflicts;

    // The customer was deleted by another workstation: nothing is saved any more.
    bool m_bKundeGone = false;

    // The visit's reads met a lost connection: the window waits for it to come back.
    bool m_bWaitingForConnection = false;

    // The controls, valid while the window exists.
    QLabel* m_hinweis = nullptr;
    QLineEdit* m_kundennummer = nullptr;
    CRefComboBox* m_betreuer = nullptr;
    CPersonPanel* m_person = nullptr;
    CAdressePanel* m_adresse = nullptr;
    QLineEdit* m_kontonr = nullptr;
    QLineEdit* m_blz = nullptr;
    QLineEdit* m_bank = nullptr;
    QLineEdit* m_kontonr2 = nullptr;
    QLineEdit* m_blz2 = nullptr;
    QLineEdit* m_bank2 = nullptr;
    CDateField* m_geburtstag = nullptr;
    CRefComboBox* m_kundenart = nullptr;
    CRefComboBox* m_arbeitsverhaeltnis = nullptr;
    QComboBox* m_familienstand = nullptr;
    CRefComboBox* m_nationalitaet = nullptr;
    QLineEdit* m_beruf = nullptr;
};
