#include "setup/app/OfficeAccess.h"

#include "setup/app/InstallationPlan.h"
#include "setup/app/InstallationRecord.h"
#include "setup/app/OfficeMaster.h"
#include "setup/app/SetupHelpers.h"

#include "dblib/DataSources.h"
#include "dblib/PostgresServer.h"
#include "dblib/StoredPassword.h"
#include "platform/AtomicFile.h"
#include "platform/PrivateProfile.h"
#include "platform/RegularFile.h"
#include "platform/Registry.h"
#include "platform/WipeSecret.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace office {

static bool IsIpv6(const std::string& host)
{
    return host.find(':') != std::string::npos;
}

// A host name or an address, nothing that could end a value of the data source file or a connect string.
bool IsValidHost(const std::string& host)
{
    if (host.empty() || host.size() > 253)
        return false;
    bool (*allowed)(char) = IsIpv6(host) ? IsIpv6AddressChar : IsHostNameChar;
    for (char ch : host)
        if (!allowed(ch))
            return false;
    return true;
}

// The Remote setting as Kalvor reads it: host[:port]/database, an IPv6 address in brackets.
std::string RemoteDatabaseText(const std::string& host, int port, const std::string& database)
{
    return (IsIpv6(host) ? "[" + host + "]" : host) + ":" + std::to_string(port) + "/" + database;
}

std::string RemoteDatabaseText(const OfficeMasterInfo& info)
{
    return RemoteDatabaseText(info.strHost.Str(), info.nPort, info.strDatabase.Str());
}

bool WriteOfficeDataSource(const OfficeAccess& access, std::string& error)
{
    errno = 0;
    if (CreatePostgresDataSource(kOfficeMasterDataSource, kOfficeMasterDataSourceDescription, access.host,
                                 std::to_string(access.port), access.database, access.role,
                                 SetupInUsersOwnFolder() ? DataSourceFile::SystemOrUser : DataSourceFile::System))
        return true;
    const int reason = errno;
    error = !SetupInUsersOwnFolder() && reason != 0
                ? SystemDataSourceFileFailure(kOfficeMasterDataSource, reason).Str()
                : std::string("Die Datenquelle ") + kOfficeMasterDataSource + " konnte nicht eingetragen werden.";
    return false;
}

bool OfficeDataSourceFileUsable(std::string& error)
{
    if (SystemDataSourceFileUsable(kOfficeMasterDataSource, error))
        return true;
    error += " Es wurde nichts geändert.";
    return false;
}

// The Remote settings name the master for the network mode; the Database settings make the data source
// with the office role and its stored password the database Kalvor starts on, so that nobody is asked for
// a password only the settings know.
bool WriteOfficeSettings(const OfficeAccess& access, const CString& key, CInstallationRecord* record,
                         std::string& error)
{
    // The clerks' programs read these settings: they belong to the office's group before they are written.
    if (CString reason; !PrepareMachineSettings(reason, record)) {
        error = reason.Str();
        return false;
    }
    const std::string remote = RemoteDatabaseText(access.host, access.port, access.database);
    CRegistry registry;
    registry.SetKey(HKEY_LOCAL_MACHINE, key);
    CInstallationPlan::SettingValues values;
    values.dataSource = kOfficeMasterDataSource;
    values.user = access.role;
    values.storedPassword = access.storedPassword;
    values.remote = true;
    values.remoteEnable = 1;
    values.remoteDatabase = CString(remote);
    values.remoteUser = access.role;
    values.remoteStoredPassword = access.storedPassword;
    // Both office commands write the same settings; the master's way stands for both.
    const bool written =
        CInstallationPlan(CInstallationPlan::Way::OfficeMaster).WriteSettings(registry, values, "Remote") &&
        CInstallationPlan(CInstallationPlan::Way::OfficeMaster).WriteSettings(registry, values, "Database");
    WipeSecret(values.storedPassword);
    WipeSecret(values.remoteStoredPassword);
    if (written)
        return true;
    error = "Die Einstellungen der Datenbank des Büros konnten nicht gespeichert werden.";
    if (!registry.GetStoreProblem().IsEmpty())
        error += " " + registry.GetStoreProblem().Str();
    return false;
}

constexpr const char* kAccessSection = "Buero";

bool WriteAccessFile(const OfficeAccess& access, const std::string& path, std::string& error)
{
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
    const std::string text = std::string("[") + kAccessSection + "]\nHost=" + access.host +
                             "\nPort=" + std::to_string(access.port) + "\nDatabase=" + access.database +
                             "\nUser=" + access.role + "\nPassword=" + access.storedPassword + "\n";
    const AtomicFileResult written = ReplaceFileAtomically(path, text); // mode 0600: the file opens the database
    if (!written.Ok())
        error = "Die Zugangsdatei für die Arbeitsplätze " + path + " konnte nicht geschrieben werden: " +
                written.message;
    return written.Ok();
}

