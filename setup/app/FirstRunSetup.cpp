#include "setup/app/FirstRunSetup.h"

#include "setup/app/KontoerstellungDlg.h"

#include "dblib/DataSources.h"
#include "dblib/PasswordHash.h"
#include "dblib/PreparedDatabase.h"
#include "dblib/SQLDatabase.h"
#include "dblib/SQLErrorInfo.h"
#include "dblib/SQLResultCodes.h"
#include "dblib/StoredPassword.h"
#include "platform/PrivateProfile.h"
#include "platform/ProgramKeys.h"
#include "platform/Registry.h"

#include <sodium.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// The letter-template database: a file of its own beside the database, made from the scripts in the
// schema folder's "letters", reached through a data source of its own.
constexpr const char* kLetterDsn = "Kalvor_Briefvorlage";
constexpr const char* kLetterFile = "Briefvorlage.db";
constexpr const char* kLetterSchema = "letters";

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

bool MakeFolder(const fs::path& folder, fs::perms perms, std::string& error)
{
    std::error_code code;
    if (fs::is_directory(folder, code))
        return true;
    if (!fs::create_directories(folder, code) && code) {
        error = "Der Ordner " + folder.string() + " kann nicht angelegt werden: " + code.message();
        return false;
    }
    fs::permissions(folder, perms, code);
    return true;
}

// The system's driver list with the PostgreSQL driver's connection log off: with it on, every process
// leaves a log file in /tmp.
bool WriteDriverList(const fs::path& file, std::string& error)
{
    std::istringstream in(ReadFile("/etc/odbcinst.ini"));
    std::ofstream out(file, std::ios::trunc);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("CommLog", 0) == 0)
            line = "CommLog=0";
        out << line << "\n";
    }
    if (!out) {
        error = "Die Treiberliste " + file.string() + " kann nicht geschrieben werden.";
        return false;
    }
    return true;
}

bool HasSection(const fs::path& iniFile, const std::string& name)
{
    std::istringstream in(ReadFile(iniFile));
    std::string line;
    while (std::getline(in, line)) {
        while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
            line.pop_back();
        if (line == "[" + name + "]")
            return true;
    }
    return false;
}

// The installer's values, each written only when it is missing. True when one was written.
bool WriteMissingSettings(const FirstRunPaths& paths)
{
    CRegistry registry;
    registry.SetKey(HKEY_LOCAL_MACHINE, kSettingsKey);
    bool wrote = false;
    auto text = [&](const char* section, const char* name, const std::string& value) {
        registry.ReadString(section, name);
        if (registry.TakeError()) {
            registry.WriteString(section, name, value);
            registry.TakeError();
            wrote = true;
        }
    };
    auto number = [&](const char* section, const char* name, int value) {
        registry.ReadNumber(section, name);
        if (registry.TakeError()) {
            registry.WriteNumber(section, name, value);
            registry.TakeError();
            wrote = true;
        }
    };
    text("Database", "Server", kFirstRunDsn);
    text("Database", "User", kFirstRunDbUser);
    // The embedded database has no password; an empty text is the stored form of none.
    text("Database", "Password", "");
    text("Common", "InstallDir", paths.installDir.string());
    number("Common", "AskMode", 1);
    number("Common", "FirstStart", 1);
    return wrote;
}

// The rights program's settings, each written only when it is missing, in its own way of storing texts
// (an empty text stays empty). True when one was written.
bool WriteMissingZelvarSettings(const FirstRunPaths& paths)
{
    CRegistry registry(CRegistry::Texts::Unchanged);
    registry.SetKey(HKEY_LOCAL_MACHINE, "software\\Quorvex\\Zelvar");
    bool wrote = false;
    auto text = [&](const char* name, const std::string& value) {
        registry.ReadString("", name);
        if (registry.TakeError()) {
            registry.WriteString("", name, value);
            registry.TakeError();
            wrote = true;
        }
    };
    text("ProfilePath", paths.installDir.string());
    text("DefaultProfile", kFirstRunProfile);
    registry.ReadNumber("", "DefaultGroup");
    if (registry.TakeError()) {
        registry.WriteNumber("", "DefaultGroup", 2);
        registry.TakeError();
        wrote = true;
    }
    return wrote;
}

