/*
 * Carries the settings between the registry store and theSettings, the program-wide variable.
 * LoadSettings walks a table of rows, reads each value into its field and fills in defaults;
 * SaveSettings writes the fields back and stops at the first refusal. The setters change only the
 * variable, so a change outlasts the process only after SaveSettings, and the password ones
 * convert between the plain and the stored form on the way. The calendar file is the exception: it
 * belongs to the user's scope and goes straight to the store at each call.
 */
#include "kalvor/shell/Settings.h"

#include "dblib/StoredPassword.h"
#include "kalvor/data/ProgramLog.h"
#include "platform/Registry.h"
#include "platform/RegistryStore.h"
#include "platform/SecretBox.h"
#include "platform/calendar/CalendarFile.h"

CProgramSettings theSettings;

namespace {

DefaultMailProfileSource g_mailProfileSource = nullptr;
// What the last LoadSettings learnt about the store, copied here because its registry object is
// gone when it returns. SaveSettings and SetCalendarFile leave all three as they are.
CString g_strStoreProblem;
bool g_bStoreRefused = false;
bool g_bStoreDamaged = false;

// One row of the settings as LoadSettings reads them: a text or a number variable and its default.
// A text row without default keeps the read's fallback result.
struct SettingRow {
    const char* section;
    const char* name;
    // Just one of text and number is non-null, and LoadSettings picks the kind of read by testing
    // text.
    CString* text;
    int* number;
    const char* textDefault;
    int numberDefault;
};

SettingRow Text(const char* section, const char* name, CString& variable, const char* fallback)
{
    return {section, name, &variable, nullptr, fallback, 0};
}

SettingRow Number(const char* section, const char* name, int& variable, int fallback)
{
    return {section, name, nullptr, &variable, nullptr, fallback};
}

void LogStoreProblem(const CRegistry& registry)
{
    // The store's damage is left to an administrator: reads fall back to the defaults and writes leave the
    // file as it is. The log tells where to look.
    if (!registry.GetStoreProblem().IsEmpty() && IsLogFileOpen())
        WriteLogLine("Einstellungen: %s", registry.GetStoreProblem().GetString());
}

// What a failed write reports: the store's own message, which names the file that failed (the store, its
// folder, its lock or its journal), led by the store's file so that the user knows which settings are meant.
CString WriteProblem(const CRegistry& registry, RegistryScope scope)
{
    // The file name comes from scope and not from registry, so the caller must pass the scope that
    // matches the key it set: Machine for HKEY_LOCAL_MACHINE, User for HKEY_CURRENT_USER.
    const std::string file = RegistryStore::DefaultFile(scope).string();
    std::string text = "Die Einstellungen konnten nicht in der Datei „" + file + "“ gespeichert werden.";
    if (!registry.GetStoreProblem().IsEmpty())
        text += "\n\n" + registry.GetStoreProblem().Str();
    return CString(std::move(text));
}

} // namespace

// Has to run before LoadSettings to matter: the source is asked only while the settings are read.
void SetDefaultMailProfileSource(DefaultMailProfileSource source)
{
    g_mailProfileSource = source;
}

