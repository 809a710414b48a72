#pragma once
// Helpers shared by the source files of CSQLDatabaseSync; not part of the library's interface.

#include "dblib/Resultset.h"
#include "dblib/SQLString.h"

#include <string>
#include <string_view>
#include <vector>

namespace SyncDetail {

// The synchronisation's own tables.
inline constexpr const char* kPrimKeyValues = "Sys_PrimKeyValues";
inline constexpr const char* kReferences = "Sys_References";
inline constexpr const char* kEditLog = "Sys_EditRecordset";
inline constexpr const char* kDeleteLog = "Sys_DeleteRecordset";
inline constexpr const char* kSynchronization = "Sys_Synchronization";
inline constexpr const char* kSyncLock = "Sys_SyncLock";

// A plain SQL name: [A-Za-z_][A-Za-z0-9_]*. Names read from a database (catalogue, Sys_ tables, logs)
// go into statements only when they are plain: anything else could carry SQL of its own.
bool IsPlainName(std::string_view name);

// "Table.Key" into its two parts; false when there is no "." or either part is not a plain name.
bool SplitTableCol(const std::string& tableCol, std::string& table, std::string& key);

// Upper-cased copy (TextCase), for comparing names case-free (PostgreSQL hands them out in lower case).
std::string Upper(std::string_view text);

// Whether the name starts with "SYS_" (any case): the library's and the programs' system tables.
bool IsSystemTable(std::string_view name);

// The SQL literal of the cell in column of the result set's current row, in the callers' dialect (the
// engine step adapts it): NULL, a number, a quoted text (an empty text stays '' and the text NULL
// stays a text), a #m/d/Y H:M:S# date. False for a cell type that has no literal here (binary).
bool CellLiteral(CResultset& rows, int column, CSQLString& literal);

// "a, b, c".
CSQLString Join(const std::vector<CSQLString>& items, const char* separator = ", ");

} // namespace SyncDetail
