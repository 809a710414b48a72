#include "setup/app/InstallationPlan.h"

#include "setup/app/InstallationRecord.h"
#include "setup/app/SetupHelpers.h"
#include "setup/app/SetupLog.h"
#include "setup/app/ZelvarInstaller.h"

#include "dblib/StoredPassword.h"
#include "platform/PrivateProfile.h"
#include "platform/Registry.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>

CInstallationPlan::CInstallationPlan(Way way, CInstallationRecord* record) : m_way(way), m_pRecord(record) {}

const char* CInstallationPlan::WayName(Way way)
{
    switch (way) {
    case Way::Complete:
        return "complete";
    case Way::FirstRun:
        return "firstrun";
    case Way::OfficeMaster:
        return "office-master";
    case Way::JoinOffice:
        return "join-office";
    }
    return "";
}

bool CInstallationPlan::IsOfficeWay(const CString& name)
{
    return name == WayName(Way::OfficeMaster) || name == WayName(Way::JoinOffice);
}

std::vector<CInstallationPlan::Setting> CInstallationPlan::CommonSettings(const CString& installDir) const
{
    if (m_way == Way::OfficeMaster || m_way == Way::JoinOffice)
        return {};
    return {
        {"Common", "Version", true, kVersion},
        {"Common", "InstallDir", true, installDir},
        m_way == Way::FirstRun ? Setting{"Common", "AskMode", false, {}, 1} : Setting{"Common", "MainDb", false, {}, 1},
        {"Common", "FirstStart", false, {}, 1},
    };
}

void CInstallationPlan::RecordWay() const
{
    if (m_pRecord && !m_pRecord->Add(CInstallationRecord::Way, WayName(m_way)))
        WriteLog("Das Installationsprotokoll %s konnte nicht geschrieben werden.", m_pRecord->Path().GetString());
}

int CInstallationPlan::MakeDocumentsFolder(const CString& installDir) const
{
    const CString folder = installDir + "/" + kDocumentsFolder;
    if (int code = CreateFolderPath(folder); code != 0)
        return code;
    errno = 0;
    if (m_way == Way::FirstRun) {
        // The first run's folders are the user's alone, like the database beside them.
        return ::chmod(folder, 0700) == 0 ? 0 : LastErrorCode();
    }
    // Every user of the office makes customers' folders here, and they keep the office group.
    gid_t gid = 0;
    CString reason;
    if (!EnsureOfficeGroup(gid, reason, m_pRecord)) {
        WriteLog("%s", reason.GetString());
        return EPERM;
    }
    if (::chown(folder, static_cast<uid_t>(-1), gid) != 0 || ::chmod(folder, 02770) != 0)
        return LastErrorCode();
    return 0;
}

int CInstallationPlan::WriteZelvarProfile(const CString& profileFile, const CString& dataSource, const CString& user,
                                          const CString& password)
{
    const std::string file = profileFile.Str();
    errno = 0;
    if (!WritePrivateProfileString("ODBC", "Server", dataSource, file)
        || !WritePrivateProfileString("ODBC", "User", user, file)
        || !WritePrivateProfileString("ODBC", "Password", EncodeStoredPassword(password), file))
        return LastErrorCode();
    // The certificate Zelvar writes carries the profile's versions, and a certificate is imported only into
    // the installed version: they must be the one Setup installs, whatever the shipped profile says.
    constexpr const char* kMissing = "\n";
    if (GetPrivateProfileString("Profile", "Version", kMissing, file) != kMissing
        && !WritePrivateProfileString("Profile", "Version", kVersion, file))
        return LastErrorCode();
    const int programs = GetPrivateProfileInt("Programs", "Programs", 0, file);
    for (int i = 0; i < programs && i < 100; ++i) {
        const CString index(std::to_string(i));
        if (GetPrivateProfileString("Programs", "Program" + index, "", file) != "Kalvor")
            continue;
        if (!WritePrivateProfileString("Programs", "Version" + index, kVersion, file))
            return LastErrorCode();
    }
    return 0;
}

bool CInstallationPlan::PointZelvarAt(const CString& dataSource, const CString& user, const CString& password,
                                      bool& installed, std::string& error) const
{
    installed = false;
    CRegistry registry(CRegistry::Texts::Unchanged);
    registry.SetKey(HKEY_LOCAL_MACHINE, CZelvarInstaller::SettingsKey());
    const CString folder = registry.ReadString("", "ProfilePath");
    std::error_code ignored;
    if (registry.TakeError() || folder.IsEmpty() || !std::filesystem::is_directory(folder.Str(), ignored)) {
        WriteLog("Zelvar ist auf diesem Rechner nicht eingerichtet; sein Profil schreibt die Installation.");
        return true;
    }
    installed = true;
    const CString profile = folder + "/" + kZelvarProfile + ".ini";
    if (int code = WriteZelvarProfile(profile, dataSource, user, password); code != 0) {
        error = "Zelvars Profil " + profile.Str() + " konnte nicht geschrieben werden: " + SystemErrorText(code).Str();
        WriteLog("%s", error.c_str());
        return false;
    }
    WriteLog("Zelvars Profil %s zeigt auf die Datenquelle %s.", profile.GetString(), dataSource.GetString());
    return true;
}

void CInstallationPlan::TakeInOfficeWork()
{
    CInstallationRecord record;
    if (!record.Load())
        return;
    if (record.TakeInOfficeWorkSetAside())
        WriteLog("Die Aufzeichnung der Datenbank des Büros gehört nun zu dieser Installation (%s).",
                 record.Path().GetString());
}
