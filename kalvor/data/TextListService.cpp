/*
 * Lists, adds, renames and deletes the entries of one name table whose table and column names come
 * from the constructor. Those names are kept as bare pointers, so they must outlive the service,
 * as string literals do. Reads use the database directly, while each write goes through
 * InOneAction, which wraps it in an action and merges the codes of write and commit.
 */
#include "kalvor/data/TextListService.h"

#include "kalvor/data/SqlValues.h"

#include <algorithm>

namespace {

// The code of one write in its own action: the write's failure (reported by the wrapper), else a failed
// commit, else the write's own result (0, or 100 when no row matched).
template <class Write>
short InOneAction(CAppDatabase& db, Write write)
{
    CDbAction action(db);
    const short code = write();
    // A failed write leaves before Commit. A 100 goes on to the commit and is returned afterwards,
    // so the caller still learns that no row matched.
    if (code != kResultOk && code != kResultNoData)
        return code;
    const short committed = action.Commit();
    return committed != kResultOk ? committed : code;
}

} // namespace

CTextListService::CTextListService(CAppDatabase& db, const char* table, const char* keyColumn,
                                   const char* nameColumn)
    : m_db(db), m_table(table), m_keyColumn(keyColumn), m_nameColumn(nameColumn)
{
}

std::string CTextListService::ByKey(int key) const
{
    return std::string(m_keyColumn) + "=" + std::to_string(key);
}

short CTextListService::Entries(std::vector<SReferenzEintrag>& entries)
{
    // Clearing comes before the Select so that a failure cannot leave the entries of an earlier
    // read.
    entries.clear();
    CResultset rows;
    const std::string columns = std::string(m_keyColumn) + "," + m_nameColumn;
    const std::string order = std::string(m_nameColumn) + " ASC";
    const short code = m_db.Select(m_table, CSQLString(columns), "", CSQLString(order), &rows);
    if (code != kResultOk)
        return code;
    while (m_db.MoveNext(&rows))
        entries.push_back({m_db.GetInt(&rows, m_keyColumn, 0), m_db.GetString(&rows, m_nameColumn, "")});
    m_db.CloseResult(&rows);
    // The partition must be stable to keep the name order of the Select: "A", "B", "" becomes "",
    // "A", "B".
    std::stable_partition(entries.begin(), entries.end(),
                          [](const SReferenzEintrag& entry) { return entry.text.empty(); });
    return code;
}

short CTextListService::Insert(const std::string& name, int* key)
{
    CSqlValues values;
    values.Text(m_nameColumn, name);
    return InOneAction(m_db, [&] {
        if (!key)
            return m_db.InsertNoId(m_table, values.ColumnList(), values.ValueList());
        long newKey = -1;
        const short code = m_db.InsertGetId(m_table, values.ColumnList(), values.ValueList(), &newKey);
        // The key is handed out before InOneAction commits, so it counts only when Insert itself
        // returns 0.
        if (code == kResultOk)
            *key = static_cast<int>(newKey);
        return code;
    });
}

short CTextListService::Rename(int key, const std::string& name)
{
    CSqlValues values;
    values.Text(m_nameColumn, name);
    // SetList writes an empty name as NULL, so renaming to "" still yields a valid statement.
    return InOneAction(m_db, [&] { return m_db.Update(m_table, values.SetList(), CString(ByKey(key))); });
}

short CTextListService::Delete(int key)
{
    return InOneAction(m_db, [&] { return m_db.Delete(m_table, CString(ByKey(key))); });
}
