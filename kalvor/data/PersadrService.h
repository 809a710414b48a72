#pragma once
// CPersadrService: the persons (table Persadr): customers, contact persons, co-insured persons, advisers and
// the users themselves. Other tables refer to a person through their column pid (Kunden, Betreuer,
// Kundeninfo, Wiedervorlagen, Mitversicherte, Sys_Users); a person refers to his address through id
// (0 = none) and, as a contact person, to his company through FId (0 = none), which only the contact-person
// functions write.
//
// A person is identified by his key. The lookup by name (Find) is only for a person who is not stored yet:
// a window that has loaded a person saves that row and no other, so renaming him never creates a second
// row, nor overwrites a namesake.
//
// Reads go through the rights layer's Select; writes through the reporting wrappers of the program's
// database, so a failed write has been shown to the user when a call returns.
#include "kalvor/data/AppDatabase.h"
#include "kalvor/data/DataFailure.h"
#include "kalvor/data/RowChange.h"

#include <set>
#include <string>
#include <vector>

// The texts of a person that the windows edit. An empty text is stored as NULL.
struct SPerson {
    std::string anrede{};
    std::string vorname{};
    std::string nachname{};
    std::string namenszusatz{};
    std::string telefonPriv{};
    std::string telefonGesch{};
    std::string fax{};
    std::string eMail{};
    std::string handy{};

    bool operator==(const SPerson&) const = default;
};

// One listed contact person.
struct SAnsprechpartner {
    int pid = 0;
    std::string anrede{};
    std::string vorname{};
    std::string nachname{};
    std::string namenszusatz{};
    std::string bemerkung{};
    std::string telefonGesch{};

    // "Nachname, Vorname, Namenszusatz, Anrede" (empty parts left out with their comma), then a tab, a
    // blank and the business phone, then a tab and the remark, each only when filled.
    std::string EntryText() const;
};

// One person as the choice of a letter's recipient lists him.
struct SPersonEintrag {
    int pid = 0;
    std::string vorname{};
    std::string nachname{};
    std::string namenszusatz{};
    int id = 0;  // his address; 0: none
    int fid = 0; // his company (as a contact person); 0: none
};

// LastFailure() names the table after LoadNames, ListPersonen, Load, LoadAdresseId and
// ListAnsprechpartner.
class CPersadrService : public CDataFailureRecord {
public:
    explicit CPersadrService(CAppDatabase& db = theDatabase);

    // Anrede, Vorname, Nachname and Namenszusatz of every person, in the order the table delivers them
    // (the name suggestions). The Select's code (0: read).
    short LoadNames(std::vector<SPerson>& rows);
    // The persons ordered by last name: every one for fid -1, else the contact persons of company fid.
    // The Select's code (0: read).
    short ListPersonen(int fid, std::vector<SPersonEintrag>& rows);
    // The nine texts of person pid into person (NULL reads as ""); *found tells whether the row exists,
    // and person stays untouched when it does not. The Select's code.
    short Load(int pid, SPerson& person, bool* found);
    // The address key of person pid into *addressId (0 for none or NULL; -1 when there is no such person).
    // The Select's code.
    short LoadAdresseId(int pid, int* addressId);
    // Holds person pid's row until the running transaction ends (LockRow): no other workstation deletes
    // him, or moves him off his address, meanwhile. 0 when held; 100 when he is gone; else the wrapper's
    // code (shown).
    short Lock(int pid);

