#include "kalvor/data/WaehrungService.h"

#include "kalvor/data/SqlValues.h"
#include "platform/TextCase.h"

namespace {

// The code of one write in its own action: the write's failure (reported by the wrapper), else a failed
// commit, else the write's own result (0, or 100 when no row matched).
template <class Write>
short InOneAction(CAppDatabase& db, Write write)
{
    CDbAction action(db);
    const short code = write();
    if (code != kResultOk && code != kResultNoData)
        return code;
    const short committed = action.Commit();
    return committed != kResultOk ? committed : code;
}

} // namespace

CWaehrungService::CWaehrungService(CAppDatabase& db) : m_db(db) {}

std::string CWaehrungService::ByName(const std::string& name) const
{
    return std::string("Waehrung=") + SqlText(name);
}

short CWaehrungService::List(std::vector<SWaehrung>& rows)
{
    rows.clear();
    CResultset result;
    const short code = m_db.Select(kTable, "Waehrung,Faktor", "", "", &result);
    if (code != kResultOk)
        return code;
    while (m_db.MoveNext(&result)) {
        SWaehrung row{m_db.GetString(&result, "Waehrung", ""), m_db.GetDouble(&result, "Faktor", 0.0)};
        if (!row.name.empty())
            rows.push_back(std::move(row));
    }
    m_db.CloseResult(&result);
    return code;
}

CWaehrungService::EInsert CWaehrungService::Insert(const std::string& name, double faktor)
{
    if (name.empty())
        return EInsert::Refused;
    CDbAction action(m_db);
    // Read inside the action, so that the test and the insert see the same table.
    std::vector<SWaehrung> rows;
    if (List(rows) != kResultOk)
        return EInsert::ReadFailed;
    for (const SWaehrung& row : rows)
        if (TextCase::EqualNoCase(row.name, name))
            return EInsert::Refused;
    CSqlValues values;
    values.Text("Waehrung", name).Rate("Faktor", faktor).Int("Faktor2", 0);
    if (m_db.InsertNoId(kTable, values.ColumnList(), values.ValueList()) != kResultOk)
        return EInsert::Failed;
    return action.Commit() == kResultOk ? EInsert::Stored : EInsert::Failed;
}

short CWaehrungService::SetRate(const std::string& name, double faktor)
{
    if (name.empty())
        return kResultNoData;
    CSqlValues values;
    values.Rate("Faktor", faktor);
    return InOneAction(m_db, [&] { return m_db.Update(kTable, values.SetList(), CString(ByName(name))); });
}

short CWaehrungService::Delete(const std::string& name)
{
    if (name.empty())
        return kResultNoData;
    return InOneAction(m_db, [&] { return m_db.Delete(kTable, CString(ByName(name))); });
}
