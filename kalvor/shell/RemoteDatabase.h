#pragma once
// The master database of the office is a PostgreSQL database on the main computer. The Remote setting
// "RemoteDatabase" names it as
//     host[:port]/database        e.g. "server.buero:5432/kalvor", "192.168.1.10/kalvor"
// An IPv6 address is written in brackets ("[fd00::5]:5432/kalvor"). Without a port the server's
// standard port 5432 is meant. The program reaches the master through the data source "KALV_REMOTE",
// written from this setting at every network start.
#include "platform/CString.h"

inline constexpr int kDefaultPostgresPort = 5432;
inline constexpr const char* kRemoteDsnDescription = "Kalvor Datenbank auf dem Hauptcomputer";

// Splits the setting into host (brackets removed), port and database name. False for anything else
// (a file path of older installations, an empty part, a port outside 1 to 65535, a database name with
// other characters than letters, digits, "_", "-" and "."), with a German text for the user in message
// when one is given; the outputs are then unchanged.
bool ParseRemoteDatabase(const CString& text, CString* server, int* port, CString* database,
                         CString* message = nullptr);

// Writes the data source "KALV_REMOTE" for the database that the setting names, with the given user
// (the Remote user). False with a German text in message when the setting cannot be parsed or the data
// source cannot be written.
bool WriteRemoteDataSource(const CString& remoteDatabase, const CString& user, CString* message = nullptr);
