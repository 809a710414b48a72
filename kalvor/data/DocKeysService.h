#pragma once
// The keywords of the report templates that the database answers (Sys_DocKeys): for each keyword the
// column, its type and the per-user view it is read from.
#include "kalvor/data/AppDatabase.h"
#include "kalvor/data/DataFailure.h"

#include <string>

// The types of ColTyp.
enum EDocKeyType { kDocKeyText = 1, kDocKeyAmount = 2, kDocKeyDate = 3, kDocKeyInteger = 4 };

struct SDocKey {
    std::string colName;
    int colTyp = 0;     // 0 when NULL
    std::string views;  // the view's name without "_" and the user id: "strViewKunde"
};

class CDocKeysService : public CDataFailureRecord {
public:
    explicit CDocKeysService(CAppDatabase& db = theDatabase) : m_db(db) {}

    // The row of keyword (upper case, compared as stored); *found false when there is none. The
    // select's code.
    short Find(const std::string& keyword, SDocKey* key, bool* found);

private:
    CAppDatabase& m_db;
};
