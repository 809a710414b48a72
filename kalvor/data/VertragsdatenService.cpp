#include "kalvor/data/VertragsdatenService.h"

#include "dblib/SqlText.h"

#include <map>
#include <set>

CVertragsdatenService::CVertragsdatenService(CAppDatabase& db) : m_db(db) {}

short CVertragsdatenService::VertraegeOfKunde(int kdId, std::vector<long>* vtIds)
{
    vtIds->clear();
    CResultset rows;
    const short code = m_db.Select("Vertragsdaten", "VtId", "Kdid=" + std::to_string(kdId), "", &rows);
    if (code != kResultOk)
        return code;
    while (m_db.MoveNext(&rows))
        vtIds->push_back(m_db.GetLong(&rows, 1, 0));
    return code;
}

short CVertragsdatenService::ListVertraege(int kdId, std::vector<SVertragZeile>* list)
{
    list->clear();
    CResultset rows;
    const short code = m_db.Select("Vertragsdaten",
                                   "VtId, Vertragsnummer, FiD, Beginn, Ende, Versicherungsbeitrag, Zahlungsweise",
                                   "KdId=" + std::to_string(kdId), "VtId", &rows);
    if (code != kResultOk)
        return code;
    COleDateTime none;
    none.SetStatus(COleDateTime::null);
    std::vector<long> insurers;
    std::set<long> keys;
    while (m_db.MoveNext(&rows)) {
        SVertragZeile line;
        line.vtId = m_db.GetLong(&rows, "VtId", 0);
        line.vertragsnummer = m_db.GetString(&rows, "Vertragsnummer", "");
        line.beginn = m_db.GetDateTime(&rows, "Beginn", none);
        line.ende = m_db.GetDateTime(&rows, "Ende", none);
        line.hasBeitrag = m_db.GetValuePtr(&rows, "Versicherungsbeitrag") != nullptr;
        line.beitrag = line.hasBeitrag ? m_db.GetDouble(&rows, "Versicherungsbeitrag", 0.0) : 0.0;
        line.zahlungsweise = m_db.GetString(&rows, "Zahlungsweise", "");
        const long fid = m_db.GetLong(&rows, "FiD", 0);
        insurers.push_back(fid);
        if (fid > 0)
            keys.insert(fid);
        list->push_back(std::move(line));
    }

    // The insurers' names in one read per few hundred keys, not one per contract.
    std::map<long, std::string> names;
    constexpr std::size_t kKeysPerSelect = 500;
    for (const std::string& condition :
         KeyInConditions("FId", std::vector<long>(keys.begin(), keys.end()), kKeysPerSelect)) {
        CResultset firmen;
        if (m_db.Select("Firmen", "FId, Firma1", condition, "", &firmen) != kResultOk)
            break;
        while (m_db.MoveNext(&firmen))
            names[m_db.GetLong(&firmen, "FId", 0)] = m_db.GetString(&firmen, "Firma1", "");
    }
    for (std::size_t i = 0; i < list->size(); ++i)
        if (const auto name = names.find(insurers[i]); name != names.end())
            (*list)[i].gesellschaft = name->second;
    return code;
}
