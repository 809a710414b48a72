#pragma once
// Schema versions: bringing a database up to the schema of the program, on both engines.
//
// The scripts of a schema folder (db/, and db/letters/ for the letter-template database):
//   - a script's name starts with its number ("39-sync-keys.sql"). The number is the version the
//     database stands at once the script has run; it never changes once the script has landed, and no
//     two scripts of a folder share one;
//   - a landed script is never edited: databases out there ran it as it was. A new table, a new column,
//     new reference rows or a changed index are a new script with a higher number (and a new table
//     gets its Sys_PrimKeyValues and Sys_References rows in it, as 39-sync-keys.sql shows);
//   - kSchemaVersion below is the number of the last script of db/, kLetterSchemaVersion that of
//     db/letters/; a test keeps each pair equal.
//
// The database records every script it ran as one row of Sys_SchemaVersion (Version, Script); its
// version is the highest Version. One row per script rather than one counter row: the primary key
// refuses a second row for a script, so a script can never be recorded, and therefore never be kept,
// twice. Each script runs in one transaction together with its row: a failing script leaves the
// database as it was, at the version before it.
//
// Several programs may start on one database at the same moment. Each script's transaction first takes
// the engine's schema lock (an advisory lock on PostgreSQL, the database's write lock on SQLite) and
// only then reads the version; whoever comes second waits, then finds the script recorded and runs
// nothing.
//
// A database made before versions were recorded (by the scripts 10 to 39, without the table) is
// recognised by tables it has: the prepared database by Sys_Users and Kunden, and it stands at
// version 39. It gets the table with one row for that version, whose Script is empty.
//
// Field copies: Sys_SchemaVersion is a "Sys_" table, which the synchronisation neither replays nor
// expects in Sys_PrimKeyValues or Sys_References. A copy of an embedded master carries the master's
// rows; a copy rebuilt from the scripts records the scripts it was built from, those up to the master's
// version.

#include "dblib/Resultset.h"

#include <functional>
#include <string>
#include <vector>

class CSQLDatabase;
class ISQLDatabase;

inline constexpr const char* kSchemaVersionTable = "Sys_SchemaVersion";

// The schema version this program was built for: the number of the last script in db/.
inline constexpr int kSchemaVersion = 57;
// The letter-template database's version this program was built for: the last script in db/letters/.
inline constexpr int kLetterSchemaVersion = 20;

struct SchemaScript {
    int version = 0;
    std::string path;
};

// The scripts of the folder ("*.sql") in the order of their numbers. False with a German reason when a
// script's name does not start with a number or two scripts share one. A missing or empty folder gives
// an empty list.
bool ListVersionedScripts(const std::string& folder, std::vector<SchemaScript>& scripts, std::string& reason);

// How a database made before versions were recorded is recognised: every one of the tables exists.
struct LegacySchema {
    std::vector<std::string> tables;
    int version = 0;
};

// The prepared database of db/ as the scripts up to 39 made it.
const LegacySchema& PreparedDatabaseBeforeVersions();
// The letter-template database as its first script made it (Sys_SelBrief and Sys_BriefVorlagen): 10.
const LegacySchema& LetterDatabaseBeforeVersions();

// The version of the connected database: the highest recorded one; without the table the legacy
// version when the database is recognised by legacy (may be null), else 0. 0 or the failing code.
short ReadSchemaVersion(ISQLDatabase& db, const LegacySchema* legacy, int* version);

struct SchemaUpgrade {
    enum class Outcome {
        Current,        // nothing to do (a recognised legacy database may have got its table)
        Upgraded,       // scripts ran
        NotPrepared,    // no version table and not recognised; left alone (prepareEmpty false)
        Newer,          // the database is newer than the target: the program is too old for it
        ScriptsMissing, // the database needs scripts that the folder lacks, or the folder is unusable
        Failed,         // a script or the bookkeeping failed; that script's changes were rolled back
    };
    Outcome outcome = Outcome::Current;
    int before = 0; // the database's version when the upgrade began
    int after = 0;  // its version at the end
    int target = 0;
    std::vector<int> applied; // the scripts this call ran, in order
    std::string folder;
    std::string script; // the failing script
    short code = 0;     // the failing code
    std::string error;  // what failed, the database's text included

    bool Succeeded() const { return outcome == Outcome::Current || outcome == Outcome::Upgraded; }
    // The German sentence for the user; empty when it succeeded or the database was left alone.
    std::string Message() const;
};

struct SchemaUpgradeOptions {
    // The version to reach; -1: the folder's last script.
    int target = -1;
    // How a database without the version table is recognised; null: never.
    const LegacySchema* legacy = nullptr;
    // Whether a database that has no version table and is not recognised starts at version 0 and gets
    // every script (a new database), or is left alone (NotPrepared).
    bool prepareEmpty = true;
    // Runs after each script of the upgrade, in the script's transaction before its version row: the data
    // step a script needs that SQL cannot say (0, or the code that undoes the script). Null: none.
    std::function<short(CSQLDatabase& db, int version)> afterScript{};
};

// Runs the folder's scripts above the database's version up to the target, each in one transaction with
// its Sys_SchemaVersion row. The caller has no transaction open; the transaction mode is given back.
// Statement failures of a script are added to errors (ExecuteScript's columns) when it is given.
SchemaUpgrade UpgradeSchema(CSQLDatabase& db, const std::string& folder, const SchemaUpgradeOptions& options,
                            CResultset* errors = nullptr);
