#pragma once
// The mail accounts of the installation, kept in the machine scope of the registry store, one key per
// account below kMailAccountsKey ("...\MAPI\Konten\<Name>") with the values Server, Port, Verbindung
// ("STARTTLS", "SSL/TLS" or "keine"), Benutzer, Absender and CA-Datei. The account's password is not kept
// here: it is the program setting MAPI\Password, sealed with the key file of MapiKeyFilePath.
//
// An account is what the mail windows call a profile: the settings name one (MAPI\Profile), and the
// first account written is the default one.

#include "platform/RegistryStore.h"

#include <string>
#include <vector>

inline constexpr const char* kMailAccountsKey = "software\\Quorvex\\Kalvor\\MAPI\\Konten";

enum class MailConnection {
    StartTls, // plain connection upgraded by STARTTLS before anything else is sent
    Tls,      // TLS from the first byte
    None      // no encryption; no login is ever sent over it
};

// The stored text of a connection, and back; an unknown text reads as StartTls (encrypted).
const char* MailConnectionText(MailConnection connection);
MailConnection ParseMailConnection(const std::string& text);

struct SMailAccount {
    std::string name;
    std::string server;
    int port = 0; // 0: the connection's usual port (587, 465, 25)
    MailConnection connection = MailConnection::StartTls;
    std::string user;   // empty: no login
    std::string sender; // the From address
    std::string caFile; // empty: the system's certificate store

    int EffectivePort() const;
};

class CMailAccountStore {
public:
    explicit CMailAccountStore(RegistryStore store = RegistryStore::ForScope(RegistryScope::Machine));

    // Every account in the order first written. False with the reason when the store cannot be read.
    bool List(std::vector<SMailAccount>& accounts, std::string& error) const;
    // The account of that name (case-free). False with the reason when there is none or the store
    // cannot be read.
    bool Find(const std::string& name, SMailAccount& account, std::string& error) const;
    // Writes every value of the account, creating it when new. False with the reason when the name cannot
    // be a key (empty, a backslash, a control character) or the store cannot be written.
    bool Save(const SMailAccount& account, std::string& error) const;

private:
    RegistryStore m_store;
};

// The installation's key for the mail password: "<machine store file>.key" (see platform/SecretBox).
std::string MapiKeyFilePath();
