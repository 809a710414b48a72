#pragma once
// The start's step between the choice of the database and the login: the database is brought up to the
// schema version of this program (dblib/SchemaVersions.h) before anybody logs in, so that the login and
// every window find the tables as this program knows them. The letter-template database follows.

#include "dblib/SchemaVersions.h"

#include <string>

class CSQLDatabase;

// The folder of the database scripts: $KALVOR_SCHEMA when it is set (scripts/run sets the source tree's
// db/ there), else "db" in the installation folder, where the installer puts them. The field copy's
// rebuild finds them here too.
std::string DatabaseScriptFolder();

// Connects with the start's connection values, applies the scripts above the database's version up to
// kSchemaVersion and closes again. A database that cannot be reached, or holds none of the program's
// tables, is left alone: the login's connect says what is wrong with it. False, after the error box has
// said why, when the start must end: the database is newer than the program, the scripts it needs are
// missing from the folder, or a script failed (its changes are rolled back).
bool BringDatabaseUpToDate();

// The scripts of the letter-template database: "letters" in the folder of the database scripts.
std::string LetterScriptFolder();

// Brings the connected letter-template database up to kLetterSchemaVersion with the scripts of
// LetterScriptFolder. One made before versions were recorded is recognised by its two tables; one that
// has neither the version table nor those is left alone (NotPrepared).
SchemaUpgrade UpgradeLetterDatabase(CSQLDatabase& db);

// The start's step after BringDatabaseUpToDate, on the letter-template database ("Kalvor_Briefvorlage").
// One that cannot be reached is left to the letter commands, which say so. When it cannot be brought up
// to date the error box says why, and the start goes on: nothing but the letters needs that database.
void BringLetterDatabaseUpToDate();