// One missing value is enough for false, yet the loop goes on, so the remaining fields are still
// read or given their defaults.
bool LoadSettings()
{
    CProgramSettings& s = theSettings;
    // In the order in which the values are read; after MAPI\Profile and Common\InstallDir a step follows.
    const SettingRow rows[] = {
        Text("Scan", "Program", s.Scan.Program, ""),
        Number("Scan", "CopyPath", s.Scan.CopyPath, 0),
        Number("MAPI", "Enable", s.MAPI.Enable, 0),
        Text("MAPI", "Profile", s.MAPI.Profile, ""),
        Text("MAPI", "Password", s.MAPI.Password, ""),
        Number("Outlook", "CreateAppointment", s.Outlook.CreateAppointment, 1),
        Number("Outlook", "ShowAppointment", s.Outlook.ShowAppointment, 1),
        Number("Outlook", "SetReminder", s.Outlook.SetReminder, 1),
        Number("Outlook", "MinutesBeforeReminding", s.Outlook.MinutesBeforeReminding, 5),
        Text("Database", "Password", s.Database.Password, nullptr),
        Text("Database", "Server", s.Database.Server, nullptr),
        Text("Database", "User", s.Database.User, nullptr),
        Number("Remote", "Enable", s.Remote.Enable, 0),
        Text("Remote", "RemoteDatabase", s.Remote.RemoteDatabase, ""),
        Text("Remote", "Server", s.Remote.Server, ""),
        Text("Remote", "Password", s.Remote.Password, ""),
        Text("Remote", "User", s.Remote.User, ""),
        Text("Remote", "LocalLetter", s.Remote.LocalLetter, ""),
        Text("Common", "InstallDir", s.Common.InstallDir, ""),
        Number("Common", "AskMode", s.Common.AskMode, 1),
        Number("Common", "MainDb", s.Common.MainDb, 1),
        Number("Common", "FirstStart", s.Common.FirstStart, -1),
        Text("Common", "ServerAddress", s.Common.ServerAddress, ""),
    };

    CRegistry registry;
    registry.SetKey(HKEY_LOCAL_MACHINE, kSettingsKey);
    bool complete = true;
    for (const SettingRow& row : rows) {
        if (row.text)
            *row.text = registry.ReadString(row.section, row.name);
        else
            *row.number = registry.ReadNumber(row.section, row.name);
        // The error is taken after each read so that it counts for this row alone. With
        // Outlook\MinutesBeforeReminding missing, the read's result is replaced by 5 and complete
        // turns false; with Database\User missing, textDefault is null and the read's result
        // stays.
        if (registry.TakeError() != 0) {
            complete = false;
            if (row.number)
                *row.number = row.numberDefault;
            else if (row.textDefault)
                *row.text = CString(row.textDefault);
        }
        // The row is known by the address of its field, so its place in the table does not matter.
        // A stored but empty profile asks the source just as a missing one does, and a name found
        // there does not turn complete back to true.
        if (row.text == &s.MAPI.Profile && s.MAPI.Profile.IsEmpty()) {
            CString profile;
            if (g_mailProfileSource && g_mailProfileSource(profile))
                s.MAPI.Profile = profile;
        }
        if (row.text == &s.Common.InstallDir) {
            // Slashes too: here they separate folders, and every caller appends its own separator.
            s.Common.InstallDir.TrimRight("\\/");
        }
    }
    // Taken before registry goes out of scope and overwritten at each load, so a later load of a
    // readable store clears an earlier problem.
    g_strStoreProblem = registry.GetStoreProblem();
    g_bStoreRefused = registry.IsStoreRefused();
    g_bStoreDamaged = registry.IsStoreDamaged();
    LogStoreProblem(registry);
    return complete;
}

CString GetSettingsStoreProblem()
{
    return g_strStoreProblem;
}

bool IsSettingsStoreRefused()
{
    return g_bStoreRefused;
}

bool IsSettingsStoreDamaged()
{
    return g_bStoreDamaged;
}

bool SaveSettings(CString* problem)
{
    // The fields are written as they stand: the passwords are in their stored form already and
    // must not be encoded again here.
    const CProgramSettings& s = theSettings;
    CRegistry registry;
    registry.SetKey(HKEY_LOCAL_MACHINE, kSettingsKey);
    // The first value the store refuses ends the save: the rest would meet the same file, and the caller
    // tells the user which one it is.
    bool failed = false;
    // Both helpers share failed: after the first error the remaining calls below return at once,
    // so the store's problem still describes that first failure. Values written before it are not
    // taken back here.
    const auto text = [&](const char* section, const char* name, const CString& value) {
        if (failed)
            return;
        registry.WriteString(section, name, value);
        failed = registry.TakeError() != 0;
    };
    const auto number = [&](const char* section, const char* name, int value) {
        if (failed)
            return;
        registry.WriteNumber(section, name, value);
        failed = registry.TakeError() != 0;
    };
    text("Scan", "Program", s.Scan.Program);
    number("Scan", "CopyPath", s.Scan.CopyPath);
    number("MAPI", "Enable", s.MAPI.Enable);
    text("MAPI", "Profile", s.MAPI.Profile);
    text("MAPI", "Password", s.MAPI.Password);
    number("Outlook", "CreateAppointment", s.Outlook.CreateAppointment);
    number("Outlook", "ShowAppointment", s.Outlook.ShowAppointment);
    number("Outlook", "SetReminder", s.Outlook.SetReminder);
    number("Outlook", "MinutesBeforeReminding", s.Outlook.MinutesBeforeReminding);
    text("Database", "Password", s.Database.Password);
    text("Database", "Server", s.Database.Server);
    text("Database", "User", s.Database.User);
    number("Remote", "Enable", s.Remote.Enable);
    text("Remote", "Server", s.Remote.Server);
    text("Remote", "RemoteDatabase", s.Remote.RemoteDatabase);
    text("Remote", "Password", s.Remote.Password);
    text("Remote", "User", s.Remote.User);
    text("Remote", "LocalLetter", s.Remote.LocalLetter);
    text("Common", "InstallDir", s.Common.InstallDir);
    number("Common", "MainDb", s.Common.MainDb);
    number("Common", "AskMode", s.Common.AskMode);
    number("Common", "FirstStart", s.Common.FirstStart);
    text("Common", "ServerAddress", s.Common.ServerAddress);
    LogStoreProblem(registry);
    // On success problem is left untouched, so a caller must go by the return value and not by the
    // text.
    if (failed && problem)
        *problem = WriteProblem(registry, RegistryScope::Machine);
    return !failed;
}

