#pragma once
// What a workstation needs to reach the office's master, and where it keeps it: the access file that the
// master's command writes for the workstations, the data source "KALV_Database" and Kalvor's Database and
// Remote settings, the same on the master's computer and on every workstation that joined with the file.
// For the office's two commands (OfficeMaster, OfficeCommands); the rest of Setup uses OfficeMaster.h.

#include "platform/CString.h"

#include <string>

class CInstallationRecord;
struct OfficeMasterInfo;

namespace office {

struct OfficeAccess {
    std::string host;
    int port = 5432;
    std::string database;
    std::string role;
    std::string storedPassword; // dblib/StoredPassword's form
};

// A host name or an address, nothing that could end a value of the data source file or a connect string.
bool IsValidHost(const std::string& host);

// The Remote setting as Kalvor reads it: host[:port]/database, an IPv6 address in brackets.
std::string RemoteDatabaseText(const std::string& host, int port, const std::string& database);
std::string RemoteDatabaseText(const OfficeMasterInfo& info);

// The workstations' data source for the access. False with a German text.
bool WriteOfficeDataSource(const OfficeAccess& access, std::string& error);
// The Remote settings name the master for the network mode; the Database settings make the data source
// with the office role and its stored password the database Kalvor starts on, so that nobody is asked for
// a password only the settings know. The settings are handed to the office group first (record lists the
// group when it was made). False with a German text.
bool WriteOfficeSettings(const OfficeAccess& access, const CString& key, CInstallationRecord* record,
                         std::string& error);

// The access file at path, mode 0600 (it opens the database). False with a German text.
bool WriteAccessFile(const OfficeAccess& access, const std::string& path, std::string& error);
// The access file's values; false with a German text when one is missing, not of its kind, or the
// password's stored form is cut off.
bool ReadAccessFile(const std::string& path, OfficeAccess& access, std::string& error);

// Whether the computer's data source of the workstations' name leads to the office's database already.
bool IsOfficeDataSource(const OfficeAccess& access);

}  // namespace office
