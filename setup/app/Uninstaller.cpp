#include "setup/app/Uninstaller.h"

#include "setup/app/InstallationPlan.h"
#include "setup/app/OfficeMaster.h"
#include "setup/app/PrivateDatabase.h"
#include "setup/app/SetupHelpers.h"
#include "setup/app/SetupLog.h"
#include "setup/app/SetupWizard.h"

#include "dblib/DataSources.h"
#include "dblib/SQLDatabase.h"
#include "dblib/SQLDatabaseSync.h"
#include "dblib/SQLErrorInfo.h"
#include "dblib/SQLResultCodes.h"
#include "dblib/SqlEngine.h"
#include "dblib/StoredPassword.h"
#include "platform/FileType.h"
#include "platform/Process.h"
#include "platform/Registry.h"
#include "platform/RegistryStore.h"
#include "platform/RegularFile.h"
#include "platform/TextCase.h"
#include "platform/WipeSecret.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

constexpr const char* kProductKey = "Software\\Quorvex";
constexpr const char* kCancelled = "Die Deinstallation wurde abgebrochen.";
constexpr const char* kDocumentsFolder = "Dokumente";

// Kalvor's sections, then the product keys, each with every key below it; "Quorvex" itself only when
// nothing else of the maker is left below it.
constexpr const char* kSettingsKeys[] = {"Kalvor\\Common", "Kalvor\\Database", "Kalvor\\Scan", "Kalvor\\MAPI",
                                         "Kalvor\\Outlook", "Kalvor\\Remote", "Kalvor", "Zelvar"};
constexpr const char* kDataSources[] = {CInstallationPlan::kDataSource, CInstallationPlan::kLetterDataSource};
constexpr const char* kShareName = "Kalvor_Database";

// The path in its plain form: absolute paths with "." and ".." resolved and no trailing slash.
fs::path Plain(const CString& path)
{
    fs::path plain = fs::path(path.Str()).lexically_normal();
    if (plain.has_relative_path() && plain.filename().empty())
        plain = plain.parent_path();
    return plain;
}

// The first folder on the path (the path itself not counted) that is a link, or an empty path. Anyone
// who may write a folder on it may have put the link there: the path then leads where he chose.
fs::path LinkedFolderOn(const fs::path& path)
{
    fs::path folder;
    for (auto part = path.begin(); part != path.end(); ++part) {
        if (std::next(part) == path.end())
            break;
        folder /= *part;
        struct stat st {};
        if (::lstat(folder.c_str(), &st) != 0)
            return {};
        if (S_ISLNK(st.st_mode))
            return folder;
    }
    return {};
}

// True, with the link named to the user (in the log alone for the clean-up), when the path runs through a
// folder that is a link: nothing is removed there.
bool RefusedForALink(const fs::path& path, bool cleanup)
{
    const fs::path link = LinkedFolderOn(path);
    if (link.empty())
        return false;
    if (cleanup)
        WriteLog("Der Pfad (%s) führt über den Verweis (%s) und bleibt.", path.c_str(), link.c_str());
    else
        ReportSetupError(-1, "Der Pfad (%s) führt über den Verweis (%s) und wird nicht entfernt!",
                         "Prüfen Sie den Verweis und löschen Sie manuell, was zur Installation gehört.", path.c_str(),
                         link.c_str());
    return true;
}

// Whether path is folder or lies below it, compared by whole path components.
bool IsInside(const fs::path& path, const fs::path& folder)
{
    auto p = path.begin();
    for (auto f = folder.begin(); f != folder.end(); ++f, ++p)
        if (p == path.end() || *p != *f)
            return false;
    return true;
}

bool IsInsideAny(const fs::path& path, const std::vector<CString>& folders)
{
    for (const CString& folder : folders)
        if (IsInside(path, Plain(folder)))
            return true;
    return false;
}

bool Exists(const fs::path& path)
{
    std::error_code error;
    return fs::exists(fs::symlink_status(path, error));
}

bool IsRealFolder(const fs::path& path)
{
    std::error_code error;
    return fs::is_directory(fs::symlink_status(path, error));
}

// A folder on another file system than its parent, or one that the mount table lists (a bind mount of the
// same file system).
bool IsMountPointOfTheSystem(const fs::path& path)
{
    struct stat folder {};
    struct stat parent {};
    if (::stat(path.c_str(), &folder) != 0 || ::stat(path.parent_path().c_str(), &parent) != 0)
        return false;
    if (folder.st_dev != parent.st_dev)
        return true;
    std::error_code error;
    const fs::path real = fs::canonical(path, error);
    if (error)
        return false;
    std::ifstream table("/proc/self/mountinfo");
    for (std::string line; std::getline(table, line);) {
        // Fields: id, parent id, major:minor, root, mount point (blanks and backslashes as octal escapes), ...
        std::istringstream fields(line);
        std::string skip, point;
        fields >> skip >> skip >> skip >> skip >> point;
        std::string decoded;
        for (std::size_t i = 0; i < point.size(); ++i) {
            if (point[i] == '\\' && i + 3 < point.size()) {
                decoded += static_cast<char>(std::stoi(point.substr(i + 1, 3), nullptr, 8));
                i += 3;
            } else {
                decoded += point[i];
            }
        }
        if (decoded == real.string())
            return true;
    }
    return false;
}

