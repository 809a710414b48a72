#pragma once
// CFondsService: the investment funds (table Fonds: key iFoId, name Fonds) from which the portfolio of a
// unit-linked life contract chooses; Portfolios rows store the key. See CTextListService for the rules.
#include "kalvor/data/TextListService.h"

class CFondsService : public CTextListService {
public:
    explicit CFondsService(CAppDatabase& db = theDatabase) : CTextListService(db, "Fonds", "iFoId", "Fonds") {}
};
