#pragma once
// CPostausgangService: the entries of the outgoing-mail book (table Kundeninfo), one letter or fax each:
// to whom it went (person pid, company fid and the address id used), for which customer (by his customer
// number, KundenNr), on which day (Ausgang), with a keyword and a remark, and the resubmission (wid) it
// came from. A key column holds 0 when the insert left it out and -1 when an update found no value for it;
// both mean "none".
//
// An entry can be open at several workstations: an update writes only the columns whose value differs
// from what the window loaded, so two users who change different fields of one entry both keep their
// change, and a field the other changed meanwhile is left as stored and reported (CRowChange).
//
// Reads go through the rights layer's Select; writes through the reporting wrappers of the program's
// database, so a failed write has been shown to the user when a call returns.
#include "kalvor/data/AppDatabase.h"
#include "kalvor/data/DataFailure.h"
#include "kalvor/data/RowChange.h"
#include "platform/OleDateTime.h"

#include <string>

// One entry as the outgoing-mail window edits it. Empty texts are stored as NULL; NULL reads as "" (texts),
// 0 (keys) and a null date.
struct SPostausgang {
    std::string kundennr{};
    int id = 0;  // the address the letter went to
    int pid = 0; // the person
    int fid = 0; // the company
    int wid = 0; // the resubmission
    std::string stichwort{};
    std::string bemerkung{};
    COleDateTime ausgang = NullDate(); // the day it went out
};

// LastFailure() names the table after Load, Insert and Update.
class CPostausgangService : public CDataFailureRecord {
public:
    explicit CPostausgangService(CAppDatabase& db = theDatabase);

    // Entry kdIn into entry; *found tells whether it exists, and entry stays untouched when it does not.
    // The Select's code.
    short Load(int kdIn, SPostausgang& entry, bool* found);

    // Inserts the entry: its non-empty texts, its keys above 0 and, when anything of these is there, the
    // day (a day alone is no letter: 100, nothing written). *kdIn is the new key after success (-1 when it
    // could not be read back). The address (id > 0) is held until the transaction ends: when it was deleted
    // meanwhile nothing is written, the code is 100 and *addressGone (when given) becomes true. An entry
    // written for customer kdId (above 0) is written under his lock (CKundenService::LockLinks), taken
    // before the address's as his delete takes it: when he was deleted meanwhile nothing is written, the
    // code is 100 and *kundeGone (when given) becomes true; his entries made before stay, as the delete
    // leaves them. The wrapper's code.
    short Insert(const SPostausgang& entry, int* kdIn, bool* addressGone = nullptr, int kdId = 0,
                 bool* kundeGone = nullptr);
    // Writes now into entry kdIn: without loaded every column, with it only the columns whose value
    // differs from loaded (a key that is none in both is not written, whether 0 or -1). A key below 1
    // is written as -1, an empty text as NULL. 0 when written (or
    // nothing was to be written); 100 when there is no such entry; else the wrapper's code.
    // With loaded the write goes through CRowChange: a column another workstation changed meanwhile is
    // left as stored and added to *conflicts (when given); 0 also then. An address link to write (now.id
    // > 0, another than loaded's) holds the entry, then the address until the transaction ends
    // (LockLinkedAddress): when the address was deleted meanwhile nothing is written, the code is 100 and
    // *addressGone (when given) becomes true.
    short Update(int kdIn, const SPostausgang& now, const SPostausgang* loaded, SEditConflicts* conflicts = nullptr,
                 bool* addressGone = nullptr);
    // Deletes entry kdIn. The wrapper's code (100: no such entry).
    short Delete(int kdIn);

private:
    // Update's writes, behind its locks.
    short UpdateRow(int kdIn, const SPostausgang& now, const SPostausgang* loaded, SEditConflicts* conflicts);

    CAppDatabase& m_db;
};
