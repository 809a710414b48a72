// The mail accounts in the machine store: written and listed in their order, found case-free, a name that
// cannot be a key refused, and a connection text that is not known read as the encrypted one.
#include "platform/MailAccounts.h"

#include "fixtures/PrivateWorld.h"

namespace {

// Both tests compare exact account counts, so each relies on the fixture giving it a machine store
// that holds no accounts yet.
class MailAccountsTest : public platformtest::PrivateWorldTest {};

TEST_F(MailAccountsTest, AccountsAreWrittenListedAndFound)
{
    CMailAccountStore store;
    SMailAccount office{"Büro", "smtp.makler.example", 0, MailConnection::StartTls, "makler", "buero@makler.example", ""};
    SMailAccount home{"Zuhause", "mail.example", 2525, MailConnection::None, "", "ich@mail.example", "/etc/ca.pem"};
    std::string error;
    ASSERT_TRUE(store.Save(office, error)) << error;
    ASSERT_TRUE(store.Save(home, error)) << error;
    office.server = "smtp2.makler.example"; // saved again: changed in place, its place kept
    ASSERT_TRUE(store.Save(office, error)) << error;

    std::vector<SMailAccount> accounts;
    ASSERT_TRUE(store.List(accounts, error)) << error;
    ASSERT_EQ(accounts.size(), 2u);
    EXPECT_EQ(accounts[0].name, "Büro");
    EXPECT_EQ(accounts[0].server, "smtp2.makler.example");
    // Port 0 was saved for this account, so the port follows from its connection: StartTls gives
    // 587. The other account keeps its own 2525.
    EXPECT_EQ(accounts[0].EffectivePort(), 587);
    EXPECT_EQ(accounts[1].port, 2525);
    EXPECT_EQ(accounts[1].connection, MailConnection::None);
    EXPECT_EQ(accounts[1].caFile, "/etc/ca.pem");

    SMailAccount found;
    ASSERT_TRUE(store.Find("zuhause", found, error)) << error;
    EXPECT_EQ(found.sender, "ich@mail.example");
    EXPECT_FALSE(store.Find("Filiale", found, error));
    EXPECT_EQ(error, "Das EMail-Konto \"Filiale\" ist nicht eingerichtet.");

    // The name becomes the last part of the account's key. A backslash would split it into two
    // levels, and an empty name would leave no key of its own.
    for (const char* bad : {"", "Büro\\Neben", "Zeile\nzwei"}) {
        EXPECT_FALSE(store.Save({bad, "smtp.example", 0, MailConnection::StartTls, "", "a@b.example", ""}, error)) << bad;
        EXPECT_FALSE(error.empty());
    }
    // The refused saves must have left nothing behind, so the count is still 2.
    ASSERT_TRUE(store.List(accounts, error));
    EXPECT_EQ(accounts.size(), 2u);
}

TEST_F(MailAccountsTest, AnUnknownConnectionReadsAsEncrypted)
{
    RegistryStore machine = RegistryStore::ForScope(RegistryScope::Machine);
    const std::string key = std::string(kMailAccountsKey) + "\\Alt";
    ASSERT_TRUE(machine.Write(key, "Verbindung", RegistryValue::String("SSL")).Ok());
    // The account key "Alt" gets a key below it with a value of its own. A listing that walked all
    // levels would count two accounts.
    ASSERT_TRUE(machine.Write(key + "\\Unterschlüssel", "Server", RegistryValue::String("x")).Ok());
    std::vector<SMailAccount> accounts;
    std::string error;
    ASSERT_TRUE(CMailAccountStore().List(accounts, error)) << error;
    ASSERT_EQ(accounts.size(), 1u) << "a deeper key is no account";
    // "SSL" alone is no known text, while "ssl/tls" is. The fallback is StartTls and not None, so
    // an unreadable setting never turns encryption off.
    EXPECT_EQ(accounts[0].connection, MailConnection::StartTls);
    EXPECT_EQ(ParseMailConnection("ssl/tls"), MailConnection::Tls);
    EXPECT_STREQ(MailConnectionText(MailConnection::None), "keine");
}

} // namespace
