#pragma once
// CProdukteService: the products (table Produkte) a contract is sold as. A product's iDtId is its line
// of insurance (1 motor ... 9 health), which chooses the contract's detail dialog.
//
// Reads go through the rights layer's Select.
#include "kalvor/data/AppDatabase.h"
#include "kalvor/data/DataFailure.h"

#include <string>
#include <vector>

struct SProdukt {
    int iSpId = 0;
    std::string produkt{};
    int iDtId = 0; // 0 when NULL
};

// LastFailure() names the table after List.
class CProdukteService : public CDataFailureRecord {
public:
    explicit CProdukteService(CAppDatabase& db = theDatabase);

    // Every product, ordered by name. The Select's code.
    short List(std::vector<SProdukt>& rows);

private:
    CAppDatabase& m_db;
};