std::function<bool(const fs::path&)>& MountPointCheck()
{
    static std::function<bool(const fs::path&)> check;
    return check;
}

// Whether the registry's key path is key or lies below it; key paths compare case-free.
bool IsKeyInside(const std::string& path, const std::string& key)
{
    if (path.size() < key.size() || !TextCase::EqualNoCase(std::string_view(path).substr(0, key.size()), key))
        return false;
    return path.size() == key.size() || path[key.size()] == '\\';
}

// Deletes the key (a path below the machine's root) and every key below it except the kept keys and the
// keys below them, the deepest first. found tells whether there was anything. False when a key could not be
// deleted; a key that is not there is gone already.
bool DeleteKeyTree(const std::string& key, bool& found, const std::vector<std::string>& keptKeys)
{
    const RegistryStore store = RegistryStore::ForScope(RegistryScope::Machine);
    RegistryContent content;
    found = false;
    if (!store.Load(content).Ok())
        return false;
    std::vector<std::string> keys;
    for (const RegistryContent::Key& entry : content.Keys())
        if (IsKeyInside(entry.path, key) &&
            std::none_of(keptKeys.begin(), keptKeys.end(), [&](const std::string& kept) { return IsKeyInside(entry.path, kept); }))
            keys.push_back(entry.path);
    found = !keys.empty();
    std::stable_sort(keys.begin(), keys.end(), [](const std::string& a, const std::string& b) {
        return std::count(a.begin(), a.end(), '\\') > std::count(b.begin(), b.end(), '\\');
    });
    bool deleted = true;
    for (const std::string& path : keys) {
        const StoreResult result = store.DeleteKey(path);
        if (!result.Ok() && result.status != StoreStatus::Missing)
            deleted = false;
    }
    return deleted;
}

// Whether the data source names a database file of the embedded engine (by its driver).
bool IsFileDataSource(const std::string& dataSource)
{
    std::string driver = GetDataSourceValue(dataSource, "Driver");
    TextCase::MakeUpper(driver);
    return driver.find("SQLITE") != std::string::npos;
}

// Whether the file is a database of the embedded engine, by its header; a file whose header cannot be read
// counts as one when its name says so.
// Only a regular file of its own is read: the folders that go are the office's, where a clerk may put a link
// to any file, or a pipe nobody writes, at any name; such a thing is no database of the installation.
bool IsDatabaseFile(const fs::path& file)
{
    static constexpr char kHeader[] = "SQLite format 3";
    const int fd = OpenRegularFile(file, O_RDONLY);
    if (fd < 0)
        return !IsForeignFileError(errno) && TextCase::EqualNoCase(file.extension().string(), ".db");
    char header[sizeof kHeader] = {};
    const bool read = ::read(fd, header, sizeof header) == static_cast<ssize_t>(sizeof header);
    ::close(fd);
    return read && std::equal(std::begin(header), std::end(header), std::begin(kHeader));
}

} // namespace

CUninstaller::CUninstaller(IUninstallQuestions& questions, const CString& recordPath)
    : m_questions(questions), m_record(recordPath.IsEmpty() ? CInstallationRecord::DefaultPath() : recordPath)
{
}

