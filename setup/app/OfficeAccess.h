#pragma once
// What a workstation needs to reach the office's master, and where it keeps it: the access file that the
// master's command writes for the workstations, the data source "KALV_Database" and Kalvor's Database and
// Remote settings, the same on the master's computer and on every workstation that joined with the file.
// For the office's two commands (OfficeMaster, OfficeCommands); the rest of Setup uses OfficeMaster.h.

#include "setup/app/InstallationPlan.h"

#include "dblib/DataSources.h"
#include "platform/CString.h"
#include "platform/RegistryStore.h"

#include <optional>
#include <string>
#include <vector>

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

// Whether the workstations' data source can go where every account of this computer finds it: the system's
// file (made by root when missing), unless Setup works in a user's own folder. False with a German text
// naming the file, said before anything is made.
bool OfficeDataSourceFileUsable(std::string& error);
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

// What an office command replaces on this computer, taken before it replaces anything, so that a step that
// fails later puts back exactly what was there: the data source of the workstations' name (its entries in
// the system's and the user's file), the access file (its bytes and mode) and the settings' Database and
// Remote sections below the key. What was not there before goes again.
class ReplacedOfficeState {
public:
    // Takes what is there now; accessFile empty when the command writes no access file.
    void Take(const CString& registryKey, const std::string& accessFile,
              const std::string& dataSource = CInstallationPlan::kDataSource);
    bool Taken() const { return m_taken; }
    // Puts back what differs from what was taken. False with what still differs listed in left (German, "die Datenquelle
    // KALV_Database", ...).
    bool PutBack(std::vector<std::string>& left) const;
    // What stays as it was after PutBack, for the user's message ("die Datenquelle KALV_Database, die
    // Zugangsdatei ... und die Einstellungen").
    std::string Described() const;
    // PutBack, said in a sentence for the user: what is as it was, or what could not be put back.
    std::string PutBackSaid() const;

private:
    struct Section {
        std::string path;
        bool present = false;
        std::vector<std::pair<std::string, RegistryValue>> values;
    };

    // The Database and Remote sections below the key as the store holds them now; false when it cannot be read.
    bool SectionsNow(std::vector<Section>& sections) const;
    bool SettingsAsTaken() const;
    bool AccessFileAsTaken() const;

    bool m_taken = false;
    std::string m_registryKey;
    bool m_sectionsTaken = false;
    DataSourceCopy m_dataSource;
    std::string m_accessFile;
    std::optional<std::string> m_accessText; // none: there was no access file
    unsigned m_accessMode = 0600;
    std::vector<Section> m_sections;
};

// The access file at path when it leads to another office than host, port and database (or cannot be
// read as one): the text that refuses to replace it, naming its server, port and database; empty when there
// is no file or it leads to that office.
std::string OtherOfficeAccessFile(const std::string& path, const std::string& host, int port,
                                  const std::string& database);

}  // namespace office