    // The stored person with the same names: Vorname (or, without one, Anrede), Nachname and
    // Namenszusatz, each only when filled; phones and e-mail take no part. The last of several.
    // *pid and *addressId (0 for a NULL address) of that person, else -1 and -1: also when Nachname is
    // empty (a first name alone picks any namesake) or the search fails. The Select's code, 100 when
    // there was nothing to search by.
    short Find(const SPerson& names, int* pid, int* addressId);
    // Inserts a person with the texts and, when addressId > 0, that address, which is held
    // (CAdressenService::Lock) until the transaction ends. Nothing is written for an empty Nachname (100),
    // nor when the address was deleted meanwhile (100, and *addressGone, when given, becomes true). *pid
    // is the new key after success and untouched otherwise.
    short Insert(const SPerson& person, int addressId, int* pid, bool* addressGone = nullptr);
    // The save of a person the window read as loaded: only the texts that differ from loaded are written
    // (CRowChange), a text another workstation changed meanwhile is left as stored and added to
    // *conflicts (named by its field's caption). The address link the same way: addressId > 0 is compared
    // with loadedAddressId, the link as the window read it (0 or below: none), and written only when it
    // differs, reported as "Adresse" when another workstation linked another address meanwhile; a smaller
    // addressId leaves the stored link. A new link holds the person's row, then the address, as
    // LinkAdresse does: when the address was deleted meanwhile nothing is written, the code is 100 and
    // *addressGone (when given) becomes true. 0 when done (also with conflicts); 100 when there is no such
    // row (also when nothing differs) or the address is gone; else the failed call's code.
    short Update(int pid, const SPerson& now, const SPerson& loaded, int addressId, int loadedAddressId,
                 SEditConflicts* conflicts, bool* addressGone = nullptr);
    // Links person pid to the address over the link the window read (0 or below: none), through CRowChange:
    // a link another workstation changed meanwhile stays and is added to *conflicts as "Adresse". A new
    // link holds the person's row, then the address (CAdressenService::Lock) until the transaction ends:
    // an address deleted meanwhile gets no link (100, and *addressGone, when given, becomes true). 0 when
    // done (also with a conflict); 100 when there is no such person or address; else the wrapper's code.
    short LinkAdresse(int pid, int addressId, int loadedAddressId, SEditConflicts* conflicts,
                      bool* addressGone = nullptr);
    // What becomes of a deleted person's adviser rows: the person window deletes them (an adviser is
    // nothing without his person); a company's contact person leaves them behind without him (pid 0).
    enum class EAdviserRows { Delete, Detach };
    // Detaches the person from customers, outgoing-mail entries, resubmissions and co-insured persons
    // (pid 0 there), deletes or detaches his adviser rows and then deletes the person, in one transaction.
    // The person's address and his user row are left alone. 0 when the person was deleted; 100 when there
    // was no such row (nothing changed); else the code of the failure (reported).
    short Delete(int pid, EAdviserRows advisers = EAdviserRows::Delete);

    // Whether anything but the contact link refers to person pid: a customer, an adviser, an outgoing-mail
    // entry, a resubmission, a co-insured person or a user. true when that cannot be told.
    bool IsReferenced(int pid);
    // Whether person pid is a customer's person or a user of the program, whom no company delete may take
    // away. true when that cannot be told.
    bool IsCustomerOrUser(int pid);

    // The persons who are users of the program (the users' list of the rights layer). Its code.
    short LoadUserPids(std::set<int>& pids);

    // Contact persons: the rows whose FId names a company.
    // The persons ordered by last and first name: of company fid when id and pid are both -1; with fid
    // -1 those at address id (pid -1) or person pid (id -1); otherwise the persons that match all three.
    // A company below 1 has no contact persons: "FId=0" would list every person who is nobody's contact.
    // The Select's code (0: read).
    short ListAnsprechpartner(int fid, int id, int pid, std::vector<SAnsprechpartner>& rows);
    // Makes person pid a contact person of company fid. The wrapper's code.
    short AttachAnsprechpartner(int pid, int fid);
    // Detaches person pid from his company; the person stays. The wrapper's code.
    short DetachAnsprechpartner(int pid);
    // Person newPid takes oldPid's place at company fid, in one transaction. 0 when done.
    short ReplaceAnsprechpartner(int oldPid, int newPid, int fid);

private:
    CAppDatabase& m_db;
};
