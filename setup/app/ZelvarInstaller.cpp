#include "setup/app/ZelvarInstaller.h"

#include "setup/app/SetupHelpers.h"
#include "setup/app/SetupLog.h"
#include "setup/app/SetupVersion.h"

#include "dblib/CertificateFileType.h"
#include "dblib/StoredPassword.h"
#include "platform/AtomicFile.h"
#include "platform/FileType.h"
#include "platform/PrivateProfile.h"
#include "platform/Process.h"
#include "platform/Registry.h"
#include "platform/RegistryStore.h"
#include "platform/RegularFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace {

CString WithoutTrailingSlashes(const CString& path)
{
    std::string text = path.Str();
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return CString(text);
}

// The profiles folder belongs to the office: every office user reads and writes the profiles, and what is
// made there keeps the office group (set-group-id). Others get nothing: a profile holds the database
// password in its stored form, which anyone can turn back. The profiles copied with the folder get the
// same group and lose what others could read.
int PrepareProfilesFolder(const CString& folder, CInstallationRecord* record)
{
    gid_t gid = 0;
    CString reason;
    if (const int code = GiveFolderToOfficeGroup(folder, "Der Ordner der Profile", record, gid, reason); code != 0) {
        WriteLog("%s", reason.GetString());
        return code;
    }
    std::vector<CString> files;
    if (!ListFolderFiles(folder, files))
        return LastErrorCode();
    // Every clerk of the office may put something in the folder: only its regular files of their own are
    // given to the group, through what was opened (OpenRegularFile); a link, a pipe or a second name of
    // another file is left as it is, never followed.
    for (const CString& name : files) {
        const CString path = folder + "/" + name;
        const int fd = OpenRegularFile(path.Str(), O_RDONLY);
        if (fd < 0) {
            if (IsForeignFileError(errno)) {
                WriteLog("%s", ForeignFileText(path.Str(), errno, "es wird nicht der Gruppe des Büros gegeben").c_str());
                continue;
            }
            return LastErrorCode();
        }
        struct stat info {};
        int code = ::fstat(fd, &info) == 0 ? 0 : errno;
        if (code == 0
            && (::fchown(fd, static_cast<uid_t>(-1), gid) != 0
                || ::fchmod(fd, (info.st_mode & 07770) | S_IRGRP | S_IWGRP) != 0))
            code = errno;
        ::close(fd);
        if (code != 0)
            return code;
    }
    return 0;
}

// What any clerk of the office may put at a profile's name in the profiles' folder (a link, a pipe, a second
// name of another file) is replaced by the profile as shipped, never read: the values written after it alone
// would be no profile Zelvar lists. A folder stays, and the write fails. 0 or an errno value.
int ReplaceForeignProfileByShipped(const std::string& file)
{
    if (const int fd = OpenRegularFile(file, O_RDONLY); fd >= 0) {
        ::close(fd);
        return 0;
    }
    const int error = errno;
    if (error == ENOENT)
        return 0;
    if (error == EISDIR || !IsForeignFileError(error))
        return error;
    AtomicFileOptions options;
    options.mode = 0660; // owner and office group, as the profiles' folder gives every profile
    return ReplaceFileAtomically(file, CZelvarInstaller::ShippedProfileText(), options).error;
}

}  // namespace

CZelvarInstaller::CZelvarInstaller(CInstallStatus* status, CInstallationRecord* record)
    : m_pStatus(status)
    , m_pRecord(record)
{
}

CZelvarInstaller::~CZelvarInstaller() = default;

CString CZelvarInstaller::ZelvarFolder()
{
    return GetProgramFilesDir() + "/qvx/Sicherheitsverwaltung";
}

CString CZelvarInstaller::ProfilesFolder()
{
    return ZelvarFolder() + "/Profiles";
}

CString CZelvarInstaller::ProfileFile(const CString& profileName)
{
    return ProfilesFolder() + "/" + profileName + ".ini";
}

CString CZelvarInstaller::ImporterPath()
{
    return ZelvarFolder() + "/lodrin";
}

const char* CZelvarInstaller::ShippedProfileText()
{
    return "[Profile]\n"
           "Name=Kalvor\n"
           "Version=1.00\n"
           "Icon=KALV_Profile.xpm\n"
           "\n"
           "[ODBC]\n"
           "Server=\n"
           "User=\n"
           "Password=\n"
           "SavePassword=1\n"
           "Synchronisation=1\n"
           "\n"
           "[Programs]\n"
           "Programs=1\n"
           "Program0=Kalvor\n"
           "Version0=1.00\n"
           "RegPath0=software\\Quorvex\\Kalvor\\Database\n";
}

CString CZelvarInstaller::SettingsKey()
{
    return CString("Software\\Quorvex\\Zelvar");
}

CString CZelvarInstaller::SettingsNotSaved(const CRegistry& registry)
{
    return CString(SettingsNotSavedText(" der Sicherheitsverwaltung", registry));
}

bool CZelvarInstaller::UnregisterCertificateFileType()
{
    std::string error;
    if (UnregisterFileType(CertificateFileType(), FileTypeDataFolder(SetupRoot().Str()), error))
        return true;
    WriteLog("%s", error.c_str());
    return false;
}

