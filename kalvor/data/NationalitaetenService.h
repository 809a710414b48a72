#pragma once
// CNationalitaetenService: the nationalities (table Nationalitaeten: key NaID, name Nationalitaet) that a
// customer's person chooses from. See CTextListService for the rules.
#include "kalvor/data/TextListService.h"

class CNationalitaetenService : public CTextListService {
public:
    explicit CNationalitaetenService(CAppDatabase& db = theDatabase)
        : CTextListService(db, "Nationalitaeten", "NaID", "Nationalitaet")
    {
    }
};
