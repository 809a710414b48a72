// The machine settings belong to the office's group: Setup's step gives their folder the group with
// set-group-id (2770) and the store and its lock file the group with mode 0660, also an older
// installation's that only root could read; a clerk in the group reads Kalvor's settings and writes one,
// and the files stay root's and the group's with their modes, so that his colleague starts after him; an
// account outside the group, or one that the store's mode shuts out, is told so with the administrator's
// step. The accounts are made for the test (root only), in a group of the test's own name.
#include "setup/app/SetupHelpers.h"

#include "FakeTools.h"
#include "fixtures/OfficeAccounts.h"
#include "platform/MailAccounts.h"
#include "platform/Registry.h"
#include "platform/RegistryStore.h"

#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

constexpr const char* kKalvorKey = "software\\Quorvex\\Kalvor";

// Owner, group and mode, so that a mismatch shows all three.
std::string Owned(const fs::path& path)
{
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0)
        return "<fehlt>";
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
    return std::to_string(st.st_uid) + ":" + std::to_string(st.st_gid) + " " + mode;
}

std::string Expected(uid_t uid, gid_t gid, const char* mode)
{
    return std::to_string(uid) + ":" + std::to_string(gid) + " " + mode;
}

class MachineSettingsTest : public setuptest::FakeToolsTest {
protected:
    void SetUp() override
    {
        FakeToolsTest::SetUp();
        store = folder / "etc" / "kalvor" / "registry";
        lock = fs::path(store.string() + ".lock");
        setenv("KALVOR_REGISTRY", store.c_str(), 1);
    }

    void TearDown() override
    {
        unsetenv("KALVOR_OFFICE_GROUP");
        FakeToolsTest::TearDown();
    }

    fs::path store;
    fs::path lock;
};

