/*
 * Maintains employer rows, each with a company key and three bank texts, and the AgId by which
 * customers point to them. One table of member pointers drives the bank fields through reading,
 * inserting and updating, so these always cover the same columns. An update with shown values goes
 * through CRowChange and can collect conflicts; one without them is a plain Update. Several
 * customers can share an employer row, which is why deletion checks for others first.
 */
#include "kalvor/data/ArbeitgeberService.h"

#include "dblib/SqlText.h"

namespace {
// Statements are put together as strings, so each bank text passes through here before it enters a
// set or value list.
CSQLString L(const std::string& text)
{
    return SqlLiteral(CSQLString(text));
}

// Ties a column name to the member holding its value; text is a pointer to member, so a loop can
// apply it to whichever SArbeitgeber it is given.
struct SBankText {
    const char* name;
    std::string SArbeitgeber::*text;
    const char* caption; // the page's field, for a conflict
};

constexpr SBankText kBankTexts[] = {
    {"Kontonr", &SArbeitgeber::kontonr, "Kontonr"},
    {"BLZ", &SArbeitgeber::blz, "BLZ"},
    {"Bank", &SArbeitgeber::bank, "Bank"},
};

// Appends "column=literal" to a set list when the value is to be written: when it differs from what was
// shown, or, without a shown value, when it is not empty (a value never shown is never emptied).
void AddChange(std::string& set, const char* column, const std::string& now, const std::string* shown)
{
    if (shown ? now == *shown : now.empty())
        return;
    // The comma depends on what is already there: with set "Fid=7" a new bank name gives
    // "Fid=7,Bank=" and its literal, while an empty set starts without a comma.
    set += (set.empty() ? "" : ",") + std::string(column) + "=" + L(now);
}

void ReadBank(CAppDatabase& db, CResultset& row, SArbeitgeber& employer)
{
    for (const SBankText& column : kBankTexts)
        employer.*column.text = db.GetString(&row, column.name, "");
}

} // namespace

CArbeitgeberService::CArbeitgeberService(CAppDatabase& db) : m_db(db) {}

short CArbeitgeberService::LoadArbeitgeber(int agId, SArbeitgeber& employer, bool* found)
{
    *found = false;
    CResultset result;
    const short code = Note(
        m_db.Select("Arbeitgeber", "Kontonr, BLZ, Bank, Fid", CString("AgId=" + std::to_string(agId)), "", &result),
        "Arbeitgeber");
    if (code != kResultOk)
        return code;
    // When no row matches, employer stays as the caller passed it and *found stays false.
    while (m_db.MoveNext(&result)) {
        employer.fid = m_db.GetInt(&result, "Fid", 0);
        ReadBank(m_db, result, employer);
        *found = true;
    }
    return code;
}

// Looks up a company's employer row, favouring the key prefer. If the rows come as 4, 9, 12,
// prefer 9 stops at 9, while prefer 0 or 5 runs to the end and yields 12, the last one read. No
// sort order is requested, so callers must not rely on which row is last. *agId is -1 after a
// failed read or when the company has no row.
short CArbeitgeberService::FindArbeitgeber(int fid, int prefer, int* agId, SArbeitgeber* employer)
{
    *agId = -1;
    CResultset result;
    const short code = Note(
        m_db.Select("Arbeitgeber", "Kontonr, BLZ, Bank, AgID ", CString("Fid=" + std::to_string(fid)), "", &result),
        "Arbeitgeber");
    if (code != kResultOk)
        return code;
    while (m_db.MoveNext(&result)) {
        *agId = m_db.GetInt(&result, "AgID", 0);
        if (employer) {
            // Fid is not in the select list; the condition already fixes it to the argument.
            // Employer is refilled on each pass, so it always belongs to the key in *agId.
            employer->fid = fid;
            ReadBank(m_db, result, *employer);
        }
        if (prefer > 0 && *agId == prefer)
            break;
    }
    return code;
}

short CArbeitgeberService::InsertArbeitgeber(const SArbeitgeber& employer, int* agId)
{
    std::string columns;
    std::string values;
    // Appends to both lists in one step, so the nth value always belongs to the nth column.
    const auto add = [&](const char* column, const std::string& value) {
        columns += (columns.empty() ? "" : ", ") + std::string(column);
        values += (values.empty() ? "" : ",") + value;
    };
    if (employer.fid > 0)
        add("Fid", std::to_string(employer.fid));
    for (const SBankText& column : kBankTexts)
        if (!(employer.*column.text).empty())
            add(column.name, L(employer.*column.text));
    long newId = -1;
    const short code = m_db.InsertGetId("Arbeitgeber", CString(columns), CString(values), &newId);
    // After a failure *agId keeps its value; after a success it can still be -1, when the new key
    // could not be read back.
    if (code == kResultOk)
        *agId = static_cast<int>(newId);
    return code;
}

short CArbeitgeberService::UpdateArbeitgeber(int agId, const SArbeitgeber& now, const SArbeitgeber* shown,
                                            SEditConflicts* conflicts)
{
    if (shown) {
        CRowChange change("Arbeitgeber", "AgID=" + std::to_string(agId));
        // A company key of 0 means no choice here and never clears the stored one.
        if (now.fid > 0)
            change.Int("Fid", now.fid, shown->fid, "Firma");
        for (const SBankText& column : kBankTexts)
            change.Text(column.name, now.*column.text, shown->*column.text, column.caption);
        const short code = change.Save(m_db, conflicts);
        return code;
    }
    // Without shown values nothing can be compared, so only non-empty values are written and an
    // empty text leaves its column alone.
    std::string set;
    if (now.fid > 0 && (!shown || now.fid != shown->fid))
        set = "Fid=" + std::to_string(now.fid);
    for (const SBankText& column : kBankTexts)
        AddChange(set, column.name, now.*column.text, shown ? &(shown->*column.text) : nullptr);
    // Nothing to write counts as success and sends no statement, so this result does not prove
    // that the row exists.
    if (set.empty())
        return kResultOk;
    return m_db.Update("Arbeitgeber", CString(set), CString("AgID=" + std::to_string(agId)));
}

short CArbeitgeberService::LinkKunde(int kdId, int agId, int loadedAgId, SEditConflicts* conflicts)
{
    CRowChange change("Kunden", "Kdid=" + std::to_string(kdId));
    // NULL reads as 0: a customer without employer row, as is a link below 1.
    change.Int("AgId", agId > 0 ? agId : 0, loadedAgId > 0 ? loadedAgId : 0, "Arbeitgeber");
    return change.Save(m_db, conflicts);
}

short CArbeitgeberService::DeleteArbeitgeber(int agId, int kdId)
{
    // The results of the two writes are not tested one by one: after a failed Delete the Update
    // does nothing, and Commit returns that first failure with everything undone.
    CDbAction action(m_db);
    // Every customer employed by the company shares the row: while another one still points to it, it
    // stays for him, and only this customer is unlinked.
    const bool shared =
        m_db.SelectTest("Kunden", "KdId", CString("AgId = " + std::to_string(agId) + " AND KdId <> " + std::to_string(kdId)));
    // If customers 3 and 8 both have AgId 12, deleting for 3 keeps row 12 and sets only his AgId
    // to 0; deleting for 8 afterwards finds no other customer and removes the row.
    if (!shared)
        m_db.Delete("Arbeitgeber", CString("AgID=" + std::to_string(agId)));
    if (kdId > 0)
        m_db.Update("Kunden", "AgId=0", CString("Kdid=" + std::to_string(kdId)));
    return action.Commit();
}
