// CPostgresServer: the administering connection and the server's stored password form.
#include "dblib/PostgresServer.h"

#include "dblib/DataSources.h"
#include "dblib/DriverFailureText.h"
#include "platform/WipeSecret.h"

#include <sodium.h>
#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <cstdint>

// The unity build joins this file with others: its helpers keep a namespace of their own.
namespace pgserver {
namespace {

using Digest = unsigned char[crypto_auth_hmacsha256_BYTES];

// Writes the HMAC-SHA-256 of data into out. It goes through the init/update/final calls because
// they take a key of any length, and ScramVerifier keys it with the raw password as well as with
// 32-byte digests.
void Hmac(const unsigned char* key, size_t keyLength, const unsigned char* data, size_t length, Digest out)
{
    crypto_auth_hmacsha256_state state;
    crypto_auth_hmacsha256_init(&state, key, keyLength);
    crypto_auth_hmacsha256_update(&state, data, length);
    crypto_auth_hmacsha256_final(&state, out);
    // The state is derived from the key, so it is wiped before the stack is reused.
    sodium_memzero(&state, sizeof state);
}

// The encoded length counts a terminating zero, which the resize cuts off again: 16 bytes need 25
// characters of room and give a text of 24.
std::string Base64(const unsigned char* data, size_t length)
{
    std::string text(sodium_base64_ENCODED_LEN(length, sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(text.data(), text.size(), data, length, sodium_base64_VARIANT_ORIGINAL);
    text.resize(text.find('\0'));
    return text;
}

}  // namespace
}  // namespace pgserver


CPostgresServer::CPostgresServer()
{
    // The ODBC version must be set on the environment before a connection handle can be allocated
    // from it. If the allocation fails, m_env stays null and Connect reports that.
    if (SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &m_env)))
        SQLSetEnvAttr(m_env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    else
        m_env = nullptr;
}

CPostgresServer::~CPostgresServer()
{
    // The connection handle has to go before the environment it was allocated from.
    Close();
    if (m_env)
        SQLFreeHandle(SQL_HANDLE_ENV, m_env);
}

// Puts the first diagnostic record of the handle into error, or a general text when there is none.
// The result is always false, so a caller can return it directly; type must match the kind of
// handle.
bool CPostgresServer::Diagnose(short type, void* handle, std::string& error)
{
    SQLCHAR state[6] = {0};
    SQLCHAR text[2048] = {0};
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    error = "Unbekannter Fehler";
    if (handle && SQL_SUCCEEDED(SQLGetDiagRec(type, handle, 1, state, &native, text, sizeof text, &length)))
        error = DriverFailureText(reinterpret_cast<const char*>(state), reinterpret_cast<const char*>(text));
    return false;
}

// An open connection is closed first, even when the new attempt then fails, so after false the
// object is disconnected.
bool CPostgresServer::Connect(const std::string& host, int port, const std::string& database,
                              const std::string& user, const std::string& password, std::string& error)
{
    Close();
    if (!m_env) {
        error = "Der ODBC-Treibermanager ist nicht verfügbar.";
        return false;
    }
    // The driver ends a value at the next ";" and keeps braces around it as part of the value.
    if (host.find_first_of(";{}") != std::string::npos || database.find_first_of(";{}") != std::string::npos ||
        user.find(';') != std::string::npos || (!user.empty() && user.front() == '{')) {
        error = "Server, Datenbank oder Benutzer enthalten unzulässige Zeichen.";
        return false;
    }
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, m_env, &m_dbc))) {
        // There is no connection handle to ask yet, so the reason is read from the environment.
        m_dbc = nullptr;
        return Diagnose(SQL_HANDLE_ENV, m_env, error);
    }
    // A server that does not answer must not hold the installation for minutes.
    SQLSetConnectAttr(m_dbc, SQL_ATTR_LOGIN_TIMEOUT, reinterpret_cast<SQLPOINTER>(10), 0);
    std::string connect = "DRIVER={";
    connect.append(kPostgresDriverName).append("};Servername=").append(host);
    connect.append(";Port=").append(std::to_string(port)).append(";Database=").append(database);
    connect.append(";UID=").append(user);
    std::string braced = BracedConnectValue(password);
    connect.append(";PWD=").append(braced);
    WipeSecret(braced);
    const SQLRETURN rc = SQLDriverConnect(m_dbc, nullptr, reinterpret_cast<SQLCHAR*>(connect.data()), SQL_NTS,
                                          nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
    // The text contains the password and is wiped as soon as the driver returns, whether or not
    // the login succeeded.
    WipeSecret(connect);
    m_connected = SQL_SUCCEEDED(rc);
    if (!m_connected) {
        // The diagnostic records belong to the handle and must be read before it is freed.
        Diagnose(SQL_HANDLE_DBC, m_dbc, error);
        SQLFreeHandle(SQL_HANDLE_DBC, m_dbc);
        m_dbc = nullptr;
    }
    return m_connected;
}

