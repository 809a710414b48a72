/*
 * Reads, adds, changes and deletes rows of the table Produkte, and reads what belongs to them: the
 * detail masks of Sys_Details and the values per level from ProvWerte. The listing methods empty
 * the caller's vector before they select, so a failed read leaves no old rows in it. Result codes
 * pass through Note with the name of the table concerned. An edit runs from Load, whose row the
 * caller keeps, to Update, which compares the new values with that kept row. Delete first asks
 * Vertragsdaten whether a contract still uses the product.
 */
#include "kalvor/data/ProdukteService.h"

#include "kalvor/data/ReferenceCheck.h"
#include "kalvor/data/SqlValues.h"

#include <climits>
#include <set>

CProdukteService::CProdukteService(CAppDatabase& db) : m_db(db) {}

short CProdukteService::List(std::vector<SProdukt>& rows)
{
    rows.clear();
    CResultset result;
    const short code = Note(m_db.Select("Produkte", "Produkt,iDtId,iSpId", "", "Produkt ASC", &result), "Produkte");
    if (code != kResultOk)
        return code;
    while (m_db.MoveNext(&result))
        rows.push_back({m_db.GetInt(&result, "iSpId", 0), m_db.GetString(&result, "Produkt", ""),
                        m_db.GetInt(&result, "iDtId", 0)});
    return code;
}

// Works in two steps: the contracts yield the product keys, then Produkte yields the rows for
// those keys. With fid and iSpId both below 1 the first step is skipped, where stays empty and the
// products are listed without a condition.
short CProdukteService::ListForContracts(int fid, int iSpId, std::vector<SProdukt>& rows)
{
    rows.clear();
    std::string where;
    if (fid >= 1 || iSpId >= 1) {
        CResultset result;
        // fid wins when both are given. With iSpId alone the contracts are searched for that one
        // product, so the list holds it only if some contract uses it.
        const std::string condition = fid >= 1 ? "FiD=" + std::to_string(fid) : "iSpId=" + std::to_string(iSpId);
        const short code = Note(m_db.Select("Vertragsdaten", "iSpId", condition, "", &result), "Vertragsdaten");
        if (code != kResultOk)
            return code;
        // The set drops repeated keys, and contracts without a product (NULL or below 1) add
        // nothing.
        std::set<int> ids;
        while (m_db.MoveNext(&result))
            if (const int id = m_db.GetInt(&result, "iSpId", 0); id >= 1)
                ids.insert(id);
        // Without this return the empty condition below would list all products instead of none.
        if (ids.empty())
            return code;
        // Contracts with the products 7, 3, 7 and 0 leave the set {3, 7}, which becomes "iSpId IN
        // (3,7)".
        for (int id : ids)
            where += (where.empty() ? "iSpId IN (" : ",") + std::to_string(id);
        where += ")";
    }
    CResultset result;
    const short code = Note(m_db.Select("Produkte", "Produkt,iDtId,iSpId", where, "Produkt ASC", &result), "Produkte");
    if (code != kResultOk)
        return code;
    while (m_db.MoveNext(&result))
        if (const int id = m_db.GetInt(&result, "iSpId", 0); id >= 1)
            rows.push_back({id, m_db.GetString(&result, "Produkt", ""), m_db.GetInt(&result, "iDtId", 0)});
    return code;
}

namespace {
// Fits Produkte and Vertragsdaten alike, as both call the product's key iSpId. ProvWerte calls it
// PrId and needs a condition of its own.
CString ByProduct(int iSpId)
{
    return CString("iSpId=" + std::to_string(iSpId));
}

// Every column of a product but its name.
CSqlValues Parameters(const SProduktParameter& row)
{
    CSqlValues values;
    // Any key below 1 is stored as -1, so a new product never gets a 0 here.
    values.Int("iDtId", row.iDtId > 0 ? row.iDtId : -1)
        .Text("GrundlagenText", row.grundlagenText)
        .Text("StornoHaftung", row.stornoHaftung)
        .Text("Provision", row.provision)
        .Double("dividend", row.dividend)
        .Double("multiplikator", row.multiplikator)
        .Double("Pauschale", row.pauschale)
        .Double("StornoReserve", row.stornoReserve)
        .Text("Art", row.art);
    // A missing term goes in as NULL and not as 0, so that Load can tell "none" from a stored 0.
    if (row.maxLfz)
        values.Int("MaxLfz", *row.maxLfz);
    else
        values.Null("MaxLfz");
    return values;
}
} // namespace

