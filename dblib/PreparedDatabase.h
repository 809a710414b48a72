#pragma once
// The prepared database: the tables, views and reference rows that the programs expect to find. No
// program creates business tables while it runs; a new database is made once from the scripts of the
// db/ folder (by the installer, by the first start on the embedded database, and by the tests).

#include "dblib/Resultset.h"
#include "dblib/SQLString.h"

#include <string>
#include <vector>

class CSQLDatabase;

// The scripts of a schema folder in the order they run: every "*.sql" file, sorted by name, so that a
// number in front of the name orders them ("10-rights.sql" before "20-sync.sql").
std::vector<std::string> ListSchemaScripts(const std::string& folder);

// Runs every script of the folder on the connected database, stopping at the first failing statement.
// Returns 0 when all ran; otherwise the failing code, with the failures as rows of errors (the columns
// of ExecuteScript's error list).
short CreatePreparedDatabase(CSQLDatabase& db, const std::string& folder, CResultset* errors);
