#pragma once
// CProgrammProfil: a connection profile, the small ".ini" file that names the database Zelvar administers
// (data source, user, scrambled password) with the profile's display name, version and icon, and the
// programs whose settings a security certificate fills.
//
// File format (read and written through platform/PrivateProfile):
//     [Profile]  Name, Version ("%.2f"), Icon (file name in the profile's folder)
//     [ODBC]     Server, User, Password (the stored form of dblib/StoredPassword, empty unless
//                SavePassword is 1), SavePassword ("0"/"1"), Synchronisation ("0"/"1")
//     [Programs] Programs (count), then per entry i from 0: Program<i>, Version<i>, RegPath<i>
// A text that reads as "NotFound" and a number that reads as -1 count as missing.
//
// The profile connection: every database operation but the login works on a plain connection of its own
// with the profile's credentials (ConnectProfile), closed when the work is done.

#include "platform/CString.h"

#include <string>
#include <vector>

class CSQLDatabase;

struct ProgrammEintrag {
    double Version = 0.0;
    CString Name;
    // The program's registry key path, then "\" and the section that receives database user and password.
    CString RegPath;
};

class CProgrammProfil {
public:
    // Reads the profile's [Profile] part, with withConnection also [ODBC] and [Programs]. False (and the
    // profile emptied) when a required key is missing, there is no program entry or an entry lacks its
    // name or registry path.
    bool Load(const CString& path, bool withConnection);
    // Writes the profile to the file it was loaded from; false at the first value that cannot be written.
    bool Save();
    void Reset();

    bool GetProgram(int index, ProgrammEintrag& entry) const;
    int GetProgramCount() const { return static_cast<int>(m_programs.size()); }

    CString GetName() const { return m_strName; }
    double GetVersion() const { return m_dVersion; }
    CString GetIcon() const { return m_strIcon; }
    CString GetServer() const { return m_strServer; }
    CString GetUser() const { return m_strUser; }
    // The plain password, decoded from the stored form.
    CString GetPassword() const;
    // Keeps the stored form of the password, drawn anew on each call.
    void SetPassword(const CString& plain);
    bool GetSavePassword() const { return m_bSavePassword; }
    void SetSavePassword(bool save) { m_bSavePassword = save; }
    bool GetSynchronisation() const { return m_bSynchronisation; }
    bool IsConnectionLoaded() const { return m_bConnectionLoaded; }
    CString GetPath() const { return m_strPath; }

    // For building a profile in code (the installer's first profile, tests).
    void SetName(const CString& name) { m_strName = name; }
    void SetVersion(double version) { m_dVersion = version; }
    void SetIcon(const CString& icon) { m_strIcon = icon; }
    void SetServer(const CString& server) { m_strServer = server; }
    void SetUser(const CString& user) { m_strUser = user; }
    void SetSynchronisation(bool on) { m_bSynchronisation = on; }
    void SetPath(const CString& path) { m_strPath = path; }
    void AddProgram(const ProgrammEintrag& entry) { m_programs.push_back(entry); }

private:
    bool LoadConnection(const std::string& file);

    CString m_strName;
    double m_dVersion = 0.0;
    CString m_strIcon;
    CString m_strServer;
    CString m_strUser;
    CString m_strPassword; // the stored (scrambled) form, never the plain text
    bool m_bSavePassword = false;
    bool m_bSynchronisation = false;
    bool m_bConnectionLoaded = false;
    CString m_strPath;
    std::vector<ProgrammEintrag> m_programs;
};

// Connects db to the profile's database with its data source, user and plain password; the result of
// ISQLDatabase::Connect (0 when connected).
short ConnectProfile(CSQLDatabase& db, const CProgrammProfil& profile);
