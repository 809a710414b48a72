/*
 * Looks up one keyword in Sys_DocKeys and hands back the column, type and view stored for it.
 */
#include "kalvor/data/DocKeysService.h"

#include "kalvor/data/SqlValues.h"

short CDocKeysService::Find(const std::string& keyword, SDocKey* key, bool* found)
{
    *found = false;
    CResultset result;
    const short code =
        Note(m_db.Select("Sys_DocKeys", "ColName,ColTyp,Views", CString("KeyWord=" + SqlText(keyword)), "", &result),
             "Sys_DocKeys");
    // A failed select and an empty result both leave here with *key untouched; only the code tells
    // them apart.
    if (!Succeeded(code) || !m_db.MoveNext(&result))
        return code;
    key->colName = m_db.GetString(&result, "ColName", "");
    key->colTyp = static_cast<int>(m_db.GetLong(&result, "ColTyp", 0));
    key->views = m_db.GetString(&result, "Views", "");
    *found = true;
    return code;
}
