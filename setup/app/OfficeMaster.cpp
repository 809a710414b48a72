#include "setup/app/OfficeMaster.h"

#include "setup/app/FirstRunSetup.h"
#include "setup/app/InstallationPlan.h"
#include "setup/app/InstallationRecord.h"
#include "setup/app/SetupHelpers.h"
#include "setup/app/SetupLog.h"

#include "dblib/DataSources.h"
#include "dblib/PasswordHash.h"
#include "dblib/PostgresServer.h"
#include "dblib/SQLDatabase.h"
#include "dblib/SQLErrorInfo.h"
#include "dblib/SQLResultCodes.h"
#include "dblib/SchemaVersions.h"
#include "dblib/StoredPassword.h"
#include "platform/AtomicFile.h"
#include "platform/PrivateProfile.h"
#include "platform/Registry.h"
#include "platform/WipeSecret.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <termios.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

// The unity build joins this file with others: its helpers keep a namespace of their own.
namespace officemaster {
namespace {

// The maintenance database every PostgreSQL server has; the administering role connects there first.
constexpr const char* kMaintenanceDatabase = "postgres";

bool IsIpv6(const std::string& host)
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

// What a workstation needs to reach the master: the same on the master's computer, in the access file and
// on every workstation that joined with it.
struct OfficeAccess {
    std::string host;
    int port = 5432;
    std::string database;
    std::string role;
    std::string storedPassword; // dblib/StoredPassword's form
};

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
    if (CreatePostgresDataSource(kOfficeMasterDataSource, kOfficeMasterDataSourceDescription, access.host,
                                 std::to_string(access.port), access.database, access.role))
        return true;
    error = std::string("Die Datenquelle ") + kOfficeMasterDataSource + " konnte nicht eingetragen werden.";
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
    registry.WriteNumber("Remote", "Enable", 1);
    registry.WriteString("Remote", "Server", remote);
    registry.WriteString("Remote", "RemoteDatabase", remote);
    registry.WriteString("Remote", "User", access.role);
    registry.WriteString("Remote", "Password", access.storedPassword);
    registry.WriteString("Database", "Server", kOfficeMasterDataSource);
    registry.WriteString("Database", "User", access.role);
    registry.WriteString("Database", "Password", access.storedPassword);
    if (!registry.TakeError())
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
    const bool written = ReplaceFileAtomically(path, text).Ok(); // mode 0600: the file opens the database
    if (!written)
        error = "Die Zugangsdatei für die Arbeitsplätze " + path + " konnte nicht geschrieben werden.";
    return written;
}

// Whether the text is a whole stored form as EncodeStoredPassword writes it: digits only, a random number
// of five digits from 10000 to 32767 for each byte, and each mixed number that number with one byte's bits.
// A form cut off at a multiple of ten digits still decodes, to bytes nobody wrote: mixed numbers taken from
// the random half give values far above a byte.
bool IsIntactStoredPassword(const std::string& stored)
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

std::string SchemaFolder(const OfficeMasterInfo& info)
{
    if (!info.strSchemaFolder.IsEmpty())
        return info.strSchemaFolder.Str();
    if (const char* folder = std::getenv("KALVOR_SCHEMA"); folder && *folder)
        return folder;
    return g_strSourceFolder.Str() + "Kalvor/db";
}

const char* const kNameRule = "erlaubt sind Kleinbuchstaben, Ziffern und \"_\", am Anfang keine Ziffer, höchstens 63 "
                              "Zeichen; \"pg_\" am Anfang behält der Server sich vor.";

bool CheckInfo(const OfficeMasterInfo& info, const std::string& schemaFolder, std::string& error)
{
    if (!IsValidHost(info.strHost.Str())) {
        error = "Der Datenbankserver \"" + info.strHost.Str() + "\" ist kein gültiger Rechnername und keine Adresse.";
        return false;
    }
    if (info.nPort < 1 || info.nPort > 65535) {
        error = "Der Port des Datenbankservers muss eine Zahl von 1 bis 65535 sein.";
        return false;
    }
    const std::string& admin = info.strAdminRole.Str();
    bool adminValid = !admin.empty() && admin.find(';') == std::string::npos && admin.front() != '{';
    for (unsigned char ch : admin)
        adminValid = adminValid && ch >= 0x20 && ch != 0x7F;
    if (!adminValid) {
        error = "Der Name der verwaltenden Rolle \"" + admin + "\" ist ungültig.";
        return false;
    }
    if (!CPostgresServer::IsPlainName(info.strDatabase.Str())) {
        error = "Der Name der Datenbank \"" + info.strDatabase.Str() + "\" ist ungültig: " + kNameRule;
        return false;
    }
    if (!CPostgresServer::IsPlainName(info.strOfficeRole.Str())) {
        error = "Der Name der Rolle des Büros \"" + info.strOfficeRole.Str() + "\" ist ungültig: " + kNameRule;
        return false;
    }
    if (info.strRegistryKey.IsEmpty()) {
        error = "Der Schlüssel für die Einstellungen fehlt.";
        return false;
    }
    std::vector<SchemaScript> scripts;
    std::string reason;
    if (!ListVersionedScripts(schemaFolder, scripts, reason) || scripts.empty()) {
        error = "Im Ordner " + schemaFolder + " liegen keine Skripte der Datenbank." +
                (reason.empty() ? std::string() : " " + reason);
        return false;
    }
    return true;
}

// A data source that lives only while the schema is made: the database object connects through data
// sources, and the workstations' own data source is written only once the master is complete.
class TemporaryDataSource {
public:
    explicit TemporaryDataSource(const OfficeMasterInfo& info)
        : m_name("KALV_Setup_" + std::to_string(getpid()))
    {
        m_written = CreatePostgresDataSource(m_name, kOfficeMasterDataSourceDescription, info.strHost.Str(),
                                             std::to_string(info.nPort), info.strDatabase.Str(),
                                             info.strOfficeRole.Str());
    }
    ~TemporaryDataSource()
    {
        if (m_written)
            RemoveDataSource(m_name);
    }
    TemporaryDataSource(const TemporaryDataSource&) = delete;
    TemporaryDataSource& operator=(const TemporaryDataSource&) = delete;

