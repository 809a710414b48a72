#pragma once
// The files of a database of the embedded engine. Its folder is one every clerk's program writes (the
// engine makes its -wal, -shm and -journal files beside the database), so every clerk may put a link, a
// pipe, a folder or a second name of another file at their names: the engine, root's above all, would then
// write where that leads or wait on the pipe, and report only that a table is missing. Every program that
// connects asks first.

#include <string>

// The database file behind a data source of the embedded engine; empty for any other data source.
std::string EmbeddedDatabaseFile(const std::string& dataSource);

// Empty when the database file and each of its -wal, -shm and -journal files is absent or a regular file of
// its own (OpenRegularFile); else the German text that names the first that is not, with the command that
// removes it. Empty for an empty name.
std::string ForeignDatabaseFileText(const std::string& databaseFile);
