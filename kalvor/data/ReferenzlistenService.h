#pragma once
// CReferenzlistenService: the reference lists that the customer windows offer in their drop-downs
// (advisers, kinds of employment, nationalities, kinds of customer), read whole in the order the
// drop-downs show them. The rows keep the column names below, for the drop-down to take id and text from.
//
// Reads go through the rights layer's Select.
#include "kalvor/data/AppDatabase.h"

class CReferenzlistenService {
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

private:
    CAppDatabase& m_db;
};
