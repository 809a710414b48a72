#include "setup/app/FirstRunSetup.h"

#include "setup/app/DatabaseInstaller.h"
#include "setup/app/InstallationPlan.h"
#include "setup/app/InstallationRecord.h"
#include "setup/app/KontoerstellungDlg.h"
#include "setup/app/SetupHelpers.h"
#include "setup/app/SetupLog.h"
#include "setup/app/SetupSettings.h"
#include "setup/app/ZelvarInstaller.h"

#include "dblib/PasswordHash.h"
#include "dblib/SQLDatabase.h"
#include "dblib/SQLErrorInfo.h"
#include "dblib/SQLResultCodes.h"
#include "dblib/StoredPassword.h"
#include "platform/ProgramKeys.h"
#include "platform/Registry.h"
#include "platform/RegistryStore.h"
#include "platform/SystemMessage.h"
#include "platform/WipeSecret.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>

namespace fs = std::filesystem;

namespace {
// The steps' helpers have names of their own: the library is compiled in batches of several files.
namespace firstrun {

constexpr const char* kLetterDsn = CInstallationPlan::kLetterDataSource;
constexpr const char* kLetterFile = "Briefvorlage.db";
// The installation sources hold a letter database per word processor version, all made from the same
// scripts; the letters here are ODF text, so the newest is taken.
constexpr const char* kLetterVersion = "2007";
constexpr const char* kProfileName = CInstallationPlan::kZelvarProfile;

// The status sink of Setup's steps: keeps the last report, which after a failure names what failed.
class FirstRunStatus : public CInstallStatus {
public:
    std::string Describe(int code) const
    {
        std::string text = StatusText().Str();
        const CString reason = SystemErrorText(code);
        if (!reason.IsEmpty())
            text += (text.empty() ? "" : " ") + reason.Str();
        return text;
    }
};

std::string ReadText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

bool MakeFolder(const fs::path& folder, std::string& error)
{
    std::error_code code;
    if (fs::is_directory(folder, code))
        return true;
    if (!fs::create_directories(folder, code) && code) {
        error = "Der Ordner " + folder.string() + " kann nicht angelegt werden: " + SystemMessageText(code.value());
        return false;
    }
    fs::permissions(folder, fs::perms::owner_all, code);
    return true;
}

// The system's driver list with the PostgreSQL driver's connection log off: with it on, every process
// leaves a log file in /tmp.
bool WriteDriverList(const fs::path& file, std::string& error)
{
    std::istringstream in(ReadText("/etc/odbcinst.ini"));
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
    std::istringstream in(ReadText(iniFile));
    std::string line;
    while (std::getline(in, line)) {
        while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
            line.pop_back();
        if (line == "[" + name + "]")
            return true;
    }
    return false;
}

void Record(CInstallationRecord& record, CInstallationRecord::Kind kind, const std::string& value)
{
    // The record only helps a later removal; the first run goes on without it.
    record.Add(kind, CString(value));
}

// The installer's values, each written only when it is missing; wrote tells whether one was. False, with the
// store named in problem, when a missing value cannot be written: Kalvor would start on a setting nobody stored.
bool WriteMissingSettings(const FirstRunPaths& paths, bool& wrote, std::string& problem)
{
    CRegistry registry;
    registry.SetKey(HKEY_LOCAL_MACHINE, kSettingsKey);
    CInstallationPlan::SettingValues values;
    values.installDir = CString(paths.installDir.string());
    values.dataSource = kFirstRunDsn;
    values.user = kFirstRunDbUser;
    values.storedPassword = EncodeStoredPassword(g_strDbPassword);
    // The installation plan's, as the wizard writes them; the version is the one a certificate must name.
    const bool written =
        CInstallationPlan(CInstallationPlan::Way::FirstRun).WriteSettings(registry, values, nullptr, true, &wrote);
    WipeSecret(values.storedPassword);
    if (!written) {
        problem = SettingsNotSavedText(" von Kalvor", registry);
    }
    return written;
}

// Whether the rights program has been set up, by Setup's Zelvar step or by an earlier version of the
// first run, which wrote the same settings and kept the profile in the folder itself: its profiles
// folder holds the first run's profile, or the one chosen since.
bool ZelvarIsSetUp()
{
    CRegistry registry(CRegistry::Texts::Unchanged);
    registry.SetKey(HKEY_LOCAL_MACHINE, CZelvarInstaller::SettingsKey());
    const CString folder = registry.ReadString("", "ProfilePath");
    if (registry.TakeError())
        return false;
    const CString chosen = registry.ReadString("", "DefaultProfile");
    const bool hasChosen = registry.TakeError() == 0 && !chosen.IsEmpty();
    std::error_code ignored;
    return fs::is_regular_file(fs::path(folder.Str()) / kFirstRunProfile, ignored)
           || (hasChosen && fs::is_regular_file(fs::path(folder.Str()) / chosen.Str(), ignored));
}

bool InstallZelvar(const FirstRunSources& sources, CInstallationRecord& record, std::string& error)
{
    FirstRunStatus status;
    CZelvarInstaller installer(&status, &record);
    ZelvarSetupInfo info;
    info.strSourceFolder = CString(sources.installationSources);
    info.strDataSource = kFirstRunDsn;
    info.strUser = kFirstRunDbUser;
    info.strPassword = g_strDbPassword;
    info.strProfileName = kProfileName;
    if (!installer.Install(&info)) {
        error = "Die Sicherheitsverwaltung kann nicht eingerichtet werden: " +
                (installer.GetProblem().IsEmpty() ? status.Describe(installer.GetStatus()) : installer.GetProblem().Str());
        return false;
    }
    // Setup leaves the choice of the profile to the first start of the rights program; here nobody is
    // asked, so it starts on the one profile there is.
    CRegistry registry(CRegistry::Texts::Unchanged);
    registry.SetKey(HKEY_LOCAL_MACHINE, CZelvarInstaller::SettingsKey());
    registry.WriteString("", "DefaultProfile", CString(std::string(kProfileName) + ".ini"));
    if (registry.TakeError()) {
        error = "Die Sicherheitsverwaltung kann nicht eingerichtet werden: " +
                CZelvarInstaller::SettingsNotSaved(registry).Str();
        return false;
    }
    return true;
}

void RemoveDatabaseFiles(const fs::path& file)
{
    std::error_code ignored;
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        fs::remove(file.string() + suffix, ignored);
}

// Puts the prepared database in place with its data source, as Setup does. The database's folder stays
// the user's alone, although Setup gives it to the office.
bool InstallDatabase(const fs::path& source, const fs::path& installDir, const char* dataSource,
                     const char* description, std::string& error)
{
    FirstRunStatus status;
    CDatabaseInstaller installer(status);
    DatabaseSetupInfo info;
    info.strSourceFile = CString(source.string());
    info.strTargetFolder = CString(installDir.string());
    info.strDataSource = dataSource;
    info.strUser = kFirstRunDbUser;
    info.strPassword = g_strDbPassword;
    info.strDescription = description;
    // No settings: the first run writes only those that are missing.
    const bool installed = installer.Install(info);
    std::error_code ignored;
    fs::permissions(installDir, fs::perms::owner_all, ignored);
    if (!installed) {
        error = "Die Datenbank " + source.string() + " kann nicht eingerichtet werden: " +
                (installer.GetErrorText().empty() ? SystemErrorText(installer.GetStatus()).Str() : installer.GetErrorText());
        return false;
    }
    return true;
}

// The first administrator of the new database; his one-time password goes to the terminal once.
bool CreateFirstAdministrator(const FirstRunPaths& paths, std::ostream& terminal, std::string& error)
{
    CSQLDatabase db;
    if (db.Connect(kFirstRunDsn, kFirstRunDbUser, g_strDbPassword.Str()) != kResultOk) {
        std::unique_ptr<CSQLErrorInfo> record(db.GetErrorRecord());
        error = "Die neue Datenbank kann nicht geöffnet werden: " + record->command + " " + record->text;
        return false;
    }
    std::string password;
    const bool created = CreateOneTimeAdministrator(db, password, error);
    db.Close();
    if (!created)
        return false;
    PrintFirstLogin(terminal, "Kalvor ist für diesen Benutzer eingerichtet:\n  " + paths.installDir.string(), password);
    WipeSecret(password);
    return true;
}

}  // namespace firstrun
}  // namespace

