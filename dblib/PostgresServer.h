#pragma once
// CPostgresServer: a connection to a PostgreSQL server for administering it, which the database object
// (bound to a data source and to one database) cannot do: making roles and databases before a data
// source for them exists. Statements run in autocommit, as CREATE DATABASE needs, and go to the server as
// they are: names in them must be checked by the caller (IsPlainName), values bound as parameters where
// the statement allows it.

#include <string>
#include <vector>

class CPostgresServer {
public:
    CPostgresServer();
    ~CPostgresServer();
    CPostgresServer(const CPostgresServer&) = delete;
    CPostgresServer& operator=(const CPostgresServer&) = delete;

    // Connects through the driver without a data source. The password may hold any character; the
    // connect string that carries it is wiped after use. Host and database must hold no ";", "{" or "}",
    // the user no ";" and no "{" at its start. False with the driver's first diagnostic text in error.
    bool Connect(const std::string& host, int port, const std::string& database, const std::string& user,
                 const std::string& password, std::string& error);
    void Close();
    bool IsConnected() const { return m_connected; }

    // Runs one statement; false with the server's text in error.
    bool Execute(const std::string& sql, std::string& error);
    // Runs a query whose "?" are bound to the texts of parameters, and reads the columns of its first row
    // as texts (a NULL as the empty text) into row; found tells whether there was a row.
    bool QueryRow(const std::string& sql, const std::vector<std::string>& parameters, std::vector<std::string>& row,
                  bool& found, std::string& error);

    // Whether text is a name that goes into statements without quoting and means what it says: a lower-case
    // letter or "_", then lower-case letters, digits and "_", at most 63 bytes (longer names are cut by the
    // server), and not starting with "pg_" (the server keeps those roles for itself).
    static bool IsPlainName(const std::string& text);

    // The stored form of a password as the server keeps it for SCRAM-SHA-256 logins
    // ("SCRAM-SHA-256$4096:salt$StoredKey:ServerKey"), with a fresh salt. Passing this instead of the
    // password keeps the password itself out of the statement, and so out of the server's statement log.
    // For passwords of printable ASCII only (no normalisation is applied); empty otherwise.
    static std::string ScramVerifier(const std::string& password);

private:
    bool Diagnose(short type, void* handle, std::string& error);

    void* m_env = nullptr;
    void* m_dbc = nullptr;
    bool m_connected = false;
};
