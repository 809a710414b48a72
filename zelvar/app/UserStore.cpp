/*
 * Builds the SQL for users, persons and rights rows as text from numbers, checked table names and
 * quoted literals, and runs it on the caller's connection. The reads report through a result code
 * or EUserRead. InsertUser and DeleteUser run several statements and commit once at the end, while
 * the single-row updates and ApplyUserGroupDefaults leave the commit to the caller.
 * InsertPersonAsLoginUser differs: it opens, uses and closes a connection of its own.
 */
#include "zelvar/app/UserStore.h"

#include "dblib/Resultset.h"
#include "dblib/RightsCatalogue.h"
#include "dblib/SQLDatabase.h"
#include "dblib/SQLDatabaseSec.h"
#include "dblib/SQLResultCodes.h"
#include "dblib/SqlText.h"
#include "platform/TextCase.h"
#include "zelvar/app/ZelvarGlobals.h"

namespace {

std::string UidCondition(int uid)
{
    return "UID = " + std::to_string(uid);
}

std::string PidCondition(int pid)
{
    return "pid = " + std::to_string(pid);
}

// The three single-row updates end here. kResultNoData gets a fixed message that the user no
// longer exists; other failures take their text from the connection's diagnostics.
bool UpdateUserRow(ISQLDatabase& db, int uid, const std::string& setList, CSQLErrorInfo* error)
{
    const short code = db.Update("Sys_Users", setList.c_str(), UidCondition(uid).c_str());
    if (Succeeded(code))
        return true;
    if (code == kResultNoData)
        *error = CSQLErrorInfo(code, "UPDATE", "Der Benutzer ist nicht mehr vorhanden.");
    else
        db.LoadDiagnostics(error);
    return false;
}

bool Failed(ISQLDatabase& db, CSQLErrorInfo* error)
{
    db.LoadDiagnostics(error);
    return false;
}

} // namespace

// The name becomes part of the SQL text, so it is checked before the prefix is added: "Persadr"
// gives "Sec_Persadr".
std::string RightsTableOf(const std::string& table)
{
    return CSQLDatabaseSec::IsIdentifier(table) ? "Sec_" + table : std::string();
}

short ReadPersons(ISQLDatabase& db, bool withoutUser, std::vector<SPersonRow>& persons)
{
    persons.clear();
    // In SQL, NOT IN is true for no row once the subquery returns a NULL, so the list of persons
    // without a user relies on every Sys_Users row having a pid.
    const char* condition =
        withoutUser ? "persadr.pid NOT IN (SELECT pid FROM Sys_Users)" : "persadr.pid IN (SELECT pid FROM Sys_Users)";
    CResultset rows;
    const short code = db.Select("persadr", "pid, (Nachname || ', ' || Vorname) AS Name", condition, "", &rows);
    // A negative code skips the loop, so a failed select leaves the list empty. The code returned
    // is the select's own, not that of the last MoveNext.
    while (code >= 0 && db.MoveNext(&rows))
        persons.push_back({rows.GetInt("pid", 0), rows.GetString("Name", "")});
    return code;
}

EUserRead ReadPersonNames(ISQLDatabase& db, int pid, SPersonNames& names)
{
    CResultset person;
    // Anrede is not selected, so names.anrede keeps what the caller had in it.
    if (db.Select("persadr", "Nachname, Vorname, Namenszusatz", PidCondition(pid), "", &person) < 0)
        return EUserRead::kFailed;
    if (!db.MoveNext(&person))
        return EUserRead::kMissing;
    names.nachname = person.GetString("Nachname", "");
    names.vorname = person.GetString("Vorname", "");
    names.namenszusatz = person.GetString("Namenszusatz", "");
    return EUserRead::kFound;
}

EUserRead ReadUser(ISQLDatabase& db, int pid, SUserRow& user)
{
    CResultset rows;
    // The join needs both rows: a person without a Sys_Users row yields nothing and ends as
    // kMissing, with user left unchanged.
    const std::string condition = "persadr.pid = Sys_Users.pid AND persadr.pid = " + std::to_string(pid);
    if (db.Select("persadr, Sys_Users", "UID, GID, Nachname, Vorname, Namenszusatz, MustChangePassword",
                  condition.c_str(), "", &rows) < 0)
        return EUserRead::kFailed;
    if (!db.MoveNext(&rows))
        return EUserRead::kMissing;
    user.uid = rows.GetInt("UID", -1);
    user.gid = rows.GetInt("GID", -1);
    user.names.nachname = rows.GetString("Nachname", "");
    user.names.vorname = rows.GetString("Vorname", "");
    user.names.namenszusatz = rows.GetString("Namenszusatz", "");
    user.mustChangePassword = rows.GetInt("MustChangePassword", 0) != 0;
    return EUserRead::kFound;
}

