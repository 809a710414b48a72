#pragma once
// The helpers Setup's steps share: folders and files, shortcuts, data sources, the system's folders and
// its version, and the texts that carry the installation's sources and database access between the steps.
//
// Every path is absolute; nothing changes the process's current folder. Functions answering int give 0
// for success and an errno value for failure.
//
// KALVOR_SETUP_ROOT puts every system folder below a root folder (the tests install into a temp folder).

#include "dblib/EmbeddedDatabaseFiles.h" // ForeignDatabaseFileText, EmbeddedDatabaseFile
#include "platform/CString.h"

#include <string>
#include <vector>

extern CString g_strSourceFolder;  // the installation sources: the program's folder + "/SourceFiles/"
extern CString g_strInstallFolder; // the chosen program folder, without trailing slash
extern CString g_strZelvarFolder;  // the folder the rights program went to
extern CString g_strDataSource;    // "KALV_Database"
extern CString g_strDbUser;        // "admin"

class CInstallationRecord;
class CRegistry;

// KALVOR_SETUP_ROOT without trailing slash; empty when unset (the real system).
CString SetupRoot();

int CreateFolderPath(const CString& path);

// errno after a failed call, never 0: a failure must not read as success.
int LastErrorCode();
// Copies the tree below source into target (created when missing): files overwrite their namesakes and
// are writable for their owner; other files of target stay; links are copied as links, never followed.
int CopyFolderTree(const CString& source, const CString& target);
// The folders DeleteFolderTree refuses, whatever links or ".." lead there: "/", every folder directly below
// "/", the home folders, and a path that is not absolute.
bool IsProtectedFolder(const CString& folder);
// Deletes the folder with everything below it, never following a link (a link is removed itself); a
// protected folder is refused (false, nothing deleted).
bool DeleteFolderTree(const CString& folder);
// Removes the folder when empty, then each parent that became empty, never a folder directly below "/".
// True when it stopped at a folder that is not empty or directly below "/"; false when a removal failed.
bool RemoveEmptyFolderPath(const CString& folder);
// True for a folder without entries and for one that cannot be opened.
bool IsFolderEmpty(const CString& folder);
// The names of the folder's entries that are no folders, sorted; false (list untouched) when it cannot be read.
bool ListFolderFiles(const CString& folder, std::vector<CString>& list);
// Whether the file can be opened for reading; error the errno value, 0 when the file does not exist.
bool FileCanBeOpened(const CString& path, int& error);


// A desktop entry (".desktop" file) at linkFile that starts target with the blank-separated arguments
// (each quoted as the desktop entry format wants), in workingFolder, with iconFile. The index of the
// icon has no meaning in a desktop entry and is ignored.
bool CreateShortcut(const CString& target, const CString& linkFile, const CString& description,
                    const CString& arguments, const CString& workingFolder, const CString& iconFile, int iconIndex);

// Whether Setup works in one user's own folder (the first run of `make run`, and the office commands in its
// environment): then its data sources go into the files that environment names. Otherwise they go into the
// system's file, which every account of the computer reads, or are not written at all.
void SetSetupInUsersOwnFolder(bool own);
bool SetupInUsersOwnFolder();
// The sentence for a data source that could not go into the system's file, naming the file and why.
CString SystemDataSourceFileFailure(const CString& dataSource, int error);
// Whether the data source can go where Setup writes it: true in a user's own folder, else when the system's
// file (or, for root, its folder where the file is missing) can be written. False with that sentence.
bool SystemDataSourceFileUsable(const CString& dataSource, std::string& error);

// A data source for the embedded database file, without a password: in the system's file (see
// SetupInUsersOwnFolder); false with errno when it cannot be written there.
bool CreateSystemDsn(const CString& dataSource, const CString& databaseFile, const CString& user,
                     const CString& description);

// 1 for a system of the Debian family, which Kalvor runs on; 0 for any other or when it cannot be told.
int GetWindowsVersionCode();
// Logs the system Setup runs on; refuses (error box, false) a system that is not of the Debian family.
bool CheckWindowsVersion(const CString& osReleaseFile = CString());

// The running program's folder, without trailing slash.
CString GetExeFolder();
// The folders standing in for the system folder, the program files and the common start menu, below
// SetupRoot().
CString GetSystemDir();
CString GetProgramFilesDir();
CString GetCommonStartMenuDir();

#include <sys/types.h>

// The installed version of a Debian package (dpkg-query); empty when it is not installed or cannot be read.
CString GetFileVersion(const CString& package);
// The running user's desktop folder (xdg-user-dir DESKTOP); empty when the user has none: the tool is
// missing, or it names no existing folder other than the home folder itself.
CString GetCommonDesktopDir();

// The group of the office's users, which gets the shared database folder and the machine settings:
// "kalvor"; below a KALVOR_SETUP_ROOT the running user's own group. KALVOR_OFFICE_GROUP names another
// (tests give a group of their own, so that the machine's office group is never touched).
CString OfficeGroupName();
// The office group's id in gid; the group is made as a system group when it is missing (that needs root),
// and record, when given (the record of the way that runs), lists it then, so that its removal takes the
// group along once nobody is in it. False with a German reason in error when it is missing and cannot be
// made.
bool EnsureOfficeGroup(gid_t& gid, CString& error, CInstallationRecord* record = nullptr);
// Makes the folder when missing and gives it to the office group with set-group-id (2770), so that what any
// clerk's program makes there stays the group's; what stands at its name must be a folder (a link is not
// followed). The group is made as EnsureOfficeGroup makes it, and listed in record; gid gets it. 0 or an
// errno value, with a German reason in error that names the folder as what ("Der Ordner ...").
int GiveFolderToOfficeGroup(const CString& folder, const CString& what, CInstallationRecord* record, gid_t& gid,
                            CString& error);
// The machine settings (the registry store's file, /etc/kalvor/registry unless KALVOR_REGISTRY names
// another) belong to the office like its database: their folder becomes the office group's with
// set-group-id (2770), so that what a user's program writes there stays the group's, and the store and
// its lock file, where they are already, become the group's with mode 0660, also those of an earlier
// installation that only root could read; the key of the mail password beside the store (MapiKeyFilePath)
// becomes the group's with mode 0640, so that the clerks' programs open the stored mail password. The
// folder is made when missing. The office group is made as EnsureOfficeGroup makes it, and listed in record.
// False with a German reason.
bool PrepareMachineSettings(CString& error, CInstallationRecord* record = nullptr);
// Empty when the settings of this computer can be read (or are not there yet); else the German text that
// names the file, the damaged line where there is one, and the administrator's command. Setup then changes
// nothing: read as empty, a working installation would look like none, or like one that stopped halfway.
std::string UnreadableSettingsStore();
// The text of settings that registry could not write: "Die Einstellungen" + whose (" von Kalvor", may be
// empty) + that they could not be stored in the machine store's file, named, and the store's own reason.
std::string SettingsNotSavedText(const std::string& whose, const CRegistry& registry);
// What the administrator does for each user of Kalvor and Zelvar on this computer: the office group,
// and how an account joins it.
CString OfficeGroupNotice();

// Shares the folder through the file server under shareName (an older share of that name is replaced),
// for the office group alone with full rights and without guest access. False when the file server is not
// installed or refuses; reason (when given) then tells why in German, with the file server's own words.
bool ShareFolder(const CString& folder, const CString& shareName, const CString& remark, CString* reason = nullptr);
// Removes the share; false when the file server is not installed or has no such share.
bool UnshareFolder(const CString& shareName);
