#pragma once
// CAdressauswahlPanel: the choice of the recipient of a letter or a resubmission, as a panel that host
// dialogs place into their own layout. The recipient is a private person ("Privat") or a company
// ("Firma"), optionally with one of the company's persons; the recipient's postal address is shown in an
// address panel ("gewählte Adresse"), where the user may correct it. "Neue Person" and "Neue Firma"
// create what is missing.
//
// What the panel reports is what it shows: a person counts as chosen only while his entry is selected
// in the person list, a company only while its entry is selected in the company list. Switching to
// "Privat" therefore drops the company and the person together with their selections.
//
// The panel writes nothing on its own. The host stores its record with GetPid and GetFid and, when the
// user saves, calls SaveEmpfaengerAdresse, which stores the shown address and links the recipient to
// it; a host that is cancelled writes nothing.
//
// Object names: the panel "AdressauswahlPanel"; the radio buttons "privat" and "firma", the lists
// "personen" and "firmen" with their labels "personenLabel" and "firmenLabel", the frame
// "gewaehlteAdresse" with the address panel in it, the buttons "neuePerson" and "neueFirma".
#include "kalvor/data/AppDatabase.h"
#include "kalvor/data/RowChange.h"

#include <QString>
#include <QWidget>

#include <unordered_map>

class CAdressePanel;
struct SPersonEintrag;
class QComboBox;
class QLabel;
class QRadioButton;

class CAdressauswahlPanel : public QWidget {
    Q_OBJECT
public:
    // Kinds of recipient, as the radio buttons show them.
    static constexpr int kPrivat = 0;
    static constexpr int kFirma = 1;

    // Fills both lists (a failed read is shown, the lists keep what was read) and starts with "Privat"
    // and no recipient.
    explicit CAdressauswahlPanel(QWidget* parent = nullptr, CAppDatabase& db = theDatabase);

    // Shows a stored recipient: the company fid (when > 0) with its address and its persons, pid selected
    // among them; else the private person pid (when > 0) with his address; (-1, -1) clears the choice.
    // A person or company that the lists do not hold is not chosen.
    void SelectEmpfaenger(int pid, int fid);

    // Reads both lists again and shows the chosen recipient in them, as far as they still hold him.
    void FillEmpfaengerListen();

    // The chosen person and company; -1 when none is chosen.
    int GetPid() const { return m_pid; }
    int GetFid() const { return m_fid; }
    // The address the panel shows (a key of Adressen); -1 for none. After SaveEmpfaengerAdresse: the
    // row that was stored.
    int GetId() const;
    bool HasEmpfaenger() const { return m_pid > 0 || m_fid > 0; }
    // kPrivat or kFirma.
    int GetEmpfaengerArt() const { return m_kind; }

    // For the host's save: stores the shown address under the address panel's sharing rule, with the
    // recipient as its owner, and links the recipient to it (the company when one is chosen, else the
    // person), in one transaction that joins the host's when it has one. The link is written only when
    // the address differs from the one the lists read for the recipient, and only over that one: when
    // another workstation gave the recipient another address meanwhile, that stays, no typed address is
    // stored (the check comes first, under a lock on the recipient's row), the panel shows the stored one
    // and "Adresse" is among the conflicts. An empty address leaves the recipient's stored link alone. The
    // fields and the link another workstation changed are added to *conflicts for the host to show after
    // its commit; without conflicts the panel shows them itself. An address the panel loaded (or the row
    // found equal to what it shows) that another workstation deleted meanwhile is neither stored again nor
    // linked: nothing is written, the code is 100 and AdresseGone() is true, for the host to roll back and
    // then tell the user (ShowPersonAdresseGone). 0 when stored; 100 when no recipient is chosen or the
    // address is gone (nothing written); else the code of the failure, which the database wrappers have
    // shown.
    short SaveEmpfaengerAdresse(SEditConflicts* conflicts = nullptr);
    // Whether the last SaveEmpfaengerAdresse found the shown address deleted at another workstation.
    bool AdresseGone() const { return m_adresseGone; }
    // The address row the last SaveEmpfaengerAdresse moved the recipient off (-1: none). It went with that
    // save unless somebody else used it; a host whose entry linked it lets it go once the entry links the
    // new one (CAdressenService::DeleteUnused).
    int LeftAdresseId() const { return m_leftAdresseId; }
    // After the host's rollback: tells the user that the last SaveEmpfaengerAdresse found the recipient
    // (the person or the company) or the shown address deleted at another workstation; else nothing.
    void TellGone(QWidget* parent) const;
    // The sentence TellGone shows; empty when the last save found nothing deleted.
    QString GoneText() const;

    CAdressePanel* AdressePanel() const { return m_adresse; }

private:
    void OnPrivat();
    void OnFirma();
    void OnSelchangeFirma(int index);
    void OnSelchangePerson(int index);
    void OnNeuePerson();
    void OnNeueFirma();

    // Both lists anew from the database, without selection.
    void FillLists();
    // The person list anew with the persons of company fid.
    void FillFirmenPersonen(int fid);
    // Appends a person entry to the person list and records it.
    void AddPerson(const SPersonEintrag& person, int company);
    // Shows the company fid as the recipient, with its address and its persons, and pid selected among
    // them when it is one of them.
    void ShowFirma(int fid, int pid);
    // Selects the entry of pid in the person list; false (and no selection) when the list does not hold it.
    bool SelectPerson(int pid);
    bool SelectFirma(int fid);
    // The radio buttons follow the kind; the company list is open for "Firma" only, the person list for
    // "Privat" and, with "Firma", once a company is chosen.
    void SetKind(int kind);
    // The address the recipient links to as stored (0: none; -1: unknown).
    int StoredLink();
    // The save's end for a recipient deleted at another workstation: nothing committed, the code 100.
    short EmpfaengerGone(int shown);
    template <class Map>
    static int Lookup(const Map& map, int key, int none = -1);

    CAppDatabase& m_db;

    int m_fid = -1;
    int m_pid = -1;
    int m_kind = kPrivat;
    bool m_adresseGone = false; // the last save found the shown address deleted elsewhere
    enum class EEmpfaengerGone { None, Person, Firma };
    int m_leftAdresseId = -1;
    EEmpfaengerGone m_empfaengerGone = EEmpfaengerGone::None; // the last save found the recipient deleted elsewhere

    CAdressePanel* m_adresse = nullptr;
    QRadioButton* m_privat = nullptr;
    QRadioButton* m_firma = nullptr;
    QComboBox* m_personen = nullptr;
    QComboBox* m_firmen = nullptr;
    QLabel* m_personenLabel = nullptr;
    QLabel* m_firmenLabel = nullptr;

    // The entries of the lists as they are filled now.
    std::unordered_map<int, int> m_fidAt;      // company list index -> FId
    std::unordered_map<int, int> m_indexOfFid; // FId -> company list index
    std::unordered_map<int, int> m_pidAt;      // person list index -> pid
    std::unordered_map<int, int> m_indexOfPid; // pid -> person list index
    // What the lists read about their entries.
    std::unordered_map<int, int> m_adresseOfFid; // FId -> address, companies with one
    std::unordered_map<int, int> m_adresseOfPid; // pid -> address, persons with one
    std::unordered_map<int, int> m_firmaOfPid;   // pid -> FId, persons of a company
};
