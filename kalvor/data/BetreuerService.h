#pragma once
// CBetreuerService: the broker's advisers (table Betreuer). Each adviser is a person of Persadr (pid),
// whose names the row copies, and holds a commission hierarchy level (HrId; -1 once it was removed,
// NULL while never set). Computer and IstDa tell whether the adviser works with a field copy; nothing
// in the program writes them.
//
// Reads go through the rights layer's Select; writes through the reporting wrappers of the program's
// database, so a failed write has been shown to the user when a call returns.
#include "kalvor/data/AppDatabase.h"
#include "kalvor/data/DataFailure.h"
#include "kalvor/data/RowChange.h"

#include <string>
#include <vector>

// An adviser. Empty names are stored as NULL; a level of 0 or below is "none".
struct SBetreuer {
    int beId = 0;
    int pid = 0;
    int hrId = 0; // 0 when NULL
    std::string vorname{};
    std::string name{};
    std::string namensZusatz{};
};

// Whether an adviser works with a field copy of the database.
struct SBetreuerAussendienst {
    std::string computer{}; // "" when none
    int istDa = 0;          // 1 while his data is at the master
};

// LastFailure() names the table after every call.
class CBetreuerService : public CDataFailureRecord {
public:
    explicit CBetreuerService(CAppDatabase& db = theDatabase);

    // Every adviser, ordered by name, or in the table's order (byName false). The Select's code.
    short List(std::vector<SBetreuer>& rows, bool byName = true);
    // Adviser beId into row; *found tells whether it exists (row stays untouched when not).
    short Load(int beId, SBetreuer& row, bool* found);
    // Adviser beId's field-copy columns; *found as for Load.
    short Aussendienst(int beId, SBetreuerAussendienst* row, bool* found);
    // Inserts the adviser: the person, the level when > 0, the names that are not empty. *beId is the
    // new key after success. The wrapper's code.
    short Insert(const SBetreuer& row, int* beId);
    // Writes person, level and names (an empty name as NULL) of adviser row.beId. The wrapper's code.
    short Update(const SBetreuer& row);
    // The saves of the advisers' window, through CRowChange: they write into adviser now.beId only what
    // differs from loaded (the adviser as the window listed it); a field another workstation changed
    // meanwhile is left as stored and added to *conflicts (when given). 0 when done (also with conflicts
    // or nothing to write); 100 when the adviser is gone; else the failed call's code.
    // UpdatePerson: person and names (an empty name as NULL); the level stays as stored.
    short UpdatePerson(const SBetreuer& now, const SBetreuer& loaded, SEditConflicts* conflicts);
    // SetHierarchie: the level (now.hrId; 0 or below: none, stored as -1).
    short SetHierarchie(const SBetreuer& now, const SBetreuer& loaded, SEditConflicts* conflicts);
    // Deletes the adviser's row; his person and the rows naming him stay. 0 also when it was gone.
    short Delete(int beId);

private:
    CAppDatabase& m_db;
};
