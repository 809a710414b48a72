/*
 * Turns reads and writes of groups and their default rights into statements on the caller's
 * connection. Reads fill containers from a result set; writes quote text through SqlLiteral and
 * build numbers with to_string. No function here issues a commit of its own, so the caller decides
 * when a write becomes final. WriteGroupRights needs the table's TID first, then stores the row,
 * and only then passes the letters on to CTables.
 */
#include "zelvar/app/GroupStore.h"

#include "dblib/ISQLDatabase.h"
#include "dblib/Resultset.h"
#include "dblib/RightsCatalogue.h"
#include "dblib/SQLResultCodes.h"
#include "dblib/SqlText.h"

short ReadGroups(ISQLDatabase& db, const char* order, std::vector<SGroupRow>& groups)
{
    // Emptied before the select, so a failed read returns no rows of an earlier call.
    groups.clear();
    CResultset rows;
    const short code = db.Select("Sys_Groups", "GID, Name", "", order, &rows);
    while (code >= 0 && rows.MoveNext())
        groups.push_back({rows.GetInt("GID", 0), rows.GetString("Name", "")});
    return code;
}

long InsertGroup(ISQLDatabase& db, const std::string& name)
{
    long gid = -1;
    if (db.InsertGetId("Sys_Groups", "Name", SqlLiteral(name), &gid) != kResultOk)
        return -1;
    return gid;
}

// Adds to letters without emptying it; rows without a table name are left out.
bool ReadGroupRights(ISQLDatabase& db, int gid, std::map<std::string, std::string>& letters)
{
    CResultset rows;
    if (db.Select("Sys_TableSec, Sys_Tables", "Name, Rechte",
                  "GID = " + std::to_string(gid) + " AND Sys_TableSec.TID = Sys_Tables.TID", "", &rows) != kResultOk)
        return false;
    // The columns are found once, not on every row.
    const int nameCol = rows.ColumnNumber("Name");
    const int rechteCol = rows.ColumnNumber("Rechte");
    while (rows.MoveNext()) {
        const std::string name = rows.GetString(nameCol, "");
        if (!name.empty())
            letters[name] = RightsLetters(rows.GetString(rechteCol, ""));
    }
    return true;
}

bool WriteGroupRights(ISQLDatabase& db, CTables& tables, int gid, const std::string& table, const std::string& letters,
                     CSQLErrorInfo* error)
{
    CResultset tids;
    if (db.Select("Sys_Tables", "TID", "Name = " + SqlLiteral(table), "", &tids) != kResultOk) {
        db.LoadDiagnostics(error);
        return false;
    }
    // No row for the name gives -1, which the next test turns into an error.
    const long tid = tids.MoveNext() ? tids.GetLong("TID", -1) : -1;
    if (tid <= 0) {
        *error = CSQLErrorInfo(-1, "SELECT", "Die Tabelle wird nicht überwacht.");
        return false;
    }
    const std::string where = "GID = " + std::to_string(gid) + " AND TID = " + std::to_string(tid);
    // Empty letters are stored as NULL; "rw" for group 3 and TID 7 updates or inserts the row
    // under GID = 3 AND TID = 7.
    const std::string rights = letters.empty() ? std::string("NULL") : std::string(SqlLiteral(letters));
    const short code = db.SelectTest("Sys_TableSec", "*", where)
                           ? db.Update("Sys_TableSec", "Rechte = " + rights, where)
                           : db.Insert("Sys_TableSec", "GID, TID, Rechte",
                                       std::to_string(gid) + ", " + std::to_string(tid) + ", " + rights);
    if (code != kResultOk) {
        db.LoadDiagnostics(error);
        return false;
    }
    return tables.ApplyGroupRights(table, letters, "GID = " + std::to_string(gid), 1, db, error);
}
