/*
 * Reads, inserts and deletes rows of the table Hierarchien, and finds, releases or deletes the
 * rows of other tables that refer to one by HrId. Result codes pass through Note together with a
 * table name, which LastFailure can report afterwards. Verwendung and Delete build their condition
 * on ProvWerte with the same helper, so the question and the delete concern the same rows when
 * both get the same product.
 */
#include "kalvor/data/HierarchienService.h"

#include "kalvor/data/ReferenceCheck.h"
#include "kalvor/data/SqlValues.h"

namespace {
std::string ByLevel(int hrId)
{
    return "HrId = " + std::to_string(hrId);
}
std::string ValuesWhere(int hrId, int produkt)
{
    // With hrId 7 and produkt 3 this gives "HrId = 7 AND PrId=3"; with produkt 0 or -1 just "HrId
    // = 7", the values of every product.
    return ByLevel(hrId) + (produkt > 0 ? " AND PrId=" + std::to_string(produkt) : "");
}
} // namespace

CHierarchienService::CHierarchienService(CAppDatabase& db) : m_db(db) {}

short CHierarchienService::List(std::vector<SHierarchie>& rows)
{
    rows.clear();
    CResultset result;
    const short code =
        Note(m_db.Select("Hierarchien", "HrId,Bezeichnung", "", "Bezeichnung ASC", &result), "Hierarchien");
    if (code != kResultOk)
        return code;
    while (m_db.MoveNext(&result))
        rows.push_back({m_db.GetInt(&result, "HrId", 0), m_db.GetString(&result, "Bezeichnung", "")});
    return code;
}

short CHierarchienService::Exists(int hrId, bool* found)
{
    *found = false;
    CResultset result;
    const short code = Note(m_db.Select("Hierarchien", "HrId", CString(ByLevel(hrId)), "", &result), "Hierarchien");
    if (code == kResultOk)
        *found = m_db.MoveNext(&result);
    return code;
}

short CHierarchienService::Insert(const std::string& bezeichnung, int* hrId)
{
    CSqlValues values;
    values.Text("Bezeichnung", bezeichnung);
    long newId = -1;
    const short code =
        Note(m_db.InsertGetId("Hierarchien", values.ColumnList(), values.ValueList(), &newId), "Hierarchien");
    if (code == kResultOk)
        *hrId = static_cast<int>(newId);
    return code;
}

short CHierarchienService::Verwendung(int hrId, int produkt, SHierarchieVerwendung* used)
{
    *used = {};
    const struct {
        const char* table;
        const char* column;
        std::string where;
        bool SHierarchieVerwendung::*flag;
    } checks[] = {{"Provisionen", "PvId", ByLevel(hrId), &SHierarchieVerwendung::provisionen},
                  {"Betreuer", "BeId", ByLevel(hrId), &SHierarchieVerwendung::betreuer},
                  {"ProvWerte", "WrId", ValuesWhere(hrId, produkt), &SHierarchieVerwendung::provWerte}};
    for (const auto& check : checks) {
        bool found = false;
        // The first failed read ends the loop and leaves the later flags false, so a false flag
        // means "not used" only when the returned code is 0.
        if (const short code = Note(AnyRowAtAll(m_db, check.table, check.column, check.where, &found), check.table);
            code != kResultOk)
            return code;
        used->*check.flag = found;
    }
    return Note(kResultOk, "Hierarchien");
}

short CHierarchienService::Delete(int hrId, const SHierarchieLoeschen& how)
{
    // One transaction: a level deleted while its advisers still point at it, or the other way round
    // half of its references released, is what the questions before the delete are there to avoid.
    CDbAction action(m_db);
    const CString level(ByLevel(hrId));
    // A table without a matching row counts as done, since a level need not have advisers or
    // commission records. The result 0 makes the if around each call skip its return.
    const auto failed = [this](short code, const char* table) { return code != kResultOk && code != kResultNoData ? Note(code, table) : kResultOk; };
    if (how.provisionenLoesen)
        if (const short code = failed(m_db.Update("Provisionen", "HrId = -1", level), "Provisionen"))
            return code;
    if (how.betreuerLoesen)
        if (const short code = failed(m_db.Update("Betreuer", "HrId = -1", level), "Betreuer"))
            return code;
    if (how.provWerteLoeschen)
        if (const short code = failed(m_db.Delete("ProvWerte", CString(ValuesWhere(hrId, how.produkt))), "ProvWerte"))
            return code;
    // Returning before Commit undoes the updates and deletes made above.
    if (const short code = failed(m_db.Delete("Hierarchien", level), "Hierarchien"))
        return code;
    return Note(action.Commit(), "Hierarchien");
}