// The rights program's connection profile of the data source, made once: a profile the office changed
// stays. The password is the embedded database's (none), in its stored form.
bool WriteZelvarProfile(const fs::path& file, std::string& error)
{
    const std::string database = std::string(kSettingsKey) + "\\Database";
    const std::vector<std::array<std::string, 3>> values = {
        {"Profile", "Name", "Kalvor"},
        {"Profile", "Version", "1.00"},
        {"Profile", "Icon", ""},
        {"ODBC", "Server", kFirstRunDsn},
        {"ODBC", "User", kFirstRunDbUser},
        {"ODBC", "Password", EncodeStoredPassword(CString("")).Str()},
        {"ODBC", "SavePassword", "1"},
        {"ODBC", "Synchronisation", "0"},
        {"Programs", "Programs", "1"},
        {"Programs", "Program0", "Kalvor"},
        {"Programs", "Version0", "1.00"},
        {"Programs", "RegPath0", database},
    };
    // Written under a temporary name first: a profile cut short would never be completed by a later run.
    const fs::path partial = file.string() + ".neu";
    std::error_code ignored;
    fs::remove(partial, ignored);
    for (const auto& [section, key, value] : values) {
        if (!WritePrivateProfileString(CString(section), CString(key), CString(value), partial.string())) {
            fs::remove(partial, ignored);
            error = "Das Profil " + file.string() + " kann nicht geschrieben werden.";
            return false;
        }
    }
    std::error_code code;
    fs::rename(partial, file, code);
    if (code) {
        fs::remove(partial, ignored);
        error = "Das Profil " + file.string() + " kann nicht geschrieben werden: " + code.message();
        return false;
    }
    return true;
}

void RemoveFirstRunFiles(const fs::path& file)
{
    std::error_code ignored;
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        fs::remove(file.string() + suffix, ignored);
}

std::string Describe(CSQLDatabase& db)
{
    std::unique_ptr<CSQLErrorInfo> record(db.GetErrorRecord());
    return record->command + " " + record->text;
}

// Runs the scripts of the folder on db; on failure *firstFailure is "script: text" of the first failure
// the scripts listed (empty when they listed none).
short CreateDatabaseFromScripts(CSQLDatabase& db, const std::string& folder, std::string* firstFailure)
{
    firstFailure->clear();
    CResultset errors;
    const short code = CreatePreparedDatabase(db, folder, &errors);
    if (code != kResultOk && errors.MoveTo(1))
        *firstFailure = errors.GetString("scriptfile", "") + ": " + errors.GetString("errortext", "");
    return code;
}

