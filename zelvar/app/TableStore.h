#pragma once
// The statements on the database's tables as the table windows see them: the tables there are, the
// watched ones, a watched table's records and one user's rights rows on them.
#include "dblib/SQLErrorInfo.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

class ISQLDatabase;

// The names of the database's tables, views left out. False when the listing fails.
bool ListTableNames(ISQLDatabase& db, std::vector<std::string>& names);
// The names in the catalogue of watched tables, by name. False when the select fails.
bool ReadWatchedTableNames(ISQLDatabase& db, std::vector<std::string>& names);
// Whether the column key of table is a whole number (a plain SQL name both, and readable).
bool IsWholeNumberKey(ISQLDatabase& db, const std::string& table, const std::string& key);

// A watched table's records as values: its column names, and the texts of its cells as the table page shows
// them ("NULL" for a cell without a value, numbers in digits, a date as "31.12.2026 00:00:00").
struct STableRecords {
    std::vector<std::string> columns;
    // Record by record, one text per column, all in one text: cell i ends at ends[i] and begins where
    // cell i - 1 ends (a table of many records makes no string per cell).
    std::string text;
    std::vector<size_t> ends;

    size_t CellCount() const { return ends.size(); }
    std::string_view Cell(size_t i) const
    {
        const size_t begin = i == 0 ? 0 : ends[i - 1];
        return std::string_view(text).substr(begin, ends[i] - begin);
    }
};

// Every record of a watched table with all its columns, into records. The select's result code;
// kResultRefused for a name that cannot go into a statement.
short SelectRecords(ISQLDatabase& db, const std::string& table, STableRecords& records);
// The user's record rows (RefIndex, Rechte as stored) on a watched table, by RefIndex. False when the
// name cannot go into a statement or the select fails.
bool ReadRecordRights(ISQLDatabase& db, const std::string& table, int uid,
                      std::vector<std::pair<long, std::string>>& rows);
// Grants (adds) or revokes (removes) letters on the user's record rows of the records keys, never on a
// creator's row, and commits. On failure error describes it and the transaction stays open for the caller
// to undo.
bool ChangeRecordRights(ISQLDatabase& db, const std::string& table, int uid, const std::vector<long>& keys,
                        const std::string& letters, bool grant, CSQLErrorInfo* error);
