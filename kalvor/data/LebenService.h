#pragma once
// CLebenService: what the life line does with a contract's rows beyond its Leben row (which it keeps
// through CLineRowService): deleting the Leben row together with the rows that belong to the life
// contract (co-insured person, riders, fund portfolio and the tariff details of its kind).
#include "kalvor/data/AppDatabase.h"

class CLebenService {
public:
    explicit CLebenService(CAppDatabase& db = theDatabase) : m_db(db) {}

    // In one transaction: Leben row lbId, then the rows of contract vtId in Mitversicherte (with the
    // persons and addresses that nothing else uses, CMitversicherteService::DeleteOfContract), ZusatzVers,
    // Portfolios and panelTable (Kapital, Risiko or Rente; null: none). 0: deleted; 100: there was no
    // Leben row lbId (nothing deleted); else the failure (shown), nothing deleted.
    short DeleteLeben(int lbId, int vtId, const char* panelTable);

private:
    CAppDatabase& m_db;
};
