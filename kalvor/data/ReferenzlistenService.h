#pragma once
// CReferenzlistenService: the reference lists that the customer windows offer in their drop-downs
// (advisers, kinds of employment, nationalities, kinds of customer), read whole in the order the
// drop-downs show them. The rows keep the column names below, for the drop-down to take id and text from.
//
// Reads go through the rights layer's Select.
#include "kalvor/data/AppDatabase.h"
#include "kalvor/data/DataFailure.h"

#include <string>
#include <vector>

// One entry of a reference list: its key and its text.
struct SReferenzEintrag {
    int id = 0;
    std::string text{};
};

// LastFailure() names the table after Arbeitsverhaeltnisse(CResultset*).
class CReferenzlistenService : public CDataFailureRecord {
public:
    explicit CReferenzlistenService(CAppDatabase& db = theDatabase);

    // Betreuer: BeId, Name, Vorname.
    short Betreuer(CResultset* rows);
    // Arbeitsverhaeltnis: AbId, Arbeitsverhaeltnis (by text).
    short Arbeitsverhaeltnisse(CResultset* rows);
    // Nationalitaeten: NaID, Nationalitaet (by text).
    short Nationalitaeten(CResultset* rows);
    // Kundenart: StId, Status (by text).
    short Kundenarten(CResultset* rows);

    // The same lists as values: the employment types by text, the nationalities by text with their keys.
    short Arbeitsverhaeltnisse(std::vector<std::string>& texts);
    short Nationalitaeten(std::vector<SReferenzEintrag>& rows);

private:
    CAppDatabase& m_db;
};
