#pragma once
// The program's settings: one program-wide variable per value of Kalvor's key in the machine scope of the
// registry, one sub-key per section. LoadSettings reads every value and gives missing ones their defaults;
// SaveSettings writes them back. The start-up runs Load, Save, Load, so that every missing value is
// written once with its default (Remote\LocalLetter: empty, which means the default shared folder).
//
// Passwords: Database\Password and Remote\Password hold the stored form of dblib/StoredPassword, which the
// installer, the rights administration and the certificates share. MAPI\Password holds the password
// sealed with the installation's key file (MapiKeyFilePath, platform/SecretBox): hexadecimal digits of
// nonce and ciphertext; the variable holds that form too, so the plain password lives only as long as a
// caller keeps what GetMapiPassword returned.

#include "platform/CString.h"
#include "platform/MailAccounts.h" // MapiKeyFilePath
#include "platform/ProgramKeys.h"  // kSettingsKey

#include <string>

struct CProgramSettings {
    struct ScanSection {
        CString Program;
        int CopyPath = 0; // 1: copy the target path to the clipboard
    } Scan;
    struct MapiSection {
        int Enable = 0;   // e-mail support on
        CString Profile;
        CString Password; // encrypted form, see above
    } MAPI;
    struct OutlookSection {
        int CreateAppointment = 0;
        int ShowAppointment = 0;
        int SetReminder = 0;
        int MinutesBeforeReminding = 0;
    } Outlook;
    struct DatabaseSection {
        CString Password; // stored form
        CString Server;   // name of the local data source
        CString User;
    } Database;
    struct RemoteSection {
        int Enable = 0;         // a network database is configured
        CString RemoteDatabase; // path of the main database on the main computer
        CString Server;         // server address
        CString Password;       // stored form
        CString User;
        CString LocalLetter;    // the office's shared folder; empty: the default (VerbindenDlg)
    } Remote;
    struct CommonSection {
        CString InstallDir;
        int AskMode = 1; // 0 ask at each start, 1 always the local database, 2 always the network database
        int MainDb = 0;  // 1 this installation holds the master database, 0 a field copy
        int FirstStart = 0; // not 0: show the ReadMe window at start
        // The numeric address of the interface the LAN database server listens on; empty: every
        // interface. An office can keep the server off a network it does not trust.
        CString ServerAddress;
    } Common;
};

extern CProgramSettings theSettings;

// Reads every setting; true when every value was present. Missing values take their defaults; the three
// Database values have none and keep the read's fallback, the one-character text of code 255.
bool LoadSettings();
// Writes every setting; false when a value cannot be written, the writing then ends there and problem
// (when given) says in German which file could not be written and why.
bool SaveSettings(CString* problem = nullptr);
// What the last LoadSettings found wrong with the store itself: a damaged file (named, with the damaged
// line) or one that cannot be read. Empty when the store could be read, also when it does not exist yet.
CString GetSettingsStoreProblem();
// Whether that problem is the store's refusal of this account (outside the office's group, or shut out by
// the store's owner or mode): the problem then names the group and what the administrator does about it.
bool IsSettingsStoreRefused();
// Whether that problem is a damaged file: the problem then names the line to be repaired.
bool IsSettingsStoreDamaged();

// A copy of the InstallDir setting (Common section; trailing separators removed at loading).
CString GetInstallDir();
CString GetScanProgram();
void SetScanProgram(const CString& program);
CString GetMapiProfile();
void SetMapiProfile(const CString& profile);
// The plain MAPI password; a stored value that cannot be decrypted is returned as it stands.
CString GetMapiPassword();
// Encrypts the password into the variable; an empty password stays empty. When no key can be had the
// variable becomes empty: the password is never kept in the clear.
void SetMapiPassword(const CString& password);
CString GetDatabasePassword(); // unscrambled
void SetDatabasePassword(const CString& password); // scrambles
CString GetDatabaseServer();
void SetDatabaseServer(const CString& server);
CString GetDatabaseUser();
void SetDatabaseUser(const CString& user);
CString GetRemoteDatabase();
void SetRemoteDatabase(const CString& database);
CString GetRemoteServer();
void SetRemoteServer(const CString& server);
CString GetRemotePassword(); // unscrambled
void SetRemotePassword(const CString& password); // scrambles
CString GetRemoteUser();
void SetRemoteUser(const CString& user);
CString GetRemoteLocalLetter();
void SetRemoteLocalLetter(const CString& folder);

// The user's resubmission calendar file: the value CalendarFile of the Outlook section in the user's own
// scope (empty when not set), written there at once (false with the problem, as SaveSettings gives it, when
// the user's store cannot be written); CalendarFilePath is the stored path or, when there is
// none, the default beside the user's other data (platform/calendar/CalendarFile.h).
CString GetCalendarFile();
bool SetCalendarFile(const CString& file, CString* problem = nullptr);
CString CalendarFilePath();

// Where LoadSettings takes the name of the default mail profile when MAPI\Profile is empty: true when a
// mail library could be loaded, with the name (empty when there is none). Without a source, which is how
// the program starts, the profile stays as read.
using DefaultMailProfileSource = bool (*)(CString& profile);
void SetDefaultMailProfileSource(DefaultMailProfileSource source);