bool CZelvarInstaller::Fail(int step, const CString& text, int code)
{
    m_nStatus = code;
    m_pStatus->Report(CInstallStatus::Failed, step, text, code);
    return false;
}

void CZelvarInstaller::Record(CInstallationRecord::Kind kind, const CString& value)
{
    if (m_pRecord && !m_pRecord->Add(kind, value))
        WriteLog("Installationsprotokoll kann nicht geschrieben werden: %s", m_pRecord->Path().GetString());
}

bool CZelvarInstaller::Install(ZelvarSetupInfo* info)
{
    if (!m_pStatus || !info)
        return false;

    m_nStatus = 0;
    m_strProblem.Empty();
    const CString source = WithoutTrailingSlashes(info->strSourceFolder) + "/Zelvar";
    const CString folder = ZelvarFolder();
    const CString profiles = ProfilesFolder();
    const CString profile = ProfileFile(info->strProfileName);
    info->strZelvarFolder = folder;

    WriteLog("Ordner wird angelegt...");
    m_pStatus->Report(CInstallStatus::CreateFolder, 1, folder, 0);
    WriteLog("Vor Create Folder...");
    if (int code = CreateFolderPath(folder); code != 0)
        return Fail(1, folder, code);
    Record(CInstallationRecord::Folder, folder);

    WriteLog("Vor dem Copy...");
    if (int code = CopyFolderTree(source, folder); code != 0)
        return Fail(2, CString(), code);
    if (int code = PrepareProfilesFolder(profiles, m_pRecord); code != 0)
        return Fail(2, profiles, code);

    // The importer registers the certificate file type for the desktop; Setup does not wait for it.
    WriteLog("vor Lodrin...");
    const CString importer = ImporterPath();
    const FileTypeRegistration fileType = CertificateFileType(importer.Str());
    const std::string dataFolder = FileTypeDataFolder(SetupRoot().Str());
    Record(CInstallationRecord::File, CString(MimePackagePath(fileType, dataFolder)));
    Record(CInstallationRecord::File, CString(HandlerEntryPath(fileType, dataFolder)));
    std::string reason;
    errno = 0;
    if (::access(importer, X_OK) != 0 || !Process::SpawnDetached(importer.Str(), {importer.Str()}, &reason)) {
        const int code = LastErrorCode();
        if (!reason.empty())
            WriteLog("%s", reason.c_str());
        return Fail(3, CString(), code);
    }

    WriteLog("Eintrag in der Registry...");
    Record(CInstallationRecord::Key, SettingsKey());
    // Zelvar reads its texts unchanged. Without its settings it would not find the profile made for it.
    CRegistry registry(CRegistry::Texts::Unchanged);
    registry.SetKey(HKEY_LOCAL_MACHINE, SettingsKey());
    errno = 0;
    registry.WriteNumber("", "DefaultGroup", 2);
    registry.WriteString("", "DefaultProfile", CString(" "));
    registry.WriteString("", "ProfilePath", profiles);
    if (registry.TakeError()) {
        const int code = errno != 0 ? errno : EIO;
        m_strProblem = SettingsNotSaved(registry);
        WriteLog("%s", m_strProblem.GetString());
        return Fail(5, CString(RegistryStore::DefaultFile(RegistryScope::Machine).string()), code);
    }

    WriteLog("Profile: %s).", profile.GetString());
    WriteLog("Profil anpassen...");
    Record(CInstallationRecord::File, profile);
    if (const int code = WriteProfile(profile, info->strDataSource, info->strUser,
                                                               info->strPassword);
        code != 0) {
        WriteLog("Fehler beim Profil erstellen...");
        return Fail(4, CString(), code);
    }
    return true;
}

int CZelvarInstaller::WriteProfile(const CString& profileFile, const CString& dataSource, const CString& user,
                                   const CString& password)
{
    const std::string file = profileFile.Str();
    if (const int code = ReplaceForeignProfileByShipped(file); code != 0)
        return code;
    errno = 0;
    if (!WritePrivateProfileString("ODBC", "Server", dataSource, file)
        || !WritePrivateProfileString("ODBC", "User", user, file)
        || !WritePrivateProfileString("ODBC", "Password", EncodeStoredPassword(password), file))
        return LastErrorCode();
    // The certificate Zelvar writes carries the profile's versions, and a certificate is imported only into
    // the installed version: they must be the one Setup installs, whatever the shipped profile says.
    constexpr const char* kMissing = "\n";
    if (GetPrivateProfileString("Profile", "Version", kMissing, file) != kMissing
        && !WritePrivateProfileString("Profile", "Version", kSetupVersionText, file))
        return LastErrorCode();
    const int programs = GetPrivateProfileInt("Programs", "Programs", 0, file);
    for (int i = 0; i < programs && i < 100; ++i) {
        const CString index(std::to_string(i));
        if (GetPrivateProfileString("Programs", "Program" + index, "", file) != "Kalvor")
            continue;
        if (!WritePrivateProfileString("Programs", "Version" + index, kSetupVersionText, file))
            return LastErrorCode();
    }
    return 0;
}