    bool Written() const { return m_written; }
    const std::string& Name() const { return m_name; }

private:
    std::string m_name;
    bool m_written = false;
};

// Drops what a creation made, the database before its owner; what cannot be dropped is added to left.
void DropMade(CPostgresServer& admin, const std::string& database, const std::string& role, std::vector<std::string>& left)
{
    std::string reason;
    if (!database.empty() && !admin.Execute("DROP DATABASE IF EXISTS " + database + " WITH (FORCE)", reason))
        left.push_back("die Datenbank \"" + database + "\"");
    if (!role.empty() && !admin.Execute("DROP ROLE IF EXISTS " + role, reason))
        left.push_back("die Rolle \"" + role + "\"");
}

std::string Listed(const std::vector<std::string>& items)
{
    std::string list;
    for (const std::string& item : items)
        list += (list.empty() ? "" : ", ") + item;
    return list;
}

// The master an installation of this process made and may still take back, with the administering
// connection it was made through.
struct HeldMaster {
    std::unique_ptr<CPostgresServer> admin;
    std::string database;
    std::string role;
};

HeldMaster& Held()
{
    static HeldMaster held;
    return held;
}

// The steps of one creation, and the removal of what they made when a later one fails.
class MasterCreation {
public:
    MasterCreation(const OfficeMasterInfo& info, CInstallationRecord* record, std::string* administratorPassword)
        : m_info(info), m_record(record), m_administratorPassword(administratorPassword)
    {
    }
    ~MasterCreation() { WipeSecret(m_password); }

    // The entries, the administering role's login and rights, and that neither database nor office role
    // exist yet; nothing is made.
    bool Check(std::string& error)
    {
        if (!CheckInfo(m_info, SchemaFolder(m_info), error) || !ConnectAdmin(error) || !CheckServer(error)) {
            WriteLog("Abgelehnt: %s", error.c_str());
            return false;
        }
        return true;
    }

    bool Run(std::string& error)
    {
        WriteLog("Datenbank des Büros auf dem Server %s:%d anlegen...", m_info.strHost.GetString(), m_info.nPort);
        if (!Check(error))
            return false;
        const bool made = CreateRole(error) && CreateDatabase(error) && AddExtension(error) &&
                          MakeSchema(SchemaFolder(m_info), error) && SaveAccessFile(error) && WriteDataSource(error) &&
                          SaveSettings(error);
        if (!made) {
            WriteLog("Fehler: %s", error.c_str());
            RemoveWhatWasMade(error);
            return false;
        }
        WriteLog("Datenbank des Büros angelegt: %s", RemoteDatabaseText(m_info).c_str());
        return true;
    }

    // Hands the administering connection and what it made to the hold of this process (see
    // DropHeldOfficeMaster).
    void Hold()
    {
        Held() = HeldMaster{std::move(m_ownAdmin), Database(), Role()};
    }

private:
    const std::string& Host() const { return m_info.strHost.Str(); }
    const std::string& Database() const { return m_info.strDatabase.Str(); }
    const std::string& Role() const { return m_info.strOfficeRole.Str(); }

