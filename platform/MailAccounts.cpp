/*
 * Keeps mail accounts in a registry store, one key for each directly below kMailAccountsKey, whose
 * last part is the account's name. List loads the content afresh and turns the matching keys into
 * accounts, Find searches that list, and Save writes the values singly under the key.
 * MailConnectionText makes the text that is stored and ParseMailConnection reads it back, so a
 * changed spelling must be changed in both. Stored accounts would otherwise come back as STARTTLS.
 */
#include "platform/MailAccounts.h"

#include "platform/TextCase.h"

#include <utility>

namespace {

// The closing backslash keeps out keys whose names merely begin with the same text.
const std::string kPrefix = std::string(kMailAccountsKey) + "\\";

std::string KeyOf(const std::string& name)
{
    return kPrefix + name;
}

std::string Text(const RegistryContent& content, const std::string& key, const char* name)
{
    const RegistryValue* value = content.Find(key, name);
    // A missing value or one of another type reads as empty, so one odd value does not hide the
    // account.
    return value && value->type == RegistryValue::Type::String ? value->text : std::string();
}

bool IsKeyName(const std::string& name)
{
    if (name.empty())
        return false;
    // Unsigned, so that the bytes of umlauts in UTF-8 are not taken for control characters. A
    // backslash would make a deeper key, which List skips, and the saved account would not be
    // found again.
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7F || c == '\\')
            return false;
    return true;
}

} // namespace

const char* MailConnectionText(MailConnection connection)
{
    switch (connection) {
    case MailConnection::Tls:
        return "SSL/TLS";
    case MailConnection::None:
        return "keine";
    case MailConnection::StartTls:
        break;
    }
    return "STARTTLS";
}

MailConnection ParseMailConnection(const std::string& text)
{
    if (TextCase::EqualNoCase(text, "SSL/TLS"))
        return MailConnection::Tls;
    if (TextCase::EqualNoCase(text, "keine"))
        return MailConnection::None;
    // Empty or unknown text also ends here, so an unencrypted connection is chosen only where
    // "keine" is written.
    return MailConnection::StartTls;
}

int SMailAccount::EffectivePort() const
{
    // Zero means that no port was set: with SSL/TLS it gives 465, whereas a stored 2525 is used
    // with any connection.
    if (port > 0)
        return port;
    switch (connection) {
    case MailConnection::Tls:
        return 465;
    case MailConnection::None:
        return 25;
    case MailConnection::StartTls:
        break;
    }
    return 587;
}

CMailAccountStore::CMailAccountStore(RegistryStore store)
    : m_store(std::move(store))
{
}

bool CMailAccountStore::List(std::vector<SMailAccount>& accounts, std::string& error) const
{
    accounts.clear();
    RegistryContent content;
    const StoreResult read = m_store.Load(content);
    if (!read.Ok()) {
        error = read.message;
        return false;
    }
    for (const RegistryContent::Key& key : content.Keys()) {
        // The length test drops the accounts key itself, which has no name after the prefix.
        if (key.path.size() <= kPrefix.size() ||
            !TextCase::EqualNoCase(std::string_view(key.path).substr(0, kPrefix.size()), kPrefix))
            continue;
        const std::string name = key.path.substr(kPrefix.size());
        // A further backslash means a key below an account, not an account.
        if (name.find('\\') != std::string::npos)
            continue;
        SMailAccount account;
        account.name = name;
        account.server = Text(content, key.path, "Server");
        const RegistryValue* port = content.Find(key.path, "Port");
        // A number above 65535 is no TCP port; it is ignored like a missing one, and account.port
        // keeps its initial value.
        if (port && port->type == RegistryValue::Type::Number && port->number <= 65535)
            account.port = static_cast<int>(port->number);
        account.connection = ParseMailConnection(Text(content, key.path, "Verbindung"));
        account.user = Text(content, key.path, "Benutzer");
        account.sender = Text(content, key.path, "Absender");
        account.caFile = Text(content, key.path, "CA-Datei");
        accounts.push_back(std::move(account));
    }
    return true;
}

bool CMailAccountStore::Find(const std::string& name, SMailAccount& account, std::string& error) const
{
    std::vector<SMailAccount> accounts;
    if (!List(accounts, error))
        return false;
    for (SMailAccount& candidate : accounts) {
        // Names match in either case and the first match wins; account is left untouched when
        // there is none.
        if (TextCase::EqualNoCase(candidate.name, name)) {
            account = std::move(candidate);
            return true;
        }
    }
    error = "Das EMail-Konto \"" + name + "\" ist nicht eingerichtet.";
    return false;
}

bool CMailAccountStore::Save(const SMailAccount& account, std::string& error) const
{
    if (!IsKeyName(account.name)) {
        error = "Der Name des EMail-Kontos darf nicht leer sein und keinen Backslash enthalten.";
        return false;
    }
    const std::string key = KeyOf(account.name);
    // A negative port is stored as 0, since the cast alone would turn -1 into 4294967295. Read
    // back, 0 makes EffectivePort choose the connection's usual port.
    const std::pair<const char*, RegistryValue> values[] = {
        {"Server", RegistryValue::String(account.server)},
        {"Port", RegistryValue::Number(static_cast<std::uint32_t>(account.port < 0 ? 0 : account.port))},
        {"Verbindung", RegistryValue::String(MailConnectionText(account.connection))},
        {"Benutzer", RegistryValue::String(account.user)},
        {"Absender", RegistryValue::String(account.sender)},
        {"CA-Datei", RegistryValue::String(account.caFile)},
    };
    for (const auto& [name, value] : values) {
        // Each value is a write of its own; the first refusal ends the loop and the remaining
        // values are not tried.
        const StoreResult written = m_store.Write(key, name, value);
        if (!written.Ok()) {
            error = written.message;
            return false;
        }
    }
    return true;
}

std::string MapiKeyFilePath()
{
    // The ending is added to the full file name, not put in place of its extension: "x.reg" would
    // give "x.reg.key".
    return RegistryStore::DefaultFile(RegistryScope::Machine).string() + ".key";
}