short CProdukteService::ListZeilen(std::vector<SProduktZeile>& rows)
{
    rows.clear();
    CResultset result;
    // The test iDtId > 0 belongs to the join and not to a WHERE: a product without a mask stays in
    // the list, with an empty Detail. The key as second sort column gives products of the same
    // name a fixed order.
    const short code =
        Note(m_db.Select("Produkte LEFT JOIN Sys_Details ON Sys_Details.iDtId = Produkte.iDtId AND Produkte.iDtId > 0",
                         "Produkte.iSpId, Produkte.Produkt, Produkte.iDtId, Sys_Details.Detail", "",
                         "Produkte.Produkt ASC, Produkte.iSpId ASC", &result),
             "Produkte");
    if (code != kResultOk)
        return code;
    // The columns are read by position, counted from 1, so the order in the select list above must
    // match these numbers.
    while (m_db.MoveNext(&result))
        rows.push_back({m_db.GetInt(&result, 1, 0), m_db.GetString(&result, 2, ""), m_db.GetInt(&result, 3, 0),
                        m_db.GetString(&result, 4, "")});
    return code;
}

short CProdukteService::DetailMasken(std::vector<SDetailMaske>& rows)
{
    rows.clear();
    CResultset result;
    const short code = Note(m_db.Select("Sys_Details", "Detail,iDtId", "", "Detail ASC", &result), "Sys_Details");
    if (code != kResultOk)
        return code;
    while (m_db.MoveNext(&result))
        rows.push_back({m_db.GetInt(&result, "iDtId", 0), m_db.GetString(&result, "Detail", "")});
    return code;
}

short CProdukteService::Stufenwerte(int iSpId, std::vector<SProduktStufenwert>& rows)
{
    rows.clear();
    CResultset result;
    // The inner join leaves out levels that have no value row for this product. Sorting by HrId
    // after the name keeps the rows of one level together even when two levels share a name, and
    // the loop compares neighbouring rows.
    const short code = Note(m_db.Select("Hierarchien INNER JOIN ProvWerte ON ProvWerte.HrId = Hierarchien.HrId",
                                        "Hierarchien.HrId, Hierarchien.Bezeichnung, ProvWerte.Wert",
                                        CString("ProvWerte.PrId=" + std::to_string(iSpId)),
                                        "Hierarchien.Bezeichnung ASC, Hierarchien.HrId ASC, ProvWerte.WrId ASC", &result),
                            "Hierarchien");
    if (code != kResultOk)
        return code;
    // A level's first value counts, as everywhere the value of a level and product is read.
    int last = 0;
    while (m_db.MoveNext(&result)) {
        const int hrId = m_db.GetInt(&result, 1, 0);
        if (!rows.empty() && hrId == last)
            continue;
        last = hrId;
        const double wert = m_db.GetDouble(&result, 3, 0.0);
        // A value of 0 or below adds no row; NULL reads as 0.0 and is left out too.
        if (wert > 0)
            rows.push_back({hrId, m_db.GetString(&result, 2, ""), wert});
    }
    return code;
}

short CProdukteService::Load(int iSpId, SProduktParameter& row, bool* found)
{
    *found = false;
    CResultset result;
    const short code = Note(m_db.Select("Produkte",
                                        "Produkt,StornoReserve,dividend,multiplikator,MaxLfz,Provision,Pauschale,"
                                        "StornoHaftung,GrundlagenText,Art,iDtId",
                                        ByProduct(iSpId), "", &result),
                            "Produkte");
    // A missing product returns the Select's success code, so the caller must look at *found as
    // well. In both cases row is left untouched.
    if (code != kResultOk || !m_db.MoveNext(&result))
        return code;
    row.produkt = m_db.GetString(&result, "Produkt", "");
    row.stornoReserve = m_db.GetDouble(&result, "StornoReserve", 0.0);
    row.dividend = m_db.GetDouble(&result, "dividend", 0.0);
    row.multiplikator = m_db.GetDouble(&result, "multiplikator", 0.0);
    // NULL and a stored term are told apart by the default, which no typed integer reaches.
    const long maxLfz = m_db.GetLong(&result, "MaxLfz", LONG_MIN);
    row.maxLfz = maxLfz == LONG_MIN ? std::nullopt : std::optional<long>(maxLfz);
    row.provision = m_db.GetString(&result, "Provision", "");
    row.pauschale = m_db.GetDouble(&result, "Pauschale", 0.0);
    row.stornoHaftung = m_db.GetString(&result, "StornoHaftung", "");
    row.grundlagenText = m_db.GetString(&result, "GrundlagenText", "");
    row.art = m_db.GetString(&result, "Art", "");
    // NULL reads as -1, the same value that the writes store for "no mask".
    row.iDtId = m_db.GetInt(&result, "iDtId", -1);
    *found = true;
    return code;
}

