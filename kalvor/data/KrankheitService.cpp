#include "kalvor/data/KrankheitService.h"

#include <string>

short CKrankheitService::DeleteKrankheit(int krId, int vtId)
{
    CDbAction action(m_db);
    short code = m_db.Delete("Mitversicherte", CString("iVtId=" + std::to_string(vtId)));
    if (code != kResultOk && code != kResultNoData)
        return code;
    // Without its Krankheit row the co-insured rows stay too: the action is undone.
    code = m_db.Delete("Krankheit", CString("iKrId=" + std::to_string(krId)));
    if (code != kResultOk)
        return code;
    return action.Commit();
}
