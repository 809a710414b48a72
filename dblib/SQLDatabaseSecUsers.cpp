// CSQLDatabaseSec: users, passwords and the CanChange flag. These work on the inner database directly
// and are not rewritten: the login dialog needs them before anybody is logged in.

#include "dblib/SQLDatabaseSec.h"

#include "dblib/PasswordHash.h"
#include "dblib/SQLDatabase.h"
#include "dblib/SqlEngine.h"
#include "dblib/SqlLexer.h"
#include "dblib/SqlText.h"
#include "platform/WipeSecret.h"

#include <string.h>

namespace {

// Reads and writes the tables behind the login: the change flag, the persons, and their users with
// password hashes. Queries go to m_pInner and failures are handed to Record, while requests turned
// down before a change is made end in Refuse, NotLoggedIn or NeedsAdministrator. Conditions are
// built as SQL text, so names and hashes pass through SqlLiteral, and a condition from the caller
// is checked token by token first. Changing a password needs a login; finding a pid and listing
// users do not.
constexpr const char* kChangePassword = "CHANGE PASSWORD";

// Overwrites the passwords a call received once the call is done with them.
class PasswordWiper {
public:
    PasswordWiper(std::string& a, std::string& b) : m_a(a), m_b(b) {}
    ~PasswordWiper()
    {
        WipeSecret(m_a);
        WipeSecret(m_b);
    }
    PasswordWiper(const PasswordWiper&) = delete;
    PasswordWiper& operator=(const PasswordWiper&) = delete;

private:
    std::string& m_a;
    std::string& m_b;
};

} // namespace

// A failed read and an empty Sys_SecInfo both count as "may not change".
bool CSQLDatabaseSec::GetCanChange()
{
    CResultset rows;
    if (Record(m_pInner->Select("Sys_SecInfo", "CanChange", "", "", &rows)) != kResultOk)
        return false;
    return rows.MoveNext() && rows.GetInt("CanChange", 0) != 0;
}

void CSQLDatabaseSec::SetCanChange(bool canChange)
{
    // Locking a database needs nobody; unlocking it is an administrator's decision.
    if (canChange && !(LoggedIn() && IsAdministrator())) {
        NeedsAdministrator("SET CANCHANGE");
        return;
    }
    Record(m_pInner->Update("Sys_SecInfo", canChange ? "CanChange = 1" : "CanChange = 0", ""));
}

// Returns -1 both when the read fails and when nobody has that name. The select has no order, so
// with namesakes the pid is that of whichever row the engine delivers first.
int CSQLDatabaseSec::FindUserPid(CSQLString firstName, CSQLString lastName)
{
    CResultset rows;
    const short code = Record(m_pInner->Select(
        "persadr", "pid", "Vorname = " + SqlLiteral(firstName) + " AND Nachname = " + SqlLiteral(lastName), "", &rows));
    if (code != kResultOk || !rows.MoveNext())
        return -1;
    return static_cast<int>(rows.GetLong("pid", -1));
}

short CSQLDatabaseSec::ListUsers(CTable<int, int, CString, CString>* users, CSQLString condition)
{
    // Needed before anybody logs in, so the condition may do no more than choose groups.
    int depth = 0;
    // "GID IN (1, 2)" passes; "GID = 1 OR Vorname = 'x'" is refused, because neither the column
    // Vorname nor a text is on the list. A subquery fails the same way at its SELECT.
    for (const SqlToken& token : LexSql(condition, m_engine->LexRules())) {
        // The running depth may not drop below zero, as the total alone proves nothing: ") OR ("
        // adds up to 0 but starts by closing a parenthesis the condition never opened.
        depth += token.IsPunct("(") ? 1 : token.IsPunct(")") ? -1 : 0;
        const bool allowed = token.IsBlank() || token.kind == SqlTokenKind::Number ||
                             token.IsWord("GID") || token.IsWord("Sys_Users") || token.IsWord("AND") ||
                             token.IsWord("OR") || token.IsWord("NOT") || token.IsWord("IN") ||
                             IsOneOfNoCase(token.text, {"=", "<>", "!=", "<", ">", "<=", ">=", "(", ")", ",", ".", "-"});
        if (!allowed || depth < 0)
            return Refuse(kResultRefused, "LIST USERS", "Die Benutzerliste lässt sich nur nach Gruppen einschränken.");
    }
    if (depth != 0)
        return Refuse(kResultRefused, "LIST USERS", "Die Benutzerliste lässt sich nur nach Gruppen einschränken.");
    if (!condition.empty())
        condition += " AND ";
    condition += "Sys_Users.pid = persadr.pid";
    CResultset rows;
    const short code = Record(m_pInner->Select("persadr, Sys_Users", "persadr.pid, (Nachname + ', ' + Vorname) AS Name",
                                               condition, "Nachname ASC, Vorname ASC", &rows));
    // Without a table to fill, the caller still learns whether the query works.
    if (code != kResultOk || !users)
        return code;
    while (rows.MoveNext()) {
        const long pid = rows.GetLong("pid", -1);
        if (pid > 0)
            users->Add(static_cast<int>(pid), CString(rows.GetString("Name", "")));
    }
    return code;
}

// An administrator may change another person's password but must still give that person's old one,
// since it is checked against the rows of pid and not of the caller.
short CSQLDatabaseSec::ChangePassword(int pid, CSQLString oldPassword, CSQLString newPassword)
{
    // Declared before the first check, so every return below wipes both parameters.
    PasswordWiper wiper(oldPassword, newPassword);
    if (m_nUID == -1)
        return NotLoggedIn(kChangePassword);
    if (pid != m_nPid && !IsAdministrator())
        return Refuse(kResultRefused, kChangePassword, "Ein Benutzer darf nur sein eigenes Kennwort ändern.");
    if (newPassword.empty())
        return Refuse(kResultRefused, kChangePassword, "Das neue Kennwort darf nicht leer sein.");

    CResultset rows;
    short code = m_pInner->Select("Sys_Users", "UID, Password", "pid = " + std::to_string(pid), "", &rows);
    if (code != kResultOk)
        return Record(code);
    long uid = -1;
    bool anyUser = false;
    // A person can have several rows in Sys_Users. The first one whose hash matches the old
    // password supplies the UID, and only that row is updated; anyUser keeps "no such user" apart
    // from "wrong password".
    while (uid < 0 && rows.MoveNext()) {
        anyUser = true;
        if (VerifyUserPassword(rows.GetString("Password", ""), oldPassword))
            uid = rows.GetLong("UID", -1);
    }
    if (!anyUser)
        return Refuse(kResultRefused, kChangePassword, "Zu dieser Person gibt es keinen Benutzer.");
    // The callers read 100 as a wrong old password.
    if (uid < 0)
        return Refuse(kResultNoData, kChangePassword, "Das alte Kennwort ist falsch.");

    std::string hash = HashUserPassword(newPassword);
    // Has to come before the update, which would otherwise store an empty text as the password.
    if (hash.empty())
        return Refuse(kResultOdbcError, kChangePassword, "Das Kennwort konnte nicht verschlüsselt werden.");
    code = m_pInner->Update("Sys_Users", "Password = " + SqlLiteral(hash) + ", MustChangePassword = 0",
                            "UID = " + std::to_string(uid));
    // The flag describes the logged-in person, so changing somebody else's password leaves it
    // alone.
    if (code == kResultOk && pid == m_nPid)
        m_bMustChangePassword = false;
    return Record(code);
}

short CSQLDatabaseSec::UnsupportedOperation(int, CSQLString, int, CResultset*)
{
    return kResultOdbcError;
}
