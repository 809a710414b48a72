#include "zelvar/app/TableStore.h"

#include "dblib/ISQLDatabase.h"
#include "dblib/Resultset.h"
#include "dblib/RightsCatalogue.h"
#include "dblib/SQLDatabaseSec.h"
#include "dblib/SQLResultCodes.h"
#include "dblib/SqlText.h"
#include "zelvar/app/UserStore.h"

namespace {

bool IsWholeNumberType(int type)
{
    return type == SqlType::kInteger || type == SqlType::kSmallInt || type == SqlType::kTinyInt ||
           type == SqlType::kBigInt;
}

} // namespace

bool ListTableNames(ISQLDatabase& db, std::vector<std::string>& names)
{
    names.clear();
    CResultset tables;
    if (db.ListTables(&tables, 0) != kResultOk)
        return false;
    while (tables.MoveNext())
        names.push_back(tables.GetString("TABLE_NAME", ""));
    return true;
}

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
    CResultset probe;
    return CSQLDatabaseSec::IsIdentifier(table) && CSQLDatabaseSec::IsIdentifier(key) &&
           db.Select(table, key, "1 = 0", "", &probe) == kResultOk &&
           IsWholeNumberType(probe.GetColumnType(CSQLString(key)));
}

short SelectRecords(ISQLDatabase& db, const std::string& table, CResultset* rows)
{
    if (!CSQLDatabaseSec::IsIdentifier(table))
        return kResultRefused;
    return db.Select(table, "*", "", "", rows);
}

bool ReadRecordRights(ISQLDatabase& db, const std::string& table, int uid,
                      std::vector<std::pair<long, std::string>>& rows)
{
    rows.clear();
    const std::string rightsTable = RightsTableOf(table);
    CResultset result;
    if (rightsTable.empty() ||
        db.Select(rightsTable, "RefIndex, Rechte", "RefIndex <> -1 AND UID = " + std::to_string(uid), "RefIndex ASC",
                  &result) != kResultOk)
        return false;
    while (result.MoveNext())
        rows.emplace_back(result.GetLong("RefIndex", 0), result.GetString("Rechte", ""));
    return true;
}

bool ChangeRecordRights(ISQLDatabase& db, const std::string& table, int uid, const std::vector<long>& keys,
                        const std::string& letters, bool grant, CSQLErrorInfo* error)
{
    const std::string rightsTable = RightsTableOf(table);
    if (rightsTable.empty()) {
        *error = CSQLErrorInfo(-1, "SELECT", CSQLString(("Kein gültiger Tabellenname: " + table).c_str()));
        return false;
    }
    const std::string user = std::to_string(uid);
    bool done = true;
    for (const long record : keys) {
        const std::string key = std::to_string(record);
        CResultset rows;
        if (db.Select(rightsTable, "Index_Sec" + table + " AS SecIndex, Rechte", "UID = " + user + " AND RefIndex = " + key,
                      "", &rows) != kResultOk) {
            done = false;
            break;
        }
        long secIndex = 0;
        std::string held;
        if (rows.MoveNext()) {
            secIndex = rows.GetLong("SecIndex", 0);
            held = RightsLetters(rows.GetString("Rechte", ""));
        }
        const std::string now = grant ? AddRights(held, letters) : RemoveRights(held, letters);
        short code;
        if (secIndex > 0) {
            const std::string where =
                "Index_Sec" + table + " = " + std::to_string(secIndex) + " AND " + std::string(NotCreatorRowCondition());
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
    if (done && db.Commit() != kResultOk)
        done = false;
    if (!done)
        db.LoadDiagnostics(error);
    return done;
}
