/*
 * Does Setup's work on the computer itself: copying and deleting folder trees, writing launchers,
 * asking for packages and the system's version, entering the data source and handing folders and
 * settings to the office group. SetupRoot stands in front of the system folders, and when it is
 * set, the process's own group takes the place of the office group unless one is named.
 * PrepareMachineSettings relies on GiveFolderToOfficeGroup and that on EnsureOfficeGroup, which
 * finds or makes the group and passes its id back. Failures come back as errno values, as false
 * with a text, or as an empty string.
 */
#include "setup/app/SetupHelpers.h"

#include "setup/app/InstallationPlan.h"
#include "setup/app/InstallationRecord.h"
#include "setup/app/SetupLog.h"

#include "dblib/DataSources.h"
#include "platform/AtomicFile.h"
#include "platform/DesktopEntry.h"
#include "platform/MailAccounts.h"
#include "platform/OsRelease.h"
#include "platform/Process.h"
#include "platform/Registry.h"
#include "platform/RegistryStore.h"
#include "platform/RegularFile.h"
#include "platform/SystemMessage.h"
#include "platform/UserShare.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>
#include <utility>

// The folders start empty, and InitInstance sets the source folder before the wizard opens. The
// data source and its user start with defaults.
CString g_strSourceFolder;
CString g_strInstallFolder;
CString g_strZelvarFolder;
CString g_strDataSource(CInstallationPlan::kDataSource);
CString g_strDbUser("admin");

namespace {

namespace fs = std::filesystem;

int ErrorCode(const std::error_code& error)
{
    return error ? (error.value() != 0 ? error.value() : EIO) : 0;
}

// "/opt/x//" becomes "/opt/x", while "/" stays. With a slash left at the end, parent_path would
// give the folder itself again, which would mislead the checks and loops that climb to the parent.
fs::path WithoutTrailingSlash(const CString& path)
{
    std::string text = path.Str();
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return fs::path(text);
}

}  // namespace

CString SetupRoot()
{
    // An unset and an empty variable mean the same: the real system folders are used.
    const char* root = std::getenv("KALVOR_SETUP_ROOT");
    if (!root || !*root)
        return CString();
    return CString(WithoutTrailingSlash(CString(root)).c_str());
}

int CreateFolderPath(const CString& path)
{
    const fs::path folder = WithoutTrailingSlash(path);
    // A relative path would depend on the working directory, so it is refused.
    if (!folder.is_absolute())
        return EINVAL;
    std::error_code error;
    fs::create_directories(folder, error);
    if (error)
        return ErrorCode(error);
    // A folder that is already there is a success; this second look makes 0 mean that a folder
    // really stands at the path.
    return fs::is_directory(folder, error) ? 0 : ENOTDIR;
}

