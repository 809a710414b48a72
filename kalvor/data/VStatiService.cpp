#include "kalvor/data/VStatiService.h"

CVStatiService::CVStatiService(CAppDatabase& db)
    : CTextListService(db, "VStati", "VStId", "Vertragsstatus"), m_db(db)
{
}

short CVStatiService::List(std::vector<SReferenzEintrag>& rows)
{
    rows.clear();
    CResultset result;
    // The windows name the status list by its key, as they always have.
    const short code =
        Note(m_db.Select("VStati", "VStId, Vertragsstatus", "", "Vertragsstatus ASC", &result), "VStId");
    if (code != kResultOk)
        return code;
    while (m_db.MoveNext(&result))
        rows.push_back({m_db.GetInt(&result, "VStId", 0), m_db.GetString(&result, "Vertragsstatus", "")});
    return code;
}