// Longer than 80 lines for a reason: the removal's order matters (questions before anything goes, the
// record's files before the settings, the groups last), and it is kept visible in one place.
CUninstaller::Outcome CUninstaller::Run()
{
    m_bCleanup = g_bErrorReported;
    m_nRemoved = 0;
    m_doomedFolders.clear();
    m_kept.clear();
    m_foldersLeft.clear();

    m_questions.Progress(IUninstallQuestions::Stage::Files);
    WriteLog("%s", "Installationspfad lesen...");
    CString installDir;
    if (m_bCleanup) {
        installDir = g_strInstallFolder;
    } else {
        CRegistry registry;
        registry.SetKey(HKEY_LOCAL_MACHINE, kProductKey);
        installDir = registry.ReadString("Kalvor\\Common", "InstallDir");
        if (registry.TakeError())
            installDir.Empty();
    }
    if (!installDir.IsEmpty())
        installDir = CString(Plain(installDir).c_str());

    // The system's folders: the anchors below which the installation lives, and every folder above them.
    const CString root = SetupRoot();
    m_systemFolders = {GetSystemDir(), GetProgramFilesDir(), GetCommonStartMenuDir()};
    for (const char* folder : {"/usr/local/bin", "/usr/local/lib", "/usr/local/share/applications", "/usr/share/applications",
                               "/usr/share/mime/packages", "/var/lib", "/etc/xdg", "/opt"}) {
        m_systemFolders.emplace_back(folder);
        if (!root.IsEmpty())
            m_systemFolders.push_back(root + folder);
    }
    if (!root.IsEmpty())
        m_systemFolders.push_back(root);
    if (const char* home = std::getenv("HOME"); home && *home) {
        m_systemFolders.emplace_back(home);
        m_systemFolders.push_back(CString(home) + "/.local/share/applications");
        m_systemFolders.push_back(CString(home) + "/.local/share/mime/packages");
    }

    // The uninstaller's folder stays for the installation remover, which runs when Setup has ended.
    const CString uninstallerFolder = GetSystemDir() + "/Kalvor";
    m_kept = {uninstallerFolder, m_record.Path()};
    // Records set aside are other installations' and stay with them.
    for (int number = 1; Exists(Plain(m_record.Path() + "." + CString(std::to_string(number)))); ++number)
        m_kept.push_back(m_record.Path() + "." + CString(std::to_string(number)));

    m_bHaveRecord = m_record.Load();
    if (m_bHaveRecord && m_bCleanup) {
        // The run records its program folder first; a record that begins otherwise is another installation's.
        const std::vector<CString> folders = m_record.Values(CInstallationRecord::Folder);
        if (folders.empty() || installDir.IsEmpty() || Plain(folders.front()) != Plain(installDir)) {
            WriteLog("Die Aufzeichnung (%s) gehört nicht zu dieser Installation und bleibt unangetastet.",
                     m_record.Path().GetString());
            m_bHaveRecord = false;
        }
    }
    if (m_bHaveRecord) {
        for (const CString& folder : m_record.Values(CInstallationRecord::Folder)) {
            const CString plain(Plain(folder).c_str());
            if (IsSystemFolder(plain) || IsInsideAny(Plain(plain), {uninstallerFolder}) ||
                IsInside(Plain(uninstallerFolder), Plain(plain)))
                continue;
            m_doomedFolders.push_back(plain);
        }
    } else {
        WriteLog("Es gibt keine Aufzeichnung der Installation (%s): Ordner und Dateien werden nicht gelöscht.",
                 m_record.Path().GetString());
    }

    if (!m_bCleanup && !AskForDatabases()) {
        WriteLog("%s", "Deinstallation durch den Benutzer abgebrochen.");
        return Stopped;
    }
    AskForDocuments();
    m_keptKeys.clear();
    if (m_bHaveRecord) {
        AskForAccessFile();
        AskForServerMasters();
    }

    if (m_bHaveRecord) {
        UnregisterCertificateType();
        DeleteFolders();
        DeleteFiles();
    }

    m_questions.Progress(IUninstallQuestions::Stage::Settings);
    DropOfficeMasterOfThisRun();
    DeleteSettings();
    DeleteShortcuts();
    // The desktop's caches that the certificate type's registration made describe nothing once its files
    // and the shortcuts are gone.
    RemoveUnusedFileTypeCaches(FileTypeDataFolder(SetupRoot().Str()));
    DeleteDataSourcesAndShare();
    // What the failed installation replaced of an office on this computer (the office's data source, access
    // file and settings) was the office's, not the installation's: it comes back as it was.
    if (CString error; !PutBackOfficeStateKeptForCleanup(error) && !m_bCleanup)
        ReportSetupError(-1, "%s", "Bitte prüfen Sie die Datenquelle und die Einstellungen der Datenbank des Büros.",
                         error.GetString());
    if (m_bHaveRecord)
        DeleteRecordedGroups();
    if (RemoveBlankUserDataSourceFile())
        WriteLog("%s", "Die leere Datei der Datenquellen des Benutzers wurde entfernt.");

    m_questions.Progress(IUninstallQuestions::Stage::Uninstaller);
    if (m_bHaveRecord) {
        // Everything it listed is removed or named as left: a second uninstall finds nothing more to do.
        m_record.Remove();
        // The clean-up undoes its run only: the record of an installation from before it is the record again.
        if (m_bCleanup && m_record.TakeBackSetAside())
            WriteLog("Die Aufzeichnung der früheren Installation (%s) gilt wieder.", m_record.Path().GetString());
        else
            RemoveEmptyParents(m_record.Path());
        ++m_nRemoved;
    } else {
        if (!installDir.IsEmpty() && Exists(Plain(installDir)) && !IsSystemFolder(installDir))
            m_foldersLeft.push_back(installDir);
        const CString zelvar = GetProgramFilesDir() + "/qvx";
        if (Exists(Plain(zelvar)))
            m_foldersLeft.push_back(zelvar);
    }
    // A folder that held only the record is gone with it.
    std::erase_if(m_foldersLeft, [](const CString& folder) { return !Exists(Plain(folder)); });
    LogFoldersLeft();

    const Outcome outcome = m_nRemoved > 0 ? Removed : NothingFound;
    if (outcome == NothingFound)
        WriteLog("%s", "Es wurde keine Installation des Kalvor gefunden; es gibt nichts zu entfernen.");
    g_nRunMode = RunModeRemoved;
    m_questions.Progress(IUninstallQuestions::Stage::Finished);
    return outcome;
}

CString CUninstaller::SettingsDatabaseFile() const
{
    CRegistry registry;
    registry.SetKey(HKEY_LOCAL_MACHINE, kProductKey);
    CString dataSource = registry.ReadString("Kalvor\\Database", "Server");
    if (registry.TakeError() || dataSource.IsEmpty())
        dataSource = g_strDataSource;
    const CString user = registry.ReadString("Kalvor\\Database", "User");
    CString password = registry.ReadString("Kalvor\\Database", "Password");
    registry.TakeError();

    // A database file is known from its data source's entry, whether or not it can be connected: a database
    // is never deleted unasked because its password changed or its driver is missing. Connecting would even
    // create an empty file where the database is missing. Any other database is asked for its engine.
    CString databaseFile;
    if (IsFileDataSource(dataSource.Str())) {
        databaseFile = CString(GetDataSourceValue(dataSource.Str(), "Database").c_str());
    } else {
        CSQLDatabase database;
        CString plain = DecodeStoredPassword(password);
        if (database.Connect(CSQLString(dataSource.Str()), CSQLString(user.Str()), CSQLString(plain.Str())) ==
                kResultOk &&
            CSqlEngine::Create(database.GetDatabaseEngine())->IsEmbedded())
            databaseFile = CString(std::string(database.GetDatabaseName()).c_str());
        database.Close();
        WipeSecret(plain);
    }
    WipeSecret(password);
    return databaseFile;
}

