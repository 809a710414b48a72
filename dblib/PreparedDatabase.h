#pragma once
// The prepared database: the tables, views and reference rows that the programs expect to find. No
// program creates business tables while it runs; a new database is made once from the scripts of the
// db/ folder (by the installer, by the first start on the embedded database, and by the tests).

#include "dblib/Resultset.h"
#include "dblib/SQLString.h"

#include <string>
#include <vector>

class CSQLDatabase;

// The scripts of a schema folder: every "*.sql" file, sorted by name. The number in front of each name
// is its version and orders them (ListVersionedScripts in SchemaVersions.h).
std::vector<std::string> ListSchemaScripts(const std::string& folder);

// Runs the scripts of the folder on the connected database in the order of their numbers, each in one
// transaction recorded in Sys_SchemaVersion (SchemaVersions.h), stopping at the first failing statement,
// whose script is rolled back. Scripts the database has recorded already are not run again. Returns 0
// when all ran; otherwise the failing code, with the failures as rows of errors (the columns of
// ExecuteScript's error list).
short CreatePreparedDatabase(CSQLDatabase& db, const std::string& folder, CResultset* errors);