    bool ConnectAdmin(std::string& error)
    {
        std::string reason;
        if (m_admin.Connect(Host(), m_info.nPort, kMaintenanceDatabase, m_info.strAdminRole.Str(),
                            m_info.strAdminPassword.Str(), reason))
            return true;
        error = "Die Anmeldung als \"" + m_info.strAdminRole.Str() + "\" am Datenbankserver " + Host() + ":" +
                std::to_string(m_info.nPort) + " ist fehlgeschlagen: " + reason;
        return false;
    }

    bool Exists(const char* query, const std::string& name, bool& exists, std::string& error)
    {
        std::vector<std::string> row;
        std::string reason;
        if (m_admin.QueryRow(query, {name}, row, exists, reason))
            return true;
        error = "Der Datenbankserver kann nicht befragt werden: " + reason;
        return false;
    }

    // The administering role must be able to make both; an existing database or office role is not ours
    // to change.
    bool CheckServer(std::string& error)
    {
        std::vector<std::string> row;
        bool found = false;
        std::string reason;
        if (!m_admin.QueryRow("SELECT CASE WHEN rolsuper THEN 2 WHEN rolcreaterole AND rolcreatedb THEN 1 ELSE 0 END "
                              "FROM pg_roles WHERE rolname = current_user",
                              {}, row, found, reason)) {
            error = "Der Datenbankserver kann nicht befragt werden: " + reason;
            return false;
        }
        const std::string rights = found && !row.empty() ? row[0] : "0";
        if (rights == "0") {
            error = "Die Rolle \"" + m_info.strAdminRole.Str() +
                    "\" darf auf dem Datenbankserver keine Rollen und Datenbanken anlegen.";
            return false;
        }
        m_adminIsSuperuser = rights == "2";
        bool exists = false;
        if (!Exists("SELECT 1 FROM pg_database WHERE datname = ?", Database(), exists, error))
            return false;
        if (exists) {
            error = "Die Datenbank \"" + Database() + "\" gibt es auf dem Server " + Host() +
                    " schon. Sie bleibt, wie sie ist; es wurde nichts angelegt." + LostPasswordHelp();
            return false;
        }
        if (!Exists("SELECT 1 FROM pg_roles WHERE rolname = ?", Role(), exists, error))
            return false;
        if (exists) {
            error = "Die Rolle \"" + Role() + "\" gibt es auf dem Server " + Host() +
                    " schon. Sie bleibt, wie sie ist; es wurde nichts angelegt." + LostPasswordHelp();
            return false;
        }
        return true;
    }

    // An office whose access file and settings are gone has no password for its role any more: only the
    // server's administrator can reach its data then, and he is told how to hand it over or remove it.
    std::string LostPasswordHelp() const
    {
        return " Ist das Passwort der Rolle \"" + Role() + "\" verloren (keine Zugangsdatei " +
               OfficeAccessFilePath().Str() +
               " und keine Einstellungen mehr, die es kennen), so kann der Administrator des Datenbankservers die "
               "Datenbank \"" + Database() + "\" dem Büro übergeben, indem er der Rolle ein neues Passwort gibt:\n"
               "    ALTER ROLE " + Role() + " PASSWORD 'neues Passwort';\n"
               "oder Datenbank und Rolle mit allen Daten darin entfernen:\n"
               "    DROP DATABASE " + Database() + " WITH (FORCE);\n    DROP ROLE " + Role() + ";\n"
               "Danach kann die Datenbank des Büros neu angelegt werden.";
    }

    bool Failed(const std::string& what, const std::string& reason, std::string& error)
    {
        error = what + ": " + reason;
        return false;
    }

    bool CreateRole(std::string& error)
    {
        m_password = GenerateOneTimePassword() + GenerateOneTimePassword();
        std::string verifier = CPostgresServer::ScramVerifier(m_password);
        if (m_password.size() < 24 || verifier.empty()) {
            error = "Für die Rolle des Büros konnte kein Passwort erzeugt werden.";
            return false;
        }
        // The server gets the password's stored form only: the statement may reach the server's log.
        std::string reason;
        std::string statement = "CREATE ROLE " + Role() +
                                " LOGIN NOSUPERUSER NOCREATEDB NOCREATEROLE NOREPLICATION PASSWORD '" + verifier + "'";
        const bool created = m_admin.Execute(statement, reason);
        WipeSecret(statement);
        WipeSecret(verifier);
        if (!created)
            return Failed("Die Rolle \"" + Role() + "\" konnte nicht angelegt werden", reason, error);
        m_roleMade = true;
        WriteLog("Rolle %s angelegt.", Role().c_str());
        // Giving a database to another role needs membership in it, unless one is superuser.
        if (!m_adminIsSuperuser && !m_admin.Execute("GRANT " + Role() + " TO CURRENT_USER", reason))
            return Failed("Die Rolle \"" + Role() + "\" konnte nicht übertragen werden", reason, error);
        return true;
    }

