#include "dblib/DataSources.h"

#include "dblib/DriverFailureText.h"

#include <odbcinst.h>
#include <pwd.h>
#include <sql.h>
#include <sqlext.h>
#include <strings.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

// Exported by libodbcinst but declared only in a header that cannot be used outside its source
// tree. Returns the folder of the system files, $ODBCSYSINI when set. Only the result counts: after
// the first call it hands back a saved copy and leaves the buffer (4 KB: smaller ones have crashed
// it) untouched.
extern "C" char* odbcinst_system_file_path(char* buffer);

namespace {

using Attributes = std::vector<std::pair<const char*, CSQLString>>;

// The profile functions pick the file by this name and the configuration mode.
constexpr const char* kIniName = "odbc.ini";

bool HasControlBytes(const std::string& text)
{
    for (unsigned char ch : text)
        if (ch < 0x20 || ch == 0x7F)
            return true;
    return false;
}

bool IsValidName(const CSQLString& name)
{
    return !name.empty() && !HasControlBytes(name) && name.find_first_of(";[]=") == std::string::npos;
}

std::string SystemFile()
{
    char buffer[4096] = {0};
    const char* folder = odbcinst_system_file_path(buffer);
    return std::string(folder ? folder : "/etc") + "/" + kIniName;
}

// As the installer finds it: $ODBCINI, else .odbc.ini in the account's home folder ($HOME does not
// count).
std::string UserFile()
{
    if (const char* file = std::getenv("ODBCINI"); file && *file)
        return file;
    const passwd* account = getpwuid(geteuid());
    return std::string(account && account->pw_dir ? account->pw_dir : "") + "/.odbc.ini";
}

// The installer writes the system file only when it exists already.
bool SystemFileWritable()
{
    return access(SystemFile().c_str(), W_OK) == 0;
}

// Asking the installer for a section in system mode makes an empty system file where there is none; a file
// made so would take every later data source of the process, away from the user's file that a first run
// of `make run` reads.
bool SystemFileExists()
{
    std::error_code error;
    return std::filesystem::exists(SystemFile(), error);
}

bool UserFileExists()
{
    std::error_code error;
    return std::filesystem::exists(UserFile(), error);
}

// Sets the installer's configuration mode for one scope and puts the previous one back.
class ConfigModeScope {
public:
    explicit ConfigModeScope(UWORD mode)
    {
        if (!SQLGetConfigMode(&m_previous))
            m_previous = ODBC_BOTH_DSN;
        SQLSetConfigMode(mode);
    }
    ~ConfigModeScope() { SQLSetConfigMode(m_previous); }
    ConfigModeScope(const ConfigModeScope&) = delete;
    ConfigModeScope& operator=(const ConfigModeScope&) = delete;

private:
    UWORD m_previous = ODBC_BOTH_DSN;
};

// Whether the file of the current mode has a section of that name (compared without regard to
// case, as the installer does). Listing a section's entries bypasses the installer's read cache.
bool HasSection(const CSQLString& name)
{
    std::vector<char> entries(4096, '\0');
    SQLGetPrivateProfileString(name.c_str(), nullptr, "", entries.data(), static_cast<int>(entries.size()),
                               kIniName);
    return entries[0] != '\0';
}

// Deleting the section through the profile writer, not SQLRemoveDSNFromIni, also clears the
// installer's read cache, so the drivers of this process stop seeing the old attributes.
bool DeleteSection(const CSQLString& name)
{
    return SQLWritePrivateProfileString(name.c_str(), nullptr, nullptr, kIniName);
}

bool WriteDataSource(const CSQLString& name, const char* driver, const Attributes& attributes, DataSourceFile where)
{
    if (!IsValidName(name))
        return false;
    for (const auto& [key, value] : attributes)
        if (HasControlBytes(value))
            return false;

    if (where == DataSourceFile::System && !SystemFileWritable()) {
        // Made where it is missing, for root; a file that is there and refuses the write is not worked around.
        if (::geteuid() == 0 && !SystemFileExists())
            std::ofstream(SystemFile(), std::ios::app).flush();
        if (!SystemFileWritable())
            return false; // errno from access()
    }
    const bool system = SystemFileWritable();
    {
        ConfigModeScope mode(system ? ODBC_SYSTEM_DSN : ODBC_USER_DSN);
        // Replaces an entry of that name with all its old attributes.
        if (!SQLWriteDSNToIni(name.c_str(), driver))
            return false;
        for (const auto& [key, value] : attributes) {
            if (value.empty())
                continue;
            if (!SQLWritePrivateProfileString(name.c_str(), key, value.c_str(), kIniName)) {
                DeleteSection(name);
                return false;
            }
        }
    }
    // The driver manager looks in the user's file first: an old entry there would win.
    if (system && UserFileExists()) {
        ConfigModeScope mode(ODBC_USER_DSN);
        if (HasSection(name))
            DeleteSection(name);
    }
    return true;
}

// A connection handle of its own environment that frees both when it goes.
class OdbcConnection {
public:
    OdbcConnection()
    {
        if (SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &m_env))) {
            SQLSetEnvAttr(m_env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
            SQLAllocHandle(SQL_HANDLE_DBC, m_env, &m_dbc);
        }
    }
    ~OdbcConnection()
    {
        if (m_connected)
            SQLDisconnect(m_dbc);
        if (m_dbc)
            SQLFreeHandle(SQL_HANDLE_DBC, m_dbc);
        if (m_env)
            SQLFreeHandle(SQL_HANDLE_ENV, m_env);
    }
    OdbcConnection(const OdbcConnection&) = delete;
    OdbcConnection& operator=(const OdbcConnection&) = delete;