// Makes the database from the schema with its first administrator; the password goes to the terminal.
bool CreateDatabase(const FirstRunPaths& paths, const std::string& schemaFolder, std::ostream& terminal,
                    std::string& error)
{
    if (ListSchemaScripts(schemaFolder).empty()) {
        error = "Im Ordner " + schemaFolder + " liegen keine Skripte der Datenbank.";
        return false;
    }
    CSQLDatabase db;
    if (db.Connect(kFirstRunDsn, kFirstRunDbUser, "") != kResultOk) {
        error = "Die neue Datenbank kann nicht geöffnet werden: " + Describe(db);
        return false;
    }
    std::string failure;
    if (CreateDatabaseFromScripts(db, schemaFolder, &failure) != kResultOk) {
        error = "Die Datenbank kann nicht angelegt werden";
        if (!failure.empty())
            error += ": " + failure;
        db.Close();
        return false;
    }

    std::string password = GenerateOneTimePassword();
    if (password.empty()) {
        error = "Das Passwort des Administrators kann nicht erzeugt werden.";
        db.Close();
        return false;
    }
    AdministratorEntries entries;
    entries.strVorname = kFirstRunAdminFirstName;
    entries.strNachname = kFirstRunAdminLastName;
    entries.strPassword = password;
    entries.bMustChangePassword = true;
    CSQLErrorInfo failed;
    const bool stored = CreateAdministratorAccount(db, entries, &failed);
    // The entries' copy is overwritten before it goes, as the page does with what was typed.
    entries.strPassword = CString(std::string(static_cast<std::size_t>(entries.strPassword.GetLength()), '\0'));
    entries.strPassword.Empty();
    if (!stored)
        error = "Der Administrator kann nicht angelegt werden: " + failed.command + " " + failed.text;
    db.Close();
    if (!stored) {
        sodium_memzero(password.data(), password.size());
        return false;
    }

    terminal << "\n"
             << "Kalvor ist für diesen Benutzer eingerichtet / Kalvor has been set up for this user:\n"
             << "  " << paths.installDir.string() << "\n\n"
             << "Erste Anmeldung / first login:            " << kFirstRunAdminLastName << ", "
             << kFirstRunAdminFirstName << "\n"
             << "Einmaliges Passwort / one-time password:  " << password << "\n\n"
             << "Beim ersten Anmelden wählen Sie ein eigenes Passwort. Dieses hier wird nirgends gespeichert\n"
             << "und nicht noch einmal angezeigt. / The first login asks for a password of your own; this one\n"
             << "is stored nowhere and will not be shown again.\n\n";
    terminal.flush();
    sodium_memzero(password.data(), password.size());
    return true;
}

bool CreateLetterDatabase(const std::string& schemaFolder, std::string& error)
{
    CSQLDatabase db;
    if (db.Connect(kLetterDsn, kFirstRunDbUser, "") != kResultOk) {
        error = "Die Datenbank der Briefvorlagen kann nicht geöffnet werden: " + Describe(db);
        return false;
    }
    std::string failure;
    const bool made = CreateDatabaseFromScripts(db, schemaFolder, &failure) == kResultOk;
    if (!made) {
        error = "Die Datenbank der Briefvorlagen kann nicht angelegt werden";
        if (!failure.empty())
            error += ": " + failure;
    }
    db.Close();
    return made;
}

}  // namespace

FirstRunPaths FirstRunPaths::Below(const fs::path& installDir)
{
    FirstRunPaths paths;
    paths.installDir = installDir;
    paths.registryFile = installDir / "registry";
    paths.odbcSysFolder = installDir / "odbc";
    paths.odbcUserFile = installDir / "odbc.ini";
    paths.databaseFile = installDir / "Kalvor.db";
    return paths;
}

FirstRunPaths FirstRunPaths::ForUser()
{
    fs::path dataHome;
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && *xdg == '/') {
        dataHome = xdg;
    } else {
        const char* home = std::getenv("HOME");
        std::string homeDir = home && *home ? home : "";
        if (homeDir.empty())
            if (const passwd* account = getpwuid(getuid()); account && account->pw_dir)
                homeDir = account->pw_dir;
        dataHome = fs::path(homeDir) / ".local" / "share";
    }
    return Below(dataHome / "kalvor");
}

std::vector<std::pair<std::string, std::string>> FirstRunPaths::Environment() const
{
    return {{"KALVOR_REGISTRY", registryFile.string()},
            {"ODBCSYSINI", odbcSysFolder.string()},
            {"ODBCINI", odbcUserFile.string()}};
}

