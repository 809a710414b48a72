/*
 * Sets up a new database directly on the connection, first the tables from scripts and then the
 * first administrator. The two steps are separate calls, and the second needs the Persadr and
 * Sys_Users tables to exist. Both return a code and hand back a text for the failure.
 */
#include "kalvor/data/NewDatabase.h"

#include "dblib/PreparedDatabase.h"
#include "dblib/SqlText.h"

#include <memory>

namespace {

std::string Describe(CSQLDatabase& db)
{
    // The record is owned here and freed on return.
    std::unique_ptr<CSQLErrorInfo> record(db.GetErrorRecord());
    return record->command + " " + record->text;
}

}  // namespace

short CreateDatabaseFromScripts(CSQLDatabase& db, const std::string& folder, std::string* firstFailure)
{
    firstFailure->clear();
    CResultset errors;
    const short code = CreatePreparedDatabase(db, folder, &errors);
    // Only the first listed failure is used, and without an entry the text stays empty.
    if (code != kResultOk && errors.MoveTo(1))
        *firstFailure = errors.GetString("scriptfile", "") + ": " + errors.GetString("errortext", "");
    return code;
}

short InsertFirstAdministrator(CSQLDatabase& db, const std::string& firstName, const std::string& lastName,
                               const std::string& passwordHash, std::string* failure)
{
    long pid = -1;
    db.SetTransactionMode(1);
    short code = db.InsertGetId("Persadr", "Vorname, Nachname", SqlLiteral(firstName) + ", " + SqlLiteral(lastName),
                                &pid);
    // Without a usable key the user row would point at no person.
    if (code == kResultOk && pid <= 0)
        code = kResultOdbcError;
    if (code == kResultOk)
        code = db.Insert("Sys_Users", "pid, GID, Password, MustChangePassword",
                         std::to_string(pid) + ", 1, " + SqlLiteral(passwordHash) + ", 1");
    if (code == kResultOk)
        code = db.Commit();
    if (code != kResultOk) {
        *failure = Describe(db);
        db.Rollback();
    }
    return code;
}
