#include "kalvor/shell/SchemaUpgrade.h"

#include "kalvor/data/LineRowService.h"
#include "kalvor/data/ProgramLog.h"
#include "kalvor/data/SelBriefService.h"
#include "kalvor/data/TypedMarks.h"
#include "kalvor/shell/ConnectionValues.h"
#include "kalvor/shell/Settings.h"

#include "dblib/SQLDatabase.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

// The script that leaves each contract one row per line table: the newest stays, the older ones go.
constexpr int kOneLineRowScript = 55;

// The rows that script removes, read before it runs: the log says which stayed and what went.
std::vector<SSurplusLineRow> SurplusBeforeUpgrade(CSQLDatabase& db, const SchemaUpgradeOptions& options)
{
    std::vector<SSurplusLineRow> rows;
    int version = 0;
    // A table that cannot be read has no rows to remove; the rows of the others are still logged.
    if (ReadSchemaVersion(db, options.legacy, &version) == kResultOk && version >= 1 && version < kOneLineRowScript)
        SurplusLineRows(db, rows);
    return rows;
}

void LogRemovedLineRows(const SchemaUpgrade& upgrade, const std::vector<SSurplusLineRow>& rows)
{
    if (std::find(upgrade.applied.begin(), upgrade.applied.end(), kOneLineRowScript) == upgrade.applied.end())
        return;
    for (const SSurplusLineRow& row : rows)
        WriteLogLine("Tabelle %s: Vertrag %d hatte mehr als eine Zeile; behalten wurde die neueste (Schl\u00FCssel "
                     "%d), entfernt wurde die Zeile %d mit: %s",
                     row.table, row.vtId, row.kept, row.key, row.values.empty() ? "(leer)" : row.values.c_str());
}

} // namespace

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
    // The values stored before their marks are marked as the program judged them until then, with the script.
    options.afterScript = [](CSQLDatabase& upgraded, int version) {
        return version == kTypedMarksScript ? MarkTypedByInference(upgraded) : kResultOk;
    };
    const std::vector<SSurplusLineRow> surplus = SurplusBeforeUpgrade(db, options);
    const SchemaUpgrade upgrade = UpgradeSchema(db, DatabaseScriptFolder(), options);
    db.Close();

    if (upgrade.outcome == SchemaUpgrade::Outcome::Upgraded)
        WriteLogLine("Die Datenbank wurde von der Version %d auf die Version %d gebracht.", upgrade.before,
                     upgrade.after);
    LogRemovedLineRows(upgrade, surplus);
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