bool CreateOneTimeAdministrator(ISQLDatabase& db, std::string& password, std::string& error)
{
    password = GenerateOneTimePassword();
    if (password.empty()) {
        error = "Das Passwort des Administrators kann nicht erzeugt werden.";
        return false;
    }
    AdministratorEntries entries;
    entries.strVorname = kFirstRunAdminFirstName;
    entries.strNachname = kFirstRunAdminLastName;
    entries.strPassword = CString(password);
    entries.bMustChangePassword = true;
    CSQLErrorInfo failed;
    const bool stored = CreateAdministratorAccount(db, entries, &failed);
    // The entries' copy is overwritten before it goes, as the page does with what was typed.
    WipeSecret(entries.strPassword);
    if (!stored) {
        error = "Der Administrator kann nicht angelegt werden: " + failed.command + " " + failed.text;
        WipeSecret(password);
        password.clear();
        return false;
    }
    return true;
}

void PrintFirstLogin(std::ostream& terminal, const std::string& heading, const std::string& password)
{
    terminal << "\n"
             << heading << "\n\n"
             << "Erste Anmeldung:      " << kFirstRunAdminLastName << ", " << kFirstRunAdminFirstName << "\n"
             << "Einmaliges Passwort:  " << password << "\n\n"
             << "Beim ersten Anmelden wählen Sie ein eigenes Passwort. Dieses hier wird nirgends gespeichert\n"
             << "und nicht noch einmal angezeigt.\n\n";
    terminal.flush();
}

