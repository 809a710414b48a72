#include "kalvor/shell/Settings.h"

#include "dblib/StoredPassword.h"
#include "kalvor/shell/ProgramLog.h"
#include "kalvor/shell/Registry.h"
#include "platform/RegistryStore.h"

#include <sodium.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

CProgramSettings theSettings;

namespace {

DefaultMailProfileSource g_mailProfileSource = nullptr;
CString g_strStoreProblem;

// One row of the settings as LoadSettings reads them: a text or a number variable and its default.
// A text row without default keeps the read's fallback result.
struct SettingRow {
    const char* section;
    const char* name;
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

// ---- the installation's key for the MAPI password ----

constexpr mode_t kKeyFileMode = 0640; // the office's group reads it, as it reads the machine store

enum class KeyFile { Read, Missing, Unusable };

KeyFile ReadKeyFile(const std::string& path, unsigned char* key)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT ? KeyFile::Missing : KeyFile::Unusable;
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)
        && st.st_size == static_cast<off_t>(crypto_secretbox_KEYBYTES);
    std::size_t done = 0;
    while (ok && done < crypto_secretbox_KEYBYTES) {
        const ssize_t n = ::read(fd, key + done, crypto_secretbox_KEYBYTES - done);
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        if (ok)
            done += static_cast<std::size_t>(n);
    }
    ::close(fd);
    return ok ? KeyFile::Read : KeyFile::Unusable;
}

// Writes a new key under a temporary name and links it into place: link fails when another process
// made the key first, and then both use that one. A key file of the wrong size is never replaced: it
// may hold the key of stored passwords.
bool CreateKeyFile(const std::string& path)
{
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    std::string pattern = (folder / ".mapikey-XXXXXX").string();
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0)
        return false;
    unsigned char key[crypto_secretbox_KEYBYTES];
    crypto_secretbox_keygen(key);
    struct stat folderStat {};
    if (::stat(folder.c_str(), &folderStat) == 0)
        (void)!::fchown(fd, static_cast<uid_t>(-1), folderStat.st_gid); // the office's group, where allowed
    const bool written = ::fchmod(fd, kKeyFileMode) == 0
        && ::write(fd, key, sizeof key) == static_cast<ssize_t>(sizeof key) && ::fsync(fd) == 0;
    sodium_memzero(key, sizeof key);
    ::close(fd);
    const bool linked = written && (::link(pattern.c_str(), path.c_str()) == 0 || errno == EEXIST);
    ::unlink(pattern.c_str());
    return linked;
}

bool GetKey(unsigned char* key, bool create)
{
    if (sodium_init() < 0)
        return false;
    const std::string path = MapiKeyFilePath();
    const KeyFile found = ReadKeyFile(path, key);
    if (found == KeyFile::Read)
        return true;
    if (found == KeyFile::Unusable || !create || !CreateKeyFile(path))
        return false;
    return ReadKeyFile(path, key) == KeyFile::Read;
}

CString ProtectMapiPassword(const CString& plain)
{
    if (plain.IsEmpty())
        return CString();
    unsigned char key[crypto_secretbox_KEYBYTES];
    if (!GetKey(key, true))
        return CString();
    const auto* message = reinterpret_cast<const unsigned char*>(plain.GetString());
    const std::size_t length = static_cast<std::size_t>(plain.GetLength());
    std::vector<unsigned char> sealed(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + length);
    randombytes_buf(sealed.data(), crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(sealed.data() + crypto_secretbox_NONCEBYTES, message, length, sealed.data(), key);
    sodium_memzero(key, sizeof key);
    std::string hex(sealed.size() * 2 + 1, '\0');
    sodium_bin2hex(hex.data(), hex.size(), sealed.data(), sealed.size());
    hex.pop_back();
    return CString(std::move(hex));
}

bool UnprotectMapiPassword(const CString& stored, CString& plain)
{
    const std::string& hex = stored.Str();
    std::vector<unsigned char> sealed(hex.size() / 2);
    std::size_t length = 0;
    if (hex.size() % 2 != 0 || sodium_init() < 0
        || sodium_hex2bin(sealed.data(), sealed.size(), hex.data(), hex.size(), nullptr, &length, nullptr) != 0
        || length != sealed.size() || length < crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES)
        return false;
    unsigned char key[crypto_secretbox_KEYBYTES];
    if (!GetKey(key, false))
        return false;
    const std::size_t cipherLength = length - crypto_secretbox_NONCEBYTES;
    std::string text(cipherLength - crypto_secretbox_MACBYTES, '\0');
    const bool opened = crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(text.data()),
                                                   sealed.data() + crypto_secretbox_NONCEBYTES, cipherLength,
                                                   sealed.data(), key) == 0;
    sodium_memzero(key, sizeof key);
    if (opened)
        plain = CString(std::move(text));
    return opened;
}

} // namespace

std::string MapiKeyFilePath()
{
    return RegistryStore::DefaultFile(RegistryScope::Machine).string() + ".key";
}

void SetDefaultMailProfileSource(DefaultMailProfileSource source)
{
    g_mailProfileSource = source;
}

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
        if (registry.TakeError() != 0) {
            complete = false;
            if (row.number)
                *row.number = row.numberDefault;
            else if (row.textDefault)
                *row.text = CString(row.textDefault);
        }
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
    g_strStoreProblem = registry.GetStoreProblem();
    LogStoreProblem(registry);
    return complete;
}

CString GetSettingsStoreProblem()
{
    return g_strStoreProblem;
}

bool SaveSettings()
{
    const CProgramSettings& s = theSettings;
    CRegistry registry;
    registry.SetKey(HKEY_LOCAL_MACHINE, kSettingsKey);
    const auto text = [&](const char* section, const char* name, const CString& value) {
        registry.WriteString(section, name, value);
        registry.TakeError();
    };
    const auto number = [&](const char* section, const char* name, int value) {
        registry.WriteNumber(section, name, value);
        registry.TakeError();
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
    text("Common", "InstallDir", s.Common.InstallDir);
    number("Common", "MainDb", s.Common.MainDb);
    number("Common", "AskMode", s.Common.AskMode);
    number("Common", "FirstStart", s.Common.FirstStart);
    text("Common", "ServerAddress", s.Common.ServerAddress);
    LogStoreProblem(registry);
    return true;
}

CString GetScanProgram() { return theSettings.Scan.Program; }
void SetScanProgram(const CString& program) { theSettings.Scan.Program = program; }
CString GetMapiProfile() { return theSettings.MAPI.Profile; }
void SetMapiProfile(const CString& profile) { theSettings.MAPI.Profile = profile; }

CString GetMapiPassword()
{
    CString plain;
    if (UnprotectMapiPassword(theSettings.MAPI.Password, plain))
        return plain;
    return theSettings.MAPI.Password;
}

void SetMapiPassword(const CString& password)
{
    theSettings.MAPI.Password = ProtectMapiPassword(password);
}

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
