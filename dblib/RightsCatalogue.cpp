/*
 * Turns rights letters into rows of the "Sec_" table that belongs to each watched table, and keeps
 * in memory which tables are watched. Load has to run first: it fills two maps, TID to name and
 * name to key column, on which the group operations depend. ApplyGroupDefaults walks that
 * catalogue, reads a group's letters for each table and passes them to ApplyGroupRights, which
 * writes them for whole sets of users and records. HasIndividualRights and SetTableLevelRights
 * work on one user and need no loaded catalogue. The letter functions at the top give writing and
 * comparing the same view of a stored value.
 */
#include "dblib/RightsCatalogue.h"

#include "dblib/ISQLDatabase.h"
#include "dblib/Resultset.h"
#include "dblib/SQLDatabaseSec.h"
#include "dblib/SQLResultCodes.h"
#include "dblib/SqlText.h"

#include <string>

bool ContainsAllRights(CSQLString have, CSQLString need)
{
    for (char c : need)
        if (have.find(c) == std::string::npos)
            return false;
    return true;
}

bool SameRights(CSQLString a, CSQLString b)
{
    // The length test stands in for the opposite containment, given letters without repeats: "rwd"
    // and "dwr" match, while "rwd" and "rw" differ although the first contains the second.
    return a.size() == b.size() && ContainsAllRights(a, b);
}

CSQLString RemoveRights(CSQLString from, CSQLString letters)
{
    std::erase_if(from, [&](char c) { return letters.find(c) != std::string::npos; });
    return from;
}

CSQLString AddRights(CSQLString to, CSQLString letters)
{
    // The test looks at the growing result, so a letter repeated in letters is appended once: "r"
    // plus "rww" gives "rw".
    for (char c : letters)
        if (to.find(c) == std::string::npos)
            to += c;
    return to;
}

CSQLString RightsLetters(CSQLString rights)
{
    return RemoveRights(std::move(rights), " ");
}

CSQLString CommonRights(CSQLString a, CSQLString b)
{
    CSQLString common;
    // The second find keeps a letter repeated in a from appearing twice: "rrd" and "dr" give "rd".
    for (char c : a)
        if (b.find(c) != std::string::npos && common.find(c) == std::string::npos)
            common += c;
    return common;
}

CSQLString NotCreatorRowCondition()
{
    // LIKE on NULL yields unknown, which a WHERE clause treats as no match, so rows without
    // letters need the IS NULL branch. The outer parentheses keep the OR together when callers
    // join the condition with AND.
    return "(Rechte NOT LIKE '%b%' OR Rechte IS NULL)";
}

// ---- The catalogue ------------------------------------------------------------------------------------

namespace {

CSQLString CatalogueTrimmed(CSQLString text)
{
    text.Trim(" ");
    return text;
}

bool CatalogueFail(CSQLErrorInfo* error, short code, const char* operation, const std::string& text)
{
    // The result is false even without an error record, so callers can report and leave in one
    // return statement.
    if (error)
        *error = CSQLErrorInfo(code, operation, text);
    return false;
}

// A failed statement: the connection's own description of it.
bool CatalogueFailed(ISQLDatabase& database, CSQLErrorInfo* error)
{
    // Has to run before the next statement on the connection, which would replace the diagnostics
    // read here.
    if (error)
        database.LoadDiagnostics(error);
    return false;
}

// The rights table of a watched table; false (error filled) when the name cannot go into a statement.
bool CatalogueRightsTable(const CSQLString& table, const char* operation, std::string& rightsTable, CSQLErrorInfo* error)
{
    // Table names are concatenated into the SQL text, so the check comes before the name is used.
    // "Orders" gives "Sec_Orders".
    if (!CSQLDatabaseSec::IsIdentifier(table))
        return CatalogueFail(error, kResultRefused, operation, "Ungültiger Tabellenname: " + table);
    rightsTable = "Sec_" + table;
    return true;
}

} // namespace

CTables::~CTables() = default;

bool CTables::Load(ISQLDatabase& database, CSQLErrorInfo* error)
{
    // Both maps are emptied before the select, so a failed load leaves an empty catalogue, not the
    // previous one.
    m_Tables.RemoveAll();
    m_Keys.RemoveAll();
    CResultset rows;
    // Ordered by TID: other windows address the catalogue by index, which must not change between loads.
    if (database.Select("Sys_Tables", "TID, Name, PrimKey", "", "TID", &rows) != kResultOk)
        return CatalogueFailed(database, error);
    bool complete = true;
    while (rows.MoveNext()) {
        const long tid = rows.GetLong("TID", 0);
        const CSQLString name = CatalogueTrimmed(rows.GetString("Name", ""));
        const CSQLString key = CatalogueTrimmed(rows.GetString("PrimKey", ""));
        // A NULL TID reads as 0 and is skipped here too. Such rows leave the result true.
        if (tid <= 0 || name.empty())
            continue;
        // An empty key column is accepted, so the table is still listed and can be found by name.
        if (!CSQLDatabaseSec::IsIdentifier(name) || (!key.empty() && !CSQLDatabaseSec::IsIdentifier(key))) {
            // Only the first refused entry fills error; later ones are skipped while the loop goes
            // on collecting usable rows.
            if (complete)
                CatalogueFail(error, kResultRefused, "Sys_Tables", "Ungültiger Eintrag in Sys_Tables: " + name);
            complete = false;
            continue;
        }
        m_Tables.Add(tid, name);
        m_Keys.Add(name, key);
    }
    return complete;
}

