#pragma once
// CVStatiService: the contract statuses (table VStati: key VStId, name Vertragsstatus) that a contract
// chooses from (Vertragsdaten.VStId; 0: none), and that the office keeps as a list of names (see
// CTextListService for those rules).
//
// Reads go through the rights layer's Select.
#include "kalvor/data/AppDatabase.h"
#include "kalvor/data/DataFailure.h"
#include "kalvor/data/ReferenzlistenService.h"
#include "kalvor/data/TextListService.h"

#include <vector>

// LastFailure() names the table after List (named "VStId").
class CVStatiService : public CTextListService, public CDataFailureRecord {
public:
    explicit CVStatiService(CAppDatabase& db = theDatabase);

    // Every status with its key, ordered by name. The Select's code.
    short List(std::vector<SReferenzEintrag>& rows);

private:
    CAppDatabase& m_db;
};
