/*
 * Looks for an administrator and creates one through SQL on a connection the caller has opened.
 * Creation runs in a fixed order: hash, person, user row, group rights, commit. The person must
 * come before the user row, which carries the new person's key. A failure once the transaction
 * mode is set goes through one lambda that saves the diagnostics and rolls back.
 */
#include "setup/app/AdministratorStore.h"

#include "dblib/ISQLDatabase.h"
#include "dblib/PasswordHash.h"
#include "dblib/RightsCatalogue.h"
#include "dblib/SQLErrorInfo.h"
#include "dblib/SQLResultCodes.h"
#include "dblib/SqlText.h"

#include <string>

namespace {

// Shared by the lookup and both writing steps, so that HasAdministrator finds an account made
// here.
constexpr int kAdministratorsGroup = 1;

bool Fail(ISQLDatabase& database, CSQLErrorInfo* error)
{
    if (error)
        database.LoadDiagnostics(error);
    return false;
}

} // namespace

bool HasAdministrator(ISQLDatabase& database)
{
    return database.SelectTest("Sys_Users", "*", "GID = " + std::to_string(kAdministratorsGroup));
}

bool CreateAdministratorAccount(ISQLDatabase& database, const AdministratorEntries& entries, CSQLErrorInfo* error,
                                long* pid)
{
    // The hash first: it may fail without anything written.
    const std::string hash = entries.strPassword.IsEmpty() ? std::string() : HashUserPassword(entries.strPassword.Str());
    // An empty hash covers both an empty password and a failed hashing. No statement has run yet,
    // so the error is composed here and no rollback is needed.
    if (hash.empty()) {
        if (error)
            *error = CSQLErrorInfo(-1, "INSERT INTO", "Das Passwort des Administrators konnte nicht gespeichert werden.");
        return false;
    }

    database.SetTransactionMode(1);
    // Pass true when error was already filled by the failing call, false to fetch the connection's
    // diagnostics.
    auto failed = [&](bool loaded) {
        // The record of the failure first: the rollback would replace the connection's own.
        if (!loaded)
            Fail(database, error);
        database.Rollback();
        return false;
    };

    // The order follows the column list of the insert below, not that of the struct's fields.
    const std::string person = std::string(SqlLiteral(CSQLString(entries.strAnrede.Str()))) + ", " +
                               std::string(SqlLiteral(CSQLString(entries.strNachname.Str()))) + ", " +
                               std::string(SqlLiteral(CSQLString(entries.strZusatz.Str()))) + ", " +
                               std::string(SqlLiteral(CSQLString(entries.strVorname.Str())));
    long newPid = -1;
    if (database.InsertGetId("persadr", "Anrede, Nachname, Namenszusatz, Vorname", person, &newPid) != kResultOk)
        return failed(false);

    // For key 7 and a forced change this gives 7, 1, the hash literal, 1.
    const std::string user = std::to_string(newPid) + ", " + std::to_string(kAdministratorsGroup) + ", " +
                             std::string(SqlLiteral(CSQLString(hash))) + ", " +
                             (entries.bMustChangePassword ? "1" : "0");
    if (database.Insert("Sys_Users", "pid, GID, Password, MustChangePassword", user) != kResultOk)
        return failed(false);

    CTables tables;
    if (!tables.Load(database, error) ||
        !tables.ApplyGroupDefaults(kAdministratorsGroup, ("pid = " + std::to_string(newPid)).c_str(), database, error))
        return failed(true);
    if (database.Commit() != kResultOk)
        return failed(false);
    // Set only after the commit, so a failure leaves the caller's variable untouched.
    if (pid)
        *pid = newPid;
    return true;
}
