/*
 * Reads and writes the one row of relatives, with the page's column list deciding which fields
 * take part. Values are matched to columns by position, so the vectors passed in must keep the
 * order of that list. Insert and Writes build their values through the same helper, while Update
 * compares field by field through CRowChange to detect conflicts. AbId is handled apart from the
 * list in every path.
 */
#include "kalvor/data/AngehoerigeService.h"

#include "kalvor/data/SqlValues.h"

#include "platform/TextFormat.h"

namespace {

// The columns to write: without loaded the non-empty values, else those that differ from it.
CSqlValues Values(const std::vector<SAngehoerigeSpalte>& columns, const SAngehoerige& now, const SAngehoerige* loaded)
{
    CSqlValues values;
    // The shorter of the two lists ends the loop: with five columns and three values, the last two
    // columns are not written.
    for (size_t i = 0; i < columns.size() && i < now.values.size(); ++i) {
        if (loaded)
            values.Text(columns[i].column, now.values[i], i < loaded->values.size() ? &loaded->values[i] : nullptr);
        else if (!now.values[i].empty())
            values.Text(columns[i].column, now.values[i]);
    }
    if (loaded)
        values.Int("AbId", now.abId, &loaded->abId);
    else if (now.abId > 0)
        values.Int("AbId", now.abId);
    return values;
}

} // namespace

CAngehoerigeService::CAngehoerigeService(CAppDatabase& db) : m_db(db) {}

short CAngehoerigeService::Load(int anId, const std::vector<SAngehoerigeSpalte>& columns,
                                std::vector<std::string>* texts, std::vector<COleDateTime>* dates, long* abId,
                                bool* found)
{
    *found = false;
    // AbId comes first, so the select list is valid even when no columns are given.
    std::string list = "AbId";
    for (const SAngehoerigeSpalte& column : columns)
        list += std::string(",") + column.column;
    CResultset rows;
    const short code = Note(m_db.Select("Angehoerige", list, "AnId=" + std::to_string(anId), "", &rows), "Angehoerige");
    if (code != kResultOk)
        return code;
    const COleDateTime none = NullDate();
    // Without a row the loop body never runs, and texts, dates and abId keep what the caller put
    // there; only *found tells the difference.
    while (m_db.MoveNext(&rows)) {
        *found = true;
        // Both vectors get the full column count, so index i means the same column in each; a date
        // column leaves its text empty, a text column its date null.
        texts->assign(columns.size(), std::string());
        dates->assign(columns.size(), none);
        for (size_t i = 0; i < columns.size(); ++i) {
            if (columns[i].date)
                (*dates)[i] = m_db.GetDateTime(&rows, columns[i].column, none);
            else
                (*texts)[i] = m_db.GetString(&rows, columns[i].column, "");
        }
        *abId = m_db.GetLong(&rows, "AbId", 0);
    }
    return code;
}

bool CAngehoerigeService::Writes(const std::vector<SAngehoerigeSpalte>& columns, const SAngehoerige& now,
                                 const SAngehoerige* loaded)
{
    return !Values(columns, now, loaded).Empty();
}

short CAngehoerigeService::Insert(const std::vector<SAngehoerigeSpalte>& columns, const SAngehoerige& row,
                                  long* newId)
{
    const CSqlValues values = Values(columns, row, nullptr);
    // With nothing to store no row is created, and *newId keeps its value although the result is
    // success. Writes with a null loaded tells beforehand whether this will happen.
    if (values.Empty())
        return kResultOk;
    long key = -1;
    const short code =
        Note(m_db.InsertGetId("Angehoerige", values.ColumnList(), values.ValueList(), &key), "Angehoerige");
    if (code == kResultOk)
        *newId = key;
    return code;
}

short CAngehoerigeService::Update(int anId, const std::vector<SAngehoerigeSpalte>& columns, const SAngehoerige& now,
                                  const SAngehoerige& loaded, SEditConflicts* conflicts)
{
    const std::string where = "AnId=" + std::to_string(anId);
    CRowChange change("Angehoerige", where);
    const std::string none;
    // Dates arrive as text and are parsed on both sides, so they are compared as dates; an empty
    // text becomes the null date.
    const auto day = [](const std::string& text) { return text.empty() ? NullDate() : ParseDateTime(CString(text)); };
    for (size_t i = 0; i < columns.size() && i < now.values.size(); ++i) {
        // A column beyond the end of the loaded values counts as having been empty.
        const std::string& before = i < loaded.values.size() ? loaded.values[i] : none;
        const char* caption = columns[i].caption.empty() ? nullptr : columns[i].caption.c_str();
        if (columns[i].date)
            change.Date(columns[i].column, day(now.values[i]), day(before), caption);
        else
            change.Text(columns[i].column, now.values[i], before, caption);
    }
    // NULL reads as 0, no kind chosen.
    change.Int("AbId", now.abId, loaded.abId, "Arbeitsverh\u00E4ltnis");
    return change.Save(m_db, conflicts);
}
