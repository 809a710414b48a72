#pragma once
// The ODBC data sources the programs register at run time (the master database and the
// field-service copy). They are written straight into odbc.ini with the installer's profile
// functions: SQLConfigDataSource would need a driver setup library, which neither driver ships.
//
// Where: the system file ($ODBCSYSINI/odbc.ini, else /etc/odbc.ini) when it exists and this process
// may write it, so that every user of the computer sees the data source; otherwise the user's file
// ($ODBCINI, else .odbc.ini in the home folder of the account). A data source of the same name in
// the user's file would hide a newly written system one, so that one is removed.
//
// Refused, with nothing written: an empty name; a control byte (below 0x20, or 0x7F) in the name or
// any value, since the file is line-based; ";", "[", "]" or "=" in the name, which would break its
// section line. No password is ever stored: the programs pass it to Connect.
//
// Within one process the driver manager keeps what it once read of a data source, so a data
// source removed here may still connect from this process; other processes see the change at once.

#include "dblib/SQLString.h"

#include <string>
#include <vector>

// Driver names as the driver packages register them in odbcinst.ini.
inline constexpr const char* kSqliteDriverName = "SQLite3";
inline constexpr const char* kPostgresDriverName = "PostgreSQL Unicode";

// Which file a data source may go to: the system's or, where this process may not write that, the user's
// (above); or the system's alone, made when it is missing and this process is root: a data source that every
// account of the computer must find is no use in one account's own file. With System nothing is written
// when the system file cannot be, and errno tells why.
enum class DataSourceFile { SystemOrUser, System };

// The system's data source file: $ODBCSYSINI/odbc.ini, else /etc/odbc.ini.
std::string SystemDataSourceFile();

// A data source for a database file of the embedded engine at path (created on first connect).
// A busy database waits about ten seconds (twice the Timeout) and then fails, instead of hanging
// for minutes (a server's database waits as long: CSQLDatabase::kLockWait); WAL journaling lets readers and the one writer go on side by side. The user is
// ignored by this driver and written only when not empty. True when the data source was added
// or replaced.
bool CreateAccessDataSource(const CSQLString& name, const CSQLString& description, const CSQLString& path,
                            const CSQLString& user, DataSourceFile where = DataSourceFile::SystemOrUser);

// A data source for a database on a PostgreSQL server. Port (digits) and user are written when not
// empty. The session reads day-first date texts and hands dates out as ISO text.
bool CreatePostgresDataSource(const CSQLString& name, const CSQLString& description, const CSQLString& server,
                              const CSQLString& port, const CSQLString& database, const CSQLString& user,
                              DataSourceFile where = DataSourceFile::SystemOrUser);

// Removes the data source from the system file (when this process may write it) and from the
// user's file. False, with nothing changed, when neither holds it.
bool RemoveDataSource(const CSQLString& name);

// A data source's entries as the files hold them (the system's and the user's, each in its order), taken
// before it is replaced, so that a step that fails later can put back exactly what was there.
struct DataSourceCopy {
    CSQLString name;
    bool inSystemFile = false;
    bool inUserFile = false;
    std::vector<std::pair<std::string, std::string>> systemEntries; // key, value in the file's order
    std::vector<std::pair<std::string, std::string>> userEntries;
};

// The entries of the data source as they are now (none when it is missing). Reads only files that are there:
// it makes none.
DataSourceCopy CopyDataSource(const CSQLString& name);
// Replaces whatever the data source is now by the copy: in each file that held it, its entries in their
// order; from a file that did not, it is removed. False when a file could not be written.
bool RestoreDataSource(const DataSourceCopy& copy);

// Deletes the user's data source file ($ODBCINI, else .odbc.ini in the account's home folder) when it holds
// nothing but blank lines: the installer leaves the file behind when the last data source in it goes. True
// when it was deleted.
bool RemoveBlankUserDataSourceFile();

// A data source as the driver manager lists it.
struct DataSourceInfo {
    CSQLString name;
    CSQLString driver; // the driver's name as odbcinst.ini registers it
    CSQLString user;   // the user stored with the data source (UID, or the PostgreSQL driver's Username)
};

// The data sources this process can connect to, the user's and the system's (SQLDataSources), in
// the driver manager's order; a name in both files is listed once, as the user's, which is the one a
// connect finds. Empty when the driver manager cannot be asked.
std::vector<DataSourceInfo> ListDataSources();

// The value of a key of the data source, looked up as a connect would find it (the user's file first,
// then the system's); empty when the data source or the key is missing.
std::string GetDataSourceValue(const std::string& name, const std::string& key);

// A trial connection to a database on a PostgreSQL server through the driver, without a data source:
// connects and closes again. A server that does not answer is given up after ten seconds. The password
// may hold any character; a user with ";" or starting with "{" cannot be passed to the driver and is
// refused. Server and database go into the connect string as they are: the caller lets through no
// ";", "{" or "}" in them. False with the reason: the driver's first diagnostic text, or a message of its own.
bool TestPostgresConnection(const std::string& server, int port, const std::string& database,
                            const std::string& user, const std::string& password, std::string& reason);

// A value for a connect string in braces, a closing brace in it doubled: then ";" and "=" stay part of it.
std::string BracedConnectValue(const std::string& value);

// The characters a database server may be named with: a host name's letters, digits, ".", "-" and "_",
// or an IPv6 address's hex digits, ":" and ".". Neither lets through anything that could end a value of
// the data source file or of a connect string.
bool IsHostNameChar(char ch);
bool IsIpv6AddressChar(char ch);
