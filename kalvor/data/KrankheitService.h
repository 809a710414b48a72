#pragma once
// CKrankheitService: what the health line does with a contract's rows beyond its Krankheit row (which it
// keeps through CLineRowService): deleting the Krankheit row together with the co-insured persons of the
// contract, whichever person slot links them, and their persons and addresses that nothing else uses.
#include "kalvor/data/AppDatabase.h"

class CKrankheitService {
public:
    explicit CKrankheitService(CAppDatabase& db = theDatabase) : m_db(db) {}

    // In one transaction: the rows of contract vtId in Mitversicherte with the persons and addresses that
    // nothing else uses (CMitversicherteService::DeleteOfContract), then Krankheit row krId. 0: deleted; 100: there was no Krankheit row krId (nothing deleted); else the
    // failure (shown), nothing deleted.
    short DeleteKrankheit(int krId, int vtId);

private:
    CAppDatabase& m_db;
};