    bool CreateDatabase(std::string& error)
    {
        std::string reason;
        // template0: a fresh database in UTF-8, without whatever the server's template1 holds.
        if (!m_admin.Execute("CREATE DATABASE " + Database() + " OWNER " + Role() +
                                 " TEMPLATE template0 ENCODING 'UTF8'",
                             reason))
            return Failed("Die Datenbank \"" + Database() + "\" konnte nicht angelegt werden", reason, error);
        m_databaseMade = true;
        WriteLog("Datenbank %s angelegt.", Database().c_str());
        return true;
    }

    // citext needs the administering role; the tables' text columns are of its type.
    bool AddExtension(std::string& error)
    {
        CPostgresServer master;
        std::string reason;
        if (!master.Connect(Host(), m_info.nPort, Database(), m_info.strAdminRole.Str(),
                            m_info.strAdminPassword.Str(), reason) ||
            !master.Execute("CREATE EXTENSION IF NOT EXISTS citext", reason))
            return Failed("Die Erweiterung citext konnte in der Datenbank \"" + Database() + "\" nicht angelegt werden",
                          reason, error);
        return true;
    }

    // The tables are made by the office role, which so owns them and can take later scripts itself.
    bool MakeSchema(const std::string& folder, std::string& error)
    {
        TemporaryDataSource source(m_info);
        if (!source.Written()) {
            error = "Die Datenquelle für den Aufbau der Datenbank konnte nicht eingetragen werden.";
            return false;
        }
        CSQLDatabase db;
        if (db.Connect(source.Name(), Role(), m_password) != kResultOk) {
            CSQLErrorInfo record;
            db.LoadDiagnostics(&record);
            return Failed("Die Rolle \"" + Role() + "\" kann sich an der neuen Datenbank nicht anmelden", record.text,
                          error);
        }
        SchemaUpgradeOptions options;
        options.target = kSchemaVersion;
        const SchemaUpgrade upgrade = UpgradeSchema(db, folder, options);
        if (!upgrade.Succeeded()) {
            db.Close();
            error = upgrade.Message();
            return false;
        }
        WriteLog("Datenbank auf die Version %d gebracht.", upgrade.after);
        const bool administrator =
            !m_administratorPassword || CreateOneTimeAdministrator(db, *m_administratorPassword, error);
        db.Close();
        if (administrator && m_administratorPassword)
            WriteLog("Der erste Administrator ist angelegt.");
        return administrator;
    }

    OfficeAccess Access() const
    {
        return {Host(), m_info.nPort, Database(), Role(), EncodeStoredPassword(m_password).Str()};
    }

    bool WriteDataSource(std::string& error)
    {
        if (!WriteOfficeDataSource(Access(), error))
            return false;
        m_dataSourceMade = true;
        if (m_record)
            m_record->Add(CInstallationRecord::DataSource, kOfficeMasterDataSource);
        WriteLog("Datenquelle %s eingetragen.", kOfficeMasterDataSource);
        return true;
    }

    bool SaveSettings(std::string& error)
    {
        if (!WriteOfficeSettings(Access(), m_info.strRegistryKey, m_record, error))
            return false;
        if (m_record)
            m_record->Add(CInstallationRecord::Key, m_info.strRegistryKey);
        WriteLog("Einstellungen der Datenbank des Büros gespeichert.");
        return true;
    }

    bool SaveAccessFile(std::string& error)
    {
        const std::string path = OfficeAccessFilePath().Str();
        if (!WriteAccessFile(Access(), path, error))
            return false;
        m_accessFileMade = true;
        if (m_record)
            m_record->Add(CInstallationRecord::File, CString(path));
        WriteLog("Zugangsdatei für die Arbeitsplätze geschrieben: %s", path.c_str());
        return true;
    }

    // After a failure: what this run made goes again, so that the next attempt finds a clean server. What
    // cannot be removed is named in the error.
    void RemoveWhatWasMade(std::string& error)
    {
        std::vector<std::string> left;
        std::error_code ignored;
        if (m_accessFileMade)
            std::filesystem::remove(OfficeAccessFilePath().Str(), ignored);
        if (m_dataSourceMade && !RemoveDataSource(kOfficeMasterDataSource))
            left.push_back(std::string("die Datenquelle ") + kOfficeMasterDataSource);
        DropMade(m_admin, m_databaseMade ? Database() : std::string(), m_roleMade ? Role() : std::string(), left);
        if (left.empty()) {
            WriteLog("Was angelegt war, wurde wieder entfernt.");
            return;
        }
        const std::string list = Listed(left);
        error += " Nicht entfernt werden konnten: " + list + ".";
        WriteLog("Nicht entfernt werden konnten: %s.", list.c_str());
    }

