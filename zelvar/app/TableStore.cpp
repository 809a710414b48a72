/*
 * Reads tables, watched records and one user's rights rows through an ISQLDatabase passed in by
 * the caller, and writes changes to those rows. The functions keep nothing between calls; results
 * go into output parameters that are emptied first, so after a failure no old entries remain in
 * them. SelectRecords turns the values of a result into display text by way of AppendCellText,
 * which hands floating-point numbers to AppendFixed. ReadRecordRights and ChangeRecordRights work
 * on the rights table that RightsTableOf names for a watched table. Only ChangeRecordRights
 * writes, and it commits once after the last key.
 */
#include "zelvar/app/TableStore.h"

#include "dblib/ISQLDatabase.h"
#include "dblib/Resultset.h"
#include "dblib/RightsCatalogue.h"
#include "dblib/SQLDatabaseSec.h"
#include "dblib/SQLResultCodes.h"
#include "dblib/SqlText.h"
#include "platform/TextFormat.h"
#include "zelvar/app/UserStore.h"

#include <algorithm>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdio>

namespace {

// Decides whether a column can serve as record key: IsWholeNumberKey accepts these four types, so
// a decimal, text or bit column is refused.
bool IsWholeNumberType(int type)
{
    return type == SqlType::kInteger || type == SqlType::kSmallInt || type == SqlType::kTinyInt ||
           type == SqlType::kBigInt;
}

// "%f" as the C library writes it in the program's locale (six places, its decimal point), without asking
// the locale for every cell: to_chars writes the digits, the point becomes the locale's.
void AppendFixed(std::string& out, double value, char point)
{
    // Earlier cells already stand in out, so the search for the point starts here; otherwise the
    // point of another cell, such as a date's, would be replaced.
    const size_t at = out.size();
    // Infinity, NaN and values AppendFixedPoint does not write go through snprintf, which uses the
    // locale's point by itself. The largest double needs 309 digits, a sign, the point and six
    // places, well within 400 characters.
    if (!std::isfinite(value) || !AppendFixedPoint(out, value, 6)) {
        char text[400];
        std::snprintf(text, sizeof text, "%f", value);
        out += text;
        return;
    }
    // With a comma as point, 1.5 is first written as 1.500000 and then becomes 1,500000.
    const size_t dot = out.find('.', at);
    if (dot != std::string::npos)
        out[dot] = point;
}

// The text of the cell in column c of the result's current row, appended to out.
void AppendCellText(std::string& out, CResultset& rows, int c, int type, char point)
{
    // A null pointer marks a cell without a value. It must be handled before the switch, whose
    // defaults would show it as 0 or as empty text.
    if (rows.GetValuePtr(c) == nullptr) {
        out += "NULL";
        return;
    }
    switch (type) {
    case SqlType::kBit:
    case SqlType::kTinyInt:
    case SqlType::kSmallInt:
    case SqlType::kInteger:
    case SqlType::kBigInt: {
        // A 64-bit number needs at most 20 characters with its sign. to_chars writes no
        // terminating NUL, so the text is appended by its end pointer.
        char digits[24];
        const auto [end, error] = std::to_chars(digits, digits + sizeof digits, rows.GetLong(c, 0));
        out.append(digits, end);
        return;
    }
    case SqlType::kChar:
    case SqlType::kVarChar:
    case SqlType::kLongVarChar:
    {
        // Up to a NUL, as the window's text of it ends there.
        const std::string text = rows.GetString(c, "");
        // Without a NUL, find gives npos and the whole text is appended.
        out.append(text, 0, text.find('\0'));
        return;
    }
    case SqlType::kFloat:
    case SqlType::kReal:
    case SqlType::kDouble:
        AppendFixed(out, rows.GetDouble(c, 0.0), point);
        return;
    case SqlType::kTimestamp:
        out += rows.GetDateTime(c, COleDateTime()).Format("%d.%m.%Y %H:%M:%S").Str();
        return;
    default: {
        // A value of another type as its bytes, without the NULs that would end it early.
        const auto* bytes = static_cast<const char*>(rows.GetValuePtr(c));
        // Only the bytes added from here on are searched for NULs; the cells before them must keep
        // their length, because their ends are already recorded.
        const size_t at = out.size();
        // A negative size counts as zero, since the cast would turn it into a huge length.
        out.append(bytes, static_cast<size_t>(std::max(rows.GetValueSize(c), 0)));
        out.erase(std::remove(out.begin() + static_cast<std::ptrdiff_t>(at), out.end(), '\0'), out.end());
        return;
    }
    }
}

} // namespace

