#include "kalvor/data/ReferenzlistenService.h"

#include "kalvor/data/BetreuerService.h"

#include <utility>

CReferenzlistenService::CReferenzlistenService(CAppDatabase& db) : m_db(db) {}

short CReferenzlistenService::Read(const char* table, const char* columns, const char* order, const char* idColumn,
                                   const char* textColumn, std::vector<SReferenzEintrag>& entries)
{
    CResultset rows;
    const short code = Note(m_db.Select(table, columns, "", order, &rows), table);
    if (code != kResultOk)
        return code;
    while (m_db.MoveNext(&rows))
        entries.push_back({m_db.GetInt(&rows, idColumn, 0), m_db.GetString(&rows, textColumn, "")});
    return code;
}

short CReferenzlistenService::Betreuer(std::vector<SReferenzEintrag>& entries)
{
    std::vector<SBetreuer> rows;
    CBetreuerService advisers(m_db);
    const short code = Note(advisers.List(rows, false), "Betreuer");
    for (const SBetreuer& row : rows)
        entries.push_back({row.beId, row.vorname.empty() ? row.name : row.name + " ," + row.vorname});
    return code;
}

short CReferenzlistenService::Arbeitsverhaeltnisse(std::vector<SReferenzEintrag>& entries)
{
    return Read("Arbeitsverhaeltnis", "AbId, Arbeitsverhaeltnis", "Arbeitsverhaeltnis ASC", "AbId",
                "Arbeitsverhaeltnis", entries);
}

short CReferenzlistenService::Nationalitaeten(std::vector<SReferenzEintrag>& entries)
{
    return Read("Nationalitaeten", "NaID,Nationalitaet", "Nationalitaet ASC", "NaID", "Nationalitaet", entries);
}

short CReferenzlistenService::Kundenarten(std::vector<SReferenzEintrag>& entries)
{
    return Read("Kundenart", "StId,Status", "Status ASC", "StId", "Status", entries);
}

short CReferenzlistenService::Arbeitsverhaeltnisse(std::vector<std::string>& texts)
{
    std::vector<SReferenzEintrag> entries;
    const short code = Arbeitsverhaeltnisse(entries);
    for (SReferenzEintrag& entry : entries)
        texts.push_back(std::move(entry.text));
    return code;
}