std::vector<CString> CUninstaller::DoomedDatabaseFiles() const
{
    std::vector<CString> files;
    auto add = [&](const CString& file) {
        if (file.IsEmpty())
            return;
        const fs::path plain = Plain(file);
        for (const CString& known : files)
            if (Plain(known) == plain)
                return;
        files.push_back(CString(Plain(file).c_str()));
    };
    for (const CString& folder : m_doomedFolders) {
        std::error_code error;
        fs::recursive_directory_iterator it(Plain(folder), fs::directory_options::skip_permission_denied, error);
        for (; !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
            const CString path(it->path().c_str());
            if (IsInsideAny(Plain(path), m_kept)) {
                it.disable_recursion_pending();
                continue;
            }
            std::error_code statusError;
            if (fs::is_regular_file(fs::symlink_status(it->path(), statusError)) && IsDatabaseFile(it->path()))
                add(path);
        }
    }
    if (m_bHaveRecord) {
        for (const CString& file : m_record.Values(CInstallationRecord::File))
            if (IsDatabaseFile(Plain(file)))
                add(file);
        for (const CString& name : m_record.Values(CInstallationRecord::DataSource))
            if (IsFileDataSource(name.Str()))
                add(CString(GetDataSourceValue(name.Str(), "Database").c_str()));
    }
    return files;
}

bool CUninstaller::AskForDatabases()
{
    WriteLog("%s", "Überprüfen, ob die Datenbank mitgelöscht wird...");
    // The database the settings name first, then every other one that would go with it: a second
    // installation's database or a copy the office put into the program folder is asked for just the same.
    const CString settingsFile = SettingsDatabaseFile();
    if (!settingsFile.IsEmpty() && !AskForDatabase(settingsFile, true))
        return false;
    for (const CString& file : DoomedDatabaseFiles())
        if ((settingsFile.IsEmpty() || Plain(file) != Plain(settingsFile)) && !AskForDatabase(file, false))
            return false;
    return true;
}

bool CUninstaller::AskForDatabase(const CString& databaseFile, bool mayBeMissing)
{
    if (!Doomed(databaseFile))
        return true;

    // The uninstaller runs as root, and the database's folder is the office's: the engine that would make
    // the copy reads, writes and hands to the database's owner whatever a clerk put at the file's name or
    // at its side files' names. No copy is made then; the user learns which file keeps it and may stop. The
    // box leaves the error state alone: it would make a second run of this page the clean-up's.
    if (const std::string refused = ForeignDatabaseFileText(Plain(databaseFile).string()); !refused.empty()) {
        constexpr const char* kNotSaved = "Die Datenbank wird nicht gesichert.";
        WriteLog("%s %s", refused.c_str(), kNotSaved);
        SetupError() = CSetupError{-1, CString(refused.c_str()), CString(), CString(kNotSaved)};
        ShowSetupError();
        return !m_questions.AskStopAfterFailedCopy();
    }

    int error = 0;
    if (FileCanBeOpened(databaseFile, error)) {
        WriteLog("Fragen ob die Datenbank (%s) gesichert werden soll...", databaseFile.GetString());
        if (!m_questions.AskSaveDatabase(databaseFile)) {
            WriteLog("%s", "Datenbank nicht sichern.");
            return true;
        }
        WriteLog("%s", "Datenbank sichern...");
        return SaveDatabase(databaseFile);
    }
    // A recorded file that is gone needs no question; the settings' database may only be unreachable.
    if (!mayBeMissing && error == 0)
        return true;
    WriteLog("%s", "Die Deinstallation konnte nicht feststellen, ob noch eine Datenbank vorhanden ist. Benutzer fragen...");
    if (!m_questions.ConfirmUnknownDatabase(databaseFile))
        return false;
    WriteLog("%s", "Benutzer hat Deinstallation fortgesetzt.");
    return true;
}

// The engine, run as root, neither reads the database in the office's folder nor writes the copy where the
// user put it: either folder may be one where a clerk puts a link at a name the engine opens. The snapshot
// of the database is taken as the folder's writers (CPrivateDatabaseCopy), root's engine works on it in a
// folder only root may enter, and the finished copy, which only its owner may read, replaces a file at the
// target only once it is complete.
namespace uninstaller {
// refused tells a failure the user must read: something at the database's names that is no regular file of
// its own, or another program's lock that outlasted the engine's wait.
bool SaveDatabaseCopy(const std::string& databaseFile, const std::string& target, std::string& error, bool& refused)
{
    refused = false;
    const fs::path to(target);
    if (target.empty() || !to.is_absolute() || !to.has_filename()) {
        error = "Ungültiges Ziel der Kopie: " + target;
        return false;
    }
    CPrivateDatabaseCopy work;
    if (!work.Take(databaseFile, error)) {
        refused = work.Busy() || !ForeignDatabaseFileText(databaseFile).empty();
        return false;
    }
    const std::string copy = work.InFolder("sicherung.db");
    CSQLErrorInfo failure;
    if (CSQLDatabaseSync::SaveFileCopy(work.File(), copy, &failure) != kResultOk) {
        error = std::string(failure.text);
        return false;
    }
    return PlaceDatabaseFile(copy, target, ::geteuid(), ::getegid(), 0600, error);
}
} // namespace uninstaller