namespace {

// Copies the file from over to, which it replaces by rename: a link, a pipe or a second name that someone
// put at to (the profiles' folder is the office group's) is replaced, never written through or waited on.
// The copy has from's mode, and its owner may always read and write it. 0 or the errno.
int CopyFileReplacing(const fs::path& from, const fs::path& to)
{
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return errno;
    struct stat st {};
    // The temporary file lies in the target's folder because rename works only within one file
    // system. For "a.ini" the pattern is ".a.ini.XXXXXX"; mkostemp writes the real name back into
    // temp, which the rename and the clean-up below use.
    std::string temp = (to.parent_path() / ("." + to.filename().string() + ".XXXXXX")).string();
    const int out = ::fstat(in, &st) == 0 ? ::mkostemp(temp.data(), O_CLOEXEC) : -1;
    int code = out < 0 ? errno : 0;
    char buffer[65536];
    // From here on code is both the result and the loop's condition: the first error ends the
    // copying, and the end of the file leaves it at 0.
    while (code == 0) {
        const ssize_t got = ::read(in, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            code = got < 0 ? errno : 0;
            break;
        }
        // One write may take only part of the buffer: if 40000 of 65536 bytes are written, the
        // next round writes the other 25536 from offset 40000. An interrupted write is simply
        // repeated.
        for (ssize_t done = 0; done < got && code == 0;) {
            const ssize_t put = ::write(out, buffer + done, static_cast<size_t>(got - done));
            if (put < 0 && errno != EINTR)
                code = errno;
            else if (put > 0)
                done += put;
        }
    }
    // mkostemp makes the file with mode 0600. The mode is set before the rename, so the target
    // never appears with the wrong one; a source with 0444 gives a copy with 0644.
    if (code == 0 && ::fchmod(out, (st.st_mode & 07777) | S_IRUSR | S_IWUSR) != 0)
        code = errno;
    // Some write errors show only on closing, so the result of close counts too, but it does not
    // replace an earlier error.
    if (out >= 0 && ::close(out) != 0 && code == 0)
        code = errno;
    ::close(in);
    // Only a complete copy takes the target's name; until then the old file stays as it was.
    if (code == 0 && ::rename(temp.c_str(), to.c_str()) != 0)
        code = errno;
    // Without an open descriptor no temporary file was made, so there is nothing to delete.
    if (code != 0 && out >= 0)
        ::unlink(temp.c_str());
    return code;
}

} // namespace

// Merges source into target: files of the same name are replaced, and others in the target stay.
// It stops at the first error and leaves in place what has been copied by then.
int CopyFolderTree(const CString& source, const CString& target)
{
    const fs::path from = WithoutTrailingSlash(source);
    const fs::path to = WithoutTrailingSlash(target);
    if (int code = CreateFolderPath(CString(to.c_str())); code != 0)
        return code;
    std::error_code error;
    fs::directory_iterator entries(from, error);
    if (error)
        return ErrorCode(error);
    for (const fs::directory_entry& entry : entries) {
        const fs::path destination = to / entry.path().filename(); // the whole name, dots and all
        // Looks at the entry itself, so a link to a folder is copied as a link and not descended
        // into.
        const fs::file_status status = entry.symlink_status(error);
        if (error)
            return ErrorCode(error);
        if (fs::is_symlink(status)) {
            // copy_symlink does not replace an existing name, so that one is removed first.
            fs::remove(destination, error);
            fs::copy_symlink(entry.path(), destination, error);
        } else if (fs::is_directory(status)) {
            if (int code = CopyFolderTree(CString(entry.path().c_str()), CString(destination.c_str())); code != 0)
                return code;
        } else if (const int code = CopyFileReplacing(entry.path(), destination); code != 0) {
            return code;
        }
        // Matters for links only; the other two branches have returned their errors already.
        if (error)
            return ErrorCode(error);
    }
    return 0;
}

// True means hands off, and every doubt counts as true: a relative path as well as one that cannot
// be resolved. DeleteFolderTree and PrepareMachineSettings rely on this before they delete a
// folder or change its group.
bool IsProtectedFolder(const CString& folder)
{
    const fs::path path = WithoutTrailingSlash(folder);
    if (!path.is_absolute())
        return true;
    std::error_code error;
    // Resolves links and "..", so "/opt/x/../.." is recognised as "/".
    const fs::path real = fs::weakly_canonical(path, error);
    if (error || !real.is_absolute())
        return true;
    // Protects the root and the folders directly below it: "/opt" is refused here, "/opt/Kalvor"
    // is not.
    if (real == real.root_path() || real.parent_path() == real.root_path())
        return true;
    // A missing or empty home matches nothing. One that cannot be resolved gives an empty path,
    // which never equals the absolute path compared with it.
    auto sameAs = [&](const char* home) {
        std::error_code ignored;
        return home && *home && fs::weakly_canonical(home, ignored) == real;
    };
    if (sameAs(std::getenv("HOME")))
        return true;
    // Goes through the home folders of all accounts the system lists, not just the current user's.
    // The loop is left by break so that endpwent closes the list in either case.
    setpwent();
    bool home = false;
    while (const passwd* user = getpwent())
        if (sameAs(user->pw_dir)) {
            home = true;
            break;
        }
    endpwent();
    return home;
}