FirstRunResult RunFirstRun(const FirstRunPaths& paths, const std::string& schemaFolder,
                           const std::string& readMeSource, std::ostream& terminal,
                           const std::string& templatesSource)
{
    FirstRunResult result;
    for (const auto& [name, value] : paths.Environment())
        setenv(name.c_str(), value.c_str(), 1);

    bool made = false;
    std::error_code code;
    // The folder holds the database: nobody else needs to read it.
    if (!fs::is_directory(paths.installDir, code)) {
        if (!MakeFolder(paths.installDir, fs::perms::owner_all, result.message))
            return result;
        made = true;
    }
    if (!fs::is_directory(paths.installDir / "Dokumente", code)) {
        if (!MakeFolder(paths.installDir / "Dokumente", fs::perms::owner_all, result.message))
            return result;
        made = true;
    }
    const fs::path readMe = paths.installDir / "ReadMe.rtf";
    if (!readMeSource.empty() && fs::is_regular_file(readMeSource, code) && !fs::exists(readMe, code)) {
        if (!fs::copy_file(readMeSource, readMe, code)) {
            result.message = "ReadMe.rtf kann nicht kopiert werden: " + code.message();
            return result;
        }
        made = true;
    }
    if (!templatesSource.empty() && fs::is_directory(templatesSource, code)) {
        const fs::path vorlagen = paths.installDir / "Vorlagen";
        if (!fs::is_directory(vorlagen, code)) {
            if (!MakeFolder(vorlagen, fs::perms::owner_all, result.message))
                return result;
            made = true;
        }
        for (const fs::directory_entry& entry : fs::directory_iterator(templatesSource, code)) {
            const fs::path target = vorlagen / entry.path().filename();
            if (!entry.is_regular_file(code) || fs::exists(target, code))
                continue;
            if (!fs::copy_file(entry.path(), target, code)) {
                result.message = "Die Vorlage " + entry.path().filename().string() + " kann nicht kopiert werden: " +
                                 code.message();
                return result;
            }
            made = true;
        }
    }

    if (!MakeFolder(paths.odbcSysFolder, fs::perms::owner_all, result.message))
        return result;
    const fs::path driverList = paths.odbcSysFolder / "odbcinst.ini";
    // The driver manager leaves an empty list behind when it finds none.
    if (!fs::exists(driverList, code) || fs::file_size(driverList, code) == 0) {
        if (!WriteDriverList(driverList, result.message))
            return result;
        made = true;
    }
    if (!HasSection(paths.odbcUserFile, kFirstRunDsn)) {
        if (!CreateAccessDataSource(kFirstRunDsn, "Kalvor Datenbank", paths.databaseFile.string(), kFirstRunDbUser)) {
            result.message = "Die Datenquelle " + std::string(kFirstRunDsn) + " kann nicht eingerichtet werden.";
            return result;
        }
        made = true;
    }

    if (WriteMissingSettings(paths))
        made = true;
    if (WriteMissingZelvarSettings(paths))
        made = true;
    const fs::path profile = paths.installDir / kFirstRunProfile;
    if (!fs::exists(profile, code)) {
        if (!WriteZelvarProfile(profile, result.message))
            return result;
        made = true;
    }

    if (!fs::exists(paths.databaseFile, code)) {
        if (!CreateDatabase(paths, schemaFolder, terminal, result.message)) {
            RemoveFirstRunFiles(paths.databaseFile);
            return result;
        }
        made = true;
    }

    const fs::path letterFile = paths.installDir / kLetterFile;
    if (!HasSection(paths.odbcUserFile, kLetterDsn)) {
        if (!CreateAccessDataSource(kLetterDsn, "Kalvor Briefvorlagen", letterFile.string(), kFirstRunDbUser)) {
            result.message = "Die Datenquelle " + std::string(kLetterDsn) + " kann nicht eingerichtet werden.";
            return result;
        }
        made = true;
    }
    if (!fs::exists(letterFile, code)) {
        if (!CreateLetterDatabase((fs::path(schemaFolder) / kLetterSchema).string(), result.message)) {
            RemoveFirstRunFiles(letterFile);
            return result;
        }
        made = true;
    }

    result.outcome = made ? FirstRunResult::Outcome::Created : FirstRunResult::Outcome::AlreadyDone;
    return result;
}
