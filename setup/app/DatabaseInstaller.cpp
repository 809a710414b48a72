#include "setup/app/DatabaseInstaller.h"

#include "setup/app/InstallationPlan.h"
#include "setup/app/PrivateDatabase.h"
#include "setup/app/SetupHelpers.h"
#include "setup/app/SetupLog.h"

#include "dblib/SQLDatabaseSync.h"
#include "dblib/StoredPassword.h"
#include "platform/Registry.h"
#include "platform/WipeSecret.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace {

// errno when a failing call set one; EIO for a failure that came without.
int LastErrorOr(int saved)
{
    return saved != 0 ? saved : EIO;
}

// Gives the file or folder to the office group; 0 or errno.
int GiveToGroup(const std::string& path, gid_t gid)
{
    return ::chown(path.c_str(), static_cast<uid_t>(-1), gid) == 0 ? 0 : errno;
}

// Adds the rights bits to those of the file or folder; 0 or errno.
int AddModeBits(const std::string& path, mode_t bits)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || ::chmod(path.c_str(), (info.st_mode & 07777) | bits) != 0)
        return errno;
    return 0;
}

}  // namespace

CDatabaseInstaller::CDatabaseInstaller(CInstallStatus& status)
    : m_status(status)
{
}

bool CDatabaseInstaller::Install(const DatabaseSetupInfo& info)
{
    m_nStatus = 0;
    m_errorText.clear();
    m_placedFile.clear();
    m_bWroteDataSource = false;
    m_bSettingsFailed = false;

    const std::string& source = info.strSourceFile.Str();
    const std::size_t slash = source.rfind('/');
    if (slash == std::string::npos) {
        m_nStatus = 1;
        return false;
    }
    const std::string fileName = source.substr(slash + 1);
    std::string folder = info.strTargetFolder.Str();
    while (!folder.empty() && folder.back() == '/')
        folder.pop_back();

    if (!info.strTargetFolder.IsEmpty()) {
        WriteLog("%s", "Datenbankordner anlegen...");
        if ((m_nStatus = CreateFolderPath(info.strTargetFolder)) != 0)
            return false;

        WriteLog("%s", "Datenbank kopieren...");
        const std::string databaseFile = folder + "/" + fileName;
        if (!CopyDatabase(source, folder, databaseFile))
            return false;
        m_placedFile = databaseFile;

        WriteLog("%s", "ODBC-Verbindung einrichten...");
        errno = 0;
        if (!CreateSystemDsn(info.strDataSource, CString(databaseFile), info.strUser, info.strDescription)) {
            m_nStatus = LastErrorOr(errno);
            return false;
        }
        m_bWroteDataSource = true;
    }

    if (!info.strRegistryKey.IsEmpty()) {
        WriteLog("%s", "Datenbankeinstellugen sichern...");
        CRegistry registry;
        registry.SetKey(HKEY_LOCAL_MACHINE, info.strRegistryKey);
        CInstallationPlan::SettingValues values;
        values.dataSource = info.strDataSource;
        values.user = info.strUser;
        values.storedPassword = EncodeStoredPassword(info.strPassword);
        const bool written = CInstallationPlan(CInstallationPlan::Way::Complete).WriteSettings(registry, values, "Database");
        const int code = errno;
        WipeSecret(values.storedPassword);
        if (!written) {
            // The store is at fault, not the database: the text names its file and the store's reason.
            m_nStatus = LastErrorOr(code);
            m_bSettingsFailed = true;
            m_errorText = SettingsNotSavedText("", registry);
            WriteLog("%s", m_errorText.c_str());
            return false;
        }
    }
    return true;
}

bool CDatabaseInstaller::CopyDatabase(const std::string& source, const std::string& folder,
                                      const std::string& databaseFile)
{
    // A source that cannot be read fails with the system's reason, before the engine turns it into its own;
    // a pipe put at its name is not waited on (the check below refuses it by name).
    const int probe = ::open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (probe < 0) {
        m_nStatus = errno;
        return false;
    }
    ::close(probe);
    // The engine that makes the copy opens the source and the -wal, -shm and -journal files beside it, for
    // reading and writing, and as root hands them to the source's owner: an existing database lies in a
    // folder others may write, the office's as a rule, where anything may be put at those names.
    if (std::string refused = ForeignDatabaseFileText(source); !refused.empty()) {
        WriteLog("%s", refused.c_str());
        m_errorText = std::move(refused);
        m_nStatus = EPERM;
        return false;
    }

    gid_t gid = 0;
    CString groupError;
    if (!EnsureOfficeGroup(gid, groupError)) {
        WriteLog("%s", groupError.GetString());
        m_nStatus = EPERM;
        return false;
    }

    // The engine reads the source and writes the copy in a folder of its own that only root may enter, for
    // every clerk of the office may put a link at any name in the database's folder (and in the source's,
    // when that is the office's), and the engine would follow it. The finished copy replaces a file of the
    // same name only once it is complete.
    CPrivateDatabaseCopy work;
    std::string refused;
    if (!work.Take(source, refused)) {
        WriteLog("%s", refused.c_str());
        m_errorText = std::move(refused);
        m_nStatus = EPERM;
        return false;
    }
    const std::string partial = work.InFolder("neu.db");
    CSQLErrorInfo error;
    if (CSQLDatabaseSync::CopyDatabaseFile(work.File(), partial, &error) != 0) {
        WriteLog("%s", error.text.c_str());
        m_nStatus = EIO;
        return false;
    }
    // Read and written by every user of the office, whatever rights the source had; others get nothing.
    std::string placed;
    if (!PlaceDatabaseFile(partial, databaseFile, ::geteuid(), gid, 0660, placed)) {
        WriteLog("%s", placed.c_str());
        m_errorText = std::move(placed);
        m_nStatus = EIO;
        return false;
    }
    int code = 0;
    // The engine creates its -wal and -shm files beside the database for whichever user writes first; the
    // folder's group passes on to them. A folder of the system itself ("/", "/opt", a home folder) is never
    // handed to the office.
    if (IsProtectedFolder(CString(folder.empty() ? std::string("/") : folder)))
        return true;
    if ((code = GiveToGroup(folder, gid)) != 0 || (code = AddModeBits(folder, S_IRWXG | S_ISGID)) != 0) {
        m_nStatus = code;
        return false;
    }
    return true;
}
