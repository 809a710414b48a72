#pragma once
// What a letter written for a resubmission books into the outgoing-mail book: the resubmission's
// customer number (its KdId, a text), person, company, keyword and note. Read through the rights
// layer's Select.
#include "kalvor/data/AppDatabase.h"

#include <string>

struct SBriefWiedervorlage {
    std::string kdId{};
    int pid = 0;
    int fid = 0;
    std::string stWort{};
    std::string notiz{};
};

// Resubmission wdId into row; *found tells whether it exists. The Select's code.
short LoadBriefWiedervorlage(int wdId, SBriefWiedervorlage* row, bool* found, CAppDatabase& db = theDatabase);
