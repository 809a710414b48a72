#include "setup/app/OfficeMaster.h"

#include "setup/app/FirstRunSetup.h"
#include "setup/app/InstallationRecord.h"
#include "setup/app/OfficeAccess.h"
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
#include "platform/WipeSecret.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

// The unity build joins this file with others: its helpers keep a namespace of their own.
namespace officemaster {
namespace {

using namespace office;

// The maintenance database every PostgreSQL server has; the administering role connects there first.
constexpr const char* kMaintenanceDatabase = "postgres";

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

// What an installation of this process replaced of an office on this computer, for its clean-up.
ReplacedOfficeState& KeptState()
{
    static ReplacedOfficeState kept;
    return kept;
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
        if (!CheckInfo(m_info, SchemaFolder(m_info), error) || !OfficeDataSourceFileUsable(error) ||
            !CheckAccessFile(error) || !ConnectAdmin(error) || !CheckServer(error)) {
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
                          MakeSchema(SchemaFolder(m_info), error) && WriteOnThisComputer(error);
        if (!made) {
            WriteLog("Fehler: %s", error.c_str());
            RemoveWhatWasMade(error);
            return false;
        }
        // Listed once everything stands: a run that failed lists nothing that it put back or took away.
        if (m_record) {
            m_record->Add(CInstallationRecord::File, OfficeAccessFilePath());
            m_record->Add(CInstallationRecord::DataSource, kOfficeMasterDataSource);
            m_record->Add(CInstallationRecord::Key, m_info.strRegistryKey);
        }
        WriteLog("Datenbank des Büros angelegt: %s", RemoteDatabaseText(m_info).c_str());
        return true;
    }

    // Hands the administering connection and what it made to the hold of this process (see
    // DropHeldOfficeMaster), and what it replaced on this computer to the clean-up's keeping.
    void Hold()
    {
        Held() = HeldMaster{std::move(m_ownAdmin), Database(), Role()};
        KeptState() = m_replaced;
    }

private:
    const std::string& Host() const { return m_info.strHost.Str(); }
    const std::string& Database() const { return m_info.strDatabase.Str(); }
    const std::string& Role() const { return m_info.strOfficeRole.Str(); }

    // An access file of another office is the only copy of its role's password beside the settings: it is
    // not replaced, and nothing is made.
    bool CheckAccessFile(std::string& error)
    {
        error = OtherOfficeAccessFile(OfficeAccessFilePath().Str(), Host(), m_info.nPort, Database());
        return error.empty();
    }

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
            error = "Die Datenbank \"" + Database() + "\" gibt es auf dem Server " + Host() + ":" +
                    std::to_string(m_info.nPort) + " schon. Sie bleibt, wie sie ist; es wurde nichts angelegt." + LostPasswordHelp();
            return false;
        }
        if (!Exists("SELECT 1 FROM pg_roles WHERE rolname = ?", Role(), exists, error))
            return false;
        if (exists) {
            error = "Die Rolle \"" + Role() + "\" gibt es auf dem Server " + Host() + ":" +
                    std::to_string(m_info.nPort) + " schon. Sie bleibt, wie sie ist; es wurde nichts angelegt." + LostPasswordHelp();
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
               "Datenbank \"" + Database() + "\" dem Büro übergeben, indem er der Rolle in psql ein neues Passwort "
               "gibt (das nur verschlüsselt zum Server geht, nie im Klartext in sein Protokoll):\n"
               "    \\password " + Role() + "\n"
               "das Setup auf dem Hauptrechner des Büros in dessen Einstellungen und eine neue Zugangsdatei "
               "schreibt:\n"
               "    setup --office-master --write-access-file --role-password\n"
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

    // The computer's part comes last, once the master stands: the access file, the data source and the
    // settings. What they replace is taken first, so that a failure among them puts it back.
    bool WriteOnThisComputer(std::string& error)
    {
        m_replaced.Take(m_info.strRegistryKey, OfficeAccessFilePath().Str());
        return SaveAccessFile(error) && WriteDataSource(error) && SaveSettings(error);
    }

    bool WriteDataSource(std::string& error)
    {
        if (!WriteOfficeDataSource(Access(), error))
            return false;
        WriteLog("Datenquelle %s eingetragen.", kOfficeMasterDataSource);
        return true;
    }

    bool SaveSettings(std::string& error)
    {
        if (!WriteOfficeSettings(Access(), m_info.strRegistryKey, m_record, error))
            return false;
        WriteLog("Einstellungen der Datenbank des Büros gespeichert.");
        return true;
    }

    bool SaveAccessFile(std::string& error)
    {
        const std::string path = OfficeAccessFilePath().Str();
        if (!WriteAccessFile(Access(), path, error))
            return false;
        WriteLog("Zugangsdatei für die Arbeitsplätze geschrieben: %s", path.c_str());
        return true;
    }

    // After a failure: what this run made on the server goes again, so that the next attempt finds a clean
    // server, and what it replaced on this computer is put back as it was. What cannot be is named in the
    // error; else the error says what is left as it was.
    void RemoveWhatWasMade(std::string& error)
    {
        std::vector<std::string> left;
        m_replaced.PutBack(left);
        const bool computerAsItWas = left.empty();
        DropMade(m_admin, m_databaseMade ? Database() : std::string(), m_roleMade ? Role() : std::string(), left);
        if (computerAsItWas)
            error += " Auf diesem Rechner sind die Datenquelle " + std::string(kOfficeMasterDataSource) +
                     ", die Zugangsdatei " + OfficeAccessFilePath().Str() +
                     " und die Einstellungen der Datenbank des Büros geblieben, wie sie waren.";
        if (left.empty()) {
            WriteLog("Was angelegt war, wurde wieder entfernt; was ersetzt war, ist wieder, wie es war.");
            return;
        }
        const std::string list = Listed(left);
        error += " Nicht entfernt oder zurückgestellt werden konnten: " + list + ".";
        WriteLog("Nicht entfernt oder zurückgestellt werden konnten: %s.", list.c_str());
    }

    const OfficeMasterInfo& m_info;
    CInstallationRecord* m_record;
    // The connection lives on the heap so that Hold can hand it on; m_admin is not used after that.
    std::unique_ptr<CPostgresServer> m_ownAdmin = std::make_unique<CPostgresServer>();
    CPostgresServer& m_admin = *m_ownAdmin;
    std::string* m_administratorPassword;
    std::string m_password;
    bool m_adminIsSuperuser = false;
    bool m_roleMade = false;
    bool m_databaseMade = false;
    ReplacedOfficeState m_replaced;
};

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
    // What stays on the server is reached only with the settings this run wrote: they are not put back.
    officemaster::KeptState() = {};
    return false;
}

void ReleaseHeldOfficeMaster()
{
    officemaster::Held() = {};
    officemaster::KeptState() = {};
}

void KeepOfficeStateForCleanup(const CString& registryKey, const CString& dataSource)
{
    officemaster::KeptState().Take(registryKey, {}, dataSource.Str());
}

bool PutBackOfficeStateKeptForCleanup(CString& error)
{
    const office::ReplacedOfficeState kept = officemaster::KeptState();
    officemaster::KeptState() = {};
    if (!kept.Taken())
        return true;
    std::vector<std::string> left;
    if (kept.PutBack(left)) {
        WriteLog("Zurückgestellt, wie es vor der Installation war: %s.", kept.Described().c_str());
        return true;
    }
    error = "Nicht zurückgestellt werden konnten: " + officemaster::Listed(left) + ".";
    WriteLog("%s", error.GetString());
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
    if (!office::IsValidHost(host) || number < 1 || number > 65535 || !CPostgresServer::IsPlainName(database) ||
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

