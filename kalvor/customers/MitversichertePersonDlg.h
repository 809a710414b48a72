#pragma once
// CMitversichertePersonDlg ("Mitversicherte Person, falls nicht Antragsteller"): the person whom a health
// or life contract covers besides the applicant, one row of Mitversicherte: the person (the person
// panel, a row of Persadr), his address (the address panel, a row of Adressen) and the data the contract
// needs of him: marital status, nationality, employment type (stored as its text), birthday, learned and
// current profession, industry, position and a bank account.
//
// The caller sets the contract (iVtId), the life row (iLbId, -1 for a health contract), the co-insured
// row of a health slot (iMtId, -1 for none), the customer and policy numbers and, for a health slot, the
// person's names; after Accepted it reads iMtId and the names. A life contract's row is found by the
// contract, a health slot's by the contract and iMtId.
//
// "OK" stores address, person and row in one transaction. A save that fails has been shown by the
// database wrappers, stores nothing and leaves the dialog open with what was typed; only a stored row
// closes it with Accepted. A birthday left empty is stored as NULL. A list entry that was loaded is
// written back only when the user chose another, so a stored value that the list no longer offers
// survives a save of the other fields. "Löschen" deletes the co-insured row (not the person, whom other
// rows may use) after asking, and closes with Accepted, iMtId -1 and empty names. "Cancel" writes
// nothing, and takes back a row this run stored while it kept the dialog open. The row's fields are written only where the user changed them; a field another workstation
// changed since the dialog read the row is left as stored, named in "konfliktBox" and shown as stored,
// and the dialog stays open (the rest is stored). A co-insured row, person or address that another
// workstation deleted since the dialog read it is not made anew: nothing is stored, the user is told
// which one is gone, and the dialog stays open. A save first holds the contract's row: for a contract
// another workstation deleted nothing is stored, "hinweisBox" says "Der Vertrag wurde inzwischen
// gelöscht." and the dialog closes (Rejected).
//
// Object names: the dialog "MitversichertePersonDlg"; "versnummer", "kundennr", "personendaten" (frame
// with the person panel), "adresse" (frame with the address panel), "familienstand", "nationalitaet",
// "arbeitsverhaeltnis", "geburtstag", "gelBeruf", "derzBeruf", "branche", "funktion", "konto", "blz",
// "bank", the buttons "ok", "loeschen", "cancel". Message boxes: "geburtstagBox", "loeschenBox",
// "konfliktBox", "geloeschtBox" (the co-insured row is gone), "personGeloeschtBox", "adresseGeloeschtBox",
// "hinweisBox" (the contract is gone).
#include "gui/KalvorDialog.h"
#include "gui/RowState.h"
#include "kalvor/data/MitversicherteService.h"

#include <QString>

class CAdressePanel;
class CDateField;
class CPersonPanel;
class CRefComboBox;
class QComboBox;
class QLineEdit;
class QPushButton;

class CMitversichertePersonDlg : public CKalvorDialog {
    Q_OBJECT
public:
    explicit CMitversichertePersonDlg(QWidget* parent = nullptr);

    // Set by the caller before the run; iMtId and the names are read after Accepted.
    int iVtId = -1;
    int m_nKdId = -1; // the contract's customer
    int iLbId = -1;
    int iMtId = -1;
    QString m_strKundennr;
    QString m_strVersnummer;
    QString m_strVorname;
    QString m_strNamenszusatz;
    QString m_strNachname;

    int DoModal() { return exec(); }

    int GetRowState() const { return m_nRowState; }
    CPersonPanel* PersonPanel() const { return m_person; }
    CAdressePanel* AdressePanel() const { return m_adresse; }

    // "Cancel", Escape and the close button: a row this run stored while the dialog stayed open (a notice
    // the user had to read first) goes again, with its address when nobody else uses it, so that the
    // dialog leaves nothing behind that its caller, told of no row, never links.
    void reject() override;

protected:
    void OnInitDialog() override;

private:
    // Finds the row of the contract (and slot); the row state follows. The row's person, -1 for none.
    int FindRow();
    void LoadPerson(int pid);
    void FillLists();
    void LoadMitversicherte();
    void OnOK();
    void OnLoeschen();
    // The row as the dialog shows it now.
    SMitversicherte Shown() const;

    int m_nRowState = kRowStateNew;
    // The row as it was loaded (or last stored): a save writes only what differs from it.
    SMitversicherte m_loaded;
    int m_nInsertedMtId = -1; // the row this run inserted, until the dialog is accepted
    // The list positions shown after loading: an entry is written only when the user changed it.
    int m_loadedNationalitaet = 0;
    int m_loadedArbeit = -1;
    int m_loadedFamilie = -1;

    QLineEdit* m_versnummer;
    QLineEdit* m_kundennr;
    CPersonPanel* m_person;
    CAdressePanel* m_adresse;
    QComboBox* m_familienstand;
    CRefComboBox* m_nationalitaet;
    QComboBox* m_arbeitsverhaeltnis;
    CDateField* m_geburtstag;
    QLineEdit* m_gelBeruf;
    QLineEdit* m_derzBeruf;
    QLineEdit* m_branche;
    QLineEdit* m_funktion;
    QLineEdit* m_konto;
    QLineEdit* m_blz;
    QLineEdit* m_bank;
    QPushButton* m_loeschen;
};
