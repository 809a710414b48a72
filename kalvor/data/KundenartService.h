#pragma once
// CKundenartService: the kinds of customer (table Kundenart: key StId, name Status) that a customer
// chooses from. See CTextListService for the rules.
#include "kalvor/data/TextListService.h"

class CKundenartService : public CTextListService {
public:
    explicit CKundenartService(CAppDatabase& db = theDatabase) : CTextListService(db, "Kundenart", "StId", "Status") {}
};
