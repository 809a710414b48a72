/*
 * Moves one resubmission between its table row and SWiedervorlage. Three column lists (texts,
 * keys, dates) pair each column with a member, and Load, Insert and Update loop over them. A
 * caller who wants to save field by field keeps what Load delivered and hands it to Update as
 * loaded. TerminUid stands outside the lists: Load reads it separately and SetTerminUid writes it.
 */
#include "kalvor/data/WiedervorlagenService.h"

#include "kalvor/data/SqlValues.h"

namespace {

constexpr const char* kTable = "Wiedervorlagen";

// The columns with the captions of the dialog's fields, for the conflicts.
struct STextColumn {
    const char* name;
    std::string SWiedervorlage::*text;
    const char* caption;
};

// An entry added here is picked up by the loops of Load, Insert and Update, but the SELECT in Load
// spells out its columns, so a new one must be named there too. The same holds for kKeys and
// kDates.
constexpr STextColumn kTexts[] = {
    {"KdId", &SWiedervorlage::kdId, "Kundennummer"},
    {"StWort", &SWiedervorlage::stWort, "Stichwort"},
    {"Notiz", &SWiedervorlage::notiz, "Notizen"},
    {"Vertragsnr", &SWiedervorlage::vertragsnr, "Vertragsnummer"},
};

struct SKeyColumn {
    const char* name;
    int SWiedervorlage::*key;
    const char* caption;
};

constexpr SKeyColumn kKeys[] = {{"pid", &SWiedervorlage::pid, "Empfänger"},
                                {"Fid", &SWiedervorlage::fid, "Empfänger (Firma)"},
                                {"BeId", &SWiedervorlage::beId, "Betreuer"}};

struct SDateColumn {
    const char* name;
    COleDateTime SWiedervorlage::*date;
    const char* caption;
};

constexpr SDateColumn kDates[] = {{"ErledigenBis", &SWiedervorlage::erledigenBis, "Erledigen bis"},
                                  {"ErledigtAm", &SWiedervorlage::erledigtAm, "Erledigt Am"}};

std::string WhereKey(int wdId)
{
    return "WdId=" + std::to_string(wdId);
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
    // A missing row is no failure of the Select: the code is then kResultOk and *found stays
    // false, so a caller has to look at both.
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
    // KdId is passed over because the test below asks whether the row has any content of its own.
    // Customer number, adviser and dates may therefore be added only after that test: a row with
    // just kdId "4711" and beId 3 leaves values empty here and returns 100.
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
    // After a failure the caller's *wdId keeps its old value.
    if (code == kResultOk)
        *wdId = static_cast<int>(key);
    return code;
}

// Two ways of saving: with loaded, a comparison column by column through CRowChange; without it,
// one UPDATE that sets each listed column, whatever another workstation stored meanwhile.
short CWiedervorlagenService::Update(int wdId, const SWiedervorlage& now, const SWiedervorlage* loaded, bool* written,
                                    SEditConflicts* conflicts)
{
    if (written)
        *written = false;
    if (loaded) {
        CRowChange change(kTable, WhereKey(wdId));
        for (const STextColumn& column : kTexts)
            change.Text(column.name, now.*column.text, (*loaded).*column.text, column.caption);
        for (const SKeyColumn& column : kKeys)
            change.Int(column.name, now.*column.key, (*loaded).*column.key, column.caption);
        for (const SDateColumn& column : kDates)
            change.Date(column.name, now.*column.date, (*loaded).*column.date, column.caption);
        // Nothing differs, so no UPDATE runs that could report a missing row. The existence test
        // stands in for it, so that a resubmission deleted meanwhile still gives 100 instead of
        // success.
        if (change.Empty())
            return Note(m_db.SelectTest(kTable, "WdId", WhereKey(wdId)) ? kResultOk : kResultNoData, kTable);
        const short code = Note(change.Save(m_db, conflicts), kTable);
        // Success alone does not prove a write: when the changed columns all turned out to be
        // conflicts, the code can be kResultOk while Written() is empty.
        if (written)
            *written = code == kResultOk && !change.Written().empty();
        return code;
    }

    // Empty texts and zero keys are put into the list as well, unlike in Insert, so that a field
    // the user cleared is cleared in the table.
    CSqlValues values;
    for (const STextColumn& column : kTexts)
        values.Text(column.name, now.*column.text);
    for (const SKeyColumn& column : kKeys)
        values.Int(column.name, now.*column.key);
    for (const SDateColumn& column : kDates)
        values.Date(column.name, &(now.*column.date));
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
    // The code does not go through Note as in the other methods, so LastFailure() does not speak
    // for a failed deletion.
    return m_db.Delete(kTable, CString(WhereKey(wdId)));
}