bool CUninstaller::SaveDatabase(const CString& databaseFile)
{
    for (;;) {
        CString target;
        const IUninstallQuestions::SaveChoice choice = m_questions.AskSavePath(databaseFile, target);
        if (choice == IUninstallQuestions::SaveChoice::Chosen) {
            std::string failure;
            bool refused = false;
            if (uninstaller::SaveDatabaseCopy(databaseFile.Str(), target.Str(), failure, refused)) {
                WriteLog("%s", "Datenbank wurde gesichert.");
                // A copy saved into a folder that goes stays where the user put it.
                if (Doomed(target))
                    m_kept.push_back(CString(Plain(target).c_str()));
                return true;
            }
            WriteLog("%s", "Die Datenbank konnte nicht gesichert werden.");
            WriteLog("%s", failure.c_str());
            // What a clerk put at the database's names is named, as before the question, and so is a lock.
            if (refused) {
                SetupError() = CSetupError{-1, CString(failure.c_str()), CString(), CString("Die Datenbank wird nicht gesichert.")};
                ShowSetupError();
            }
            return !m_questions.AskStopAfterFailedCopy();
        }
        if (m_questions.ConfirmNoCopy() || choice == IUninstallQuestions::SaveChoice::Failed)
            return true;
    }
}

void CUninstaller::SetMountPointCheck(std::function<bool(const std::filesystem::path&)> check)
{
    MountPointCheck() = std::move(check);
}

void CUninstaller::AskForDocuments()
{
    for (const CString& folder : m_doomedFolders) {
        const fs::path documents = Plain(folder) / kDocumentsFolder;
        // A link to the office's document folder goes as a link: the documents stay untouched.
        if (!IsRealFolder(documents) || IsFolderEmpty(CString(documents.c_str())) ||
            IsInsideAny(Plain(CString(documents.c_str())), m_kept))
            continue;
        // The clean-up asks nothing: documents that were there before its run (taken over from an earlier
        // installation) stay.
        if (m_bCleanup) {
            WriteLog("Die Dokumente (%s) bleiben erhalten.", documents.c_str());
            m_kept.push_back(CString(documents.c_str()));
            continue;
        }
        WriteLog("%s", "Fragen ob die Dokumente gelöscht werden sollen...");
        // The office's shared documents, mounted here as on every workstation, are asked for as such.
        const bool shared = MountPointCheck() ? MountPointCheck()(documents) : IsMountPointOfTheSystem(documents);
        if (shared)
            WriteLog("Die Dokumente (%s) sind eine eingehängte Freigabe.", documents.c_str());
        if (shared ? m_questions.AskDeleteSharedDocuments(CString(documents.c_str()))
                   : m_questions.AskDeleteDocuments(CString(documents.c_str()))) {
            WriteLog("%s", "Dokumente löschen.");
        } else {
            WriteLog("%s", "Dokumente behalten.");
            m_kept.push_back(CString(documents.c_str()));
        }
    }
}

void CUninstaller::AskForAccessFile()
{
    // The clean-up takes its run's own file: the master it belongs to goes with the clean-up.
    if (m_bCleanup)
        return;
    const fs::path accessFile = Plain(OfficeAccessFilePath());
    for (const CString& file : m_record.Values(CInstallationRecord::File)) {
        if (Plain(file) != accessFile || !Exists(Plain(file)) || IsInsideAny(Plain(file), m_kept))
            continue;
        WriteLog("Fragen ob die Zugangsdatei der Arbeitsplätze (%s) gelöscht werden soll...", file.GetString());
        if (m_questions.AskDeleteAccessFile(file)) {
            WriteLog("%s", "Zugangsdatei löschen.");
        } else {
            WriteLog("%s", "Zugangsdatei behalten.");
            m_kept.push_back(CString(Plain(file).c_str()));
        }
    }
}

void CUninstaller::AskForServerMasters()
{
    // A finished installation's master is the office's database, which the workstations go on using; the
    // clean-up drops the master of its own run through the connection it still holds.
    if (m_bCleanup || OfficeMasterHeld())
        return;
    CRegistry registry;
    registry.SetKey(HKEY_LOCAL_MACHINE, kProductKey);
    const CString version = registry.ReadString("Kalvor\\Common", "Version");
    if (registry.TakeError() == 0 && !version.IsEmpty())
        return;
    for (const CString& entry : m_record.Values(CInstallationRecord::Server)) {
        OfficeMasterInfo master;
        if (!ParseOfficeServerRecordValue(entry, master))
            continue;
        const CString what("die Datenbank \"" + master.strDatabase.Str() + "\" und die Rolle \"" +
                           master.strOfficeRole.Str() + "\" auf dem Server " + master.strHost.Str() + ":" +
                           std::to_string(master.nPort));
        WriteLog("Fragen ob %s entfernt werden sollen...", what.GetString());
        CString password;
        bool dropped = false;
        CString error;
        if (m_questions.AskDropServerMaster(what, master.strAdminRole, password)) {
            master.strAdminPassword = password;
            dropped = DropOfficeMaster(master, error);
            WipeSecret(master.strAdminPassword);
        } else {
            WriteLog("%s", "Datenbank und Rolle bleiben auf dem Server.");
        }
        WipeSecret(password);
        if (dropped) {
            ++m_nRemoved;
            continue;
        }
        // Whoever keeps the office's database keeps the only copy of its role's password with it.
        m_keptKeys.push_back(std::string(kProductKey) + "\\Kalvor\\Remote");
        m_keptKeys.push_back(std::string(kProductKey) + "\\Kalvor\\Database");
        const char* const kept = "Die Einstellungen der Datenbank des Büros (Remote und Database) mit dem Passwort "
                                 "ihrer Rolle bleiben erhalten.";
        if (error.IsEmpty())
            WriteLog("%s", kept);
        else
            ReportSetupError(-1, "%s", kept, error.GetString());
    }
}