void CPostgresServer::Close()
{
    // ODBC refuses to free a handle that is still connected, hence the disconnect first. Resetting
    // both members makes a second call harmless.
    if (m_connected)
        SQLDisconnect(m_dbc);
    if (m_dbc)
        SQLFreeHandle(SQL_HANDLE_DBC, m_dbc);
    m_dbc = nullptr;
    m_connected = false;
}

// Runs a statement without parameters through QueryRow and drops whatever row it returns; an empty
// result still counts as success.
bool CPostgresServer::Execute(const std::string& sql, std::string& error)
{
    std::vector<std::string> row;
    bool found = false;
    return QueryRow(sql, {}, row, found, error);
}

// Returns the first row only, as text with NULL turned into an empty string. No row is not an
// error: the result is true and found is false.
bool CPostgresServer::QueryRow(const std::string& sql, const std::vector<std::string>& parameters,
                               std::vector<std::string>& row, bool& found, std::string& error)
{
    row.clear();
    found = false;
    if (!m_connected) {
        error = "Die Verbindung zum Datenbankserver ist nicht offen.";
        return false;
    }
    SQLHSTMT stmt = nullptr;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, m_dbc, &stmt)))
        return Diagnose(SQL_HANDLE_DBC, m_dbc, error);
    bool ok = true;
    // Sized once before binding, since the driver keeps pointers to the elements until the
    // statement runs and a reallocation would leave them dangling.
    std::vector<SQLLEN> lengths(parameters.size());
    for (size_t i = 0; ok && i < parameters.size(); ++i) {
        lengths[i] = static_cast<SQLLEN>(parameters[i].size());
        // ODBC counts parameters from 1. The extra 1 keeps the declared column size above zero for
        // an empty string.
        ok = SQL_SUCCEEDED(SQLBindParameter(stmt, static_cast<SQLUSMALLINT>(i + 1), SQL_PARAM_INPUT, SQL_C_CHAR,
                                           SQL_VARCHAR, parameters[i].size() + 1, 0,
                                           const_cast<char*>(parameters[i].c_str()), 0, &lengths[i]));
    }
    if (ok) {
        const SQLRETURN rc = SQLExecDirect(stmt, reinterpret_cast<SQLCHAR*>(const_cast<char*>(sql.c_str())), SQL_NTS);
        // An UPDATE or DELETE that touches no row reports SQL_NO_DATA, which is a success here.
        ok = SQL_SUCCEEDED(rc) || rc == SQL_NO_DATA;
    }
    SQLSMALLINT columns = 0;
    // Statements without a result set have zero columns and must not be fetched from.
    if (ok && SQL_SUCCEEDED(SQLNumResultCols(stmt, &columns)) && columns > 0) {
        const SQLRETURN fetched = SQLFetch(stmt);
        found = SQL_SUCCEEDED(fetched);
        ok = found || fetched == SQL_NO_DATA;
        for (SQLUSMALLINT c = 1; found && ok && c <= columns; ++c) {
            char buffer[1024] = {0};
            SQLLEN indicator = 0;
            ok = SQL_SUCCEEDED(SQLGetData(stmt, c, SQL_C_CHAR, buffer, sizeof buffer, &indicator));
            row.emplace_back(ok && indicator != SQL_NULL_DATA ? buffer : "");
        }
    }
    if (!ok)
        Diagnose(SQL_HANDLE_STMT, stmt, error);
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    return ok;
}

