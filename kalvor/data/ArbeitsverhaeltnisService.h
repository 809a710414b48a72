#pragma once
// CArbeitsverhaeltnisService: the kinds of employment (table Arbeitsverhaeltnis: key AbId, name
// Arbeitsverhaeltnis) that a customer's person chooses from. See CTextListService for the rules.
#include "kalvor/data/TextListService.h"

class CArbeitsverhaeltnisService : public CTextListService {
public:
    explicit CArbeitsverhaeltnisService(CAppDatabase& db = theDatabase)
        : CTextListService(db, "Arbeitsverhaeltnis", "AbId", "Arbeitsverhaeltnis")
    {
    }
};
