#include "dblib/PreparedDatabase.h"

#include "dblib/SQLDatabase.h"
#include "dblib/SchemaVersions.h"

#include <algorithm>
#include <filesystem>

std::vector<std::string> ListSchemaScripts(const std::string& folder)
{
    std::vector<std::string> scripts;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
        if (entry.is_regular_file() && entry.path().extension() == ".sql")
            scripts.push_back(entry.path().string());
    std::sort(scripts.begin(), scripts.end());
    return scripts;
}

short CreatePreparedDatabase(CSQLDatabase& db, const std::string& folder, CResultset* errors)
{
    const std::vector<std::string> scripts = ListSchemaScripts(folder);
    if (scripts.empty()) {
        // An empty or missing folder would leave a database without tables that looks made.
        if (errors->GetRecordCount() < 0)
            errors->DefineColumns("scriptfile, command, nativecode, sqlstate, errortext",
                                  "string, string, long, string, string");
        errors->AddRow();
        errors->MoveTo(errors->GetRecordCount());
        errors->SetString("scriptfile", folder);
        errors->SetLong("nativecode", -2);
        errors->SetString("sqlstate", "0");
        errors->SetString("errortext", "Keine Skripte der Datenbank gefunden");
        return -2;
    }
    // The same step that brings an older database up to date at start, here from version 0.
    const SchemaUpgrade upgrade = UpgradeSchema(db, folder, SchemaUpgradeOptions{}, errors);
    return upgrade.Succeeded() ? kResultOk : upgrade.code != kResultOk ? upgrade.code : kResultOdbcError;
}