    const OfficeMasterInfo& m_info;
    CInstallationRecord* m_record;
    // The connection lives on the heap so that Hold can hand it on; m_admin is not used after that.
    std::unique_ptr<CPostgresServer> m_ownAdmin = std::make_unique<CPostgresServer>();
    CPostgresServer& m_admin = *m_ownAdmin;
    std::string* m_administratorPassword;
    std::string m_password;
    bool m_adminIsSuperuser = false;
    bool m_accessFileMade = false;
    bool m_roleMade = false;
    bool m_databaseMade = false;
    bool m_dataSourceMade = false;
};

// What both office commands do after their own work, as the installation plan has it: the record names
// the command, and Zelvar's profile on this computer takes the office role with its password from the
// settings just written, so that Zelvar logs in where Kalvor does. False with a German text in error.
bool FinishOfficeWay(CInstallationPlan::Way way, CInstallationRecord* record, const CString& registryKey,
                     std::string& note, std::string& error)
{
    const CInstallationPlan plan(way, record);
    plan.RecordWay();
    CRegistry registry;
    registry.SetKey(HKEY_LOCAL_MACHINE, registryKey);
    const CString user = registry.ReadString("Database", "User");
    CString password = DecodeStoredPassword(registry.ReadString("Database", "Password"));
    if (registry.TakeError()) {
        WipeSecret(password);
        error = "Die Einstellungen der Datenbank des Büros konnten nicht wieder gelesen werden.";
        return false;
    }
    bool installed = false;
    const bool pointed = plan.PointZelvarAt(kOfficeMasterDataSource, user, password, installed, error);
    WipeSecret(password);
    if (pointed && !installed)
        note = "Zelvar ist auf diesem Rechner noch nicht eingerichtet: die Installation von Kalvor richtet sein Profil "
               "für die Datenbank des Büros ein.";
    return pointed;
}

// `make run` keeps the settings in the user's own folder (kalvor-firstrun --env). There, as in the first
// run, what Setup puts below the system's folders goes below that folder and the office group is the
// user's own: the user who runs it joins without the system's group or folders.
bool TakeFirstRunFolder()
{
    const char* store = std::getenv("KALVOR_REGISTRY");
    if (!SetupRoot().IsEmpty() || !store || !*store)
        return false;
    const FirstRunPaths own = FirstRunPaths::ForUser();
    std::error_code ignored;
    if (!std::filesystem::equivalent(store, own.registryFile, ignored))
        return false;
    setenv("KALVOR_SETUP_ROOT", own.installDir.c_str(), 1);
    return true;
}

void PrintUsage()
{
    std::cerr << "Aufruf: setup --office-master --host RECHNER [--port PORT] --admin ROLLE [--replace-data-source]\n"
                 "                             [--this-computer-only]\n"
                 "Das Passwort der Rolle wird von der Standardeingabe gelesen.\n"
                 "       setup --join-office ZUGANGSDATEI [--replace-data-source]\n";
}

// An existing data source of the workstations' name is the computer's own database, perhaps: it is
// replaced only when the user says so, on a terminal, or the command line says so beforehand.
bool MayReplaceDataSource(bool replaceGiven)
{
    if (replaceGiven || !OfficeDataSourceExists())
        return true;
    const std::string where = GetDataSourceValue(kOfficeMasterDataSource, "Database");
    const std::string described =
        std::string("Die Datenquelle ") + kOfficeMasterDataSource + " gibt es auf diesem Rechner schon" +
        (where.empty() ? std::string() : " (Datenbank " + where + ")") + ".";
    if (isatty(STDIN_FILENO) == 0) {
        std::cerr << described << " Sie wird nur ersetzt, wenn Sie es bestätigen: rufen Sie Setup an einem "
                     "Terminal auf oder geben Sie --replace-data-source an. Es wurde nichts geändert.\n";
        return false;
    }
    std::cerr << described << "\nSoll sie durch die Datenbank des Büros ersetzt werden? Die Datenbank, auf die "
                 "sie bisher zeigt, bleibt, wie sie ist. (j/N): "
              << std::flush;
    std::string answer;
    std::getline(std::cin, answer);
    if (answer == "j" || answer == "J" || answer == "ja" || answer == "Ja")
        return true;
    std::cerr << "Es wurde nichts geändert.\n";
    return false;
}

// The access file carries the host as given: a loopback address leads every other computer to itself.
// Said before anything is made, and made so only when the user says so: on a terminal, or beforehand on
// the command line.
bool MayServeThisComputerOnly(const std::string& host, bool confirmed)
{
    if (confirmed || !IsLoopbackHost(CString(host)))
        return true;
    std::cerr << "Der Datenbankserver \"" << host << "\" ist dieser Rechner selbst: die Zugangsdatei "
              << OfficeAccessFilePath().Str()
              << " führt dann nur diesen Rechner zur Datenbank des Büros, jeder andere Arbeitsplatz sucht sie bei "
                 "sich. Geben Sie mit --host den Namen an, unter dem die Arbeitsplätze den Server erreichen (der "
                 "Server muss dort auf Verbindungen warten).\n";
    if (isatty(STDIN_FILENO) == 0) {
        std::cerr << "Soll die Datenbank des Büros nur diesem Rechner dienen, rufen Sie Setup an einem Terminal "
                     "auf oder geben Sie --this-computer-only an. Es wurde nichts geändert.\n";
        return false;
    }
    std::cerr << "Soll die Datenbank des Büros trotzdem nur für diesen Rechner eingerichtet werden? (j/N): "
              << std::flush;
    std::string answer;
    std::getline(std::cin, answer);
    if (answer == "j" || answer == "J" || answer == "ja" || answer == "Ja")
        return true;
    std::cerr << "Es wurde nichts geändert.\n";
    return false;
}

// One line of standard input; from a terminal without echo.
bool ReadPassword(const std::string& role, std::string& password)
{
    const bool terminal = isatty(STDIN_FILENO) != 0;
    termios saved{};
    bool quiet = false;
    if (terminal) {
        std::cerr << "Passwort der Rolle " << role << ": " << std::flush;
        if (tcgetattr(STDIN_FILENO, &saved) == 0) {
            termios noEcho = saved;
            noEcho.c_lflag &= ~static_cast<tcflag_t>(ECHO);
            quiet = tcsetattr(STDIN_FILENO, TCSAFLUSH, &noEcho) == 0;
        }
    }
    // Room enough that reading never moves the text and leaves a copy behind in freed memory.
    password.reserve(1024);
    const bool read = static_cast<bool>(std::getline(std::cin, password));
    if (quiet)
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
    if (terminal)
        std::cerr << "\n";
    if (!password.empty() && password.back() == '\r')
        password.pop_back();
    return read;
}

}  // namespace
}  // namespace officemaster