    // False with the driver's first diagnostic record in error.
    bool Connect(const std::string& connectString, std::string& error)
    {
        if (!m_dbc) {
            error = "Der ODBC-Treibermanager ist nicht verfügbar.";
            return false;
        }
        // A server that does not answer must not hold the window for minutes.
        SQLSetConnectAttr(m_dbc, SQL_ATTR_LOGIN_TIMEOUT, reinterpret_cast<SQLPOINTER>(10), 0);
        const SQLRETURN rc = SQLDriverConnect(m_dbc, nullptr,
                                              reinterpret_cast<SQLCHAR*>(const_cast<char*>(connectString.c_str())),
                                              SQL_NTS, nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
        m_connected = SQL_SUCCEEDED(rc);
        if (!m_connected) {
            SQLCHAR state[6] = {0};
            SQLCHAR text[1024] = {0};
            SQLINTEGER native = 0;
            SQLSMALLINT length = 0;
            error = "Unbekannter Fehler";
            if (SQL_SUCCEEDED(SQLGetDiagRec(SQL_HANDLE_DBC, m_dbc, 1, state, &native, text, sizeof text, &length)))
                error = DriverFailureText(reinterpret_cast<const char*>(state), reinterpret_cast<const char*>(text));
        }
        return m_connected;
    }

private:
    SQLHENV m_env = SQL_NULL_HENV;
    SQLHDBC m_dbc = SQL_NULL_HDBC;
    bool m_connected = false;
};

} // namespace

bool CreateAccessDataSource(const CSQLString& name, const CSQLString& description, const CSQLString& path,
                            const CSQLString& user, DataSourceFile where)
{
    // Empty values are left out.
    return WriteDataSource(name, kSqliteDriverName,
                           {{"Description", description},
                            {"Database", path},
                            {"Timeout", "5000"},
                            {"JournalMode", "WAL"},
                            {"SyncPragma", "NORMAL"},
                            {"UID", user}},
                           where);
}

bool CreatePostgresDataSource(const CSQLString& name, const CSQLString& description, const CSQLString& server,
                              const CSQLString& port, const CSQLString& database, const CSQLString& user,
                              DataSourceFile where)
{
    if (port.find_first_not_of("0123456789") != std::string::npos)
        return false;
    // The library writes dates as ISO text, and day-first texts ("31.12.2026") must parse too;
    // PostgreSQL's default month-first style would swap or refuse them.
    return WriteDataSource(name, kPostgresDriverName,
                           {{"Description", description},
                            {"Servername", server},
                            {"Port", port},
                            {"Database", database},
                            {"Username", user},
                            {"ConnSettings", "SET DateStyle='ISO, DMY'"}},
                           where);
}

std::string SystemDataSourceFile()
{
    return SystemFile();
}

bool RemoveDataSource(const CSQLString& name)
{
    if (!IsValidName(name))
        return false;
    bool removed = false;
    if (SystemFileWritable()) {
        ConfigModeScope mode(ODBC_SYSTEM_DSN);
        if (HasSection(name))
            removed = DeleteSection(name);
    }
    if (UserFileExists()) {
        ConfigModeScope mode(ODBC_USER_DSN);
        if (HasSection(name))
            removed = DeleteSection(name) || removed;
    }
    return removed;
}

namespace {

// The section's entries in the file of the current mode, in their order.
std::vector<std::pair<std::string, std::string>> SectionEntries(const CSQLString& name)
{
    std::vector<std::pair<std::string, std::string>> entries;
    std::vector<char> keys(8192, '\0');
    SQLGetPrivateProfileString(name.c_str(), nullptr, "", keys.data(), static_cast<int>(keys.size()), kIniName);
    for (const char* key = keys.data(); *key != '\0' && key < keys.data() + keys.size(); key += std::strlen(key) + 1) {
        std::vector<char> value(4096, '\0');
        SQLGetPrivateProfileString(name.c_str(), key, "", value.data(), static_cast<int>(value.size()), kIniName);
        entries.emplace_back(key, value.data());
    }
    return entries;
}

// Makes the section of the current mode's file hold entries and nothing else (no section when entries is
// empty and present is false).
bool PutSection(const CSQLString& name, bool present, const std::vector<std::pair<std::string, std::string>>& entries)
{
    if (HasSection(name) && !DeleteSection(name))
        return false;
    if (!present)
        return true;
    for (const auto& [key, value] : entries)
        if (!SQLWritePrivateProfileString(name.c_str(), key.c_str(), value.c_str(), kIniName))
            return false;
    return true;
}

} // namespace