CSQLString CTables::GetPrimKey(CSQLString table) const
{
    return m_Keys.IndexOf(table) < 0 ? CSQLString() : m_Keys.Lookup(table);
}

// Set-based: one statement per kind of row for all users and records at once. The rows left are those
// of writing each user's table-level row and, for every record, his record row one by one.
bool CTables::ApplyGroupRights(CSQLString table, CSQLString letters, CSQLString userCondition, int /*mode*/,
                               ISQLDatabase& database, CSQLErrorInfo* error)
{
    const char* operation = "RECHTE";
    std::string rightsTable;
    if (!CatalogueRightsTable(table, operation, rightsTable, error))
        return false;
    const CSQLString key = GetPrimKey(table);
    if (!CSQLDatabaseSec::IsIdentifier(key))
        return CatalogueFail(error, kResultRefused, operation,
                    "Die Tabelle " + table + " wird nicht überwacht oder hat keine Schlüsselspalte.");

    // For "rwdnb" the table-level row gets "rwdn" and the record rows get "rwd". For "n" alone the
    // table-level row is written, but the record set is empty and those rows are deleted.
    const CSQLString tableLetters = RemoveRights(RightsLetters(letters), "b");
    const CSQLString recordLetters = RemoveRights(tableLetters, "n");
    // The parentheses keep an OR inside userCondition from bypassing the UID test: "GID = 3"
    // becomes "(GID = 3) AND UID > 0".
    const std::string userFilter = (userCondition.empty() ? std::string() : "(" + userCondition + ") AND ") + "UID > 0";
    const std::string users = "SELECT UID FROM Sys_Users WHERE " + userFilter;
    // Keys above 0 can never equal the -1 that marks the table-level row, so the record statements
    // leave that row alone.
    const std::string records = "SELECT " + key + " FROM " + table + " WHERE " + key + " > 0";

    // Both lists must be readable before anything is written.
    CResultset selected;
    if (database.Select("Sys_Users", "UID", userFilter, "", &selected) != kResultOk)
        return CatalogueFailed(database, error);
    // A selection without users is a success with nothing to write.
    if (selected.GetRecordCount() == 0)
        return true;
    CResultset none;
    // The condition matches no record: this only proves that the table and its key column can be
    // selected, without reading the data.
    if (database.Select(table, key, "1 = 0", "", &none) != kResultOk)
        return CatalogueFailed(database, error);

    // An UPDATE or DELETE that matches no row reports kResultNoData, which is normal here, for
    // example when none of the users has a row yet.
    auto run = [&](short code) { return Succeeded(code) || code == kResultNoData; };

    // The table-level rows.
    const std::string tableLevel = "RefIndex = -1 AND UID IN (" + users + ")";
    if (tableLetters.empty()) {
        if (!run(database.Delete(rightsTable, tableLevel)))
            return CatalogueFailed(database, error);
    } else {
        const std::string literal = SqlLiteral(tableLetters);
        // The update replaces the rows that exist, then the insert adds one for each selected user
        // still without a table-level row.
        if (!run(database.Update(rightsTable, "Rechte = " + literal, tableLevel)) ||
            !run(database.ExecuteSQL("INSERT INTO " + rightsTable + " (UID, RefIndex, Rechte) SELECT UID, -1, " +
                                     literal + " FROM Sys_Users WHERE " + userFilter + " AND NOT EXISTS (SELECT 1 FROM " +
                                     rightsTable + " s WHERE s.UID = Sys_Users.UID AND s.RefIndex = -1)")))
            return CatalogueFailed(database, error);
    }

    // The record rows, never a creator's.
    const std::string recordRows =
        "UID IN (" + users + ") AND RefIndex IN (" + records + ") AND " + NotCreatorRowCondition();
    // The delete reaches only rows whose RefIndex is a key present in the table.
    if (recordLetters.empty()) {
        if (!run(database.Delete(rightsTable, recordRows)))
            return CatalogueFailed(database, error);
    } else {
        const std::string literal = SqlLiteral(recordLetters);
        // The insert pairs each selected user with each record and fills the gaps: two users and
        // three records with one ordinary row present give five new rows. Inside NOT EXISTS the
        // unqualified Rechte belongs to s, so a creator's row does not count as present and the
        // user gets a second row.
        if (!run(database.Update(rightsTable, "Rechte = " + literal, recordRows)) ||
            !run(database.ExecuteSQL("INSERT INTO " + rightsTable + " (UID, RefIndex, Rechte) SELECT u.UID, t." + key +
                                     ", " + literal + " FROM Sys_Users u, " + table + " t WHERE u.UID IN (" + users +
                                     ") AND t." + key + " > 0 AND NOT EXISTS (SELECT 1 FROM " + rightsTable +
                                     " s WHERE s.UID = u.UID AND s.RefIndex = t." + key + " AND " +
                                     NotCreatorRowCondition() + ")")))
            return CatalogueFailed(database, error);
    }
    return true;
}

