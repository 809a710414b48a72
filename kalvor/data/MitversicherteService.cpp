#include "kalvor/data/MitversicherteService.h"

#include "kalvor/data/SqlValues.h"

namespace {

struct STextColumn {
    const char* name;
    std::string SMitversicherte::*text;
};

// The texts that the window edits; an emptied one becomes NULL.
constexpr STextColumn kTexts[] = {
    {"Konto", &SMitversicherte::konto},         {"BLZ", &SMitversicherte::blz},
    {"Bank", &SMitversicherte::bank},           {"Branche", &SMitversicherte::branche},
    {"Arbeit", &SMitversicherte::arbeit},       {"Familie", &SMitversicherte::familie},
    {"GelBeruf", &SMitversicherte::gelBeruf},   {"DerzBeruf", &SMitversicherte::derzBeruf},
    {"Funktion", &SMitversicherte::funktion},
};

struct SKeyColumn {
    const char* name;
    int SMitversicherte::*key;
};

constexpr SKeyColumn kKeys[] = {
    {"iVtId", &SMitversicherte::iVtId}, {"iLbId", &SMitversicherte::iLbId}, {"NaID", &SMitversicherte::naId},
    {"pid", &SMitversicherte::pid},     {"id", &SMitversicherte::id},
};

std::string WhereKey(int mtId)
{
    return "iMtId=" + std::to_string(mtId);
}

} // namespace

CMitversicherteService::CMitversicherteService(CAppDatabase& db) : m_db(db) {}

short CMitversicherteService::Find(int vtId, int mtId, bool* found, int* foundMtId, int* pid)
{
    *found = false;
    std::string where = "iVtId=" + std::to_string(vtId);
    if (mtId > 0)
        where += " and iMtId=" + std::to_string(mtId);
    CResultset rows;
    // Of several rows the last one read counts; the order makes that the newest.
    const short code = m_db.Select("Mitversicherte", "iVtId,iMtId,id,pid", where, "iMtId ASC", &rows);
    if (code != kResultOk)
        return code;
    while (m_db.MoveNext(&rows)) {
        *foundMtId = m_db.GetInt(&rows, "iMtId", -1);
        *pid = m_db.GetInt(&rows, "pid", 0);
        *found = true;
    }
    return code;
}

short CMitversicherteService::Load(int mtId, SMitversicherte& row, bool* found)
{
    *found = false;
    CResultset rows;
    const short code = m_db.Select("Mitversicherte",
                                   "iVtId,iLbId,Kundennr,Versnummer,NaID,Konto,BLZ,Bank,Geburt,Branche,Arbeit,pid,id,"
                                   "Familie,GelBeruf,DerzBeruf,Funktion",
                                   WhereKey(mtId), "", &rows);
    if (code != kResultOk)
        return code;
    COleDateTime none;
    none.SetStatus(COleDateTime::null);
    while (m_db.MoveNext(&rows)) {
        row.kundennr = m_db.GetString(&rows, "Kundennr", "");
        row.versnummer = m_db.GetString(&rows, "Versnummer", "");
        for (const SKeyColumn& column : kKeys)
            row.*column.key = m_db.GetInt(&rows, column.name, 0);
        for (const STextColumn& column : kTexts)
            row.*column.text = m_db.GetString(&rows, column.name, "");
        row.geburt = m_db.GetDateTime(&rows, "Geburt", none);
        *found = true;
    }
    return code;
}

short CMitversicherteService::Insert(const SMitversicherte& row, int* mtId)
{
    CSqlValues values;
    values.Int("iVtId", row.iVtId);
    if (!row.kundennr.empty())
        values.Text("Kundennr", row.kundennr);
    if (!row.versnummer.empty())
        values.Text("Versnummer", row.versnummer);
    long newId = -1;
    short code = m_db.InsertGetId("Mitversicherte", values.ColumnList(), values.ValueList(), &newId);
    if (code != kResultOk)
        return code;
    // The rest as an update of the new row: one way of writing the columns for both.
    code = Update(static_cast<int>(newId), row, nullptr);
    if (code == kResultOk)
        *mtId = static_cast<int>(newId);
    return code;
}

short CMitversicherteService::Update(int mtId, const SMitversicherte& now, const SMitversicherte* loaded)
{
    CSqlValues values;
    // The contract's numbers: an empty one is no number to store.
    if (!now.kundennr.empty())
        values.Text("Kundennr", now.kundennr, loaded ? &loaded->kundennr : nullptr);
    if (!now.versnummer.empty())
        values.Text("Versnummer", now.versnummer, loaded ? &loaded->versnummer : nullptr);
    for (const SKeyColumn& column : kKeys) {
        const long value = now.*column.key;
        const long shown = loaded ? (*loaded).*column.key : 0;
        values.Int(column.name, value, loaded ? &shown : nullptr);
    }
    for (const STextColumn& column : kTexts)
        values.Text(column.name, now.*column.text, loaded ? &((*loaded).*column.text) : nullptr);
    if (!loaded || !(now.geburt == loaded->geburt))
        values.Date("Geburt", &now.geburt);

    if (values.Empty()) {
        // Nothing to write; whether the row is still there is still the caller's question.
        return m_db.SelectTest("Mitversicherte", "iMtId", WhereKey(mtId)) ? kResultOk : kResultNoData;
    }
    return m_db.Update("Mitversicherte", values.SetList(), CString(WhereKey(mtId)));
}

short CMitversicherteService::Delete(int mtId)
{
    return m_db.Delete("Mitversicherte", CString(WhereKey(mtId)));
}