// False also when nothing is there. After a failure halfway, part of the tree may be gone already.
bool DeleteFolderTree(const CString& folder)
{
    if (IsProtectedFolder(folder))
        return false;
    const fs::path path = WithoutTrailingSlash(folder);
    std::error_code error;
    // Asks about the name itself, so a link whose target is missing still counts as there and is
    // removed.
    if (!fs::exists(fs::symlink_status(path, error)))
        return false;
    // remove_all removes a link itself and never descends through one.
    fs::remove_all(path, error);
    return !error;
}

// Removes the folder and then its parents as long as they are empty, but never a folder directly
// below the root. With nothing else inside, "/opt/Kalvor/Data" takes "Data" and "Kalvor" away and
// stops at "/opt". Meeting a folder with content is a success too.
bool RemoveEmptyFolderPath(const CString& folder)
{
    fs::path path = WithoutTrailingSlash(folder);
    if (!path.is_absolute() || path == path.root_path())
        return false;
    for (;;) {
        if (!IsFolderEmpty(CString(path.c_str())))
            return true;
        const fs::path parent = path.parent_path();
        if (parent == path.root_path())
            return true;
        // rmdir takes only empty folders, so a file that appears after the check makes it fail and
        // is not lost. A level that is already missing is passed over.
        if (::rmdir(path.c_str()) != 0 && errno != ENOENT)
            return false;
        path = parent;
    }
}

bool IsFolderEmpty(const CString& folder)
{
    std::error_code error;
    fs::directory_iterator entries(WithoutTrailingSlash(folder), error);
    // A folder that is missing or cannot be read counts as empty, so true is no proof that nothing
    // is inside.
    if (error)
        return true;
    return entries == fs::directory_iterator();
}

bool ListFolderFiles(const CString& folder, std::vector<CString>& list)
{
    std::error_code error;
    fs::directory_iterator entries(WithoutTrailingSlash(folder), error);
    if (error)
        return false;
    std::vector<std::string> names;
    // is_directory follows links, so a link to a folder is left out as well.
    for (const fs::directory_entry& entry : entries)
        if (!entry.is_directory(error))
            names.push_back(entry.path().filename().string());
    // A directory gives its entries in no fixed order; sorting makes each run work through them in
    // the same one. The caller's list is replaced only once the folder has been opened and read.
    std::sort(names.begin(), names.end());
    list.clear();
    for (const std::string& name : names)
        list.emplace_back(name.c_str());
    return true;
}