DataSourceCopy CopyDataSource(const CSQLString& name)
{
    DataSourceCopy copy;
    copy.name = name;
    if (!IsValidName(name))
        return copy;
    if (SystemFileExists()) {
        ConfigModeScope mode(ODBC_SYSTEM_DSN);
        copy.systemEntries = SectionEntries(name);
        copy.inSystemFile = !copy.systemEntries.empty();
    }
    if (UserFileExists()) {
        ConfigModeScope mode(ODBC_USER_DSN);
        copy.userEntries = SectionEntries(name);
        copy.inUserFile = !copy.userEntries.empty();
    }
    return copy;
}

bool RestoreDataSource(const DataSourceCopy& copy)
{
    if (!IsValidName(copy.name))
        return false;
    bool restored = true;
    if (copy.inSystemFile || (SystemFileExists() && SystemFileWritable())) {
        ConfigModeScope mode(ODBC_SYSTEM_DSN);
        restored = PutSection(copy.name, copy.inSystemFile, copy.systemEntries);
    }
    if (copy.inUserFile || UserFileExists()) {
        ConfigModeScope mode(ODBC_USER_DSN);
        restored = PutSection(copy.name, copy.inUserFile, copy.userEntries) && restored;
    }
    return restored;
}

bool RemoveBlankUserDataSourceFile()
{
    const std::string file = UserFile();
    std::error_code error;
    if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(file, error)))
        return false;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line))
        if (line.find_first_not_of(" \t\r") != std::string::npos)
            return false;
    if (in.bad())
        return false;
    in.close();
    return std::filesystem::remove(file, error);
}

std::vector<DataSourceInfo> ListDataSources()
{
    std::vector<DataSourceInfo> sources;
    SQLHENV env = SQL_NULL_HENV;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env)))
        return sources;
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    SQLCHAR name[SQL_MAX_DSN_LENGTH + 1] = {0};
    SQLCHAR driver[256] = {0};
    SQLSMALLINT nameLength = 0;
    SQLSMALLINT driverLength = 0;
    for (SQLUSMALLINT direction = SQL_FETCH_FIRST;
         SQL_SUCCEEDED(SQLDataSources(env, direction, name, sizeof name, &nameLength, driver, sizeof driver,
                                      &driverLength));
         direction = SQL_FETCH_NEXT) {
        DataSourceInfo info{reinterpret_cast<const char*>(name), reinterpret_cast<const char*>(driver), {}};
        bool listed = false;
        for (const DataSourceInfo& earlier : sources)
            listed = listed || strcasecmp(earlier.name.c_str(), info.name.c_str()) == 0;
        if (!listed)
            sources.push_back(std::move(info));
    }
    SQLFreeHandle(SQL_HANDLE_ENV, env);

    // Looked up as a connect would: the user's file first, then the system's.
    ConfigModeScope mode(ODBC_BOTH_DSN);
    for (DataSourceInfo& info : sources) {
        for (const char* key : {"UID", "Username"}) {
            char value[256] = {0};
            SQLGetPrivateProfileString(info.name.c_str(), key, "", value, sizeof value, kIniName);
            if (value[0] != '\0') {
                info.user = value;
                break;
            }
        }
    }
    return sources;
}

std::string GetDataSourceValue(const std::string& name, const std::string& key)
{
    ConfigModeScope mode(ODBC_BOTH_DSN);
    char value[256] = {0};
    SQLGetPrivateProfileString(name.c_str(), key.c_str(), "", value, sizeof value, kIniName);
    return value;
}

bool TestPostgresConnection(const std::string& server, int port, const std::string& database,
                            const std::string& user, const std::string& password, std::string& reason)
{
    // The driver takes a user name up to the next ";" and keeps braces around it as part of the name.
    if (user.find(';') != std::string::npos || (!user.empty() && user.front() == '{')) {
        reason = "Ein Benutzername mit \";\" oder \"{\" am Anfang kann hier nicht geprüft werden.";
        return false;
    }
    std::string connect = "DRIVER={";
    connect.append(kPostgresDriverName).append("};Servername=").append(server);
    connect.append(";Port=").append(std::to_string(port)).append(";Database=").append(database);
    connect.append(";UID=").append(user).append(";PWD=").append(BracedConnectValue(password));
    OdbcConnection connection;
    return connection.Connect(connect, reason);
}

std::string BracedConnectValue(const std::string& value)
{
    std::string braced = "{";
    for (char ch : value) {
        braced += ch;
        if (ch == '}')
            braced += '}';
    }
    return braced + "}";
}

bool IsHostNameChar(char ch)
{
    return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '.' ||
           ch == '-' || ch == '_';
}

bool IsIpv6AddressChar(char ch)
{
    return (ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'f') || (ch >= 'A' && ch <= 'F') || ch == ':' || ch == '.';
}
