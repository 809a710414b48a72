#pragma once
// Putting one prepared database in place: the installation sources carry each database as a finished
// SQLite file; this step copies it into a target folder, registers a data source for the copy and, when
// asked to, writes the database settings that Kalvor reads at its next start. This step creates no
// tables: the prepared file has them. The office's shared PostgreSQL master is made elsewhere
// (setup/app/OfficeMaster), and that step runs the schema scripts.
//
// The copy is made by the database engine from a consistent snapshot of the source (a byte copy would miss
// what still sits in a write-ahead log beside it, and could tear a commit the office's programs make
// meanwhile). The snapshot is taken as those who may write the source's folder and read back into a folder
// only root may enter, where root's engine works on it (CPrivateDatabaseCopy); the finished file is written
// under a temporary name in the target folder and replaces a file of the same name only once it is
// complete. The copy and its folder belong to the office group and are writable for it: every user of the
// office writes the database, and the engine creates its -wal and -shm files beside the file.

#include "platform/CString.h"

#include <string>

class CInstallStatus;

// One database installation; paths use "/".
struct DatabaseSetupInfo {
    // The prepared database file, a full path; the part after the last "/" names the copy.
    CString strSourceFile;
    // The folder that receives the copy (trailing "/" allowed); empty: no copy and no data source.
    CString strTargetFolder;
    // The data source made for the copy, and the value "Server" of the settings.
    CString strDataSource;
    // The database user: the data source's user and the value "User".
    CString strUser;
    // The database password: only in the settings, in its stored form, as "Password"; never in the data
    // source.
    CString strPassword;
    // The data source's description.
    CString strDescription;
    // The key of the machine's settings whose section "Database" receives Server, User and Password;
    // empty: no settings are written.
    CString strRegistryKey;
};

class CDatabaseInstaller {
public:
    // The status sink of the running step; Install reports nothing to it (its progress goes to the log).
    explicit CDatabaseInstaller(CInstallStatus& status);
    virtual ~CDatabaseInstaller() = default;

    // Folder, copy, data source, settings, in that order, as far as the record asks for them. True on
    // success; else GetStatus says why. Nothing done before a failure is undone. Each call resets the
    // status first. Settings that cannot be written fail with a text naming the store (GetErrorText).
    bool Install(const DatabaseSetupInfo& info);

    // 0 after a successful Install; 1 when the source file has no "/"; otherwise an errno value.
    int GetStatus() const { return m_nStatus; }
    // A German text of its own for a failure that GetStatus does not say enough about (a source database
    // refused for what lies at its name or its side files' names, the settings' store that could not be
    // written); empty for the others.
    const std::string& GetErrorText() const { return m_errorText; }
    // Whether the last Install failed at the settings, after the copy and the data source.
    bool FailedAtSettings() const { return m_bSettingsFailed; }
    // What the last Install made, also when it failed later: the database copy it put in place (empty when
    // none) and whether it wrote the data source. A clean-up removes exactly that.
    const std::string& GetPlacedFile() const { return m_placedFile; }
    bool WroteDataSource() const { return m_bWroteDataSource; }

private:
    // Copies source into the folder as databaseFile for the office group; false with the status set.
    bool CopyDatabase(const std::string& source, const std::string& folder, const std::string& databaseFile);

    int m_nStatus = 0;
    std::string m_errorText;
    std::string m_placedFile;
    bool m_bWroteDataSource = false;
    bool m_bSettingsFailed = false;
    CInstallStatus& m_status;
};
