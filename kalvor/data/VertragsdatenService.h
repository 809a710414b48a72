#pragma once
// CVertragsdatenService: the contracts (table Vertragsdaten) as the customer window lists them. A contract
// belongs to a customer through KdId (0: to none) and names its insurer, a company, through FiD; its
// line rows are in the contract line tables (ContractLineTables.h).
//
// Reads go through the rights layer's Select.
#include "kalvor/data/AppDatabase.h"

#include "platform/CString.h"
#include "platform/OleDateTime.h"

#include <string>
#include <vector>

// One line of a customer's contract list.
struct SVertragZeile {
    long vtId = 0;
    std::string vertragsnummer{};
    std::string gesellschaft{}; // the insurer's Firma1; empty when it could not be read
    COleDateTime beginn{};      // null when none
    COleDateTime ende{};
    bool hasBeitrag = false;    // the premium is not NULL
    double beitrag = 0.0;
    std::string zahlungsweise{};
};

class CVertragsdatenService {
public:
    explicit CVertragsdatenService(CAppDatabase& db = theDatabase);

    // The keys of customer kdId's contracts.
    short VertraegeOfKunde(int kdId, std::vector<long>* vtIds);
    // Customer kdId's contracts in the order of their keys, with their insurers' names (a failed read of
    // the names leaves them empty). The contracts' Select's code.
    short ListVertraege(int kdId, std::vector<SVertragZeile>* rows);

private:
    CAppDatabase& m_db;
};