bool CreateOfficeMaster(const OfficeMasterInfo& info, CInstallationRecord* record, CString& error,
                        std::string* administratorPassword, bool holdForCleanup)
{
    std::string text;
    officemaster::MasterCreation creation(info, record, administratorPassword);
    const bool created = creation.Run(text);
    if (!created && administratorPassword) {
        WipeSecret(*administratorPassword);
        administratorPassword->clear();
    }
    error = text;
    if (created && holdForCleanup) {
        creation.Hold();
        // Should the installation stop for good, its removal later finds here what the server keeps.
        if (record)
            record->Add(CInstallationRecord::Server, OfficeServerRecordValue(info));
    }
    return created;
}

bool CheckOfficeMasterServer(const OfficeMasterInfo& info, CString& error)
{
    std::string text;
    officemaster::MasterCreation creation(info, nullptr, nullptr);
    const bool usable = creation.Check(text);
    error = text;
    return usable;
}

bool OfficeMasterHeld()
{
    return officemaster::Held().admin != nullptr;
}

bool DropHeldOfficeMaster(CString& error)
{
    officemaster::HeldMaster held = std::move(officemaster::Held());
    officemaster::Held() = {};
    if (!held.admin)
        return true;
    WriteLog("Datenbank %s und Rolle %s des Büros wieder entfernen...", held.database.c_str(), held.role.c_str());
    std::vector<std::string> left;
    officemaster::DropMade(*held.admin, held.database, held.role, left);
    if (left.empty()) {
        WriteLog("Datenbank und Rolle des Büros wurden entfernt.");
        return true;
    }
    error = "Auf dem Datenbankserver bleiben: " + officemaster::Listed(left) + ".";
    WriteLog("%s", error.GetString());
    return false;
}

void ReleaseHeldOfficeMaster()
{
    officemaster::Held() = {};
}

CString OfficeAccessFilePath()
{
    return CString(std::filesystem::path(CInstallationRecord::DefaultPath().Str()).parent_path() / "arbeitsplatz.ini");
}