// Whether the text is a whole stored form as EncodeStoredPassword writes it: digits only, a random number
// of five digits from 10000 to 32767 for each byte, and each mixed number that number with one byte's bits.
// A form cut off at a multiple of ten digits still decodes, to bytes nobody wrote: mixed numbers taken from
// the random half give values far above a byte.
static bool IsIntactStoredPassword(const std::string& stored)
{
    if (stored.empty() || stored.size() % 10 != 0 || stored.find_first_not_of("0123456789") != std::string::npos)
        return false;
    const size_t half = stored.size() / 2;
    for (size_t k = 0; k < half; k += 5) {
        const int random = std::atoi(stored.substr(k, 5).c_str());
        const int mixed = std::atoi(stored.substr(half + k, 5).c_str());
        if (random < 10000 || random > 32767 || (random ^ mixed) > 0xFF || (random ^ mixed) == 0)
            return false;
    }
    return true;
}

// The access file's values; false with a German text when one is missing or not of its kind.
bool ReadAccessFile(const std::string& path, OfficeAccess& access, std::string& error)
{
    std::error_code code;
    if (!std::filesystem::is_regular_file(path, code)) {
        error = "Die Zugangsdatei " + path + " gibt es nicht.";
        return false;
    }
    auto value = [&](const char* key) { return GetPrivateProfileString(kAccessSection, key, "", path).Str(); };
    access.host = value("Host");
    access.database = value("Database");
    access.role = value("User");
    access.storedPassword = value("Password");
    access.port = GetPrivateProfileInt(kAccessSection, "Port", 0, path);
    if (!IsValidHost(access.host) || access.port < 1 || access.port > 65535 ||
        !CPostgresServer::IsPlainName(access.database) || !CPostgresServer::IsPlainName(access.role)) {
        error = "Die Datei " + path + " ist keine vollständige Zugangsdatei der Datenbank des Büros.";
        return false;
    }
    if (!IsIntactStoredPassword(access.storedPassword)) {
        error = "Die Zugangsdatei " + path + " ist beschädigt: das Passwort der Rolle " + access.role +
                " darin ist unvollständig. Kopieren Sie die Zugangsdatei noch einmal vom Hauptrechner.";
        return false;
    }
    return true;
}

// Whether the computer's data source of the workstations' name leads to the office's database already.
bool IsOfficeDataSource(const OfficeAccess& access)
{
    return GetDataSourceValue(kOfficeMasterDataSource, "Servername") == access.host &&
           GetDataSourceValue(kOfficeMasterDataSource, "Port") == std::to_string(access.port) &&
           GetDataSourceValue(kOfficeMasterDataSource, "Database") == access.database;
}

namespace {

// A file's bytes and mode; none when there is no regular file.
std::optional<std::pair<std::string, unsigned>> FileNow(const std::string& path)
{
    // Only a regular file of its own: what a link leads to would be put back as this file's text.
    const int fd = path.empty() ? -1 : OpenRegularFile(path, O_RDONLY);
    if (fd < 0)
        return std::nullopt;
    std::string text;
    char buffer[4096];
    ssize_t got = 0;
    while ((got = ::read(fd, buffer, sizeof buffer)) > 0 || (got < 0 && errno == EINTR))
        if (got > 0)
            text.append(buffer, static_cast<size_t>(got));
    struct stat info {};
    const bool read = got == 0 && ::fstat(fd, &info) == 0;
    ::close(fd);
    if (!read)
        return std::nullopt;
    return std::make_pair(std::move(text), static_cast<unsigned>(info.st_mode & 07777));
}

bool SameDataSource(const DataSourceCopy& a, const DataSourceCopy& b)
{
    return a.inSystemFile == b.inSystemFile && a.inUserFile == b.inUserFile && a.systemEntries == b.systemEntries &&
           a.userEntries == b.userEntries;
}

}  // namespace

void ReplacedOfficeState::Take(const CString& registryKey, const std::string& accessFile, const std::string& dataSource)
{
    m_taken = true;
    m_dataSource = CopyDataSource(dataSource);
    m_accessFile = accessFile;
    m_accessText.reset();
    if (const auto file = FileNow(accessFile)) {
        m_accessText = file->first;
        m_accessMode = file->second;
    }
    m_sections.clear();
    m_registryKey = registryKey.Str();
    m_sectionsTaken = false;
    std::vector<Section> sections;
    // A store that cannot be read now is not written by the command either (it is never overwritten while
    // damaged); its sections are then left alone rather than put back as missing.
    if (!SectionsNow(sections))
        return;
    m_sections = std::move(sections);
    m_sectionsTaken = true;
}

bool ReplacedOfficeState::SectionsNow(std::vector<Section>& sections) const
{
    sections.clear();
    RegistryContent content;
    if (!RegistryStore::ForScope(RegistryScope::Machine).Load(content).Ok())
        return false;
    for (const char* name : {"Database", "Remote"}) {
        Section section;
        section.path = m_registryKey + "\\" + name;
        for (const RegistryContent::Key& key : content.Keys())
            if (strcasecmp(key.path.c_str(), section.path.c_str()) == 0) {
                section.present = true;
                section.values = key.values;
            }
        sections.push_back(std::move(section));
    }
    return true;
}

