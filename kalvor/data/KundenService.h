#pragma once
// CKundenService: the customers (table Kunden). A customer is a person (pid, the person's row in
// Persadr) with his customer number (Kundennr, a text; see CustomerNumberData.h for the counter), his
// bank accounts, his birthday and his reference entries (adviser BeId, kind of customer StId,
// nationality NaID, employment Arbeitsverhaeltnis), and the links to his employer row (AgId) and his
// relatives row (AnId).
//
// Several workstations may have one customer open: a save writes only the columns whose value differs
// from what the window loaded, so two users who change different fields both keep their change (the
// same field changed on both keeps the earlier write, and the later one's user is told).
//
// Reads go through the rights layer's Select; writes through the reporting wrappers of the program's
// database, so a failed write has been shown to the user when a call returns.
#include "kalvor/data/AppDatabase.h"
#include "kalvor/data/DataFailure.h"
#include "kalvor/data/RowChange.h"

#include "platform/CString.h"
#include "platform/OleDateTime.h"

#include <string>
#include <string_view>
#include <vector>

// The columns of a customer that the customer data page edits. An empty text is stored as NULL; an id
// of 0 is no entry; geburtsdatum is "dd.mm.yyyy", empty for none.
struct SKunde {
    int pid = 0;
    std::string kundennr{};
    std::string beruf{};
    std::string kontonr{};
    std::string blz{};
    std::string bank{};
    std::string kontonr2{};
    std::string blz2{};
    std::string bank2{};
    std::string geburtsdatum{};
    std::string familienstand{};
    long beId = 0;
    long stId = 0;
    long naId = 0;
    long arbeitsverhaeltnis = 0;

    bool operator==(const SKunde&) const = default;
};

// The keys a customer's window needs to open: employer row, relatives row and person (-1 for NULL).
struct SKundeLinks {
    int agId = -1;
    int anId = -1;
    int pid = -1;
};

// One line of the customer list; the names are views into the list that holds it.
struct SKundeEintrag {
    long kdId = 0;
    std::string_view vorname{};
    std::string_view nachname{};
};

// The customer list as read: its rows stay where the read put them, and an entry's names are views into
// them (valid while the list lives and is not read again), so that a list of many customers copies a
// name only into where it is shown.
class CKundenListe {
public:
    size_t size() const;
    SKundeEintrag operator[](size_t i) const;

private:
    friend class CKundenService;
    mutable CResultset m_rows;  // reading an entry moves its cursor
};

// Where a customer list stands: what its next look at the customers' changes goes on from.
struct SKundenlisteStand {
    // The horizon read before the list's last whole read (-1: none to go on from).
    long long horizon = -1;
    // The keys of the customers the list shows, ascending, as the reads brought them; kept tells whether
    // they are held (only while record rights filter the user's reads, for holding them costs time with
    // every customer).
    std::vector<long> shown{};
    bool kept = false;
};

// What changed for a list since its stand: the keys of the changed customers (ascending, each once), the
// rows of those of them the user reads now (as ListKunden reads them), and the keys of the others (deleted,
// without a person, or no longer his to read).
struct SKundenlisteChanges {
    std::vector<long> changed{};
    CKundenListe rows{};
    std::vector<long> gone{};
};

// LastFailure() names the table after LoadKunde, InsertKunde, UpdateKunde, LoadLinks, LoadKundennr and
// KundenOfPerson.
class CKundenService : public CDataFailureRecord {
public:
    explicit CKundenService(CAppDatabase& db = theDatabase);

    // Customer kdId into kunde (the birthday as a date in *geburtstag when given: null when none);
    // *found tells whether he exists. The Select's code.
    short LoadKunde(int kdId, SKunde& kunde, bool* found, COleDateTime* geburtstag = nullptr);
    // Whether another customer than exceptKdId (< 1: none) holds number. The Select's code.
    short NumberTaken(const std::string& number, int exceptKdId, bool* taken);
    // Inserts a customer with pid and the non-empty texts and chosen entries. *newId is the new key
    // (-1 when it could not be read back); 0 when inserted.
    short InsertKunde(const SKunde& kunde, long* newId);
    // Writes into customer kdId what differs from loaded, the row as the window read or last stored it
    // (everything without loaded), through CRowChange: a column another workstation changed meanwhile is
    // left as stored and added to *conflicts (when given), named by its field's caption. 0 when done (also
    // with conflicts); 100 when the customer no longer exists (nothing written).
    short UpdateKunde(int kdId, const SKunde& now, const SKunde* loaded, SEditConflicts* conflicts = nullptr);

