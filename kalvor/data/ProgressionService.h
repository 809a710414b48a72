#pragma once
// CProgressionService: the progression scales of accident contracts (table Progression: key iPgId, name
// Staffel); an accident contract stores the key per insured person. See CTextListService for the rules.
#include "kalvor/data/TextListService.h"

class CProgressionService : public CTextListService {
public:
    explicit CProgressionService(CAppDatabase& db = theDatabase)
        : CTextListService(db, "Progression", "iPgId", "Staffel")
    {
    }
};
