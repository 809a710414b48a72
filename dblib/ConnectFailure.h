#pragma once
// Whether a database server can be reached at all, and whether a failed connect means that it could not.
//
// A connect that the server refuses (a wrong password, a database closed to connections) can be cured
// by the user; a server that is not running or not reachable cannot, and asking for a password then
// only sends the user round in circles. The ODBC SQLSTATE does not tell the two apart with every
// driver: the PostgreSQL driver reports a refused connection, an unknown host, a wrong password and a
// missing database all as 08001 (native error 101), with libpq's text in the language of the
// computer. So a connection error (class 08, or a login timeout) is settled by asking the data
// source's server directly whether it takes a TCP connection.
#include "dblib/SQLErrorInfo.h"
#include "dblib/SQLString.h"

#include <chrono>
#include <string>

// What the user reads first when the server cannot be reached; the driver's own text follows it.
inline constexpr const char* kServerUnreachableText = "Der Datenbankserver ist nicht erreichbar.";

// How long a server gets to take the probe's TCP connection.
inline constexpr std::chrono::milliseconds kServerProbeTimeout{3000};

// Whether something accepts a TCP connection at host (name or address) and port within the timeout.
bool DatabaseServerAnswers(const std::string& host, int port,
                           std::chrono::milliseconds timeout = kServerProbeTimeout);

// Whether the failed connect to the data source dsn, reported by record, failed because its server
// could not be reached. Only a data source that names a server (Servername; Port, else 5432) can be
// unreachable; an authorisation error (class 28) and every other state never are.
bool IsServerUnreachable(const CSQLString& dsn, const CSQLErrorInfo& record,
                         std::chrono::milliseconds timeout = kServerProbeTimeout);
