#pragma once
// CFirmenDlg ("Versicherunggesellschaften"): the companies of table Firmen, the insurers
// (VGkz > 0) or the other companies such as employers (VGkz 0), each with its address (the address
// panel) and its contact persons (the contact persons panel).
//
// The caller may set the mode and a company before running it: a mode of 1 or more lists the insurers
// ("Versicherungsgesellschaften"), a smaller one the other companies ("Firmendaten"); a company id above
// 0 is loaded and shown when the dialog opens. The run returns Accepted after "OK". Edits are stored as
// they happen: a new company as soon as a name field is left, a stored one whenever a field is left, and
// the address with the company when another company is chosen, on "Neu" and when the dialog closes,
// whichever way it closes. A company with neither text nor address is never stored. Another workstation
// may have the same company open: a save writes only the fields this user changed since the company was
// read or last stored; a field the other changed meanwhile is left as stored, named in "konfliktBox",
// and shown as stored.
//
// "Löschen" deletes the company shown, once it is loaded or stored. With contact persons listed it first
// asks whether they go too ("Ja"), stay detached from the company ("Nein") or nothing happens
// ("Abbrechen"); then whether the company really goes. Both answers come before anything is written, and
// the delete is one transaction: anything but "Ja" to the second question leaves the company listed and
// shown. Contact persons who are customers or users are never deleted with a company, only detached; a
// notice names them.
//
// DeleteFirma and DeletePerson need no window: the lists construct the dialog without running it and
// call them.
//
// Object names: the dialog "FirmenDlg"; "firmen" (the list), "firmenGruppe" (its label), "firma1",
// "firma2", "telefon", "fax", "email", "vgkz" (shown for insurers only), "adressdaten" (frame with the
// address panel), "ansprechpartner" (frame with the contact persons panel), the buttons "neu", "ok",
// "neuAnsprechpartner", "bearbeitenAnsprechpartner", "loeschenAnsprechpartner", "loeschen". Message boxes
// "hinweisBox", "ansprechpartnerFrage" (the contact persons' question), "loeschenFrage", "konfliktBox".
#include "gui/KalvorDialog.h"
#include "gui/RowState.h"
#include "kalvor/data/FirmenService.h"

#include <string>
#include <vector>

class CAdressePanel;
class CAnsprechpartnerPanel;
class CFirmenFelderPanel;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class CFirmenDlg : public CKalvorDialog {
    Q_OBJECT
public:
    explicit CFirmenDlg(QWidget* parent = nullptr);
    ~CFirmenDlg() override;

    // Set before the run: > 0 the insurers, otherwise the other companies.
    int m_nMode = -1;
    // The company shown: a value above 0 set before the run is loaded when the dialog opens; -1 = none.
    int FId = -1;
    // The company's address (key of Adressen); -1 = none.
    int m_nId = -1;
    // The kind of the company shown: > 0 insurer, 0 other company.
    int m_nVGkz = 0;

    int DoModal() { return exec(); }

    // Deletes company fid and its address id without asking, with what refers to them, in one transaction
    // (CFirmenService::Delete): all of it or, after a failure, nothing. A failed write has been shown by
    // the database wrappers, a failed read is shown here. 0 when done, else the failure's code.
    short DeleteFirma(int fid, int id);
    // Deletes contact person pid and his address id without asking, in one transaction
    // (CFirmenService::DeletePerson): a customer's person or a user is only detached from his company,
    // and *kept tells so; the address goes only when nobody else uses it. 0 when done, else the failure's
    // code (shown by the database wrappers).
    short DeletePerson(int pid, int id, bool* kept = nullptr);

    int GetRowState() const { return m_nRowState; }

protected:
    void OnInitDialog() override;
    // Stores the company on every way out (OK, Escape, the close box) before the dialog ends.
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FillList();
    void LoadFirma();
    void OnSelchangeCompany(int index);
    void InsertFirma();
    // Writes what the user changed in the company shown (inside StoreFirma's action when called there);
    // fields another workstation changed meanwhile are kept for TellConflicts.
    void UpdateFirma();
    // After the write's action: names the fields not stored and shows the company as stored.
    void TellConflicts();
    // The company shown with its address, in one transaction; false when it was not stored (shown).
    bool StoreFirma();
    void OnKillfocusName();
    void OnKillfocusDetail();
    void OnNew();
    void OnDelete();
    // The company delete of DeleteFirma, its contact persons treated as contacts says.
    short DeleteCompany(int fid, int id, CFirmenService::EContacts contacts, std::vector<std::string>* kept);
    // The form without a company, as "Neu" prepares it.
    void ClearFirma();
    void OnNewContact();
    void OnEditContact();
    void OnRemoveContact();
    void ShowFirma(const SFirmendaten& firma);
    SFirmendaten Shown() const;
    void EnableContactButtons(bool editRemove);
    bool HasContactSelection();

    CFirmenService m_service;
    SFirmendaten m_loaded{};        // the company as read or last stored, for UpdateFirma
    SEditConflicts m_conflicts{};   // of the last writes, until TellConflicts
    bool m_bAdresseGone = false;     // the last write found the address to link deleted meanwhile
    int m_nRowState = kRowStateNew;
    bool m_closing = false;

    QComboBox* m_firmen = nullptr;
    QLabel* m_gruppe = nullptr;
    CFirmenFelderPanel* m_felder = nullptr;
    QLabel* m_vgkzLabel = nullptr;
    QLineEdit* m_vgkz = nullptr;
    CAdressePanel* m_adresse = nullptr;
    CAnsprechpartnerPanel* m_ansprechpartner = nullptr;
    QPushButton* m_neu = nullptr;
    QPushButton* m_loeschen = nullptr;
    QPushButton* m_neuAnsprechpartner = nullptr;
    QPushButton* m_bearbeitenAnsprechpartner = nullptr;
    QPushButton* m_loeschenAnsprechpartner = nullptr;
};
