#include "setup/app/InstallationPlan.h"

#include "setup/app/InstallationRecord.h"
#include "setup/app/SetupHelpers.h"
#include "setup/app/SetupLog.h"
#include "setup/app/ZelvarInstaller.h"

#include "dblib/StoredPassword.h"
#include "platform/PrivateProfile.h"
#include "platform/Registry.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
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
        return CInstallationRecord::kOfficeMasterWay;
    case Way::JoinOffice:
        return CInstallationRecord::kJoinOfficeWay;
    }
    return "";
}

bool CInstallationPlan::IsOfficeWay(const CString& name)
{
    return CInstallationRecord::IsOfficeWayName(name);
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

std::vector<CInstallationPlan::Setting> CInstallationPlan::DatabaseSettings(const CString& dataSource,
                                                                           const CString& user,
                                                                           const CString& storedPassword)
{
    return {{"Database", "Server", true, dataSource}, {"Database", "User", true, user},
            {"Database", "Password", true, storedPassword}};
}

void CInstallationPlan::RecordWay() const
{
    if (m_pRecord && !m_pRecord->Add(CInstallationRecord::Way, WayName(m_way)))
        WriteLog("Das Installationsprotokoll %s konnte nicht geschrieben werden.", m_pRecord->Path().GetString());
}

int CInstallationPlan::MakeDocumentsFolder(const CString& installDir) const
{
    const CString folder = installDir + "/" + kDocumentsFolder;
    if (m_way == Way::FirstRun) {
        // The first run's folders are the user's alone, like the database beside them.
        if (int code = CreateFolderPath(folder); code != 0)
            return code;
        errno = 0;
        return ::chmod(folder, 0700) == 0 ? 0 : LastErrorCode();
    }
    // Every user of the office makes customers' folders here, and they keep the office group.
    gid_t gid = 0;
    CString reason;
    const int code = GiveFolderToOfficeGroup(folder, "Der Ordner", m_pRecord, gid, reason);
    if (code != 0)
        WriteLog("%s", reason.GetString());
    return code;
}

int CInstallationPlan::WriteZelvarProfile(const CString& profileFile, const CString& dataSource, const CString& user,
                                          const CString& password)
{
    return CZelvarInstaller::WriteProfile(profileFile, dataSource, user, password);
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

namespace {

// Only the text counts: a name of this computer alone, or a loopback address written out.
bool NamesLoopback(const std::string& host)
{
    std::string name = host;
    for (char& ch : name)
        ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    while (!name.empty() && name.back() == '.')
        name.pop_back();
    const std::string suffix = ".localhost";
    if (name == "localhost" || name == "localhost.localdomain" || name == "ip6-localhost" || name == "ip6-loopback" ||
        (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0))
        return true;
    in_addr v4{};
    if (inet_pton(AF_INET, name.c_str(), &v4) == 1)
        return (ntohl(v4.s_addr) >> 24) == 127;
    in6_addr v6{};
    if (inet_pton(AF_INET6, name.c_str(), &v6) == 1)
        return IN6_IS_ADDR_LOOPBACK(&v6) || (IN6_IS_ADDR_V4MAPPED(&v6) && v6.s6_addr[12] == 127);
    return false;
}

bool IsAddress(const std::string& host)
{
    in_addr v4{};
    in6_addr v6{};
    return inet_pton(AF_INET, host.c_str(), &v4) == 1 || inet_pton(AF_INET6, host.c_str(), &v6) == 1;
}

}  // namespace

std::vector<std::string> CInstallationPlan::ResolveHost(const std::string& host)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0)
        return {};
    std::vector<std::string> addresses;
    for (const addrinfo* entry = found; entry; entry = entry->ai_next) {
        char text[INET6_ADDRSTRLEN] = {};
        const void* address = entry->ai_family == AF_INET
                                  ? static_cast<const void*>(&reinterpret_cast<const sockaddr_in*>(entry->ai_addr)->sin_addr)
                                  : static_cast<const void*>(&reinterpret_cast<const sockaddr_in6*>(entry->ai_addr)->sin6_addr);
        if ((entry->ai_family == AF_INET || entry->ai_family == AF_INET6) &&
            inet_ntop(entry->ai_family, address, text, sizeof text))
            addresses.emplace_back(text);
    }
    ::freeaddrinfo(found);
    return addresses;
}

bool CInstallationPlan::IsLoopbackHost(const CString& host, const HostResolver& resolve)
{
    if (NamesLoopback(host.Str()))
        return true;
    if (IsAddress(host.Str()) || !resolve)
        return false;
    const std::vector<std::string> addresses = resolve(host.Str());
    if (addresses.empty())
        return false;
    for (const std::string& address : addresses)
        if (!NamesLoopback(address))
            return false;
    return true;
}

CString CInstallationPlan::LoopbackHostWarning(const CString& host)
{
    return "Der Datenbankserver \"" + host + "\" ist dieser Rechner selbst: die Zugangsdatei führt dann nur diesen "
           "Rechner zur Datenbank des Büros, jeder andere Arbeitsplatz sucht sie bei sich. Geben Sie den Namen an, unter "
           "dem die Arbeitsplätze den Server erreichen (der Server muss dort auf Verbindungen warten).";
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
