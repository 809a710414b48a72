#include "kalvor/shell/SchemaUpgrade.h"

#include "kalvor/data/ProgramLog.h"
#include "kalvor/data/SelBriefService.h"
#include "kalvor/shell/ConnectionValues.h"
#include "kalvor/shell/Settings.h"

#include "dblib/SQLDatabase.h"

#include <cstdlib>

std::string DatabaseScriptFolder()
{
    if (const char* folder = std::getenv("KALVOR_SCHEMA"); folder && *folder)
        return folder;
    return GetInstallDir().Str() + "/db";
}

bool BringDatabaseUpToDate()
{
    // A connection of its own: the login connects theDatabase itself, with its password prompt.
    CSQLDatabase db;
    if (db.Connect(CSQLString(GetDsnName()), CSQLString(GetConnectUser()), CSQLString(GetConnectPassword())) !=
        kResultOk)
        return true;

    SchemaUpgradeOptions options;
    options.target = kSchemaVersion;
    options.legacy = &PreparedDatabaseBeforeVersions();
    options.prepareEmpty = false;
    const SchemaUpgrade upgrade = UpgradeSchema(db, DatabaseScriptFolder(), options);
    db.Close();

    if (upgrade.outcome == SchemaUpgrade::Outcome::Upgraded)
        WriteLogLine("Die Datenbank wurde von der Version %d auf die Version %d gebracht.", upgrade.before,
                     upgrade.after);
    if (upgrade.Succeeded() || upgrade.outcome == SchemaUpgrade::Outcome::NotPrepared)
        return true;
    ReportErrorCode(upgrade.code, "%s", "Das Programm wird beendet.", upgrade.Message().c_str());
    return false;
}

std::string LetterScriptFolder()
{
    return DatabaseScriptFolder() + "/letters";
}

SchemaUpgrade UpgradeLetterDatabase(CSQLDatabase& db)
{
    SchemaUpgradeOptions options;
    options.target = kLetterSchemaVersion;
    options.legacy = &LetterDatabaseBeforeVersions();
    options.prepareEmpty = false;
    return UpgradeSchema(db, LetterScriptFolder(), options);
}

void BringLetterDatabaseUpToDate()
{
    CSQLDatabase db;
    if (db.Connect(CSelBriefService::kDataSource, "admin", "") != kResultOk)
        return;
    const SchemaUpgrade upgrade = UpgradeLetterDatabase(db);
    db.Close();

    if (upgrade.outcome == SchemaUpgrade::Outcome::Upgraded)
        WriteLogLine("Die Datenbank der Briefvorlagen wurde von der Version %d auf die Version %d gebracht.",
                     upgrade.before, upgrade.after);
    if (upgrade.Succeeded() || upgrade.outcome == SchemaUpgrade::Outcome::NotPrepared)
        return;
    ReportErrorCode(upgrade.code, "Datenbank der Briefvorlagen (%s): %s",
                    "Das Programm startet trotzdem, aber Briefe und Faxe können fehlschlagen.", CSelBriefService::kDataSource,
                    upgrade.Message().c_str());
}