bool InsertUser(ISQLDatabase& db, CTables& tables, int pid, int gid, const std::string& passwordHash, long* uid,
                CSQLErrorInfo* error)
{
    db.SetTransactionMode(1);
    // For pid 12 and gid 2 the list reads 12, 2, the quoted hash, 1; the closing 1 sets
    // MustChangePassword.
    const std::string values = std::to_string(pid) + ", " + std::to_string(gid) + ", " +
                               std::string(SqlLiteral(CSQLString(passwordHash.c_str()))) + ", 1";
    if (db.InsertGetId("Sys_Users", "pid, GID, Password, MustChangePassword", values.c_str(), uid) != 0)
        return Failed(db, error);
    if (!tables.ApplyGroupDefaults(gid, PidCondition(pid), db, error))
        return false;
    bool personsWatched = false;
    for (int i = 0; i < tables.GetCount(); ++i)
        if (TextCase::EqualNoCase(tables.GetNameAt(i), "Persadr"))
            personsWatched = true;
    // His full rights on his own person record; the rights table exists only while persons are watched.
    if (personsWatched) {
        // RefIndex names the record the rights apply to, here his own pid, whereas
        // ReadTableLevelLetters looks for RefIndex -1. Pid 12 with uid 7 gives 12, 7, 'brwd'; the
        // uid comes from the insert into Sys_Users, so that has to run first.
        const std::string row = std::to_string(pid) + ", " + std::to_string(*uid) + ", 'brwd'";
        if (db.Insert("Sec_Persadr", "RefIndex, UID, Rechte", row.c_str()) != 0)
            return Failed(db, error);
    }
    if (db.Commit() != 0)
        return Failed(db, error);
    return true;
}

short InsertPersonAsLoginUser(const SPersonNames& names, long* pid, CSQLErrorInfo* error)
{
    const std::string values = std::string(SqlLiteral(names.anrede)) + ", " + std::string(SqlLiteral(names.nachname)) +
                               ", " + std::string(SqlLiteral(names.namenszusatz)) + ", " +
                               std::string(SqlLiteral(names.vorname));
    // His rights views stay for his other programs.
    CSQLDatabase inner;
    CSQLDatabaseSec sec(&inner);
    bool mustChange = false;
    short code = sec.Connect(CSQLString(theProfile.GetServer()), CSQLString(theProfile.GetUser()),
                             CSQLString(theProfile.GetPassword()));
    // Each step runs only after the one before returned kResultOk, so code keeps the first
    // failure. The diagnostics are loaded before logout and close, which run on every path.
    if (code == kResultOk)
        code = sec.Login(g_nLoginPid, CSQLString(g_strLoginPassword), &mustChange, false);
    if (code == kResultOk)
        code = sec.InsertGetId("persadr", "Anrede, Nachname, Namenszusatz, Vorname", values.c_str(), pid);
    if (code != kResultOk)
        sec.LoadDiagnostics(error);
    sec.LogoutKeepingViews();
    sec.Close();
    return code;
}

bool ApplyUserGroupDefaults(ISQLDatabase& db, CTables& tables, int uid, int gid, CSQLErrorInfo* error)
{
    return tables.ApplyGroupDefaults(gid, ("UID = " + std::to_string(uid)).c_str(), db, error);
}

bool UpdateUserGroup(ISQLDatabase& db, int uid, int gid, CSQLErrorInfo* error)
{
    return UpdateUserRow(db, uid, "GID = " + std::to_string(gid), error);
}

bool UpdateUserPassword(ISQLDatabase& db, int uid, const std::string& passwordHash, bool mustChange,
                        CSQLErrorInfo* error)
{
    // Hash and flag go into one statement, so neither can change without the other.
    const std::string setList = "Password = " + std::string(SqlLiteral(CSQLString(passwordHash.c_str()))) +
                                ", MustChangePassword = " + std::to_string(mustChange ? 1 : 0);
    return UpdateUserRow(db, uid, setList, error);
}

bool UpdateMustChangePassword(ISQLDatabase& db, int uid, bool mustChange, CSQLErrorInfo* error)
{
    return UpdateUserRow(db, uid, "MustChangePassword = " + std::to_string(mustChange ? 1 : 0), error);
}

short ReadTableLevelLetters(ISQLDatabase& db, const std::string& table, int uid, std::string& letters)
{
    // Cleared first, so that a refused name, a failed select or a missing row cannot leave letters
    // from an earlier call.
    letters.clear();
    const std::string rightsTable = RightsTableOf(table);
    if (rightsTable.empty())
        return kResultRefused;
    CResultset rows;
    const short code = db.Select(rightsTable, "Rechte", "RefIndex = -1 AND " + UidCondition(uid), "", &rows);
    if (code >= 0 && db.MoveNext(&rows))
        letters = RightsLetters(rows.GetString("Rechte", ""));
    return code;
}

bool DeleteUser(ISQLDatabase& db, const CTables& tables, int uid, CSQLErrorInfo* error)
{
    const std::string condition = UidCondition(uid);
    for (int i = 0; i < tables.GetCount(); ++i) {
        const std::string rightsTable = RightsTableOf(tables.GetNameAt(i));
        if (rightsTable.empty()) {
            *error = CSQLErrorInfo(-1, "DELETE", CSQLString(("Kein gültiger Tabellenname: " + tables.GetNameAt(i)).c_str()));
            return false;
        }
        const short result = db.Delete(rightsTable, condition);
        // Both 0 and 100 let the loop go on to the next table. Another code stops it with the
        // earlier deletes still uncommitted, which is why the caller has to roll back.
        if (result != 0 && result != 100)
            return Failed(db, error);
    }
    const short result = db.Delete("Sys_Users", condition);
    if (result != 0 && result != 100)
        return Failed(db, error);
    if (db.Commit() != 0)
        return Failed(db, error);
    return true;
}
