/*
 * Fills drop-down lists with key and text entries read through the list services, each built for
 * one call on the shared database. The advisers get their text composed here, while the other
 * lists go through Append, which takes any CTextListService. Note keeps the result code with the
 * table name, and the same code goes back to the caller.
 */
#include "kalvor/data/ReferenzlistenService.h"

#include "kalvor/data/ArbeitsverhaeltnisService.h"
#include "kalvor/data/BetreuerService.h"
#include "kalvor/data/KundenartService.h"
#include "kalvor/data/NationalitaetenService.h"

#include <utility>

CReferenzlistenService::CReferenzlistenService(CAppDatabase& db) : m_db(db) {}

short CReferenzlistenService::Betreuer(std::vector<SReferenzEintrag>& entries)
{
    std::vector<SBetreuer> rows;
    CBetreuerService advisers(m_db);
    const short code = Note(advisers.List(rows, false), "Betreuer");
    // A row with name "A" and first name "B" becomes "A ,B"; without a first name it stays "A".
    for (const SBetreuer& row : rows)
        entries.push_back({row.beId, row.vorname.empty() ? row.name : row.name + " ," + row.vorname});
    return code;
}

short CReferenzlistenService::Append(CTextListService& list, std::vector<SReferenzEintrag>& entries)
{
    // Read into a separate vector, so that entries the caller already holds stay in front.
    std::vector<SReferenzEintrag> read;
    const short code = Note(list.Entries(read), list.Table());
    entries.insert(entries.end(), read.begin(), read.end());
    return code;
}

short CReferenzlistenService::Arbeitsverhaeltnisse(std::vector<SReferenzEintrag>& entries)
{
    CArbeitsverhaeltnisService list(m_db);
    return Append(list, entries);
}

short CReferenzlistenService::Nationalitaeten(std::vector<SReferenzEintrag>& entries)
{
    CNationalitaetenService list(m_db);
    return Append(list, entries);
}

short CReferenzlistenService::Kundenarten(std::vector<SReferenzEintrag>& entries)
{
    CKundenartService list(m_db);
    return Append(list, entries);
}

short CReferenzlistenService::Arbeitsverhaeltnisse(std::vector<std::string>& texts)
{
    std::vector<SReferenzEintrag> entries;
    const short code = Arbeitsverhaeltnisse(entries);
    for (SReferenzEintrag& entry : entries)
        texts.push_back(std::move(entry.text));
    return code;
}