void CUninstaller::UnregisterCertificateType()
{
    // The program that registered the type knows what it registered; it lies in a folder that goes.
    CString program;
    for (const CString& file : m_record.Values(CInstallationRecord::File))
        if (Plain(file).filename() == kCertificateProgram)
            program = CString(Plain(file).c_str());
    for (const CString& folder : m_doomedFolders) {
        std::error_code error;
        const fs::path candidate = Plain(folder) / kCertificateProgram;
        if (program.IsEmpty() && fs::is_regular_file(fs::symlink_status(candidate, error)))
            program = CString(candidate.c_str());
    }
    if (program.IsEmpty() || ::access(program.GetString(), X_OK) != 0)
        return;
    WriteLog("%s", "Dateityp der Sicherheitszertifikate abmelden...");
    Process::RunAndWait({program.Str(), "-unregister"}, std::chrono::seconds(60));
}

void CUninstaller::DeleteFolders()
{
    // Zelvar's folders first, then the others; a folder before the folders inside it.
    const fs::path zelvar = Plain(GetProgramFilesDir() + "/qvx");
    std::vector<CString> folders = m_doomedFolders;
    std::sort(folders.begin(), folders.end(), [&](const CString& a, const CString& b) {
        const bool aZelvar = IsInside(Plain(a), zelvar), bZelvar = IsInside(Plain(b), zelvar);
        return aZelvar != bZelvar ? aZelvar : a.Str() < b.Str();
    });
    std::vector<CString> done;
    for (const CString& folder : folders) {
        const fs::path path = Plain(folder);
        if (IsInsideAny(Plain(folder), done) || IsInsideAny(Plain(folder), m_kept))
            continue;
        done.push_back(folder);
        const bool zelvarFolder = IsInside(Plain(folder), zelvar);
        if (zelvarFolder)
            WriteLog("%s", "Sicherheitsverwaltung entfernen...");
        else
            WriteLog("Kalvor Ordner (%s) löschen...", folder.GetString());
        if (RefusedForALink(path, m_bCleanup)) {
            m_foldersLeft.push_back(folder);
            continue;
        }
        if (!Exists(path)) {
            WriteLog("Der Ordner (%s) ist nicht mehr vorhanden.", folder.GetString());
            continue;
        }
        bool keepsSomething = false;
        for (const CString& kept : m_kept)
            keepsSomething = keepsSomething || (IsInside(Plain(kept), Plain(folder)) && Exists(Plain(kept)));
        errno = 0;
        const bool deleted = DeleteFolderExceptKept(folder);
        const int failure = errno != 0 ? errno : EIO;
        if (deleted && !keepsSomething) {
            ++m_nRemoved;
            WriteLog("%s", zelvarFolder ? "Sicherheitsverwaltung entfernt." : "Der Ordner wurde gelöscht.");
            RemoveEmptyParents(folder);
        } else if (deleted) {
            ++m_nRemoved;
            WriteLog("Der Ordner (%s) wurde geleert; was behalten wird, bleibt darin.", folder.GetString());
            m_foldersLeft.push_back(folder);
        } else {
            m_foldersLeft.push_back(folder);
            if (m_bCleanup) {
                WriteLog("Der Ordner (%s) konnte nicht gelöscht werden und bleibt.", folder.GetString());
            } else {
                errno = failure;
                ReportLastError("Der Ordner (%s) konnte nicht entfernt werden!", "Löschen Sie den Ordner manuell.",
                                folder.GetString());
            }
        }
    }
}

void CUninstaller::DeleteFiles()
{
    for (const CString& file : m_record.Values(CInstallationRecord::File)) {
        const fs::path path = Plain(file);
        if (!Exists(path) || IsRealFolder(path) || IsInsideAny(path, m_kept) || RefusedForALink(path, m_bCleanup))
            continue;
        WriteLog("Datei (%s) löschen...", file.GetString());
        if (::unlink(path.c_str()) == 0) {
            ++m_nRemoved;
            RemoveEmptyParents(file);
        } else if (m_bCleanup) {
            WriteLog("Die Datei (%s) konnte nicht gelöscht werden und bleibt.", file.GetString());
        } else {
            ReportLastError("Die Datei (%s) konnte nicht entfernt werden!", "Löschen Sie die Datei manuell.",
                            file.GetString());
        }
    }
}

