#include "kalvor/data/PortfoliosService.h"

#include "kalvor/data/SqlValues.h"
#include "kalvor/data/VertragsdatenService.h"

namespace {

CString ByKey(int poId)
{
    return CString("iPoId=" + std::to_string(poId));
}

// The code of one write in its own action: the write's failure (reported by the wrapper), else a failed
// commit, else the write's own result (0, or 100 when no row matched).
template <class Write>
short InOneAction(CAppDatabase& db, Write write)
{
    CDbAction action(db);
    const short code = write();
    if (code != kResultOk)
        return code;
    return action.Commit();
}

} // namespace

short CPortfoliosService::Rows(int vtId, std::vector<SPortfolioRow>& rows)
{
    rows.clear();
    CResultset result;
    const short code = m_db.Select(Table(), "iVtId,iPoId,iFoId,Prozent", CString("iVtId=" + std::to_string(vtId)),
                                   "iPoId", &result);
    if (code != kResultOk)
        return code;
    while (m_db.MoveNext(&result))
        rows.push_back({m_db.GetInt(&result, "iPoId", 0), m_db.GetInt(&result, "iFoId", 0),
                        m_db.GetInt(&result, "Prozent", 0)});
    m_db.CloseResult(&result);
    return code;
}

short CPortfoliosService::Insert(int vtId, int foId, int prozent, const std::string& kundennr,
                                 const std::string& versnummer)
{
    CSqlValues values;
    values.Int("iFoId", foId).Int("Prozent", prozent).Text("Kundennr", kundennr).Text("Versnummer", versnummer);
    values.Int("iVtId", vtId);
    CDbAction action(m_db);
    // The contract's lock first, as its other rows' saves and its delete take it: a delete that came
    // first has taken the contract, and no share is stored for it; one that comes later takes this one too.
    if (vtId > 0) {
        if (const short code = CVertragsdatenService(m_db).Lock(vtId); code == kResultNoData) {
            action.Commit(); // nothing written, and nothing failed
            return code;
        } else if (code != kResultOk) {
            return code;
        }
    }
    if (const short code = m_db.InsertNoId(Table(), values.ColumnList(), values.ValueList()); code != kResultOk)
        return code;
    return action.Commit();
}

short CPortfoliosService::Update(int poId, const SPortfolioRow& now, const SPortfolioRow& loaded,
                                 SEditConflicts* conflicts)
{
    CRowChange change(Table(), ByKey(poId).Str());
    change.Int("iFoId", now.iFoId, loaded.iFoId, "Fonds").Int("Prozent", now.prozent, loaded.prozent, "Anteil in %");
    return change.Save(m_db, conflicts);
}

short CPortfoliosService::Delete(int poId)
{
    return InOneAction(m_db, [&] { return m_db.Delete(Table(), ByKey(poId)); });
}
