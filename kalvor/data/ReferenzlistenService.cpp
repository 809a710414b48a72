#include "kalvor/data/ReferenzlistenService.h"

CReferenzlistenService::CReferenzlistenService(CAppDatabase& db) : m_db(db) {}

short CReferenzlistenService::Betreuer(CResultset* rows)
{
    return m_db.Select("Betreuer", "BeId,Name,Vorname", "", "", rows);
}

short CReferenzlistenService::Arbeitsverhaeltnisse(CResultset* rows)
{
    return m_db.Select("Arbeitsverhaeltnis", "AbId, Arbeitsverhaeltnis", "", "Arbeitsverhaeltnis ASC", rows);
}

short CReferenzlistenService::Nationalitaeten(CResultset* rows)
{
    return m_db.Select("Nationalitaeten", "NaID,Nationalitaet", "", "Nationalitaet ASC", rows);
}

short CReferenzlistenService::Kundenarten(CResultset* rows)
{
    return m_db.Select("Kundenart", "StId,Status", "", "Status ASC", rows);
}
