#pragma once
// CPersonPanel: one person (salutation, first and last name, name suffix, phones, fax, e-mail) as a
// panel that host windows place into a frame of their own ("Personendaten"). The four name fields
// complete from the stored names while the user types; when a name field is left and the panel holds
// no identified person yet, it looks the person up by name and fills the empty fields from the row.
//
// Identity: a person the host loaded (LoadPerson, SetPid) is saved into his own row whatever his names
// become, so renaming him never creates a second row nor touches a namesake. Only a person who is not
// stored yet is looked up by name, and a person the panel found that way is looked up again on saving,
// so that changing the names after the lookup makes a new person instead of renaming the one found.
// A value typed before the lookup over one that person has stored never replaces it (TellKeptFields).
// Hosts save with SavePerson and then read GetPid().
//
// Another workstation may change the same person meanwhile: a person the panel has read is saved with
// only the fields its user changed since (CPersadrService::Update with the row as read), and a field the
// other workstation changed too is left as stored, shown as stored, and listed in Conflicts() for the
// host to tell its user.
//
// Object names: the panel "PersonPanel"; its edits "anrede", "vorname", "namenszusatz", "nachname",
// "telefonPriv", "telefonGesch", "handy", "fax", "eMail".
#include "kalvor/data/PersadrService.h"

#include <QWidget>

class CAutoCompleteEdit;
class QLineEdit;

class CPersonPanel : public QWidget {
    Q_OBJECT
public:
    // Reads the names of every stored person for the suggestions (a failed read is shown, the panel
    // goes on without them).
    explicit CPersonPanel(QWidget* parent = nullptr, CAppDatabase& db = theDatabase);

    // Makes pid the host's person and fills the fields that are still empty from his row, so loading
    // into a cleared panel shows him and loading after typing only adds what is missing. adresseId is the
    // address his row links to as the host read it to show it (0: none; -1: not read, the panel reads it):
    // a save writes the link only when it becomes another, and leaves another workstation's link alone.
    void LoadPerson(int pid, int adresseId = -1);
    // Saves the fields: into the host's person when there is one, else into the stored person with the
    // same names, else as a new person (nothing without a last name). The pid is then the saved person's.
    // adresseId > 0 links the person to that address; otherwise a stored link stays and a new person
    // has none. 0 when saved; 100 when there was nothing to save, the row is gone or the address to link
    // was deleted meanwhile (AdresseGone; nothing written); else the failed write's code (reported by the
    // database wrappers).
    short SavePerson(int adresseId = -1);
    // Whether the last save wrote nothing because the address it was to link the person to was deleted
    // at another workstation meanwhile.
    bool AdresseGone() const { return m_adresseGone; }

    // The single steps of a save, for hosts that need them apart; they link the panel's address id.
    // Writes the fields (and the address id when > 0) into row pid.
    short UpdatePerson(int pid);
    // Inserts the fields as a new person when Nachname is filled; the new key becomes the pid.
    short InsertPerson();
    // pid and address id := those of the stored person with the same names, or -1 and -1.
    void FindPerson();
    // Detaches and deletes person pid (CPersadrService::Delete) without asking; the pid becomes -1 when
    // the person was deleted.
    short DeletePerson(int pid);

    // Empties the nine fields; the ids stay.
    void ClearPerson();
    // Whether the user has changed a field, by typing or by a completion from a stored person.
    bool IsModified() const { return m_modified; }
    // The fields the last save left as another workstation had stored them (empty: none).
    const SEditConflicts& Conflicts() const { return m_conflicts; }
    // A person found by his names (at the last save, or when a name field was left after the user had typed
    // into other fields) keeps the stored values the user never saw: the fields where he had typed another
    // are shown to him in a box on parent, for the host to call once the save's transaction has ended.
    // Whether there were such fields (the host then stays open to show them).
    bool TellKeptFields(QWidget* parent) const;
    // Whether the last save left the address link as another workstation had stored it: the address id
    // is then the stored link, for the host to show that address.
    bool LinkConflicted() const;
    // The address row the last save moved the person off (-1: none), for the host to let it go once
    // nothing it stores links it any more (CAdressenService::DeleteUnused).
    int LeftAdresseId() const { return m_leftAdresseId; }
    // For a host whose action was rolled back after the save: the row counts as read before that save
    // again, so that the next save writes the fields once more.
    void UndoSave();

    int GetPid() const { return m_pid; }
    // Whether the pid came from a lookup by name rather than from the host.
    bool FoundByName() const { return m_foundByName; }
    // Makes pid the host's person without reading him (the row last read or stored stays the one a save
    // compares with when it is his).
    void SetPid(int pid);
    int GetAdresseId() const { return m_adresseId; }
    void SetAdresseId(int id) { m_adresseId = id; }
    // The fields as shown.
    SPerson Person() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Fills the empty fields from row pid, whose address link was read as adresseId; a failed read is
    // shown. Whether the row was read.
    bool FillEmptyFields(int pid, int adresseId);
    void ShowPerson(const SPerson& person);
    void OnKillFocusName(QLineEdit* edit);

    CPersadrService m_service;
    CAutoCompleteEdit* m_anrede;
    CAutoCompleteEdit* m_vorname;
    CAutoCompleteEdit* m_namenszusatz;
    CAutoCompleteEdit* m_nachname;
    QLineEdit* m_telefonPriv;
    QLineEdit* m_telefonGesch;
    QLineEdit* m_handy;
    QLineEdit* m_fax;
    QLineEdit* m_eMail;

    int m_adresseId = -1;
    int m_pid = -1;
    // The person's row as the panel last read or stored it, and whose it is (-1: none read).
    SPerson m_loaded{};
    int m_loadedPid = -1;
    // The address link of that row as read or stored (0: none; -1: not known).
    int m_loadedAdresseId = -1;
    SPerson m_loadedBeforeSave{};
    int m_loadedPidBeforeSave = -1;
    int m_loadedAdresseIdBeforeSave = -1;
    int m_leftAdresseId = -1;
    bool m_adresseGone = false;
    SEditConflicts m_conflicts{};
    std::vector<std::string> m_keptFields{}; // labels of typed fields that kept a found person's stored value
    // Fields of the person found when a name field was left whose stored value the user never saw: he had
    // typed another before the lookup, and that stayed on the screen.
    std::vector<std::string SPerson::*> m_unseenStored{};
    bool m_foundByName = false; // the pid came from a lookup by name, not from the host
    bool m_modified = false;
};