// Accepts 1 to 63 characters, PostgreSQL's limit for identifiers, from a-z, underscore and
// non-leading digits: "db_1" passes, "1db" and "Db" do not. The prefix "pg_" is reserved for the
// system.
bool CPostgresServer::IsPlainName(const std::string& text)
{
    if (text.empty() || text.size() > 63 || text.rfind("pg_", 0) == 0)
        return false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char ch = text[i];
        const bool letter = (ch >= 'a' && ch <= 'z') || ch == '_';
        const bool digit = ch >= '0' && ch <= '9';
        if (!letter && !(digit && i > 0))
            return false;
    }
    return true;
}

// Builds the text PostgreSQL stores for a SCRAM-SHA-256 login, so the server never needs the
// password itself. Empty when libsodium cannot start or the password has a character outside
// printable ASCII; within that range SCRAM's password normalisation changes nothing.
std::string CPostgresServer::ScramVerifier(const std::string& password)
{
    if (sodium_init() < 0)
        return {};
    for (char ch : password)
        if (ch < 0x20 || ch > 0x7E)
            return {};
    constexpr int kIterations = 4096;
    unsigned char salt[16];
    randombytes_buf(salt, sizeof salt);

    // SaltedPassword := PBKDF2-HMAC-SHA-256(password, salt, 4096), one block.
    const auto* key = reinterpret_cast<const unsigned char*>(password.data());
    // PBKDF2's first input is the salt followed by the block number 1 as four big-endian bytes.
    // One block gives the 32 bytes needed.
    unsigned char first[sizeof salt + 4];
    std::copy(salt, salt + sizeof salt, first);
    first[sizeof salt] = 0;
    first[sizeof salt + 1] = 0;
    first[sizeof salt + 2] = 0;
    first[sizeof salt + 3] = 1;
    pgserver::Digest u, salted;
    pgserver::Hmac(key, password.size(), first, sizeof first, u);
    std::copy(u, u + sizeof u, salted);
    // The first round is done above, so 4095 more make 4096. Each hashes the previous digest, and
    // salted collects the XOR of them all.
    for (int i = 1; i < kIterations; ++i) {
        pgserver::Digest next;
        pgserver::Hmac(key, password.size(), u, sizeof u, next);
        for (size_t b = 0; b < sizeof u; ++b) {
            u[b] = next[b];
            salted[b] ^= next[b];
        }
    }

    // Both texts are fixed by the SCRAM standard; any change would make every login fail.
    static const std::string clientText = "Client Key";
    static const std::string serverText = "Server Key";
    pgserver::Digest clientKey, serverKey;
    unsigned char storedKey[crypto_hash_sha256_BYTES];
    pgserver::Hmac(salted, sizeof salted, reinterpret_cast<const unsigned char*>(clientText.data()), clientText.size(), clientKey);
    // Only the hash of the client key is stored: the server can check a client's proof against it,
    // but the stored text does not reveal the key.
    crypto_hash_sha256(storedKey, clientKey, sizeof clientKey);
    pgserver::Hmac(salted, sizeof salted, reinterpret_cast<const unsigned char*>(serverText.data()), serverText.size(), serverKey);
    sodium_memzero(salted, sizeof salted);
    sodium_memzero(u, sizeof u);
    sodium_memzero(clientKey, sizeof clientKey);

    // The iteration count and salt are stored along because the client needs both to repeat the
    // derivation. The parts are 24, 44 and 44 Base64 characters, 133 in all with the prefix and
    // separators.
    return "SCRAM-SHA-256$" + std::to_string(kIterations) + ":" + pgserver::Base64(salt, sizeof salt) + "$" +
           pgserver::Base64(storedKey, sizeof storedKey) + ":" + pgserver::Base64(serverKey, sizeof serverKey);
}