bool CTables::ApplyGroupDefaults(int gid, CSQLString userCondition, ISQLDatabase& database, CSQLErrorInfo* error)
{
    for (int i = 0; i < GetCount(); ++i) {
        CResultset defaults;
        const std::string condition = "TID = " + std::to_string(GetTidAt(i)) + " AND GID = " + std::to_string(gid);
        // Only a negative code stops the run. A group without a row leaves letters empty, and
        // ApplyGroupRights then deletes the users' rows for that table.
        if (database.Select("Sys_TableSec", "Rechte", condition, "", &defaults) < 0)
            return CatalogueFailed(database, error);
        CSQLString letters;
        if (defaults.MoveNext())
            letters = defaults.GetString("Rechte", "");
        // No read stays open on the connection while it writes.
        database.CloseResult(&defaults);
        if (!ApplyGroupRights(GetNameAt(i), letters, userCondition, 1, database, error))
            return false;
    }
    return true;
}

bool CTables::HasIndividualRights(CSQLString table, int uid, ISQLDatabase& database, CSQLErrorInfo* error)
{
    std::string rightsTable;
    if (!CatalogueRightsTable(table, "RECHTE", rightsTable, error))
        return false;
    const std::string user = "UID = " + std::to_string(uid);
    CResultset tableRow;
    if (database.Select(rightsTable, "Rechte", user + " AND RefIndex = -1", "", &tableRow) != kResultOk)
        return CatalogueFailed(database, error);
    if (!tableRow.MoveNext())
        return false;
    // Record rows are written without "n", so it has to go before comparing: "rwn" at table level
    // matches "rw" on a record.
    const CSQLString tableLetters = RemoveRights(RightsLetters(tableRow.GetString("Rechte", "")), "n");

    CResultset recordRows;
    if (database.Select(rightsTable, "Rechte", user + " AND RefIndex <> -1 AND " + NotCreatorRowCondition(), "",
                        &recordRows) != kResultOk)
        return CatalogueFailed(database, error);
    // With no table letters either, nothing can deviate: the loop below finds no rows and the
    // result is false.
    if (recordRows.GetRecordCount() == 0 && !tableLetters.empty()) {
        // Records without any row of his carry none of his table letters.
        CResultset records;
        if (database.Select(table, "*", "", "", &records) != kResultOk)
            return CatalogueFailed(database, error);
        return records.GetRecordCount() > 0;
    }
    // The first deviating row decides. A NULL value reads as no letters, so it deviates as soon as
    // the table-level row grants any.
    while (recordRows.MoveNext())
        if (!SameRights(RightsLetters(recordRows.GetString("Rechte", "")), tableLetters))
            return true;
    return false;
}

bool CTables::SetTableLevelRights(CSQLString table, int uid, CSQLString letters, ISQLDatabase& database,
                                  CSQLErrorInfo* error)
{
    std::string rightsTable;
    if (!CatalogueRightsTable(table, "RECHTE", rightsTable, error))
        return false;
    // Only blanks are removed here; unlike in ApplyGroupRights, the other letters are stored as
    // given.
    const std::string literal = SqlLiteral(RightsLetters(letters));
    const short code = database.Update(rightsTable, "Rechte = " + literal, "UID = " + std::to_string(uid) + " AND RefIndex = -1");
    // No matching row means that the user has no table-level row yet, so it is inserted with the
    // same literal. Updating first avoids a separate query for its existence.
    if (code == kResultNoData) {
        if (database.Insert(rightsTable, "RefIndex, UID, Rechte", "-1, " + std::to_string(uid) + ", " + literal) != kResultOk)
            return CatalogueFailed(database, error);
        return true;
    }
    if (!Succeeded(code))
        return CatalogueFailed(database, error);
    return true;
}
