#pragma once
// The removal of an installation, without windows: the page of the wizard asks the questions and shows the
// progress through IUninstallQuestions, tests answer them.
//
// Only what the installation record lists is deleted from disk: the registry's InstallDir may be changed by
// anybody of the office group, the record only by the user who installed. Listed folders go recursively
// without following links, their parents only when empty; "/", a home folder, a system folder and the
// uninstaller's own folder (which the installation remover deletes after Setup has ended) are never touched.
// Every database file that would go with a folder or as a listed file is asked for first, by its name, and
// so is a "Dokumente" folder. Without a record only the registry keys, the data sources, the share and the
// shortcuts of their fixed names go, and the log names the folders left. The office's access file is asked
// for as well, and so is the office's database that a stopped installation made on a server (the server
// keeps it when the computer's files go). The clean-up after a failed
// installation removes only what the record of that run lists: the fixed names may be another
// installation's; it asks nothing and keeps a "Dokumente" folder with documents in it.

#include "platform/CString.h"
#include "setup/app/InstallationRecord.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

// The questions and the progress of an uninstall. Every answer stands for a box or dialog of the page.
class IUninstallQuestions {
public:
    enum class SaveChoice { Chosen, Cancelled, Failed };
    enum class Stage { Files, Settings, Uninstaller, Finished };

    virtual ~IUninstallQuestions() = default;

    // The database file would be deleted and can be read: true to save a copy first.
    virtual bool AskSaveDatabase(const CString& databaseFile) = 0;
    // The database would be deleted with a folder and cannot be read (absent or locked): true to go on.
    virtual bool ConfirmUnknownDatabase(const CString& databaseFile) = 0;
    // The save dialog for a copy of the database file: Chosen with the path, Cancelled by the user, Failed
    // when it could not be shown.
    virtual SaveChoice AskSavePath(const CString& databaseFile, CString& path) = 0;
    // After the save dialog brought no path: true to go on without a copy.
    virtual bool ConfirmNoCopy() = 0;
    // The copy failed: true to stop the uninstall.
    virtual bool AskStopAfterFailedCopy() = 0;
    // The folder "Dokumente" with the customers' documents would be deleted: true to delete it.
    virtual bool AskDeleteDocuments(const CString& folder) = 0;
    // The same for a "Dokumente" that is a mount point: the share that the office's workstations mount
    // there, with the documents of the whole office.
    virtual bool AskDeleteSharedDocuments(const CString& folder) { return AskDeleteDocuments(folder); }
    // The office's access file would be deleted: true to delete it. Without it and the settings nobody of
    // the office knows the password of the office's role any more.
    virtual bool AskDeleteAccessFile(const CString& /*file*/) { return false; }
    // An installation that stopped halfway made the office's database and role on a server (named in
    // what): true, with the password of the administering role adminRole, to drop them there. False keeps
    // them, and the settings with the office role's password stay.
    virtual bool AskDropServerMaster(const CString& /*what*/, const CString& /*adminRole*/, CString& /*password*/)
    {
        return false;
    }
    // A stage of the work begins (Finished: it has ended).
    virtual void Progress(Stage /*stage*/) {}
};

class CUninstaller {
public:
    enum Outcome {
        Removed,      // everything that was found is removed (or reported); the run mode is now removed
        NothingFound, // there was no installation to remove; the run mode is now removed as well
        Stopped       // the user stopped it before anything was removed; the run mode is unchanged
    };

    // The record is read from recordPath (the installation's default when empty).
    explicit CUninstaller(IUninstallQuestions& questions, const CString& recordPath = CString());

    // Removes the installation. After an error was reported in this run (the clean-up after a failed
    // installation), asks nothing and passes over failures in silence, logging what stays.
    Outcome Run();

    // Whether a folder is a mount point; null gives back the system's answer. For tests.
    static void SetMountPointCheck(std::function<bool(const std::filesystem::path&)> check);

    // The folders that stay although the installation used them, for the final words.
    const std::vector<CString>& FoldersLeft() const { return m_foldersLeft; }

    // The program that undoes the certificate file type's registration is run with "-unregister".
    static constexpr const char* kCertificateProgram = "lodrin";

private:
    bool AskForDatabases();
    // The file of the data source the settings name, when it is a database file of the embedded engine.
    CString SettingsDatabaseFile() const;
    // The database files that would go: files of the embedded engine inside the folders to delete, the
    // recorded files and the files of the recorded data sources. Each once.
    std::vector<CString> DoomedDatabaseFiles() const;
    bool AskForDatabase(const CString& databaseFile, bool mayBeMissing);
    bool SaveDatabase(const CString& databaseFile);
    void AskForDocuments();
    void AskForAccessFile();
    // The masters a stopped installation made on a server: dropped when the user says so and gives the
    // administering role's password; otherwise the settings with the office role's password stay.
    void AskForServerMasters();
    void UnregisterCertificateType();
    void DeleteFolders();
    void DeleteFiles();
    // Drops the office's database on the server that an installation of this process made and still holds;
    // when that fails, the settings with its office role's password are kept.
    void DropOfficeMasterOfThisRun();
    void DeleteSettings();
    // Deletes the machine's settings store when no key is left in it, with its folder when empty.
    void RemoveEmptySettingsStore();
    void DeleteShortcuts();
    void DeleteDataSourcesAndShare();
    // Deletes the groups the installation made once nobody is in them, neither as a member nor as his
    // primary group; their files are gone with the installation's.
    void DeleteRecordedGroups();
    void LogFoldersLeft();

    // Whether path lies inside a folder that is to be deleted, or is a file that is to be deleted.
    bool Doomed(const CString& path) const;
    // Deletes the folder except the kept paths below it; false when something could not be deleted.
    bool DeleteFolderExceptKept(const CString& folder);
    // Removes the empty folders above path up to the first one that is not empty or is a system folder.
    void RemoveEmptyParents(const CString& path);
    bool IsSystemFolder(const CString& folder) const;

    IUninstallQuestions& m_questions;
    CInstallationRecord m_record;
    bool m_bHaveRecord = false;
    bool m_bCleanup = false;
    int m_nRemoved = 0;                 // things found and removed
    std::vector<CString> m_doomedFolders; // the listed folders to delete
    std::vector<CString> m_kept;        // paths inside those folders that stay
    std::vector<CString> m_systemFolders;
    std::vector<std::string> m_keptKeys; // registry keys that stay, with the keys below them
    std::vector<CString> m_foldersLeft;
};