bool IsLoopbackHost(const CString& host)
{
    std::string name = host.Str();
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

CString OfficeServerRecordValue(const OfficeMasterInfo& info)
{
    return CString(info.strHost.Str() + " " + std::to_string(info.nPort) + " " + info.strDatabase.Str() + " " +
                   info.strOfficeRole.Str() + " " + info.strAdminRole.Str());
}

bool ParseOfficeServerRecordValue(const CString& value, OfficeMasterInfo& info)
{
    std::istringstream fields(value.Str());
    std::string host, port, database, role, admin;
    if (!(fields >> host >> port >> database >> role) || !std::getline(fields >> std::ws, admin))
        return false;
    const bool digits = !port.empty() && port.size() <= 5 && port.find_first_not_of("0123456789") == std::string::npos;
    const int number = digits ? std::atoi(port.c_str()) : 0;
    if (!officemaster::IsValidHost(host) || number < 1 || number > 65535 || !CPostgresServer::IsPlainName(database) ||
        !CPostgresServer::IsPlainName(role) || admin.empty())
        return false;
    info.strHost = CString(host);
    info.nPort = number;
    info.strDatabase = CString(database);
    info.strOfficeRole = CString(role);
    info.strAdminRole = CString(admin);
    return true;
}

bool DropOfficeMaster(const OfficeMasterInfo& info, CString& error)
{
    CPostgresServer admin;
    std::string reason;
    if (!admin.Connect(info.strHost.Str(), info.nPort, officemaster::kMaintenanceDatabase, info.strAdminRole.Str(),
                       info.strAdminPassword.Str(), reason)) {
        error = "Die Anmeldung als \"" + info.strAdminRole.Str() + "\" am Datenbankserver " + info.strHost.Str() + ":" +
                std::to_string(info.nPort) + " ist fehlgeschlagen: " + reason;
        return false;
    }
    std::vector<std::string> left;
    officemaster::DropMade(admin, info.strDatabase.Str(), info.strOfficeRole.Str(), left);
    if (left.empty()) {
        WriteLog("Datenbank %s und Rolle %s des Büros wurden vom Server entfernt.", info.strDatabase.GetString(),
                 info.strOfficeRole.GetString());
        return true;
    }
    error = "Auf dem Datenbankserver bleiben: " + officemaster::Listed(left) + ".";
    return false;
}

bool OfficeDataSourceExists()
{
    for (const DataSourceInfo& source : ListDataSources())
        if (source.name == kOfficeMasterDataSource)
            return true;
    return false;
}

bool JoinOffice(const CString& accessFile, const CString& registryKey, CInstallationRecord* record, CString& error,
                const std::function<bool()>& mayReplaceDataSource)
{
    using namespace officemaster;
    OfficeAccess access;
    std::string text;
    if (!ReadAccessFile(accessFile.Str(), access, text)) {
        error = text;
        return false;
    }
    // The role must get in before anything of this computer changes: a wrong file or a server that is
    // down leaves the workstation as it was.
    std::string password = DecodeStoredPassword(CString(access.storedPassword)).Str();
    std::string reason;
    const bool reached = TestPostgresConnection(access.host, access.port, access.database, access.role, password, reason);
    WipeSecret(password);
    if (!reached) {
        error = "Die Datenbank des Büros " + RemoteDatabaseText(access.host, access.port, access.database) +
                " ist mit der Zugangsdatei nicht zu erreichen: " + reason;
        return false;
    }
    // Only a file that leads into the office is worth the question; a data source that leads there already
    // is the office's own and asks for none.
    if (mayReplaceDataSource && !IsOfficeDataSource(access) && !mayReplaceDataSource())
        return false;
    // Settings that cannot be given to the office group stop the join before the data source changes.
    if (CString reason; !PrepareMachineSettings(reason, record)) {
        error = reason;
        return false;
    }
    if (!WriteOfficeDataSource(access, text) || !WriteOfficeSettings(access, registryKey, record, text)) {
        error = text;
        return false;
    }
    if (record) {
        record->Add(CInstallationRecord::DataSource, kOfficeMasterDataSource);
        record->Add(CInstallationRecord::Key, registryKey);
    }
    std::string note;
    if (!FinishOfficeWay(CInstallationPlan::Way::JoinOffice, record, registryKey, note, text)) {
        error = text;
        return false;
    }
    if (!note.empty())
        WriteLog("%s", note.c_str());
    WriteLog("Arbeitsplatz mit der Datenbank des Büros %s verbunden.",
             RemoteDatabaseText(access.host, access.port, access.database).c_str());
    return true;
}

int RunJoinOfficeCommand(int argc, char** argv)
{
    CString accessFile;
    bool replace = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--join-office" && i + 1 < argc && accessFile.IsEmpty())
            accessFile = argv[++i];
        else if (arg == "--replace-data-source")
            replace = true;
        else {
            officemaster::PrintUsage();
            return 2;
        }
    }
    if (accessFile.IsEmpty()) {
        officemaster::PrintUsage();
        return 2;
    }
    // The user's own folder needs nobody in a group.
    const bool ownFolder = officemaster::TakeFirstRunFolder();
    OpenLog();
    CInstallationRecord record;
    const bool recordUsable = record.Load() || !std::filesystem::exists(record.Path().Str());
    CString error;
    const bool joined = JoinOffice(accessFile, OfficeMasterInfo().strRegistryKey, recordUsable ? &record : nullptr, error,
                                   [replace] { return officemaster::MayReplaceDataSource(replace); });
    CloseLog();
    if (!joined && error.IsEmpty())
        return 1; // the data source stays, as the user said
    if (!joined) {
        std::cerr << "Der Arbeitsplatz wurde nicht mit der Datenbank des Büros verbunden.\n" << error.Str() << "\n";
        return 1;
    }
    std::cout << "Der Arbeitsplatz ist mit der Datenbank des Büros verbunden: Kalvor arbeitet über die Datenquelle "
              << kOfficeMasterDataSource << ".\n";
    if (!ownFolder)
        std::cout << OfficeGroupNotice().Str() << "\n";
    return 0;
}