TEST_F(MachineSettingsTest, TheStoreIsTheOfficeGroupsAndStaysSoWhenAClerkWritesIt)
{
    kvtest::OfficeAccounts office;
    if (!office.Ready())
        GTEST_SKIP() << office.Reason();
    setenv("KALVOR_OFFICE_GROUP", office.group.c_str(), 1);
    store = office.reachable / "etc" / "kalvor" / "registry";
    lock = fs::path(store.string() + ".lock");
    setenv("KALVOR_REGISTRY", store.c_str(), 1);

    // The store as an earlier Setup left it: root's alone.
    {
        CRegistry registry;
        registry.SetKey(HKEY_LOCAL_MACHINE, kKalvorKey);
        registry.WriteString("Database", "Server", "KALV_Database");
        registry.WriteNumber("Common", "AskMode", 1);
        ASSERT_EQ(registry.TakeError(), 0) << registry.GetStoreProblem().Str();
    }
    ASSERT_EQ(Owned(store.parent_path()), Expected(0, 0, "0770"));
    // The mail password's key as root's mail settings made it there.
    const fs::path key = MapiKeyFilePath();
    platformtest::WriteText(key, std::string(32, 'k'));
    ASSERT_EQ(::chmod(key.c_str(), 0640), 0);
    ASSERT_EQ(Owned(key), Expected(0, 0, "0640"));

    CString error;
    ASSERT_TRUE(PrepareMachineSettings(error)) << error.Str();
    EXPECT_EQ(Owned(store.parent_path()), Expected(0, office.gid, "2770"));
    EXPECT_EQ(Owned(store), Expected(0, office.gid, "0660"));
    EXPECT_EQ(Owned(lock), Expected(0, office.gid, "0660"));
    EXPECT_EQ(Owned(key), Expected(0, office.gid, "0640")) << "clerks read the key, nobody but root writes it";
    EXPECT_EQ(office.RunAs(office.clerk, [&] { return platformtest::ReadText(key); }), std::string(32, 'k'));

    // The clerk reads Kalvor's settings and saves one, as Kalvor's start does.
    const std::string clerkSaw = office.RunAs(office.clerk, [] {
        CRegistry registry;
        registry.SetKey(HKEY_LOCAL_MACHINE, kKalvorKey);
        const CString server = registry.ReadString("Database", "Server");
        registry.WriteNumber("Common", "AskMode", 0);
        return server.Str() + (registry.TakeError() ? " Fehler: " + registry.GetStoreProblem().Str() : " gespeichert");
    });
    EXPECT_EQ(clerkSaw, "KALV_Database gespeichert");
    EXPECT_EQ(Owned(store), Expected(0, office.gid, "0660")) << "the store stays what Setup made it";
    EXPECT_EQ(Owned(store.parent_path()), Expected(0, office.gid, "2770"));
    EXPECT_EQ(Owned(lock), Expected(0, office.gid, "0660"));
    RegistryValue value;
    ASSERT_TRUE(RegistryStore::ForScope(RegistryScope::Machine).Read("software\\Quorvex\\Kalvor\\Common", "AskMode", value).Ok());
    EXPECT_EQ(value, RegistryValue::Number(0));

    // The colleague starts after him, and what he saves leaves the store as it was too.
    EXPECT_EQ(office.RunAs(office.colleague, [] {
        CRegistry registry;
        registry.SetKey(HKEY_LOCAL_MACHINE, kKalvorKey);
        const CString server = registry.ReadString("Database", "Server");
        const int askMode = registry.ReadNumber("Common", "AskMode");
        registry.WriteString("Common", "LastUser", "kollege");
        return server.Str() + " " + std::to_string(askMode) +
               (registry.TakeError() ? " Fehler: " + registry.GetStoreProblem().Str() : " gespeichert");
    }), "KALV_Database 0 gespeichert");
    EXPECT_EQ(Owned(store), Expected(0, office.gid, "0660"));

    // The next Setup finds it as it should be, and gives a store that an earlier program version left to
    // the clerk who wrote it last back to root.
    ASSERT_TRUE(PrepareMachineSettings(error)) << error.Str();
    EXPECT_EQ(Owned(store), Expected(0, office.gid, "0660"));
    const struct passwd* clerk = ::getpwnam(office.clerk.c_str());
    ASSERT_NE(clerk, nullptr);
    ASSERT_EQ(::chown(store.c_str(), clerk->pw_uid, office.gid), 0);
    ASSERT_TRUE(PrepareMachineSettings(error)) << error.Str();
    EXPECT_EQ(Owned(store), Expected(0, office.gid, "0660"));

    // A store that the group may not read, or not write, is told as such, with the administrator's command
    // that gives it back to the office; nothing asks for a line of the file to be repaired.
    const std::string mend = "chown root:" + office.group + " " + store.string() + " && chmod 660 " + store.string();
    const auto colleagueStarts = [] {
        CRegistry registry;
        registry.SetKey(HKEY_LOCAL_MACHINE, kKalvorKey);
        registry.ReadString("Database", "Server");
        const int starts = registry.ReadNumber("Common", "Starts");
        if (!registry.IsStoreRefused())
            registry.WriteNumber("Common", "Starts", registry.TakeError() ? 1 : starts + 1);
        return std::string(registry.IsStoreRefused() ? "abgewiesen: " : "nicht abgewiesen: ") +
               registry.GetStoreProblem().Str();
    };
    for (const auto& [mode, what] : {std::pair<mode_t, const char*>{0600, "lesen"}, {0640, "ändern"}}) {
        ASSERT_EQ(::chmod(store.c_str(), mode), 0);
        const std::string before = platformtest::ReadText(store);
        EXPECT_EQ(office.RunAs(office.colleague, colleagueStarts),
                  "abgewiesen: Ihr Benutzerkonto „" + office.colleague + "“ darf die Einstellungen dieses Computers ('" +
                      store.string() + "') nicht " + what + ": Zugriff verweigert. Der Systemverwalter gibt sie der " +
                      "Gruppe „" + office.group + "“ zurück mit dem Befehl: " + mend)
            << what;
        EXPECT_EQ(platformtest::ReadText(store), before) << what;
        EXPECT_EQ(std::system(mend.c_str()), 0);
        EXPECT_EQ(Owned(store), Expected(0, office.gid, "0660"));
        EXPECT_EQ(office.RunAs(office.colleague, colleagueStarts), "nicht abgewiesen: ") << what;
    }

    // An account outside the group learns what is missing, not only that access is denied.
    const std::string outsiderSaw = office.RunAs(office.outsider, [] {
        CRegistry registry;
        registry.SetKey(HKEY_LOCAL_MACHINE, kKalvorKey);
        registry.ReadString("Database", "Server");
        return std::string(registry.IsStoreRefused() ? "abgewiesen: " : "nicht abgewiesen: ") +
               registry.GetStoreProblem().Str();
    });
    EXPECT_EQ(outsiderSaw, "abgewiesen: Ihr Benutzerkonto „" + office.outsider + "“ ist nicht Mitglied der Gruppe „" +
                               office.group + "“, der die Einstellungen dieses Computers ('" + store.string() +
                               "') gehören. Der Systemverwalter muss das Konto in diese Gruppe aufnehmen (adduser " +
                               office.outsider + " " + office.group + "); danach melden Sie sich neu an.");
}

TEST_F(MachineSettingsTest, AFolderOfTheSystemIsNeverHandedToTheOffice)
{
    setenv("KALVOR_REGISTRY", "/etc/registry", 1);
    CString error;
    EXPECT_FALSE(PrepareMachineSettings(error));
    EXPECT_EQ(error.Str(), "Die Einstellungen können nicht in '/etc/registry' liegen: der Ordner gehört dem System "
                           "und wird nicht der Gruppe des Büros gegeben.");
}

}  // namespace