short CProdukteService::Insert(const SProduktParameter& row, int* iSpId)
{
    // A product without a name is refused before the database is asked; *iSpId keeps its value.
    if (row.produkt.empty())
        return Note(kResultNoData, "Produkte");
    CSqlValues values = Parameters(row);
    values.Text("Produkt", row.produkt);
    long newId = -1;
    const short code = Note(m_db.InsertGetId("Produkte", values.ColumnList(), values.ValueList(), &newId), "Produkte");
    if (code == kResultOk)
        *iSpId = static_cast<int>(newId);
    return code;
}

short CProdukteService::Update(int iSpId, const SProduktParameter& now, const SProduktParameter& loaded,
                              SEditConflicts* conflicts)
{
    // Maps 0 and -1 to the same "none" for the comparison. Loaded 0 and now -1 count as equal, and
    // nothing is written; loaded 5 and now 0 differ, and -1 is written.
    const auto line = [](int iDtId) { return iDtId > 0 ? iDtId : -1; };
    // An emptied name is left out of the change, so the stored name stays while the other fields
    // are still saved.
    CRowChange change("Produkte", ByProduct(iSpId).Str());
    if (!now.produkt.empty())
        change.Text("Produkt", now.produkt, loaded.produkt, "Produkt");
    // "No line" is stored as -1; a product stored with none keeps its value unless a line is chosen.
    if (line(now.iDtId) != line(loaded.iDtId))
        change.Int("iDtId", line(now.iDtId), loaded.iDtId, "Detail-Maske");
    // The last argument is the caption under which a conflict is reported to the user, not the
    // column: multiplikator appears as "Zahl-Grundlage".
    change.Text("GrundlagenText", now.grundlagenText, loaded.grundlagenText, "Grundlagen Text")
        .Text("StornoHaftung", now.stornoHaftung, loaded.stornoHaftung, "Storno Haftung")
        .Text("Provision", now.provision, loaded.provision, "Provision")
        .Rate("dividend", now.dividend, loaded.dividend, "Provision")
        .Rate("multiplikator", now.multiplikator, loaded.multiplikator, "Zahl-Grundlage")
        .Double("Pauschale", now.pauschale, loaded.pauschale, "Pauschale / Plus")
        .Rate("StornoReserve", now.stornoReserve, loaded.stornoReserve, "Storno in %")
        .Text("Art", now.art, loaded.art, "Vers Art")
        .OptionalInt("MaxLfz", now.maxLfz, loaded.maxLfz, "Max Laufzeit");
    const short code = change.Save(m_db, conflicts);
    return Note(code, "Produkte");
}

short CProdukteService::Delete(int iSpId, bool* inUse)
{
    *inUse = false;
    // The check and the deletes in one transaction, so that no contract can take the product between
    // them on a server with row locks, and the values never outlive their product.
    CDbAction action(m_db);
    bool used = false;
    // A failed check returns before the first delete, so a product is not removed while its use is
    // unknown.
    if (const short code = Note(AnyRowAtAll(m_db, "Vertragsdaten", "VtId", ByProduct(iSpId).Str(), &used), "Vertragsdaten");
        code != kResultOk)
        return code;
    // A product in use is no failure: the code is that of the commit, and only *inUse tells the
    // caller that nothing was deleted.
    if (used) {
        *inUse = true;
        return Note(action.Commit(), "Vertragsdaten"); // nothing written; ends a joined action cleanly
    }
    if (const short code = m_db.Delete("Produkte", ByProduct(iSpId)); !DoneOrNoRow(code))
        return Note(code, "Produkte");
    // A product need not have any values, so finding no row here does not stop the delete. The
    // commit comes after both deletes, so that they take effect together.
    if (const short code = m_db.Delete("ProvWerte", CString("PrId=" + std::to_string(iSpId))); !DoneOrNoRow(code))
        return Note(code, "ProvWerte");
    return Note(action.Commit(), "Produkte");
}
