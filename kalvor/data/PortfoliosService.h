#pragma once
// CPortfoliosService: the fund portfolio of unit-linked life contracts (table Portfolios): one row per
// fund share of a contract (iVtId), naming the fund (iFoId, a row of Fonds) and its share in whole
// percent. Rows are addressed by their own key (iPoId): a contract may hold the same fund twice.
//
// Reads go through the rights layer's Select; each write runs in one CDbAction through the reporting
// wrappers of the program's database, so a failure has been shown to the user when a call returns. A
// change of a row writes only what the window changed, so two workstations lose nothing of each other's.
#include "kalvor/data/AppDatabase.h"
#include "kalvor/data/RowChange.h"

#include <string>
#include <vector>

struct SPortfolioRow {
    int iPoId = 0;
    int iFoId = 0;   // 0: none (NULL)
    int prozent = 0; // NULL reads 0
};

class CPortfoliosService {
public:
    explicit CPortfoliosService(CAppDatabase& db = theDatabase) : m_db(db) {}

    static const char* Table() { return "Portfolios"; }

    // The rows of contract vtId in key order. The Select's code; rows stay empty after a failure.
    short Rows(int vtId, std::vector<SPortfolioRow>& rows);
    // A new row of contract vtId; the numbers' copies NULL when empty. It holds the contract's row first
    // (CVertragsdatenService::Lock), so that a delete of the contract either takes the new row with it or
    // finds it not made: 100 when the contract is gone (nothing written). Else the write's code.
    short Insert(int vtId, int foId, int prozent, const std::string& kundennr, const std::string& versnummer);
    // Gives row poId the fund and share of now where they differ from loaded, the row as the window read
    // it (CRowChange): a fund or share that another workstation changed meanwhile stays as stored and is
    // added to *conflicts ("Fonds", "Anteil in %"). 0 when done (also with conflicts); 100 when there is
    // no such row (any more); else the write's code.
    short Update(int poId, const SPortfolioRow& now, const SPortfolioRow& loaded, SEditConflicts* conflicts);
    // Deletes row poId. 100 when there is no such row (any more), else the write's code.
    short Delete(int poId);

private:
    CAppDatabase& m_db;
};
