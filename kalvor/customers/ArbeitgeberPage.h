#pragma once
// CArbeitgeberPage: the tab "Arbeitgeber" of the customer window, the customer's employer: a company
// (Firmen) chosen from the list or typed in, with its names, phone, fax and e-mail, its address (the
// address panel), its contact persons (the contact persons panel) and the employer's bank account (the
// company's row of Arbeitgeber, shared by every customer employed there; Kunden.AgId points to it).
//
// The page saves only when asked: the tab control and the customer document call CheckArbeitgeberEingabe
// and SaveArbeitgeber before the window goes, and the contact-person buttons save before they act. The
// save is one transaction (address, company, employer row, the customer's link): all of it or nothing.
// A company typed in that equals a stored one in every field typed (and its address, when one is typed)
// is that company and is taken as it is stored. Companies and employer rows are shared, so a save
// writes only what the page showed and the user changed, never over values the page did not show; a
// field another workstation changed since the page showed it is left as stored, named in "konfliktBox",
// and the page shows the stored company. The customer's link to the employer row is written only when the
// employer changes, and only over the link the page read when it opened: an employer another workstation
// gave the customer meanwhile stays, is named ("Arbeitgeber") and shown. The save locks the customer's row
// first: a customer deleted meanwhile gets nothing written (no company, employer row or link), and the
// window tells the user and closes (KundeAnderswoGeloescht, "kundeGeloeschtBox"). A company, or its
// address, that another workstation deleted since the page showed it is not made anew: nothing is
// written, the user is told ("firmaGeloeschtBox", "adresseGeloeschtBox"), and a contact-person button
// whose save found that does nothing more.
//
// "Löschen der Arbeitgeber Daten" unlinks this customer from the employer row, and deletes the row
// when no other customer is employed there; the company, its address and its contact persons stay.
//
// Object names: the window "ArbeitgeberPage"; "firmen" (the list), "firma1", "firma2", "telefon", "fax",
// "email", "adressdaten" (frame with the address panel), "ansprechpartner" (frame with the contact
// persons panel), "neuAnsprechpartner", "bearbeitenAnsprechpartner", "loeschenAnsprechpartner",
// "kontonr", "blz", "bank", "arbeitgeberLoeschen". Message boxes "hinweisBox", "konfliktBox",
// "kundeGeloeschtBox", "firmaGeloeschtBox", "adresseGeloeschtBox".
#include "kalvor/data/ArbeitgeberService.h"
#include "kalvor/data/FirmenService.h"
#include "kalvor/shell/KundenPage.h"

class CAdressePanel;
class CAnsprechpartnerPanel;
class CFirmenFelderPanel;
class CRefComboBox;
class QLineEdit;
class QPushButton;

class CArbeitgeberPage : public CKundenPage {
public:
    CArbeitgeberPage() = default;

    // Given by the tab control before the window is made; the employer id is read back after a save.
    int m_nKdId = -1;
    int m_nAgId = -1;

    // Notes whether the page holds a company worth saving (a company text, or a company's address);
    // the bank fields alone do not count. Always true: the page may be left.
    bool CheckArbeitgeberEingabe();
    // Saves the employer when the last check found a company (see the class comment). Afterwards
    // m_nAgId is the customer's employer row.
    void SaveArbeitgeber();

    // Whether a save found the customer deleted at another workstation; SetKundeGone tells the page so
    // from outside. Either way the page saves nothing any more.
    bool IsKundeGone() const { return m_bKundeGone; }
    void SetKundeGone() { m_bKundeGone = true; }

    // The company and its address shown; -1 for none.
    int GetFid() const { return m_nFid; }
    int GetAdresseId() const { return m_nId; }

protected:
    QWidget* OnCreate(QWidget* parent) override;
    void OnInitDialog() override;

private:
    void FillList();
    // Shows the employer row m_nAgId with its company (nothing below 1).
    void ShowArbeitgeber();
    void LoadFirma();
    void ClearArbeitgeber();
    void OnSelchangeFirma(int index);
    void OnNeuerAnsprechpartner();
    void OnAnsprechpartnerBearbeiten();
    void OnAnsprechpartnerLoeschen();
    void OnArbeitgeberLoeschen();
    void EnableButtons(bool enable);
    bool HasContactSelection();
    SFirmendaten Firma() const;
    SArbeitgeber Bank() const;
    void ShowFirma(const SFirmendaten& firma);
    void ShowBank(const SArbeitgeber& bank);

    CFirmenService m_companies;
    CArbeitgeberService m_service;
    int m_nFid = -1;
    int m_nId = -1;
    bool m_bDataEntered = false;
    bool m_bKundeGone = false;
    // The last save found the company or its address deleted at another workstation: the contact-person
    // buttons do nothing for it.
    bool m_bRowGone = false;
    // What the page showed of a company and of an employer row, and which ones (-1: nothing shown):
    // a save compares with it so that it writes only what the user changed.
    int m_nShownFid = -1;
    SFirmendaten m_shownFirma;
    int m_nShownAgId = -1;
    SArbeitgeber m_shownArbeitgeber;
    // Company m_nFid's address link as the page read or last wrote it (0: none, or not read): a save of a
    // company whose values the page never showed links an address only over it.
    int m_nFirmaLinkRead = 0;
    // The customer's link (Kunden.AgId) as read or last written, 0 for none: a save writes the link only
    // when the employer row differs from it.
    int m_nLinkedAgId = 0;

    // The controls, valid while the window exists.
    CRefComboBox* m_firmen = nullptr;
    CFirmenFelderPanel* m_felder = nullptr;
    CAdressePanel* m_adresse = nullptr;
    CAnsprechpartnerPanel* m_ansprechpartner = nullptr;
    QPushButton* m_neuAnsprechpartner = nullptr;
    QPushButton* m_bearbeitenAnsprechpartner = nullptr;
    QPushButton* m_loeschenAnsprechpartner = nullptr;
    QLineEdit* m_kontonr = nullptr;
    QLineEdit* m_blz = nullptr;
    QLineEdit* m_bank = nullptr;
    QPushButton* m_arbeitgeberLoeschen = nullptr;
};
