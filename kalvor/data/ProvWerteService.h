#pragma once
// CProvWerteService: the commission value of a hierarchy level for a product (table ProvWerte), the
// factor the commission calculation reads. A value stored without a product has PrId -1.
//
// Reads go through the rights layer's Select; writes through the reporting wrappers of the program's
// database, so a failed write has been shown to the user when a call returns.
#include "kalvor/data/AppDatabase.h"
#include "kalvor/data/DataFailure.h"
#include "kalvor/data/RowChange.h"

// LastFailure() names the table after every call.
class CProvWerteService : public CDataFailureRecord {
public:
    explicit CProvWerteService(CAppDatabase& db = theDatabase);

    // The value of level hrId for product prId (-1 or below: the value without a product) into *wert;
    // *found tells whether there is one (*wert stays untouched when not). The Select's code.
    short Load(int hrId, int prId, double* wert, bool* found);
    // Stores the value of level hrId for product prId (-1 or below: the value without a product): the
    // row of exactly that level and product is updated, or inserted when there is none. Other products'
    // values of the level stay. The code of the failed statement, else 0.
    short Save(int hrId, int prId, double wert);
    // The save of a value the window read as loaded: writes now into the stored value of level hrId for
    // product prId when it differs, through CRowChange, so that a value another workstation changed
    // meanwhile is left as stored and added to *conflicts (when given). 0 when done (also with a conflict
    // or nothing to write); 100 when the value is gone; else the failed call's code.
    short Update(int hrId, int prId, double now, double loaded, SEditConflicts* conflicts);
    // Deletes the value of level hrId for product prId. 0 also when there was none.
    short Delete(int hrId, int prId);

private:
    CAppDatabase& m_db;
};
