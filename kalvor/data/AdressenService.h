#pragma once
// CAdressenService: the shared postal addresses (table Adressen). Persons (Persadr), companies (Firmen),
// co-insured persons (Mitversicherte) and outgoing-mail entries (Kundeninfo) point to a row through their
// column id; 0 there means no address. Because one row may serve several of them, an address is never
// edited blindly: a save looks for an identical row before it inserts one, and changes a row in place only
// while nobody but its owner refers to it. Every window that shows an address goes through this service.
//
// Reads go through the rights layer's Select; writes through the reporting wrappers of the program's
// database, so a failed write has been shown to the user when a call returns.
#include "kalvor/data/AppDatabase.h"
#include "kalvor/data/DataFailure.h"
#include "kalvor/data/RowChange.h"

#include <string>
#include <vector>

// One postal address as the windows edit it. An empty field is stored as NULL.
struct SAdresse {
    std::string strasse{}; // street and house number
    std::string land{};    // country code, "D" proposed by the windows
    std::string plz{};     // postal code
    std::string ort{};     // town

    // A country alone makes no address.
    bool IsEmpty() const { return strasse.empty() && plz.empty() && ort.empty(); }
    bool operator==(const SAdresse&) const = default;
};

// The rows through which the window that shows an address keeps its own link to it: the person (Persadr
// pid), the company (Firmen FId) or the co-insured person's row (Mitversicherte iMtId); a value below 1
// names no row. Their links never make the address count as shared.
struct SAdressOwner {
    int pid = -1;
    int fid = -1;
    int mtId = -1;
};

// For a save that links an owner (the row of ownerTable that ownerWhere selects, its link in column id)
// to address id: holds the owner's row, then the address, until the transaction ends, in the order a
// delete of the address takes them (CAdressenService::Delete), so that neither waits for the other and
// the address stays until the link is stored. 0 when both are held, or at once for an id below 1 (no
// address, nothing to hold); 100 when the owner or the address is gone (*addressGone, when given, tells
// the address); else the wrapper's code (shown).
short LockLinkedAddress(CAppDatabase& db, const std::string& ownerTable, const std::string& ownerWhere, int id,
                        bool* addressGone);

// Links that owner to address id (0 or below: none) over the link as loaded, through CRowChange („Adresse"),
// under the locks of LockLinkedAddress, in one transaction. *unchanged: the link as loaded is the one to
// write, and nothing was done (the caller tells a deleted owner apart). Else the codes of LockLinkedAddress
// and CRowChange::Save.
short WriteAddressLink(CAppDatabase& db, const char* ownerTable, const std::string& ownerWhere, int id, int loadedId,
                       SEditConflicts* conflicts, bool* addressGone, bool* unchanged);

// LastFailure() names the table after LoadAll and Load.
class CAdressenService : public CDataFailureRecord {
public:
    explicit CAdressenService(CAppDatabase& db = theDatabase);

    // Every stored address in the order the table delivers them. The Select's code (0: read).
    short LoadAll(std::vector<SAdresse>& rows);
    // The row with key id into address (NULL columns read as ""); *found tells whether it exists, and
    // address stays untouched when it does not. The Select's code.
    short Load(int id, SAdresse& address, bool* found);

    // The key of a stored row equal to address field by field (an empty field matches only NULL, never
    // the empty text); the last of several. 0 when there is none, -1 when the search failed.
    int Find(const SAdresse& address);
    // Find, else insert. The key of the found or new row; -1 for an empty address (nothing is written),
    // a failed search (nothing is inserted) or a failed insert. *inserted (when given): whether a row was
    // inserted.
    int FindOrInsert(const SAdresse& address, bool* inserted = nullptr);
    // Deletes row id when nobody refers to it (IsUsedByOthers with no owner): a row this save made for a
    // link that was then refused. 0 when deleted or left for its users; else the wrapper's code (shown).
    short DeleteUnused(int id);

    // Whether any row of Persadr, Firmen, Mitversicherte or Kundeninfo other than the owner's refers to
    // the address. The check sees the rows that the user's rights views hide, and a check that cannot
    // be made answers true: a wrong "no" would let a save overwrite somebody else's address.
    bool IsUsedByOthers(int id, const SAdressOwner& owner);

    // Saves address for the owner that shows row id and returns the key the owner must store:
    //  - id when the stored row already holds address (nothing is written);
    //  - the key of another stored row equal to address, which is not written, and neither is id;
    //  - id after updating the row in place, when nobody but the owner refers to it;
    //  - otherwise FindOrInsert: the shared row stays as it is, and the owner gets an identical row or
    //    a new one (-1 for an empty address).
    // An id below 1, or one whose row is gone, goes straight to FindOrInsert.
    int Save(int id, const SAdresse& address, const SAdressOwner& owner);
    // The same for an owner that read row id as loaded: nothing is written when the user changed no
    // field; a row of the owner alone gets only the fields that differ from loaded (CRowChange), and a
    // field another workstation changed meanwhile is left as stored and added to *conflicts. Typed equal
    // to another stored row, the address is that row: its key is returned and the owner's row, as he
    // read it and used by nobody else, is deleted (the owner links the returned key in the same
    // transaction). The owner comes first: a row is changed in place, or one made or found for him,
    // only while the owner's own row (the person's, else the company's) still links it, checked under a
    // lock on that row that holds until the transaction ends: when another workstation linked the owner
    // to another address (or to none) meanwhile, nothing is written, the key returned is the owner's
    // link as stored (-1: none) and *ownerMoved (when given) becomes true.
    // Row id that another workstation deleted since it was read is not made anew: nothing is written, -1
    // is returned and *gone (when given) becomes true. The look at it is made under the owner's lock.
    int Save(int id, const SAdresse& now, const SAdresse& loaded, const SAdressOwner& owner, SEditConflicts* conflicts,
             bool* ownerMoved = nullptr, bool* gone = nullptr);

    // The completion of typed fields: the last stored row that matches every non-empty field of typed
    // (the country only together with another field). 0 with *matchId the row's key and *match its fields
    // (matchId 0 when no row matches); 100 when typed has no field to search by; else the failed
    // Select's code, with *matchId -1.
    short Complete(const SAdresse& typed, int* matchId, SAdresse* match);

    // Holds row id until the caller's transaction ends: a save that links an owner to it takes it after
    // the owner's row and before the link is written, so that the address is not deleted in between (nor
    // linked after its delete). 0 when held; 100 when the row is gone; else the wrapper's code (shown).
    short Lock(int id);

    // Resets every reference to id in Persadr, Firmen, Mitversicherte and Kundeninfo to 0 and deletes
    // the row, all in one transaction. The links are reset, the row is locked (waiting for a link's save
    // that holds it, see Lock), the links stored meanwhile are reset too, then the row goes. 0 when done;
    // else the code of the failure (reported).
    short Delete(int id);

    // Holds the owner's own row (the person's, else the company's) until the running transaction ends and
    // reads the address it links to into *link (0: none): what a save compares the link it read with
    // before it makes a row or writes a link. 0 when held; 100 when the owner names no row or it is gone;
    // else the failed call's code (shown by its wrapper). *link is -1 unless 0 is returned.
    short LockOwner(const SAdressOwner& owner, int* link);

private:
    // LockOwner's link; -1 when the owner names no such row, it is gone or cannot be read.
    int LockedOwnerLink(const SAdressOwner& owner);

    CAppDatabase& m_db;
};
