/*
 * Decides what each way of installing writes, makes and records, from two tables whose rows name
 * the ways that take them. A plan is bound to one way: Settings and Find filter the tables by it,
 * and WriteSettings, RecordWay and MakeDocumentsFolder act on what is left, so a change for one
 * way is mostly a change of a row. The rest points Zelvar's profile at a database and finds out
 * whether a server name means this computer alone. Failures come back as codes, false or texts, or
 * are only logged where the installation can go on.
 */
#include "setup/app/InstallationPlan.h"

#include "setup/app/InstallationRecord.h"
#include "setup/app/SetupHelpers.h"
#include "setup/app/SetupLog.h"
#include "setup/app/ZelvarInstaller.h"

#include "dblib/StoredPassword.h"
#include "platform/PrivateProfile.h"
#include "platform/Registry.h"
#include "platform/RegularFile.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

// The record may be null; RecordWay then writes nothing.
CInstallationPlan::CInstallationPlan(Way way, CInstallationRecord* record) : m_way(way), m_pRecord(record) {}

const char* CInstallationPlan::WayName(Way way)
{
    // RecordWay stores this text, so the two office ways take the record's own constants instead
    // of a second spelling here.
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

namespace {

using Values = CInstallationPlan::SettingValues;
using Way = CInstallationPlan::Way;

// Each way is one bit, so a row's ways are joined with | and one way is taken out with & ~, as
// kRemoteWays does with the first run.
constexpr unsigned kInstallsKalvor = CInstallationPlan::WayBit(Way::Complete) | CInstallationPlan::WayBit(Way::FirstRun);
constexpr unsigned kEveryWay = kInstallsKalvor | CInstallationPlan::WayBit(Way::OfficeMaster) |
                               CInstallationPlan::WayBit(Way::JoinOffice);
constexpr unsigned kWizard = CInstallationPlan::WayBit(Way::Complete);
constexpr unsigned kRemoteWays = kEveryWay & ~CInstallationPlan::WayBit(Way::FirstRun);

// Fixed values for the table below, which asks a function for each value, even for a constant one.
CString NoText(const Values&) { return {}; }
int One(const Values&) { return 1; }
int Zero(const Values&) { return 0; }

// The setting of the pass-over hook for tests: section and name, empty when none.
std::string g_passOverSection;
std::string g_passOverName;

}  // namespace

// A row holds section, name, whether it is text, its ways, and the functions for text and for
// number. Exactly the function that fits the flag is set and the other is null; Settings calls it
// without a check, so a new row must keep to that. The order of the rows is the order of writing.
const std::vector<CInstallationPlan::SettingFact>& CInstallationPlan::SettingFacts()
{
    static const std::vector<SettingFact> facts = {
        {"Database", "Server", true, kEveryWay, [](const Values& v) { return v.dataSource; }, nullptr},
        {"Database", "User", true, kEveryWay, [](const Values& v) { return v.user; }, nullptr},
        {"Database", "Password", true, kEveryWay, [](const Values& v) { return v.storedPassword; }, nullptr},
        {"Common", "Version", true, kInstallsKalvor, [](const Values&) { return CString(kVersion); }, nullptr},
        {"Common", "InstallDir", true, kInstallsKalvor, [](const Values& v) { return v.installDir; }, nullptr},
        // The complete installation's database is the main one; the first run starts Kalvor on the
        // embedded database without asking.
        {"Common", "MainDb", false, kWizard, nullptr, One},
        {"Common", "AskMode", false, WayBit(Way::FirstRun), nullptr, One},
        {"Common", "FirstStart", false, kInstallsKalvor, nullptr, One},
        // MAPI\Profile stays empty: Kalvor then sends through the default mail account.
        {"MAPI", "Enable", false, kWizard, nullptr, [](const Values& v) { return v.mail; }},
        {"MAPI", "Password", true, kWizard, NoText, nullptr},
        {"MAPI", "Profile", true, kWizard, NoText, nullptr},
        {"Outlook", "CreateAppointment", false, kWizard, nullptr, [](const Values& v) { return v.outlook; }},
        {"Outlook", "MinutesBeforeReminding", false, kWizard, nullptr, [](const Values&) { return 5; }},
        {"Outlook", "SetReminder", false, kWizard, nullptr, Zero},
        {"Outlook", "ShowAppointment", false, kWizard, nullptr, Zero},
        {"Scan", "Program", true, kWizard, NoText, nullptr},
        {"Scan", "CopyPath", false, kWizard, nullptr, One},
        {"Remote", "Enable", false, kRemoteWays, nullptr, [](const Values& v) { return v.remoteEnable; }},
        {"Remote", "Server", true, kRemoteWays, [](const Values& v) { return v.remoteDatabase; }, nullptr},
        {"Remote", "RemoteDatabase", true, kRemoteWays, [](const Values& v) { return v.remoteDatabase; }, nullptr},
        {"Remote", "User", true, kRemoteWays, [](const Values& v) { return v.remoteUser; }, nullptr},
        {"Remote", "Password", true, kRemoteWays, [](const Values& v) { return v.remoteStoredPassword; }, nullptr},
    };
    return facts;
}

// Null for section means all sections. For OfficeMaster the result is the three Database values,
// and the five Remote ones only when values.remote is set.
std::vector<CInstallationPlan::Setting> CInstallationPlan::Settings(const SettingValues& values,
                                                                     const char* section) const
{
    std::vector<Setting> settings;
    for (const SettingFact& fact : SettingFacts()) {
        if (!Takes(fact) || (section && std::strcmp(section, fact.section) != 0))
            continue;
        // Without a remote database the whole section is left out, not written with Enable 0, so
        // Remote values already in the registry are not touched.
        if (std::strcmp(fact.section, "Remote") == 0 && !values.remote)
            continue;
        Setting setting{fact.section, fact.name, fact.text, {}, 0};
        if (fact.text)
            setting.string = fact.string(values);
        else
            setting.number = fact.number(values);
        settings.push_back(setting);
    }
    return settings;
}

// Stops at the first value that cannot be written and leaves errno set for the caller; the values
// before it stay written. That is why wrote can be true although the result is false.
bool CInstallationPlan::WriteSettings(CRegistry& registry, const SettingValues& values, const char* section,
                                      bool onlyMissing, bool* wrote) const
{
    if (wrote)
        *wrote = false;
    for (const Setting& setting : Settings(values, section)) {
        // With the hook unset both texts are empty, and no row has an empty section, so nothing is
        // passed over.
        if (setting.section == g_passOverSection && setting.name == g_passOverName)
            continue;
        // The value read is thrown away, only the error counts: a setting that can be read is kept
        // whatever it holds, and one that cannot be read is taken as missing and written.
        if (onlyMissing) {
            if (setting.text)
                registry.ReadString(setting.section, setting.name);
            else
                registry.ReadNumber(setting.section, setting.name);
            if (!registry.TakeError())
                continue;
        }
        // Cleared so that an errno left by an earlier call is not taken for the reason of this
        // write.
        errno = 0;
        if (setting.text)
            registry.WriteString(setting.section, setting.name, setting.string);
        else
            registry.WriteNumber(setting.section, setting.name, setting.number);
        if (registry.TakeError()) {
            // The registry can report an error without errno being set; EIO keeps the caller from
            // reading a failure as code 0.
            if (errno == 0)
                errno = EIO;
            return false;
        }
        if (wrote)
            *wrote = true;
    }
    return true;
}

// What detail means depends on the kind: the description of a data source, "office" or "user" for
// a folder, null otherwise. The mode counts for folders only. The two rows of the documents folder
// have no way in common, so Find meets at most one of them for a plan.
const std::vector<CInstallationPlan::Fact>& CInstallationPlan::Facts()
{
    using Kind = Fact::Kind;
    static const std::vector<Fact> facts = {
        {Kind::DataSource, kDataSource, kDataSourceDescription, 0, kEveryWay},
        {Kind::DataSource, kLetterDataSource, kLetterDataSourceDescription, 0, kInstallsKalvor},
        // Every user of the office makes customers' folders there, and they keep the office group; the
        // first run's folders are the user's alone, like the database beside them.
        {Kind::Folder, kDocumentsFolder, "office", 02770, kWizard},
        {Kind::Folder, kDocumentsFolder, "user", 0700, WayBit(Way::FirstRun)},
        // The office's commands point it at the office's database where Zelvar is installed.
        {Kind::ZelvarProfile, kZelvarProfile, nullptr, 0, kEveryWay},
        // The first run keeps its own record and has no uninstall.
        {Kind::RecordEntry, "way", nullptr, 0, kRemoteWays},
        // The wizard's own steps.
        {Kind::WayStep, "runtime packages", nullptr, 0, kWizard},
        {Kind::WayStep, "program files", nullptr, 0, kWizard},
        {Kind::WayStep, "shortcuts", nullptr, 0, kWizard},
        {Kind::WayStep, "uninstaller", nullptr, 0, kWizard},
    };
    return facts;
}

// Null means that this plan's way does not take the thing, which callers treat as nothing to do,
// not as an error. For kDocumentsFolder a Complete plan gets the row with 02770, FirstRun the one
// with 0700, and the office ways get null. The pointer leads into the static table and must not be
// freed.
const CInstallationPlan::Fact* CInstallationPlan::Find(Fact::Kind kind, const char* name) const
{
    for (const Fact& fact : Facts())
        if (fact.kind == kind && std::strcmp(fact.name, name) == 0 && Takes(fact))
            return &fact;
    return nullptr;
}

void CInstallationPlan::PassOverSettingForTest(const char* section, const char* name)
{
    // A null pointer must not be assigned to a std::string; here it becomes the empty text, so
    // passing null twice ends the hook. The hook holds for every plan in the process until then.
    g_passOverSection = section ? section : "";
    g_passOverName = name ? name : "";
}

std::vector<CInstallationPlan::Setting> CInstallationPlan::CommonSettings(const CString& installDir) const
{
    // The install directory is enough, because the other Common rows are constants; a row that
    // reads another value would need it filled in here too.
    SettingValues values;
    values.installDir = installDir;
    return Settings(values, "Common");
}

void CInstallationPlan::RecordWay() const
{
    // The null check has to come first, and Add runs only for a way that has the entry. A failed
    // write is logged and does not stop the installation.
    if (m_pRecord && Find(Fact::Kind::RecordEntry, "way") && !m_pRecord->Add(CInstallationRecord::Way, WayName(m_way)))
        WriteLog("Das Installationsprotokoll %s konnte nicht geschrieben werden.", m_pRecord->Path().GetString());
}

// Returns 0 when the folder is ready and also when this way has none, otherwise an error code.
int CInstallationPlan::MakeDocumentsFolder(const CString& installDir) const
{
    const Fact* fact = Find(Fact::Kind::Folder, kDocumentsFolder);
    if (!fact)
        return 0;
    const CString folder = installDir + "/" + kDocumentsFolder;
    if (std::strcmp(fact->detail, "user") == 0) {
        if (int code = CreateFolderPath(folder); code != 0)
            return code;
        // The mode is set explicitly, so the folder ends at 0700 even if it existed before with
        // wider rights. Only the last folder of the path is changed, not its parents.
        errno = 0;
        return ::chmod(folder, fact->mode) == 0 ? 0 : LastErrorCode();
    }
    // The office group's folders are made by one helper, with its mode.
    gid_t gid = 0;
    // Only the reason is used, for the log; the group id is not needed afterwards.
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

// True has two meanings that the caller tells apart by installed: Zelvar is not here and nothing
// was written, or its profile was written. On false, installed is true and error holds the text.
// The notice is filled only when something other than a regular file was replaced.
bool CInstallationPlan::PointZelvarAt(const CString& dataSource, const CString& user, const CString& password,
                                      bool& installed, std::string& error, std::string* notice) const
{
    installed = false;
    CRegistry registry(CRegistry::Texts::Unchanged);
    registry.SetKey(HKEY_LOCAL_MACHINE, CZelvarInstaller::SettingsKey());
    const CString folder = registry.ReadString("", "ProfilePath");
    // With an error code is_directory does not throw; a folder that cannot be examined counts as
    // not there.
    std::error_code ignored;
    if (registry.TakeError() || folder.IsEmpty() || !std::filesystem::is_directory(folder.Str(), ignored)) {
        WriteLog("Zelvar ist auf diesem Rechner nicht eingerichtet; sein Profil schreibt die Installation.");
        return true;
    }
    installed = true;
    const CString profile = folder + "/" + kZelvarProfile + ".ini";
    // Looks at what lies at the name before it is written, because afterwards the new profile lies
    // there and the notice could no longer be given. Nothing is read from it. The errno of the
    // opening is judged before close, which could change it.
    const int opened = OpenRegularFile(profile.Str(), O_RDONLY);
    const bool foreign = opened < 0 && errno != EISDIR && IsForeignFileError(errno);
    if (opened >= 0)
        ::close(opened);
    if (int code = WriteZelvarProfile(profile, dataSource, user, password); code != 0) {
        // What lies at the name is said with the administrator's command that takes it away; that command
        // ends the text, so that nothing is copied with it.
        error = "Zelvars Profil " + profile.Str() + " konnte nicht geschrieben werden: " +
                (IsForeignFileError(code) ? ForeignFileText(profile.Str(), code) : SystemErrorText(code).Str());
        WriteLog("%s", error.c_str());
        return false;
    }
    WriteLog("Zelvars Profil %s zeigt auf die Datenquelle %s.", profile.GetString(), dataSource.GetString());
    if (foreign) {
        const std::string said = "Zelvars Profil " + profile.Str() + " war keine gewöhnliche Datei (ein Verweis, eine "
                                 "Pipe oder ein zweiter Name einer anderen Datei) und wurde neu geschrieben, wie Setup "
                                 "es mitbringt, mit der Datenbank des Büros; nichts von dem, worauf es zeigte, wurde "
                                 "gelesen.";
        WriteLog("%s", said.c_str());
        if (notice)
            *notice = said;
    }
    return true;
}

namespace {

// Only the text counts: a name of this computer alone, or a loopback address written out.
bool NamesLoopback(const std::string& host)
{
    // Upper case and closing dots make no difference to a host name: "LOCALHOST." is compared as
    // "localhost". The cast to unsigned char is needed because tolower is undefined for negative
    // values.
    std::string name = host;
    for (char& ch : name)
        ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    while (!name.empty() && name.back() == '.')
        name.pop_back();
    // The dot belongs to the suffix, so "db.localhost" matches and "mylocalhost" does not; the
    // size check refuses ".localhost" with nothing before it.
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

// A failed lookup gives an empty list, which IsLoopbackHost takes as "not known to be loopback".
std::vector<std::string> CInstallationPlan::ResolveHost(const std::string& host)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    // One socket type is asked for, because otherwise getaddrinfo lists the same address once for
    // each type.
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
        // The family is checked before the pointer chosen above is used, since for any family but
        // these two it would not point at an address.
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
    // Works on a record loaded afresh, not on m_pRecord. If none can be loaded there is nothing to
    // take over, and that is not logged.
    CInstallationRecord record;
    if (!record.Load())
        return;
    if (record.TakeInOfficeWorkSetAside())
        WriteLog("Die Aufzeichnung der Datenbank des Büros gehört nun zu dieser Installation (%s).",
                 record.Path().GetString());
}