void CUninstaller::DropOfficeMasterOfThisRun()
{
    // The office's database that this Setup's own installation made on the server is young and goes with
    // it: left there, it would refuse every later attempt, and the settings that go now hold the only copy
    // of its office role's password.
    if (!OfficeMasterHeld())
        return;
    CString error;
    if (DropHeldOfficeMaster(error)) {
        ++m_nRemoved;
        return;
    }
    m_keptKeys.push_back(std::string(kProductKey) + "\\Kalvor\\Remote");
    const char* const kept = "Die Einstellungen der Datenbank des Büros (Remote) mit dem Passwort ihrer Rolle "
                             "bleiben erhalten.";
    if (m_bCleanup)
        WriteLog("%s %s", error.GetString(), kept);
    else
        ReportSetupError(-1, "%s", kept, error.GetString());
}

void CUninstaller::DeleteSettings()
{
    // The clean-up after a failed installation takes what its run recorded only: the fixed names may be those
    // of an installation that was there before.
    std::vector<std::string> keys;
    if (!m_bCleanup)
        for (const char* key : kSettingsKeys)
            keys.push_back(std::string(kProductKey) + "\\" + key);
    if (m_bHaveRecord)
        for (const CString& key : m_record.Values(CInstallationRecord::Key))
            keys.push_back(key.Str());

    bool failed = false;
    for (const std::string& key : keys) {
        bool found = false;
        const bool deleted = DeleteKeyTree(key, found, m_keptKeys);
        if (found)
            ++m_nRemoved;
        if (!deleted && !m_bCleanup) {
            failed = true;
            break;
        }
    }
    if (!failed) {
        // Other products of the maker keep their key.
        CRegistry registry;
        registry.SetKey(HKEY_LOCAL_MACHINE, "Software");
        if (registry.HasSubkeys("Quorvex") == 0) {
            registry.DeleteKey("Quorvex");
            failed = registry.TakeError() != 0 && !m_bCleanup;
        }
        registry.TakeError(); // a missing key is gone already
    }
    if (failed)
        ReportSetupError(-1, "%s", "In der Registry befinden Sich ein paar blinde Einträge unter "
                                   "HKEY_LOCAL_MACHINE\\Software\\Quorvex",
                         "Es konnte nicht alle Einstellungen gelöscht werden.");
    else
        RemoveEmptySettingsStore();
}

void CUninstaller::RemoveEmptySettingsStore()
{
    const RegistryStore store = RegistryStore::ForScope(RegistryScope::Machine);
    RegistryContent content;
    std::error_code error;
    // A run that stopped before it wrote a setting leaves no store (which loads as empty), but the folder it
    // gave the office's group and perhaps the lock of a read: they go as well.
    const bool stored = fs::exists(store.File(), error);
    if (!store.Load(content).Ok() || !content.Keys().empty())
        return;
    // The store, its lock, its temporary name and the key of the mail passwords that it held; then its
    // folder (/etc/kalvor) when nothing else is in it.
    for (const char* suffix : {"", ".key", ".new", ".lock"})
        fs::remove(store.File().string() + suffix, error);
    if (stored)
        WriteLog("Der leere Speicher der Einstellungen (%s) wurde entfernt.", store.File().c_str());
    RemoveEmptyParents(CString(store.File().c_str()));
}

void CUninstaller::DeleteShortcuts()
{
    if (m_bHaveRecord) {
        for (const CString& shortcut : m_record.Values(CInstallationRecord::Shortcut)) {
            const fs::path path = Plain(shortcut);
            if (!Exists(path) || RefusedForALink(path, m_bCleanup))
                continue;
            const bool deleted = IsRealFolder(path) ? DeleteFolderTree(shortcut) : ::unlink(path.c_str()) == 0;
            if (deleted)
                ++m_nRemoved;
        }
        return;
    }
    if (m_bCleanup)
        return;
    const CString desktop = GetCommonDesktopDir();
    if (desktop.IsEmpty())
        ReportLastError("%s", "Möglicherweise bleibt eine Kalvor Verknüpfung auf Ihrem Desktop. Löschen Sie diese manuell.",
                        "Der Pfad zum Desktop konnte nicht festgestellt werden.");
    else if (::unlink((desktop + "/Kalvor.desktop").GetString()) == 0)
        ++m_nRemoved;
    const CString startMenu = GetCommonStartMenuDir();
    if (startMenu.IsEmpty())
        ReportLastError("%s", "Möglicherweise bleibt eine Kalvor Verknüpfung in Ihrem Startmenü. Löschen Sie diese manuell.",
                        "Der Pfad zum Startmenü konnte nicht festgestellt werden.");
    else if (DeleteFolderTree(startMenu + "/Kalvor"))
        ++m_nRemoved;
}

void CUninstaller::DeleteDataSourcesAndShare()
{
    std::vector<CString> dataSources, shares;
    if (!m_bCleanup) {
        dataSources.assign(std::begin(kDataSources), std::end(kDataSources));
        shares.push_back(kShareName);
    }
    if (m_bHaveRecord) {
        for (const CString& name : m_record.Values(CInstallationRecord::DataSource))
            if (std::find(dataSources.begin(), dataSources.end(), name) == dataSources.end())
                dataSources.push_back(name);
        for (const CString& name : m_record.Values(CInstallationRecord::Share))
            if (std::find(shares.begin(), shares.end(), name) == shares.end())
                shares.push_back(name);
    }
    for (const CString& name : dataSources)
        if (RemoveDataSource(CSQLString(name.Str())))
            ++m_nRemoved;
    for (const CString& name : shares)
        if (UnshareFolder(name))
            ++m_nRemoved;
}