bool FileCanBeOpened(const CString& path, int& error)
{
    // Root asks this of names in folders a clerk may write: it neither follows a link nor waits on a pipe put
    // there, and only a regular file counts.
    const int fd = ::open(path.GetString(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) {
        // A file that is simply missing leaves error at 0, so the caller can tell "not there" from
        // "there but not usable".
        error = errno == ENOENT ? 0 : errno;
        return false;
    }
    struct stat st {};
    const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    ::close(fd);
    error = regular ? 0 : EINVAL;
    return regular;
}

bool CreateShortcut(const CString& target, const CString& linkFile, const CString& description,
                    const CString& arguments, const CString& workingFolder, const CString& iconFile, int /*iconIndex*/)
{
    // The launcher's name is the file name without its ending: "Kalvor.desktop" shows as "Kalvor".
    const fs::path link = linkFile.Str();
    DesktopEntry entry{link.stem().string(), description.Str(), {target.Str()}, workingFolder.Str(), iconFile.Str()};
    // The arguments are split at blanks, and quotes have no meaning here; an argument with a blank
    // inside would become two words. The target is added whole, as one word.
    std::istringstream words(arguments.Str());
    for (std::string word; words >> word;)
        entry.exec.push_back(word);

    // Written beside and renamed into place: a desktop never sees half an entry. A launcher on a desktop
    // is started only when it may be executed.
    AtomicFileOptions options;
    options.mode = 0755;
    return ReplaceFileAtomically(link, entry.Text(), options).Ok();
}

namespace {
// Read by SystemDataSourceFileUsable and CreateSystemDsn, so it has to be set before either is
// called.
bool g_bSetupInUsersOwnFolder = false;
}

void SetSetupInUsersOwnFolder(bool own)
{
    g_bSetupInUsersOwnFolder = own;
}

bool SetupInUsersOwnFolder()
{
    return g_bSetupInUsersOwnFolder;
}

CString SystemDataSourceFileFailure(const CString& dataSource, int error)
{
    return CString("Die Datenquelle " + dataSource.Str() + " konnte nicht in die Datei " + SystemDataSourceFile() +
                   " eingetragen werden, die alle Benutzer dieses Rechners lesen: " + SystemMessageText(error) +
                   " In die eigene Datei eines Benutzers wird sie nicht geschrieben.");
}

// Asks ahead whether CreateSystemDsn could write the file, without changing anything. The error
// text is set only when the result is false.
bool SystemDataSourceFileUsable(const CString& dataSource, std::string& error)
{
    if (SetupInUsersOwnFolder())
        return true;
    const std::string file = SystemDataSourceFile();
    if (::access(file.c_str(), W_OK) == 0)
        return true;
    int reason = errno;
    // A missing file is made by root's write.
    if (reason == ENOENT && ::geteuid() == 0) {
        if (::access(fs::path(file).parent_path().c_str(), W_OK) == 0)
            return true;
        // The folder's reason replaces "not found": on a read-only file system, for instance, even
        // root is refused.
        reason = errno;
    }
    error = SystemDataSourceFileFailure(dataSource, reason).Str();
    return false;
}

bool CreateSystemDsn(const CString& dataSource, const CString& databaseFile, const CString& user,
                     const CString& description)
{
    // Cleared first, so that after a failure a value other than 0 belongs to this call. Only then
    // is there a system's reason to log.
    errno = 0;
    const bool created = CreateAccessDataSource(
        CSQLString(dataSource.GetString()), CSQLString(description.GetString()), CSQLString(databaseFile.GetString()),
        CSQLString(user.GetString()), SetupInUsersOwnFolder() ? DataSourceFile::SystemOrUser : DataSourceFile::System);
    if (!created && errno != 0) {
        const int error = errno;
        WriteLog("%s", SystemDataSourceFileFailure(dataSource, error).GetString());
        // Put back because writing the log may change errno, and the caller may still ask for the
        // reason.
        errno = error;
    }
    return created;
}

// 0 stands both for an unreadable release file and for a system outside the Debian family;
// CheckWindowsVersion tells the two apart.
int GetWindowsVersionCode()
{
    OsRelease release;
    return ReadOsRelease(release) && release.IsDebianFamily() ? 1 : 0;
}

bool CheckWindowsVersion(const CString& osReleaseFile)
{
    OsRelease release;
    errno = 0;
    const bool read = ReadOsRelease(release, osReleaseFile.Str());
    if (read)
        WriteLog("Setup wurde unter %s gestartet.", release.Get("PRETTY_NAME").c_str());
    if (!read) {
        ReportLastError("%s", "Setup wird wieder beendet.", "Setup konnte die Windows-Version nicht feststellen!");
        return false;
    }
    // A system Setup knows by name, but not one Kalvor runs on: said as such, not as an unknown one.
    if (!release.IsDebianFamily()) {
        // A system that gives no full name is called by its short ID in the message.
        const std::string name = release.Get("PRETTY_NAME").empty() ? release.Get("ID") : release.Get("PRETTY_NAME");
        ReportSetupError(0, "Kalvor läuft nur unter Debian und verwandten Systemen, nicht unter %s.",
                         "Setup wird wieder beendet.", name.c_str());
        return false;
    }
    return true;
}

CString GetExeFolder()
{
    // Taken from the running program itself, so the folder from which Setup was started plays no
    // part.
    const std::string own = Process::OwnExecutablePath();
    return CString(fs::path(own).parent_path().c_str());
}

CString GetSystemDir()
{
    // With KALVOR_SETUP_ROOT set to "/tmp/t" this gives "/tmp/t/usr/local/lib"; the next two
    // functions work in the same way.
    return SetupRoot() + "/usr/local/lib";
}

CString GetProgramFilesDir()
{
    return SetupRoot() + "/opt";
}

CString GetCommonStartMenuDir()
{
    return SetupRoot() + "/usr/local/share/applications";
}

namespace {

// Its standard output and error as text lines, without the line ends.
std::vector<std::string> OutputLines(const RunResult& result)
{
    std::vector<std::string> lines;
    std::istringstream text(result.output);
    for (std::string line; std::getline(text, line);)
        lines.push_back(line);
    return lines;
}

}  // namespace

// Takes a package's name, not a path. An empty result means not installed, which SelectNewerFiles
// takes as a reason to install the package.
CString GetFileVersion(const CString& package)
{
    // The status comes along: a removed package whose configuration stays still has a version on record.
    const RunResult result =
        Process::RunAndWait({"dpkg-query", "-W", "-f", "${db:Status-Status}|${Version}\n", "--", package.Str()});
    if (result.outcome != RunResult::Exited || result.exitCode != 0)
        return CString();
    // "installed|1.2-3" gives "1.2-3", while "config-files|1.2-3" is passed over. Lines without a
    // bar, such as warnings, are skipped, and the first installed entry counts.
    for (const std::string& line : OutputLines(result)) {
        const std::size_t bar = line.find('|');
        if (bar != std::string::npos && line.substr(0, bar) == "installed")
            return CString(line.substr(bar + 1).c_str());
    }
    return CString();
}

// Never 0, so a failure cannot pass for success where the value is returned as a result. It must
// be asked right after the failing call, before another one changes errno.
int LastErrorCode()
{
    return errno != 0 ? errno : EIO;
}

// Empty when the desktop cannot be found out or is not an existing folder with an absolute path.
CString GetCommonDesktopDir()
{
    const RunResult result = Process::RunAndWait({"xdg-user-dir", "DESKTOP"});
    if (result.outcome != RunResult::Exited || result.exitCode != 0)
        return CString();
    const std::vector<std::string> lines = OutputLines(result);
    if (lines.empty())
        return CString();
    const fs::path desktop = WithoutTrailingSlash(CString(lines.front().c_str()));
    std::error_code error;
    if (!desktop.is_absolute() || !fs::is_directory(desktop, error))
        return CString();
    // A desktop set to the home folder means the user keeps no desktop.
    const char* home = std::getenv("HOME");
    // Compares the folders themselves and not their spelling, so a link to the home folder is
    // recognised too.
    if (home && *home && fs::equivalent(desktop, WithoutTrailingSlash(CString(home)), error))
        return CString();
    return CString(desktop.c_str());
}

namespace {

const char* NamedOfficeGroup()
{
    const char* name = std::getenv("KALVOR_OFFICE_GROUP");
    return name && *name ? name : nullptr;
}

}  // namespace

// A group named in the environment comes first, then "kalvor" on the real system. Below a setup
// root it is the process's own group, and the name is empty if that group has none.
CString OfficeGroupName()
{
    if (const char* named = NamedOfficeGroup())
        return CString(named);
    if (SetupRoot().IsEmpty())
        return CString("kalvor");
    const group* own = ::getgrgid(::getgid());
    return own ? CString(own->gr_name) : CString();
}

bool EnsureOfficeGroup(gid_t& gid, CString& error, CInstallationRecord* record)
{
    // Below a setup root no group is looked up or made unless one is named, so such a run needs no
    // root rights for it.
    if (!SetupRoot().IsEmpty() && !NamedOfficeGroup()) {
        gid = ::getgid();
        return true;
    }
    const CString name = OfficeGroupName();
    // A group found here is not entered in the record, because this installation did not make it.
    if (const group* found = ::getgrnam(name.GetString())) {
        gid = found->gr_gid;
        return true;
    }
    if (::geteuid() != 0) {
        error = "Die Gruppe \"" + name + "\" fehlt; nur der Systemverwalter kann sie anlegen.";
        return false;
    }
    // The "--" ends the options, so a name beginning with "-" is not read as one.
    const RunResult result = Process::RunAndWait({"groupadd", "--system", "--", name.Str()});
    // groupadd chooses the id itself, so the new group is looked up again to learn it.
    if (result.outcome == RunResult::Exited && result.exitCode == 0)
        if (const group* made = ::getgrnam(name.GetString())) {
            gid = made->gr_gid;
            // Its removal takes the group away again once nobody is in it.
            if (record && !record->Add(CInstallationRecord::Group, name))
                WriteLog("Das Installationsprotokoll %s konnte nicht geschrieben werden.", record->Path().GetString());
            return true;
        }
    error = "Die Gruppe \"" + name + "\" konnte nicht angelegt werden. " +
            CString((result.outcome == RunResult::Exited ? result.output : result.error).c_str());
    return false;
}

int GiveFolderToOfficeGroup(const CString& folder, const CString& what, CInstallationRecord* record, gid_t& gid,
                            CString& error)
{
    // The group comes before the folder, so a failure here leaves no new folder behind.
    if (!EnsureOfficeGroup(gid, error, record))
        return EPERM;
    if (const int code = CreateFolderPath(folder); code != 0) {
        error = what + " '" + folder + "' kann nicht angelegt werden: " + CString(SystemMessageText(code));
        return code;
    }
    struct stat info {};
    int code = 0;
    // lstat does not follow a link, so a link at this path ends in ENOTDIR. The owner stays as it
    // is (-1). Mode 02770 gives owner and group full access and others none, and its set-group-id
    // bit lets new files inside inherit the group.
    if (::lstat(folder.GetString(), &info) != 0)
        code = LastErrorCode();
    else if (!S_ISDIR(info.st_mode))
        code = ENOTDIR;
    else if (::chown(folder.GetString(), static_cast<uid_t>(-1), gid) != 0 || ::chmod(folder.GetString(), 02770) != 0)
        code = LastErrorCode();
    if (code != 0)
        error = what + " '" + folder + "' kann nicht der Gruppe \"" + OfficeGroupName() + "\" gegeben werden: " +
                CString(SystemMessageText(code));
    return code;
}

std::string UnreadableSettingsStore()
{
    RegistryContent content;
    // The content read is dropped; only whether the store can be loaded matters here.
    const StoreResult loaded = RegistryStore::ForScope(RegistryScope::Machine).Load(content);
    if (loaded.Ok())
        return {};
    // The store's reason last: it may end in the administrator's command, which nothing may follow.
    return "Die Einstellungen dieses Computers können nicht gelesen werden. Setup ändert nichts an diesem Computer, "
           "bis sie wieder gelesen werden können. " + loaded.message;
}

std::string SettingsNotSavedText(const std::string& whose, const CRegistry& registry)
{
    // The text of whose follows the word before it directly, so unless it is empty it has to begin
    // with a blank.
    std::string text = "Die Einstellungen" + whose + " konnten nicht in der Datei „" +
                       RegistryStore::DefaultFile(RegistryScope::Machine).string() + "“ gespeichert werden.";
    if (!registry.GetStoreProblem().IsEmpty())
        text += " " + registry.GetStoreProblem().Str();
    return text;
}

bool PrepareMachineSettings(CString& error, CInstallationRecord* record)
{
    const fs::path file = RegistryStore::DefaultFile(RegistryScope::Machine);
    const fs::path folder = file.parent_path();
    const CString folderText(folder.c_str());
    // A folder of the system itself ("/etc") is never handed to the office.
    if (!file.has_filename() || IsProtectedFolder(folderText)) {
        error = "Die Einstellungen können nicht in '" + CString(file.c_str()) +
                "' liegen: der Ordner gehört dem System und wird nicht der Gruppe des Büros gegeben.";
        return false;
    }
    gid_t gid = 0;
    // Also sets gid, which the files below are then given.
    if (GiveFolderToOfficeGroup(folderText, "Der Ordner der Einstellungen", record, gid, error) != 0)
        return false;
    // Always returns false, so a caller can set the error text and leave in one statement.
    const auto failed = [&](const char* what, const fs::path& path, int code) {
        error = CString(what) + " '" + CString(path.c_str()) + "' kann nicht der Gruppe \"" + OfficeGroupName() +
                "\" gegeben werden: " + CString(SystemMessageText(code));
        return false;
    };
    // The files are changed through what was opened, never through a link, a pipe or a second name of another
    // file that a clerk planted at their names (OpenRegularFile). The store and its lock are written by every
    // clerk's program; the mail password's key only read (it is made once).
    // They are root's, so that no clerk can shut his colleagues out of them (an earlier program version left
    // the store to the clerk who wrote it last).
    const uid_t owner = ::geteuid() == 0 ? 0 : static_cast<uid_t>(-1);
    const std::pair<fs::path, mode_t> files[] = {
        {file, 0660}, {fs::path(file.string() + ".lock"), 0660}, {fs::path(MapiKeyFilePath()), 0640}};
    // The first file that fails ends the work, and files handled before it keep their new group
    // and mode. A second run starts again from the beginning and sets the same values.
    for (const auto& [path, mode] : files) {
        // Read access is enough: fchown and fchmod act on the opened file and ask for ownership or
        // root rights, not for a descriptor open for writing.
        const int fd = OpenRegularFile(path, O_RDONLY);
        if (fd < 0) {
            if (errno == ENOENT)
                continue; // the store makes it, with the folder's group
            if (IsForeignFileError(errno)) {
                error = CString(ForeignFileText(path, errno, "sie wird nicht der Gruppe \"" + OfficeGroupName().Str() +
                                                                 "\" gegeben"));
                return false;
            }
            return failed("Die Datei", path, errno);
        }
        // The error is kept aside because close may change errno before the message is made.
        int code = 0;
        if (::fchown(fd, owner, gid) != 0 || ::fchmod(fd, mode) != 0)
            code = errno;
        ::close(fd);
        if (code != 0)
            return failed("Die Datei", path, code);
    }
    return true;
}

CString OfficeGroupNotice()
{
    const CString group = OfficeGroupName();
    return "Jedes Benutzerkonto, mit dem Kalvor und Zelvar auf diesem Computer gestartet werden, muss Mitglied der "
           "Gruppe \"" + group + "\" sein, der die Einstellungen von Kalvor gehören. Der "
           "Systemverwalter nimmt ein Konto mit dem Befehl \"adduser NAME " + group + "\" in die Gruppe auf; die "
           "Mitgliedschaft gilt ab der nächsten Anmeldung des Benutzers.";
}

bool ShareFolder(const CString& folder, const CString& shareName, const CString& remark, CString* reason)
{
    // An existing share of that name is removed first, so that the new folder and remark take its
    // place. The result is ignored, as there is often no such share.
    if (UserShare::IsAvailable())
        UnshareFolder(shareName);
    // Without the file server, Add says so itself.
    std::string error;
    if (UserShare::Add(shareName.Str(), WithoutTrailingSlash(folder).string(), remark.Str(), OfficeGroupName().Str(),
                       &error))
        return true;
    // The reason is optional: a caller that needs only success or failure passes null.
    if (reason)
        *reason = CString(error);
    return false;
}

bool UnshareFolder(const CString& shareName)
{
    // The null drops the error text, so the caller learns only whether the deletion worked.
    return UserShare::Delete(shareName.Str(), nullptr);
}