    // Links customer kdId to his relatives row anId through CRowChange: written only when anId differs from
    // loadedAnId (the link as read, 0 or below for none) and the stored link is still as read; a link another
    // workstation changed meanwhile stays and is added to *conflicts (when given) as "Angehörige". 0 when
    // done (also with a conflict); 100 when the customer no longer exists.
    short LinkAngehoerige(int kdId, int anId, int loadedAnId, SEditConflicts* conflicts = nullptr);
    // Locks the row of customer kdId until the caller's transaction (its CDbAction) ends and reads his links
    // into *links, so that what the caller then decides from them holds when it writes: two workstations
    // that both found no relatives row never make two. 100 when he no longer exists; else the code of the
    // lock (shown by its wrapper) or of the read (LastFailure() then names the table).
    short LockLinks(int kdId, SKundeLinks* links);

    // Deletes the customer kdId with his relatives row, his contracts with their line rows and his
    // resubmissions in one transaction: all of them or, after any failure, none. The contracts'
    // co-insured persons go as with a deleted contract (CMitversicherteService::DeleteOfContract). His
    // person and its address, the employer and its company and the outgoing-mail entries stay: other
    // windows may still use them. Before anything of his is read, his row (LockLinks) and then each of
    // his contracts (CVertragsdatenService::Lock) are locked as the saves of those rows lock them: a save
    // that holds one ends first and its rows go with him, a later one finds him gone. A failed write is
    // shown by the wrappers; a failed read is not shown here (the transaction is still open then):
    // *unreadTable names the table, for the caller to show. 0 when the
    // rows are gone (also when there was no such customer); a kdId below 1 deletes nothing and returns
    // 0: contracts without a customer carry KdId 0 and must never go with "a customer 0".
    short DeleteKunde(int kdId, CString* unreadTable);

    // The customers that have a person, with the person's names, in the order of their keys.
    short ListKunden(CKundenListe* list);
    // Following the list's customers: the horizon, read before ListKunden, is what ListKundenChanges takes
    // at the next look. Each save and delete of a customer or of his person's row leaves a change mark
    // (triggers write them, whoever writes), and a mark is never below a horizon read before the change was
    // committed, however transactions of several workstations overlap.
    short ReadKundenHorizont(long long* horizon);
    // The customers changed since the horizon since (made, changed, deleted, their person's names changed):
    // *changed gets each key once, *list those of them that ListKunden would read, as it reads them. A
    // customer may come again that had not changed; none that changed is left out.
    // also: keys to take as changed besides those of the marks (sorted).
    short ListKundenChanges(long long since, std::vector<long>* changed, CKundenListe* list,
                            const std::vector<long>& also = {});
    // The keys of the customers ListKunden would read now, ascending. Which customers and persons the
    // user may read changes without a change mark (an administrator's rights rows): a list that compares
    // these keys with its own finds those it must read again.
    short ListKundenKeys(std::vector<long>* keys);
    // Whether the user reads customers or persons through record rights, for the whole session: only
    // then can the customers he reads change without a change mark.
    bool ReadsKundenByRecordRights() const;
    // The changes for a list since *stand, which then stands at now. False when they cannot be told (no
    // whole read to go on from, a failed read) or are more than most: the list is then read whole.
    bool ListKundenlisteChanges(SKundenlisteStand* stand, size_t most, SKundenlisteChanges* changes);
    // The links of customer kdId; *found tells whether he exists.
    short LoadLinks(int kdId, SKundeLinks* links, bool* found);
    // The number of customer kdId (empty when none or not found); *found, when asked, tells whether he
    // exists.
    short LoadKundennr(int kdId, CString* number, bool* found = nullptr);
    // The number of person pid as a customer: that of the last of his customers in the order the table
    // delivers them (empty when he is none, or it is NULL). The Select's code.
    short LoadKundennrOfPerson(int pid, CString* number);
    // Whether customer kdId exists.
    short Exists(int kdId, bool* exists);
    // The customers of person pid (keys above 0).
    short KundenOfPerson(int pid, std::vector<int>* kdIds);

private:
    CAppDatabase& m_db;
};
