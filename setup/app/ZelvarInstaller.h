#pragma once
// The installation of Zelvar, the rights administration program: its folder below the program files, the
// certificate importer started once (it registers the certificate file type for the desktop), Zelvar's
// settings in the machine store, and the [ODBC] values of its first connection profile pointed at the
// database Setup has just installed.
//
// Folders and files (P = GetProgramFilesDir()):
//     Zelvar folder       P + "/qvx/Sicherheitsverwaltung"
//     profiles folder     Zelvar folder + "/Profiles" (mode 2770, the office group: every office user reads
//                         and writes the profiles, files made there keep the group)
//     profile file        profiles folder + "/" + profile name + ".ini"
//     certificate importer Zelvar folder + "/lodrin"
// The profile is written as every way into Setup writes it (WriteProfile:
// the database and the installed version).
// Machine store "Software\Quorvex\Zelvar": DefaultGroup 2, DefaultProfile " ", ProfilePath (the profiles
// folder).

#include "setup/app/InstallationRecord.h"

#include "platform/CString.h"

class CInstallStatus;
class CRegistry;

// What the complete installation hands to the Zelvar step, and the folder it answers.
struct ZelvarSetupInfo {
    CString strSourceFolder; // in: the installation sources; Zelvar's files lie in their "Zelvar" subfolder
    CString strDataSource;   // in: the profile's [ODBC] Server
    CString strUser;         // in: [ODBC] User
    CString strPassword;     // in: the plain password; the profile gets its stored form
    CString strProfileName;  // in: the profile's file name without ".ini" ("KALV_Profile")
    CString strZelvarFolder; // out: the folder Zelvar went to
};

class CZelvarInstaller {
public:
    // Every step reports through status. With a record, every folder, file and key the step makes is
    // added to it, so that the uninstall removes exactly that.
    explicit CZelvarInstaller(CInstallStatus* status, CInstallationRecord* record = nullptr);
    virtual ~CZelvarInstaller();

    // Installs Zelvar as the file's comment says and fills info's Zelvar folder. False at once, doing and
    // reporting nothing, without a status sink or info; else false at the first failing step (reported to
    // the sink, GetStatus tells the code); nothing made before it is undone. Settings that cannot be
    // written fail the step (step 5, the report names the store's file).
    bool Install(ZelvarSetupInfo* info);

    // 0 after success, else an errno value.
    int GetStatus() const { return m_nStatus; }
    // After a failure whose code alone would not say what to mend (the settings): in German, the file that
    // could not be written and why. Empty otherwise.
    const CString& GetProblem() const { return m_strProblem; }
    // The text of Zelvar's settings that registry could not write: the store's file and the store's reason.
    static CString SettingsNotSaved(const CRegistry& registry);

    static CString ZelvarFolder();
    static CString ProfilesFolder();
    static CString ProfileFile(const CString& profileName);
    static CString ImporterPath();
    // Points the profile file at the database: [ODBC] Server, User and Password (in its stored form), and the
    // version Setup installs in [Profile] Version and in the version of the Kalvor entry of [Programs], where
    // the file has them. Other lines stay. What is no regular file of its own at the profile's name (a link, a
    // pipe, a second name of another file) is first replaced by ShippedProfileText, so that Zelvar lists the
    // profile; a folder at its name fails with EISDIR. 0 or an errno value.
    static int WriteProfile(const CString& profileFile, const CString& dataSource, const CString& user,
                            const CString& password);

    // The profile as the installation sources ship it (Zelvar/Profiles/KALV_Profile.ini): every section and
    // value Zelvar needs to list a profile and to log in with it, without a database.
    static const char* ShippedProfileText();

    // The machine store's key of Zelvar's settings, as the record lists it.
    static CString SettingsKey();

    // Removes the certificate file type that the importer registered for the desktop below SetupRoot(),
    // for the uninstall. True when nothing of it is left.
    static bool UnregisterCertificateFileType();

private:
    bool Fail(int step, const CString& text, int code);
    void Record(CInstallationRecord::Kind kind, const CString& value);

    int m_nStatus = 0;
    CString m_strProblem;
    CInstallStatus* m_pStatus = nullptr;
    CInstallationRecord* m_pRecord = nullptr;
};
