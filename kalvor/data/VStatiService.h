#pragma once
// CVStatiService: the contract statuses (table VStati) that a contract chooses from (Vertragsdaten.VStId;
// 0: none).
//
// Reads go through the rights layer's Select.
#include "kalvor/data/AppDatabase.h"
#include "kalvor/data/DataFailure.h"
#include "kalvor/data/ReferenzlistenService.h"

#include <vector>

// LastFailure() names the table after List (named "VStId").
class CVStatiService : public CDataFailureRecord {
public:
    explicit CVStatiService(CAppDatabase& db = theDatabase);

    // Every status with its key, ordered by name. The Select's code.
    short List(std::vector<SReferenzEintrag>& rows);

private:
    CAppDatabase& m_db;
};