int RunOfficeMasterCommand(int argc, char** argv)
{
    OfficeMasterInfo info;
    bool portGiven = false;
    bool replace = false;
    bool thisComputerOnly = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--office-master")
            continue;
        if (arg == "--replace-data-source") {
            replace = true;
        } else if (arg == "--this-computer-only") {
            thisComputerOnly = true;
        } else if (arg == "--host" && hasValue) {
            info.strHost = argv[++i];
        } else if (arg == "--admin" && hasValue) {
            info.strAdminRole = argv[++i];
        } else if (arg == "--port" && hasValue && !portGiven) {
            const std::string port = argv[++i];
            const bool digits = !port.empty() && port.size() <= 5 && port.find_first_not_of("0123456789") == std::string::npos;
            info.nPort = digits ? std::atoi(port.c_str()) : 0;
            portGiven = true;
            if (info.nPort < 1 || info.nPort > 65535) {
                std::cerr << "Der Port muss eine Zahl von 1 bis 65535 sein.\n";
                return 2;
            }
        } else {
            officemaster::PrintUsage();
            return 2;
        }
    }
    if (info.strHost.IsEmpty() || info.strAdminRole.IsEmpty()) {
        officemaster::PrintUsage();
        return 2;
    }
    if (g_strSourceFolder.IsEmpty())
        g_strSourceFolder = GetExeFolder() + "/SourceFiles/";
    if (!officemaster::MayServeThisComputerOnly(info.strHost.Str(), thisComputerOnly) ||
        !officemaster::MayReplaceDataSource(replace))
        return 1;

    std::string password;
    if (!officemaster::ReadPassword(info.strAdminRole.Str(), password)) {
        std::cerr << "Das Passwort der Rolle " << info.strAdminRole.Str() << " konnte nicht gelesen werden.\n";
        return 2;
    }
    // A copy, not a move: a short text moved away leaves its bytes behind where a wipe no longer sees them.
    info.strAdminPassword = CString(password);
    WipeSecret(password);

    OpenLog();
    std::cout << "Die Datenbank des Büros wird auf dem Server " << info.strHost.Str() << ":" << info.nPort
              << " angelegt..." << std::endl;
    // An installation's record gets the data source and the key; a record that cannot be read is left
    // alone rather than replaced by one that lists only these.
    CInstallationRecord record;
    const bool recordUsable = record.Load() || !std::filesystem::exists(record.Path().Str());
    CString error;
    std::string administratorPassword;
    const bool created = CreateOfficeMaster(info, recordUsable ? &record : nullptr, error, &administratorPassword);
    WipeSecret(info.strAdminPassword);
    std::string note, zelvarError;
    const bool zelvar = created && officemaster::FinishOfficeWay(CInstallationPlan::Way::OfficeMaster,
                                                                 recordUsable ? &record : nullptr,
                                                                 info.strRegistryKey, note, zelvarError);
    CloseLog();
    if (!created) {
        std::cerr << "Die Datenbank des Büros wurde nicht angelegt.\n" << error.Str() << "\n";
        return 1;
    }
    std::cout << "Die Datenbank des Büros wurde angelegt: " << officemaster::RemoteDatabaseText(info)
              << "\nDie Arbeitsplätze erreichen sie über die Datenquelle " << kOfficeMasterDataSource
              << " mit der Rolle " << info.strOfficeRole.Str() << ".\n"
              << "Jeder weitere Arbeitsplatz wird mit der Zugangsdatei " << OfficeAccessFilePath().Str()
              << " verbunden (vertraulich: sie öffnet die Datenbank): dort als root\n"
                 "    setup --join-office ZUGANGSDATEI\n"
              << OfficeGroupNotice().Str() << "\n";
    PrintFirstLogin(std::cout, "Die Datenbank des Büros ist eingerichtet:", administratorPassword);
    WipeSecret(administratorPassword);
    if (!note.empty())
        std::cout << note << "\n";
    if (!zelvar) {
        // The master stands and its one-time password is out; only Zelvar's profile is missing.
        std::cerr << zelvarError << "\nZelvar erreicht die Datenbank des Büros erst, wenn sein Profil die Rolle "
                  << info.strOfficeRole.Str() << " nennt.\n";
        return 1;
    }
    return 0;
}