// Tables come in the order of the listing; the caller does any sorting or filtering.
bool ListTableNames(ISQLDatabase& db, std::vector<std::string>& names)
{
    names.clear();
    CResultset tables;
    // Tables only: a view has no rows of its own to guard, and the per-user views that Kalvor makes at every
    // login (firmenview_1, ...) would come and go with the users.
    if (db.ListTables(&tables, 1) != kResultOk)
        return false;
    while (tables.MoveNext())
        names.push_back(tables.GetString("TABLE_NAME", ""));
    return true;
}

// The names keep the spelling of the catalogue, which can differ in case from what ListTableNames
// returns.
bool ReadWatchedTableNames(ISQLDatabase& db, std::vector<std::string>& names)
{
    names.clear();
    CResultset watched;
    if (db.Select("Sys_Tables", "Name", "", "Name ASC", &watched) != kResultOk)
        return false;
    while (watched.MoveNext())
        names.push_back(watched.GetString("Name", ""));
    return true;
}

bool IsWholeNumberKey(ISQLDatabase& db, const std::string& table, const std::string& key)
{
    // The condition 1 = 0 matches no record, so the probe fetches only the column's description,
    // however large the table is. Both names are checked first because they become part of the
    // statement.
    CResultset probe;
    return CSQLDatabaseSec::IsIdentifier(table) && CSQLDatabaseSec::IsIdentifier(key) &&
           db.Select(table, key, "1 = 0", "", &probe) == kResultOk &&
           IsWholeNumberType(probe.GetColumnType(CSQLString(key)));
}

short SelectRecords(ISQLDatabase& db, const std::string& table, STableRecords& records)
{
    // Reset before the name check, so a refused or failed call also leaves empty records.
    records = STableRecords();
    if (!CSQLDatabaseSec::IsIdentifier(table))
        return kResultRefused;
    CResultset rows;
    const short result = db.Select(table, "*", "", "", &rows);
    if (result != kResultOk)
        return result;
    const int columns = rows.GetColumnCount();
    const int count = rows.GetRecordCount();
    // A table without records returns the select's good result with records left empty, column
    // names included. Callers cannot take the columns from it then.
    if (columns <= 0 || count <= 0)
        return result;
    // Names and types are read once per column. Result columns count from 1 but the vector from 0,
    // hence the c - 1 below.
    std::vector<int> types;
    for (int c = 1; c <= columns; ++c) {
        records.columns.push_back(rows.GetColumnName(c));
        types.push_back(rows.GetColumnType(c));
    }
    // Asked once per table for AppendFixed; a missing or empty setting falls back to a point.
    const char* point = std::localeconv()->decimal_point;
    const char decimalPoint = point && point[0] ? point[0] : '.';
    // Room for one end per cell and a guess of 8 bytes of text per cell: 100 records of 5 columns
    // reserve 500 ends and 4000 bytes. Longer texts still fit, the string then grows.
    records.ends.reserve(static_cast<size_t>(count) * static_cast<size_t>(columns));
    records.text.reserve(static_cast<size_t>(count) * static_cast<size_t>(columns) * 8);
    while (rows.MoveNext())
        for (int c = 1; c <= columns; ++c) {
            AppendCellText(records.text, rows, c, types[static_cast<size_t>(c - 1)], decimalPoint);
            // The end is recorded even for an empty cell, so that cell i stays record times
            // columns plus column. The cells 7 and Meier give the text 7Meier with the ends 1 and
            // 6.
            records.ends.push_back(records.text.size());
        }
    return result;
}

