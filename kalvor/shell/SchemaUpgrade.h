#pragma once
// The start's step between the choice of the database and the login: the database is brought up to the
// schema version of this program (dblib/SchemaVersions.h) before anybody logs in, so that the login and
// every window find the tables as this program knows them.

#include <string>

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
