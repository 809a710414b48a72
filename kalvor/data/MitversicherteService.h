#pragma once
// CMitversicherteService: the co-insured persons of contracts (table Mitversicherte). A life contract
// (iLbId > 0) has one such row, found by the contract (iVtId); a health contract has one per person slot,
// found by the contract and the row's own key (iMtId). The row refers to the person (pid, a row of Persadr)
// and his address (id, a row of Adressen), 0 for none; those rows are the persons' and addresses' own
// services' business, except when the contract or line goes (DeleteOfContract).
//
// A row is shared by every workstation that opens the contract: an update writes only the columns whose
// value differs from what the window loaded, so two users who change different fields of the row both
// keep their change, and a field the other changed meanwhile is left as stored and reported (CRowChange).
//
// Reads go through the rights layer's Select; writes through the reporting wrappers of the program's
// database, so a failed write has been shown to the user when a call returns.
#include "kalvor/data/AppDatabase.h"
#include "kalvor/data/DataFailure.h"
#include "kalvor/data/RowChange.h"
#include "platform/OleDateTime.h"

#include <string>
#include <vector>

// One co-insured row as the window edits it. Empty texts are stored as NULL; NULL reads as "" (texts), 0
// (keys) and a null date.
struct SMitversicherte {
    int iVtId = 0;
    int iLbId = 0;
    std::string kundennr{};
    std::string versnummer{};
    int naId = 0; // nationality (key of Nationalitaeten); 0: none
    std::string konto{};
    std::string blz{};
    std::string bank{};
    COleDateTime geburt = NullDate(); // a status other than valid is no birthday (NULL)
    std::string branche{};
    std::string arbeit{};  // the employment type as its text
    std::string familie{}; // the marital status as its text
    std::string gelBeruf{};
    std::string derzBeruf{};
    std::string funktion{};
    int pid = 0; // the person; 0: none
    int id = 0;  // his address; 0: none
};

// LastFailure() names the table after Find and Load.
class CMitversicherteService : public CDataFailureRecord {
public:
    explicit CMitversicherteService(CAppDatabase& db = theDatabase);

    // The row of contract vtId, and with mtId > 0 also of that key. Of several the one with the highest
    // key. *found tells whether there is one; then *foundMtId and *pid (0 for none) are its key and person.
    // The Select's code.
    short Find(int vtId, int mtId, bool* found, int* foundMtId, int* pid);
    // Row mtId into row; *found tells whether it exists, and row stays untouched when it does not. The
    // Select's code.
    short Load(int mtId, SMitversicherte& row, bool* found);

    // Inserts the row with every column (*mtId: the new key). Its address is held as by Update: when it
    // was deleted meanwhile nothing is written, the code is 100 and *addressGone (when given) becomes
    // true. Else the wrappers' code.
    short Insert(const SMitversicherte& row, int* mtId, bool* addressGone = nullptr);
    // Writes now into row mtId: without loaded every column, with it only the columns whose value differs
    // from loaded. The numbers (Kundennr, Versnummer) are written only when not empty: an empty one never
    // overwrites the contract's copy. With loaded the write goes through CRowChange: a column another
    // workstation changed meanwhile is left as stored and added to *conflicts (when given). An address
    // link to write (now.id > 0, another than loaded's) holds the row, then the address until the
    // transaction ends (LockLinkedAddress): when the address was deleted meanwhile nothing is written, the
    // code is 100 and *addressGone (when given) becomes true. 0 when written (also with conflicts, or when
    // nothing was to be written); 100 when there is no such row or the address is gone; else the failed
    // call's code.
    short Update(int mtId, const SMitversicherte& now, const SMitversicherte* loaded,
                 SEditConflicts* conflicts = nullptr, bool* addressGone = nullptr);
    // Deletes row mtId; the person and the address stay (other rows may use them). The wrapper's code (100:
    // no such row).
    short Delete(int mtId);
    // Deletes the rows of contract vtId, for a contract or line that goes: with them each of their persons
    // that nothing else refers to any more (a customer, adviser, letter, resubmission, user, another
    // co-insured row, or a company he is the contact person of), and each of their and those persons'
    // addresses that nobody uses any more (CAdressenService::IsUsedByOthers). A check that cannot be made
    // keeps the row. Runs in one action (the caller's, when it has one). 0 when done, also when there was
    // no row; else the failure (a failed write shown by the wrappers; a failed read is not shown, the
    // action is still open then) and *failedTable names its table, when given.
    short DeleteOfContract(int vtId, std::string* failedTable = nullptr);

private:
    // Update's writes, behind its locks.
    short UpdateRow(int mtId, const SMitversicherte& now, const SMitversicherte* loaded, SEditConflicts* conflicts);

    CAppDatabase& m_db;
};