FirstRunPaths FirstRunPaths::Below(const fs::path& installDir)
{
    FirstRunPaths paths;
    paths.installDir = installDir;
    paths.registryFile = installDir / "registry";
    paths.odbcSysFolder = installDir / "odbc";
    paths.odbcUserFile = installDir / "odbc.ini";
    paths.databaseFile = installDir / "Kalvor.db";
    paths.recordFile = installDir / "installation";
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

// Longer than 80 lines for a reason: each piece of the first run is made only when missing and listed in
// its record at once; the pieces in their order, one after the other, are the first run.
FirstRunResult RunFirstRun(const FirstRunPaths& paths, const FirstRunSources& sources, std::ostream& terminal)
{
    using namespace firstrun;
    FirstRunResult result;
    for (const auto& [name, value] : paths.Environment())
        setenv(name.c_str(), value.c_str(), 1);
    // What Setup puts below the system's folders goes below the user's folder, for the user's own group.
    setenv("KALVOR_SETUP_ROOT", paths.installDir.c_str(), 1);
    SetSetupInUsersOwnFolder(true);
    if (result.message = UnreadableSettingsStore(); !result.message.empty())
        return result;

    bool made = false;
    std::error_code code;
    // What the first run makes is listed as Setup lists it; a folder of an earlier version has no record,
    // and gets one only when something is still missing.
    CInstallationRecord record(CString(paths.recordFile.string()));
    record.Load();
    auto recordIt = [&](CInstallationRecord::Kind kind, const fs::path& value) {
        Record(record, kind, value.string());
        made = true;
    };

    // The folder holds the database: nobody else needs to read it.
    if (!fs::is_directory(paths.installDir, code)) {
        if (!MakeFolder(paths.installDir, result.message))
            return result;
        recordIt(CInstallationRecord::Folder, paths.installDir);
    }
    const fs::path documents = paths.installDir / CInstallationPlan::kDocumentsFolder;
    if (!fs::is_directory(documents, code)) {
        const CInstallationPlan plan(CInstallationPlan::Way::FirstRun);
        if (const int failed = plan.MakeDocumentsFolder(CString(paths.installDir.string())); failed != 0) {
            result.message = "Der Ordner " + documents.string() + " kann nicht angelegt werden: " +
                             SystemErrorText(failed).Str();
            return result;
        }
        recordIt(CInstallationRecord::Folder, documents);
    }
    const fs::path readMe = paths.installDir / "ReadMe.rtf";
    if (!sources.readMe.empty() && fs::is_regular_file(sources.readMe, code) && !fs::exists(readMe, code)) {
        if (!fs::copy_file(sources.readMe, readMe, code)) {
            result.message = "ReadMe.rtf kann nicht kopiert werden: " + SystemMessageText(code.value());
            return result;
        }
        recordIt(CInstallationRecord::File, readMe);
    }
    if (!sources.templates.empty() && fs::is_directory(sources.templates, code)) {
        const fs::path vorlagen = paths.installDir / "Vorlagen";
        if (!fs::is_directory(vorlagen, code)) {
            if (!MakeFolder(vorlagen, result.message))
                return result;
            recordIt(CInstallationRecord::Folder, vorlagen);
        }
        for (const fs::directory_entry& entry : fs::directory_iterator(sources.templates, code)) {
            const fs::path target = vorlagen / entry.path().filename();
            if (!entry.is_regular_file(code) || fs::exists(target, code))
                continue;
            if (!fs::copy_file(entry.path(), target, code)) {
                result.message = "Die Vorlage " + entry.path().filename().string() + " kann nicht kopiert werden: " +
                                 SystemMessageText(code.value());
                return result;
            }
            recordIt(CInstallationRecord::File, target);
        }
    }

    if (!fs::is_directory(paths.odbcSysFolder, code)) {
        if (!MakeFolder(paths.odbcSysFolder, result.message))
            return result;
        recordIt(CInstallationRecord::Folder, paths.odbcSysFolder);
    }
    const fs::path driverList = paths.odbcSysFolder / "odbcinst.ini";
    // The driver manager leaves an empty list behind when it finds none.
    if (!fs::exists(driverList, code) || fs::file_size(driverList, code) == 0) {
        if (!WriteDriverList(driverList, result.message))
            return result;
        recordIt(CInstallationRecord::File, driverList);
    }

    // The databases with their data sources. A data source lost from a folder whose database is there is
    // written again for it.
    const fs::path databases = fs::path(sources.installationSources) / "Database";
    const fs::path letterFile = paths.installDir / kLetterFile;
    struct DatabaseStep {
        fs::path source;
        fs::path file;
        const char* dataSource;
        const char* description;
        bool administrator;
    };
    for (const DatabaseStep& database :
         {DatabaseStep{databases / "Kalvor.db", paths.databaseFile, kFirstRunDsn,
                      CInstallationPlan::kDataSourceDescription, true},
          DatabaseStep{databases / kLetterVersion / kLetterFile, letterFile, kLetterDsn,
                      CInstallationPlan::kLetterDataSourceDescription, false}}) {
        if (!fs::exists(database.file, code)) {
            if (!InstallDatabase(database.source, paths.installDir, database.dataSource, database.description,
                                 result.message)
                || (database.administrator && !CreateFirstAdministrator(paths, terminal, result.message))) {
                RemoveDatabaseFiles(database.file);
                return result;
            }
            recordIt(CInstallationRecord::File, database.file);
            Record(record, CInstallationRecord::DataSource, database.dataSource);
        } else if (!HasSection(paths.odbcUserFile, database.dataSource) &&
                   !HasSection(paths.odbcSysFolder / "odbc.ini", database.dataSource)) {
            // Found in either file, it is the one the programs connect to: perhaps the office's, which a
            // join wrote, and never to be replaced by the folder's own database.
            if (!CreateSystemDsn(database.dataSource, CString(database.file.string()), kFirstRunDbUser,
                                 database.description)) {
                result.message =
                    "Die Datenquelle " + std::string(database.dataSource) + " kann nicht eingerichtet werden.";
                return result;
            }
            Record(record, CInstallationRecord::DataSource, database.dataSource);
            made = true;
        }
    }

    bool wroteSettings = false;
    if (!WriteMissingSettings(paths, wroteSettings, result.message))
        return result;
    if (wroteSettings) {
        Record(record, CInstallationRecord::Key, kSettingsKey);
        made = true;
    }
    if (!ZelvarIsSetUp()) {
        if (!InstallZelvar(sources, record, result.message))
            return result;
        made = true;
    }

    result.outcome = made ? FirstRunResult::Outcome::Created : FirstRunResult::Outcome::AlreadyDone;
    return result;
}
