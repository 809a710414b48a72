/*
 * Deletes a life contract's Leben row and its dependent rows in one transaction. The Leben row
 * goes first: when it is missing, its code ends the call before any other table is touched.
 */
#include "kalvor/data/LebenService.h"

#include "kalvor/data/MitversicherteService.h"

#include <cstring>
#include <string>

short CLebenService::DeleteLeben(int lbId, int vtId, const char* panelTable)
{
    CDbAction action(m_db);
    short code = m_db.Delete("Leben", CString("iLbId=" + std::to_string(lbId)));
    if (code != kResultOk)
        return code;
    const std::string contract = "iVtId=" + std::to_string(vtId);
    // Only the panel tables of the life line: the name never comes from input.
    const char* const panels[] = {"Kapital", "Risiko", "Rente"};
    const char* panel = nullptr;
    for (const char* known : panels)
        if (panelTable && std::strcmp(panelTable, known) == 0)
            panel = known;
    if ((code = CMitversicherteService(m_db).DeleteOfContract(vtId)) != kResultOk)
        return code;
    for (const char* table : {"ZusatzVers", "Portfolios", panel}) {
        if (!table)
            continue;
        // A contract need not have rows in each of these tables, so no data counts as done; other
        // codes return before Commit.
        code = m_db.Delete(table, CString(contract));
        if (code != kResultOk && code != kResultNoData)
            return code;
    }
    return action.Commit();
}