void CUninstaller::DeleteRecordedGroups()
{
    // The system's account tools answer, so that every source of accounts counts, not only /etc/group.
    const auto fields = [](const std::string& line) {
        std::vector<std::string> parts;
        size_t start = 0;
        for (size_t colon; (colon = line.find(':', start)) != std::string::npos; start = colon + 1)
            parts.push_back(line.substr(start, colon - start));
        parts.push_back(line.substr(start));
        return parts;
    };
    for (const CString& name : m_record.Values(CInstallationRecord::Group)) {
        const std::string& group = name.Str();
        if (group.empty() || group.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789_-") != std::string::npos ||
            group.front() == '-')
            continue;
        const RunResult found = Process::RunAndWait({"getent", "group", group}, std::chrono::seconds(30));
        if (found.outcome != RunResult::Exited || found.exitCode != 0)
            continue; // gone already, or unknown: it stays
        const std::vector<std::string> entry = fields(found.output.substr(0, found.output.find('\n')));
        if (entry.size() < 4 || entry[0] != group)
            continue;
        bool inUse = !entry[3].empty();
        if (!inUse) {
            const RunResult users = Process::RunAndWait({"getent", "passwd"}, std::chrono::seconds(30));
            inUse = users.outcome != RunResult::Exited || users.exitCode != 0;
            std::istringstream lines(users.output);
            for (std::string line; !inUse && std::getline(lines, line);) {
                const std::vector<std::string> user = fields(line);
                inUse = user.size() > 3 && user[3] == entry[2];
            }
        }
        if (inUse) {
            WriteLog("Die Gruppe %s bleibt: es gibt noch Benutzer in ihr.", group.c_str());
            continue;
        }
        const RunResult removed = Process::RunAndWait({"groupdel", "--", group}, std::chrono::seconds(60));
        if (removed.outcome == RunResult::Exited && removed.exitCode == 0) {
            ++m_nRemoved;
            WriteLog("Die Gruppe %s wurde entfernt.", group.c_str());
        } else {
            WriteLog("Die Gruppe %s konnte nicht entfernt werden: %s", group.c_str(),
                     (removed.output.empty() ? removed.error : removed.output).c_str());
        }
    }
}

void CUninstaller::LogFoldersLeft()
{
    for (const CString& folder : m_foldersLeft)
        WriteLog("Der Ordner (%s) bleibt auf dem System. Löschen Sie ihn manuell, wenn er nicht mehr gebraucht wird.",
                 folder.GetString());
}

bool CUninstaller::Doomed(const CString& path) const
{
    const fs::path plain = Plain(path);
    if (IsInsideAny(plain, m_kept))
        return false;
    if (IsInsideAny(plain, m_doomedFolders))
        return true;
    if (m_bHaveRecord)
        for (const CString& file : m_record.Values(CInstallationRecord::File))
            if (Plain(file) == plain)
                return true;
    return false;
}

bool CUninstaller::DeleteFolderExceptKept(const CString& folder)
{
    const fs::path path = Plain(folder);
    std::error_code error;
    // A link in the folder's place goes as a link; nothing behind it is touched.
    if (!IsRealFolder(path)) {
        fs::remove(path, error);
        errno = error.value();
        return !error;
    }
    bool keepsSomething = false;
    for (const CString& kept : m_kept)
        keepsSomething = keepsSomething || IsInside(Plain(kept), Plain(folder));
    if (!keepsSomething)
        return DeleteFolderTree(folder);
    if (IsProtectedFolder(folder))
        return false;

    bool deleted = true;
    for (const fs::directory_entry& entry : fs::directory_iterator(path, error)) {
        const CString child(entry.path().c_str());
        const fs::path plain = Plain(child);
        bool kept = false, holdsKept = false;
        for (const CString& keep : m_kept) {
            kept = kept || Plain(keep) == plain;
            holdsKept = holdsKept || IsInside(Plain(keep), plain);
        }
        if (kept)
            continue;
        if (holdsKept && IsRealFolder(entry.path())) {
            deleted = DeleteFolderExceptKept(child) && deleted;
            continue;
        }
        std::error_code removeError;
        fs::remove_all(entry.path(), removeError);
        if (removeError) {
            errno = removeError.value();
            deleted = false;
        }
    }
    if (error) {
        errno = error.value();
        return false;
    }
    return deleted;
}

void CUninstaller::RemoveEmptyParents(const CString& path)
{
    fs::path folder = Plain(path).parent_path();
    if (!LinkedFolderOn(folder).empty())
        return;
    while (folder.has_relative_path() && !IsSystemFolder(CString(folder.c_str())) && IsRealFolder(folder) &&
           IsFolderEmpty(CString(folder.c_str())) && ::rmdir(folder.c_str()) == 0)
        folder = folder.parent_path();
}

bool CUninstaller::IsSystemFolder(const CString& folder) const
{
    if (IsProtectedFolder(folder))
        return true;
    const fs::path plain = Plain(folder);
    for (const CString& system : m_systemFolders)
        if (IsInside(Plain(system), plain))
            return true;
    return false;
}
