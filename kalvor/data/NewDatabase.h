#pragma once
// Making a new database where the program is set up for the first time: the tables from the scripts of
// a schema folder, and the first administrator. Both work on the connection itself (nobody is logged
// in yet, so there are no rights to check) and report nothing: the caller says what went wrong.
#include "dblib/SQLDatabase.h"

#include <string>

// Runs the scripts of folder on db (CreatePreparedDatabase). 0 when all ran; otherwise the failing code,
// with *firstFailure "script: text" of the first failure the scripts listed (empty when they listed none).
short CreateDatabaseFromScripts(CSQLDatabase& db, const std::string& folder, std::string* firstFailure);

// Stores the first administrator in one transaction: a person (Vorname firstName, Nachname lastName) and
// his user row (group 1, passwordHash, MustChangePassword 1, so the first login makes him choose his own
// password). 0 when both are stored and committed; otherwise the failing code (-1 when the new person's
// key could not be read back), with *failure "command text" of the database's error record read before
// the transaction is undone. Leaves db in transaction mode 1.
short InsertFirstAdministrator(CSQLDatabase& db, const std::string& firstName, const std::string& lastName,
                               const std::string& passwordHash, std::string* failure);
