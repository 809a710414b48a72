#include "kalvor/data/WiedervorlagenService.h"

#include "kalvor/data/SqlValues.h"

namespace {

constexpr const char* kTable = "Wiedervorlagen";

struct STextColumn {
    const char* name;
    std::string SWiedervorlage::*text;
};

constexpr STextColumn kTexts[] = {
    {"KdId", &SWiedervorlage::kdId},
    {"StWort", &SWiedervorlage::stWort},
    {"Notiz", &SWiedervorlage::notiz},
    {"Vertragsnr", &SWiedervorlage::vertragsnr},
};

struct SKeyColumn {
    const char* name;
    int SWiedervorlage::*key;
};

constexpr SKeyColumn kKeys[] = {
    {"pid", &SWiedervorlage::pid}, {"Fid", &SWiedervorlage::fid}, {"BeId", &SWiedervorlage::beId}};

struct SDateColumn {
    const char* name;
    COleDateTime SWiedervorlage::*date;
};

constexpr SDateColumn kDates[] = {
    {"ErledigenBis", &SWiedervorlage::erledigenBis}, {"ErledigtAm", &SWiedervorlage::erledigtAm}};

std::string WhereKey(int wdId)
{
    return "WdId=" + std::to_string(wdId);
}

// Dates as the table keeps them: to the day.
bool SameDay(const COleDateTime& a, const COleDateTime& b)
{
    const bool aValid = a.GetStatus() == COleDateTime::valid;
    const bool bValid = b.GetStatus() == COleDateTime::valid;
    if (aValid != bValid)
        return false;
    return !aValid ||
           (a.GetYear() == b.GetYear() && a.GetMonth() == b.GetMonth() && a.GetDay() == b.GetDay());
}

} // namespace

COleDateTime NichtErledigt()
{
    return COleDateTime(1999, 1, 1, 0, 0, 0);
}

CWiedervorlagenService::CWiedervorlagenService(CAppDatabase& db) : m_db(db) {}

short CWiedervorlagenService::Load(int wdId, SWiedervorlage& row, bool* found)
{
    *found = false;
    CResultset rows;
    const short code = Note(m_db.Select(kTable, "KdId,pid,StWort,ErledigenBis,ErledigtAm,BeId,Notiz,Vertragsnr,Fid,TerminUid",
                                        WhereKey(wdId), "", &rows),
                            kTable);
    if (code != kResultOk)
        return code;
    while (m_db.MoveNext(&rows)) {
        for (const STextColumn& column : kTexts)
            row.*column.text = m_db.GetString(&rows, column.name, "");
        for (const SKeyColumn& column : kKeys)
            row.*column.key = static_cast<int>(m_db.GetLong(&rows, column.name, 0));
        for (const SDateColumn& column : kDates)
            row.*column.date = m_db.GetDateTime(&rows, column.name, NullDate());
        row.terminUid = m_db.GetString(&rows, "TerminUid", "");
        *found = true;
    }
    return code;
}

short CWiedervorlagenService::Insert(const SWiedervorlage& row, int* wdId)
{
    CSqlValues values;
    if (row.pid > 0)
        values.Int("pid", row.pid);
    if (row.fid > 0)
        values.Int("Fid", row.fid);
    for (const STextColumn& column : kTexts)
        if (column.text != &SWiedervorlage::kdId && !(row.*column.text).empty())
            values.Text(column.name, row.*column.text);
    // A customer number, an adviser or dates alone make no resubmission.
    if (values.Empty())
        return kResultNoData;
    if (!row.kdId.empty())
        values.Text("KdId", row.kdId);
    if (row.beId > 0)
        values.Int("BeId", row.beId);
    for (const SDateColumn& column : kDates)
        values.Date(column.name, &(row.*column.date));

    long key = -1;
    const short code = Note(m_db.InsertGetId(kTable, values.ColumnList(), values.ValueList(), &key), kTable);
    if (code == kResultOk)
        *wdId = static_cast<int>(key);
    return code;
}

short CWiedervorlagenService::Update(int wdId, const SWiedervorlage& now, const SWiedervorlage* loaded, bool* written)
{
    if (written)
        *written = false;
    CSqlValues values;
    for (const STextColumn& column : kTexts)
        values.Text(column.name, now.*column.text, loaded ? &((*loaded).*column.text) : nullptr);
    for (const SKeyColumn& column : kKeys) {
        const long shown = loaded ? (*loaded).*column.key : 0;
        values.Int(column.name, now.*column.key, loaded ? &shown : nullptr);
    }
    for (const SDateColumn& column : kDates)
        if (!loaded || !SameDay(now.*column.date, (*loaded).*column.date))
            values.Date(column.name, &(now.*column.date));

    if (values.Empty())
        return Note(m_db.SelectTest(kTable, "WdId", WhereKey(wdId)) ? kResultOk : kResultNoData, kTable);
    const short code = Note(m_db.Update(kTable, values.SetList(), CString(WhereKey(wdId))), kTable);
    if (written)
        *written = code == kResultOk;
    return code;
}

short CWiedervorlagenService::SetTerminUid(int wdId, const std::string& uid)
{
    CSqlValues values;
    values.Text("TerminUid", uid);
    return Note(m_db.Update(kTable, values.SetList(), CString(WhereKey(wdId))), kTable);
}

short CWiedervorlagenService::Delete(int wdId)
{
    return m_db.Delete(kTable, CString(WhereKey(wdId)));
}
