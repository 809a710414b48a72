#include "kalvor/data/ReferenzlistenService.h"

CReferenzlistenService::CReferenzlistenService(CAppDatabase& db) : m_db(db) {}

short CReferenzlistenService::Betreuer(CResultset* rows)
{
    return m_db.Select("Betreuer", "BeId,Name,Vorname", "", "", rows);
}

short CReferenzlistenService::Arbeitsverhaeltnisse(CResultset* rows)
{
    return Note(m_db.Select("Arbeitsverhaeltnis", "AbId, Arbeitsverhaeltnis", "", "Arbeitsverhaeltnis ASC", rows),
                "Arbeitsverhaeltnis");
}

short CReferenzlistenService::Nationalitaeten(CResultset* rows)
{
    return m_db.Select("Nationalitaeten", "NaID,Nationalitaet", "", "Nationalitaet ASC", rows);
}

short CReferenzlistenService::Kundenarten(CResultset* rows)
{
    return m_db.Select("Kundenart", "StId,Status", "", "Status ASC", rows);
}

short CReferenzlistenService::Arbeitsverhaeltnisse(std::vector<std::string>& texts)
{
    CResultset rows;
    const short code =
        m_db.Select("Arbeitsverhaeltnis", "AbId, Arbeitsverhaeltnis", "", "Arbeitsverhaeltnis ASC", &rows);
    if (code != kResultOk)
        return code;
    while (m_db.MoveNext(&rows))
        texts.push_back(m_db.GetString(&rows, "Arbeitsverhaeltnis", ""));
    return code;
}

short CReferenzlistenService::Nationalitaeten(std::vector<SReferenzEintrag>& rows)
{
    CResultset result;
    const short code = m_db.Select("Nationalitaeten", "NaID,Nationalitaet", "", "Nationalitaet ASC", &result);
    if (code != kResultOk)
        return code;
    while (m_db.MoveNext(&result))
        rows.push_back({m_db.GetInt(&result, "NaID", 0), m_db.GetString(&result, "Nationalitaet", "")});
    return code;
}