bool ReadRecordRights(ISQLDatabase& db, const std::string& table, int uid,
                      std::vector<std::pair<long, std::string>>& rows)
{
    rows.clear();
    const std::string rightsTable = RightsTableOf(table);
    CResultset result;
    // The condition leaves out the user's row with RefIndex -1, which stands for no single record.
    // An empty rightsTable means the name was refused, and no statement is run.
    if (rightsTable.empty() ||
        db.Select(rightsTable, "RefIndex, Rechte", "RefIndex <> -1 AND UID = " + std::to_string(uid), "RefIndex ASC",
                  &result) != kResultOk)
        return false;
    // The column numbers are looked up once, before the loop, instead of by name for every row.
    const int refIndex = result.ColumnNumber("RefIndex"), rechte = result.ColumnNumber("Rechte");
    while (result.MoveNext())
        rows.emplace_back(result.GetLong(refIndex, 0), result.GetString(rechte, ""));
    return true;
}

bool ChangeRecordRights(ISQLDatabase& db, const std::string& table, int uid, const std::vector<long>& keys,
                        const std::string& letters, bool grant, CSQLErrorInfo* error)
{
    // An unusable name is reported through error directly, because no statement has run whose
    // diagnostics could be loaded.
    const std::string rightsTable = RightsTableOf(table);
    if (rightsTable.empty()) {
        *error = CSQLErrorInfo(-1, "SELECT", CSQLString(("Kein gültiger Tabellenname: " + table).c_str()));
        return false;
    }
    const std::string user = std::to_string(uid);
    bool done = true;
    // Each key takes a select and then one write. The first failure ends the loop, and the writes
    // made before it stay uncommitted.
    for (const long record : keys) {
        const std::string key = std::to_string(record);
        CResultset rows;
        if (db.Select(rightsTable, "Index_Sec" + table + " AS SecIndex, Rechte", "UID = " + user + " AND RefIndex = " + key,
                      "", &rows) != kResultOk) {
            done = false;
            break;
        }
        // Zero means that the user has no row for this record yet; the choice between changing and
        // inserting below rests on it.
        long secIndex = 0;
        std::string held;
        if (rows.MoveNext()) {
            secIndex = rows.GetLong("SecIndex", 0);
            held = RightsLetters(rows.GetString("Rechte", ""));
        }
        // The new letters are worked out from those stored now, not from what a page shows, so a
        // right granted elsewhere in the meantime is kept.
        const std::string now = grant ? AddRights(held, letters) : RemoveRights(held, letters);
        short code;
        if (secIndex > 0) {
            // The row is addressed by its own key, and the added condition keeps a creator's row
            // from being changed or deleted.
            const std::string where =
                "Index_Sec" + table + " = " + std::to_string(secIndex) + " AND " + std::string(NotCreatorRowCondition());
            // When a revoke leaves no letters, the row is deleted rather than kept with empty
            // rights.
            code = now.empty() ? db.Delete(rightsTable, where) : db.Update(rightsTable, "Rechte = " + SqlLiteral(now), where);
        } else {
            code = db.Insert(rightsTable, "UID, RefIndex, Rechte",
                             user + ", " + key + ", " + (now.empty() ? std::string("NULL") : std::string(SqlLiteral(now))));
        }
        if (code != kResultOk) {
            done = false;
            break;
        }
    }
    // The single commit makes the change all or nothing over the keys. With no keys the loop does
    // nothing and the commit still runs.
    if (done && db.Commit() != kResultOk)
        done = false;
    // Loaded straight after the failed call, before the caller rolls back, so that the text
    // belongs to this failure.
    if (!done)
        db.LoadDiagnostics(error);
    return done;
}
