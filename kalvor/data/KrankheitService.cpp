#include "kalvor/data/KrankheitService.h"

#include "kalvor/data/MitversicherteService.h"

#include <string>

short CKrankheitService::DeleteKrankheit(int krId, int vtId)
{
    CDbAction action(m_db);
    short code = CMitversicherteService(m_db).DeleteOfContract(vtId);
    if (code != kResultOk)
        return code;
    // Without its Krankheit row the co-insured rows stay too: the action is undone.
    code = m_db.Delete("Krankheit", CString("iKrId=" + std::to_string(krId)));
    if (code != kResultOk)
        return code;
    return action.Commit();
}