bool ReplacedOfficeState::SettingsAsTaken() const
{
    std::vector<Section> now;
    if (!SectionsNow(now) || now.size() != m_sections.size())
        return false;
    for (size_t i = 0; i < now.size(); ++i)
        if (now[i].present != m_sections[i].present || now[i].values != m_sections[i].values)
            return false;
    return true;
}

bool ReplacedOfficeState::AccessFileAsTaken() const
{
    const auto now = FileNow(m_accessFile);
    std::error_code code;
    if (!m_accessText)
        return !now && !std::filesystem::exists(std::filesystem::symlink_status(m_accessFile, code));
    return now && now->first == *m_accessText && now->second == m_accessMode;
}

// Each piece is put back only when it differs from what was taken, and is named as not put back only when it
// still differs afterwards: a piece the command never got to change is no failure of the put-back.
bool ReplacedOfficeState::PutBack(std::vector<std::string>& left) const
{
    if (!m_taken)
        return true;
    const size_t before = left.size();
    if (!SameDataSource(CopyDataSource(m_dataSource.name), m_dataSource) && !RestoreDataSource(m_dataSource) &&
        !SameDataSource(CopyDataSource(m_dataSource.name), m_dataSource))
        left.push_back("die Datenquelle " + m_dataSource.name);
    if (!m_accessFile.empty() && !AccessFileAsTaken()) {
        std::error_code code;
        if (m_accessText)
            ReplaceFileAtomically(m_accessFile, *m_accessText, {static_cast<mode_t>(m_accessMode)});
        else
            std::filesystem::remove(m_accessFile, code);
        if (!AccessFileAsTaken())
            left.push_back("die Zugangsdatei " + m_accessFile);
    }
    if (m_sectionsTaken && !SettingsAsTaken()) {
        const RegistryStore store = RegistryStore::ForScope(RegistryScope::Machine);
        for (const Section& section : m_sections) {
            store.DeleteKey(section.path);
            for (const auto& [name, value] : section.present ? section.values : decltype(section.values){})
                store.Write(section.path, name, value);
        }
        if (!SettingsAsTaken())
            left.push_back("die Einstellungen der Datenbank des Büros");
    }
    return left.size() == before;
}

std::string ReplacedOfficeState::Described() const
{
    std::string text = "die Datenquelle " + m_dataSource.name;
    if (!m_accessFile.empty())
        text += ", die Zugangsdatei " + m_accessFile;
    return text + " und die Einstellungen der Datenbank des Büros";
}

std::string ReplacedOfficeState::PutBackSaid() const
{
    std::vector<std::string> left;
    if (PutBack(left))
        return "Auf diesem Rechner sind " + Described() + " geblieben, wie sie waren.";
    std::string list;
    for (const std::string& item : left)
        list += (list.empty() ? "" : ", ") + item;
    return "Nicht zurückgestellt werden konnten: " + list + ".";
}

std::string OtherOfficeAccessFile(const std::string& path, const std::string& host, int port,
                                  const std::string& database)
{
    std::error_code code;
    if (!std::filesystem::exists(std::filesystem::symlink_status(path, code)))
        return {};
    // What is there is read only when it is a regular file of its own: never through a link to any file.
    if (const int fd = OpenRegularFile(path, O_RDONLY); fd >= 0) {
        ::close(fd);
    } else if (IsForeignFileError(errno)) {
        return ForeignFileText(path, errno, "sie wird nicht gelesen und nicht ersetzt, es wurde nichts angelegt");
    }
    OfficeAccess existing;
    std::string unreadable;
    const bool read = ReadAccessFile(path, existing, unreadable);
    if (read && existing.host == host && existing.port == port && existing.database == database)
        return {};
    const std::string kept = " Sie bleibt, wie sie ist; es wurde nichts angelegt. Neben den Einstellungen ist sie "
                             "der einzige Ort, der das Passwort der Rolle dieses Büros kennt. Soll dieser Rechner "
                             "trotzdem die Datenbank eines anderen Büros anlegen, so legen Sie die Zugangsdatei "
                             "zuvor an einen sicheren Ort, an dem das Büro sie wiederfindet, und rufen Setup "
                             "noch einmal auf.";
    if (!read)
        return "Auf diesem Rechner liegt schon die Datei " + path + ", die sich nicht als Zugangsdatei lesen lässt (" +
               unreadable + ")." + kept;
    return "Auf diesem Rechner liegt schon die Zugangsdatei " + path + " eines anderen Büros: Datenbank \"" +
           existing.database + "\" auf dem Server " + existing.host + ":" + std::to_string(existing.port) +
           ", Rolle \"" + existing.role + "\"." + kept;
}

}  // namespace office

CString OfficeAccessFilePath()
{
    return CString(std::filesystem::path(CInstallationRecord::DefaultPath().Str()).parent_path() / "arbeitsplatz.ini");
}


bool OfficeDataSourceExists()
{
    for (const DataSourceInfo& source : ListDataSources())
        if (source.name == kOfficeMasterDataSource)
            return true;
    return false;
}