CString GetInstallDir()
{
    return theSettings.Common.InstallDir;
}

CString GetScanProgram() { return theSettings.Scan.Program; }
void SetScanProgram(const CString& program) { theSettings.Scan.Program = program; }
CString GetMapiProfile() { return theSettings.MAPI.Profile; }
void SetMapiProfile(const CString& profile) { theSettings.MAPI.Profile = profile; }

CString GetMapiPassword()
{
    // Opened afresh at each call and moved into the result, so no plain copy stays in the
    // settings.
    std::string plain;
    if (SecretBox::Open(MapiKeyFilePath(), theSettings.MAPI.Password.Str(), plain))
        return CString(std::move(plain));
    return theSettings.MAPI.Password;
}

void SetMapiPassword(const CString& password)
{
    theSettings.MAPI.Password = CString(SecretBox::Seal(MapiKeyFilePath(), password.Str()));
}

// Getter and setter must be used as a pair: a plain password put straight into the field would be
// decoded as if it were encoded. The Remote password below follows the same rule.
CString GetDatabasePassword() { return DecodeStoredPassword(theSettings.Database.Password); }
void SetDatabasePassword(const CString& password) { theSettings.Database.Password = EncodeStoredPassword(password); }
CString GetDatabaseServer() { return theSettings.Database.Server; }
void SetDatabaseServer(const CString& server) { theSettings.Database.Server = server; }
CString GetDatabaseUser() { return theSettings.Database.User; }
void SetDatabaseUser(const CString& user) { theSettings.Database.User = user; }
CString GetRemoteDatabase() { return theSettings.Remote.RemoteDatabase; }
void SetRemoteDatabase(const CString& database) { theSettings.Remote.RemoteDatabase = database; }
CString GetRemoteServer() { return theSettings.Remote.Server; }
void SetRemoteServer(const CString& server) { theSettings.Remote.Server = server; }
CString GetRemotePassword() { return DecodeStoredPassword(theSettings.Remote.Password); }
void SetRemotePassword(const CString& password) { theSettings.Remote.Password = EncodeStoredPassword(password); }
CString GetRemoteUser() { return theSettings.Remote.User; }
void SetRemoteUser(const CString& user) { theSettings.Remote.User = user; }
CString GetRemoteLocalLetter() { return theSettings.Remote.LocalLetter; }
void SetRemoteLocalLetter(const CString& folder) { theSettings.Remote.LocalLetter = folder; }

CString GetCalendarFile()
{
    CRegistry registry;
    registry.SetKey(HKEY_CURRENT_USER, kSettingsKey);
    const CString file = registry.ReadString("Outlook", "CalendarFile");
    // On an error the read's fallback text is dropped, as CalendarFilePath would otherwise take it
    // for a path.
    return registry.TakeError() == 0 ? file : CString();
}

bool SetCalendarFile(const CString& file, CString* problem)
{
    CRegistry registry;
    registry.SetKey(HKEY_CURRENT_USER, kSettingsKey);
    registry.WriteString("Outlook", "CalendarFile", file);
    const bool failed = registry.TakeError() != 0;
    LogStoreProblem(registry);
    if (failed && problem)
        *problem = WriteProblem(registry, RegistryScope::User);
    return !failed;
}

CString CalendarFilePath()
{
    const CString file = GetCalendarFile();
    // Storing an empty path therefore brings the default back, just as if no value had been
    // stored.
    return file.IsEmpty() ? CString(CCalendarFile::DefaultPath()) : file;
}
