/*
 * Keeps one factor per pair of hierarchy level and product. Each read and write sends the product
 * key through Product, so a value without a product is found under the same key it was stored
 * with. Result codes pass through Note, which ties them to the table.
 */
#include "kalvor/data/ProvWerteService.h"

#include "kalvor/data/SqlValues.h"

namespace {
// 7 stays 7, while 0 and -5 both become -1.
int Product(int prId)
{
    return prId > 0 ? prId : -1;
}
CString Where(int hrId, int prId)
{
    return CString("HrId = " + std::to_string(hrId) + " AND PrId=" + std::to_string(Product(prId)));
}
} // namespace

CProvWerteService::CProvWerteService(CAppDatabase& db) : m_db(db) {}

short CProvWerteService::Load(int hrId, int prId, double* wert, bool* found)
{
    *found = false;
    CResultset result;
    // Should a pair have several rows, the order makes the one with the lowest WrId count.
    const short code = Note(m_db.Select("ProvWerte", "Wert", Where(hrId, prId), "WrId ASC", &result), "ProvWerte");
    if (code == kResultOk && m_db.MoveNext(&result)) {
        *wert = m_db.GetDouble(&result, "Wert", 0.0);
        *found = true;
    }
    return code;
}

short CProvWerteService::Save(int hrId, int prId, double wert)
{
    CResultset existing;
    if (const short code = Note(m_db.Select("ProvWerte", "WrId", Where(hrId, prId), "", &existing), "ProvWerte");
        code != kResultOk)
        return code;
    const bool stored = m_db.MoveNext(&existing);
    m_db.CloseResult(&existing);
    CSqlValues values;
    if (stored) {
        const short code = m_db.Update("ProvWerte", values.Double("Wert", wert).SetList(), Where(hrId, prId));
        // The row was found just before, so "no data" from the write counts as done.
        return Note(code == kResultNoData ? kResultOk : code, "ProvWerte");
    }
    values.Int("HrId", hrId).Int("PrId", Product(prId)).Double("Wert", wert);
    long newId = -1;
    return Note(m_db.InsertGetId("ProvWerte", values.ColumnList(), values.ValueList(), &newId), "ProvWerte");
}

short CProvWerteService::Update(int hrId, int prId, double now, double loaded, SEditConflicts* conflicts)
{
    CRowChange change("ProvWerte", Where(hrId, prId).Str());
    // Unlike Save, this path has no insert for a missing value.
    change.Double("Wert", now, loaded, "Wert");
    const short code = change.Save(m_db, conflicts);
    return Note(code, "ProvWerte");
}

short CProvWerteService::Delete(int hrId, int prId)
{
    const short code = m_db.Delete("ProvWerte", Where(hrId, prId));
    return Note(code == kResultNoData ? kResultOk : code, "ProvWerte");
}
