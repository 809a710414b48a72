// The program settings over the machine store: defaults on an empty store, the start-up's
// Load/Save/Load, what the file holds afterwards, and the passwords' stored forms.
#include "kalvor/shell/Settings.h"

#include "dblib/StoredPassword.h"
#include "platform/Registry.h"
#include "platform/RegistryStore.h"

#include "ShellTestSupport.h"
#include "fixtures/OfficeAccounts.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace {

// The helpers reach the machine store file directly through RegistryStore, beside the code under
// test. A test can therefore plant values before LoadSettings reads them, and look at what
// SaveSettings wrote without trusting the getters.
class SettingsTest : public shelltest::ShellTest {
protected:
    // The mail profile source is global to the process and one test sets it to its own lambdas.
    // Going back to null keeps a later test from getting a profile it did not ask for.
    void TearDown() override { SetDefaultMailProfileSource(nullptr); }

    RegistryStore Store() const { return RegistryStore(machineStore, RegistryScope::Machine); }

    // The section is appended to the program's key, so "Common" becomes
    // software\Quorvex\Kalvor\Common. A failed ASSERT leaves only this helper; the calling test is
    // marked as failed but runs on.
    void Put(const char* section, const char* name, const RegistryValue& value) const
    {
        ASSERT_TRUE(Store().Write(std::string("software\\Quorvex\\Kalvor\\") + section, name, value).Ok());
    }

    // The value is handed out even when the read failed, so callers assert the result before they
    // look at it.
    bool Has(const char* section, const char* name, RegistryValue* value = nullptr) const
    {
        RegistryValue read;
        const bool found = Store().Read(std::string("software\\Quorvex\\Kalvor\\") + section, name, read).Ok();
        if (value)
            *value = read;
        return found;
    }
};

TEST_F(SettingsTest, EmptyStoreGivesEveryDefault)
{
    // The fixture has just assigned a fresh CProgramSettings, so this 1 comes from the constructor
    // and not from a load.
    EXPECT_EQ(theSettings.Common.AskMode, 1) << "before any load";
    // The result is false because nothing was stored, yet the defaults checked below are in place
    // afterwards. A false result alone does not mean that the settings are unusable.
    EXPECT_FALSE(LoadSettings());

    const CProgramSettings& s = theSettings;
    const std::pair<const char*, int> numbers[] = {
        {"CopyPath", s.Scan.CopyPath},
        {"MAPI Enable", s.MAPI.Enable},
        {"CreateAppointment", s.Outlook.CreateAppointment},
        {"ShowAppointment", s.Outlook.ShowAppointment},
        {"SetReminder", s.Outlook.SetReminder},
        {"MinutesBeforeReminding", s.Outlook.MinutesBeforeReminding},
        {"Remote Enable", s.Remote.Enable},
        {"AskMode", s.Common.AskMode},
        {"MainDb", s.Common.MainDb},
        {"FirstStart", s.Common.FirstStart},
    };
    // Matched to the list above by position: index 5 pairs MinutesBeforeReminding with 5, index 9
    // pairs FirstStart with -1. A new number has to go into both lists at the same place.
    const int expectedNumbers[] = {0, 0, 1, 1, 1, 5, 0, 1, 1, -1};
    for (std::size_t i = 0; i < std::size(numbers); ++i)
        EXPECT_EQ(numbers[i].second, expectedNumbers[i]) << numbers[i].first;

    const std::pair<const char*, CString> texts[] = {
        {"Scan Program", s.Scan.Program},       {"MAPI Profile", s.MAPI.Profile},
        {"MAPI Password", s.MAPI.Password},     {"RemoteDatabase", s.Remote.RemoteDatabase},
        {"Remote Server", s.Remote.Server},     {"Remote Password", s.Remote.Password},
        {"Remote User", s.Remote.User},         {"LocalLetter", s.Remote.LocalLetter},
        {"InstallDir", s.Common.InstallDir},
    };
    for (const auto& [name, value] : texts)
        EXPECT_EQ(value, "") << name;
    // The three database texts fall back to a single character of byte 255 instead of the empty
    // text. Code that asks whether a database setting is missing cannot test for empty here.
    EXPECT_EQ(s.Database.Password, "\xFF");
    EXPECT_EQ(s.Database.Server, "\xFF");
    EXPECT_EQ(s.Database.User, "\xFF");
    EXPECT_EQ(GetDatabasePassword(), "") << "the fallback character unscrambles to nothing";
    EXPECT_EQ(GetRemotePassword(), "");
    EXPECT_EQ(GetMapiPassword(), "");
}

// Runs the start-up order on an empty store. The first load finds nothing, the save writes the
// defaults out, and only then does a load report success.
TEST_F(SettingsTest, StartUpSequenceWritesEveryValue)
{
    EXPECT_FALSE(LoadSettings());
    EXPECT_TRUE(SaveSettings());
    EXPECT_TRUE(LoadSettings());

    // The complete image of the file after the first save. Texts that are empty in memory are
    // stored as "(not set)", the database texts keep their byte 255, and FirstStart's -1 is stored
    // as the unsigned 32-bit number 0xFFFFFFFF.
    const std::tuple<const char*, const char*, RegistryValue> written[] = {
        {"Scan", "Program", RegistryValue::String("(not set)")},
        {"Scan", "CopyPath", RegistryValue::Number(0)},
        {"MAPI", "Enable", RegistryValue::Number(0)},
        {"MAPI", "Profile", RegistryValue::String("(not set)")},
        {"MAPI", "Password", RegistryValue::String("(not set)")},
        {"Outlook", "CreateAppointment", RegistryValue::Number(1)},
        {"Outlook", "ShowAppointment", RegistryValue::Number(1)},
        {"Outlook", "SetReminder", RegistryValue::Number(1)},
        {"Outlook", "MinutesBeforeReminding", RegistryValue::Number(5)},
        {"Database", "Password", RegistryValue::String("\xFF")},
        {"Database", "Server", RegistryValue::String("\xFF")},
        {"Database", "User", RegistryValue::String("\xFF")},
        {"Remote", "Enable", RegistryValue::Number(0)},
        {"Remote", "Server", RegistryValue::String("(not set)")},
        {"Remote", "RemoteDatabase", RegistryValue::String("(not set)")},
        {"Remote", "Password", RegistryValue::String("(not set)")},
        {"Remote", "User", RegistryValue::String("(not set)")},
        {"Remote", "LocalLetter", RegistryValue::String("(not set)")},
        {"Common", "InstallDir", RegistryValue::String("(not set)")},
        {"Common", "MainDb", RegistryValue::Number(1)},
        {"Common", "AskMode", RegistryValue::Number(1)},
        {"Common", "FirstStart", RegistryValue::Number(0xFFFFFFFF)},
        {"Common", "ServerAddress", RegistryValue::String("(not set)")},
    };
    std::size_t count = 0;
    for (const auto& [section, name, expected] : written) {
        RegistryValue value;
        // Asserted rather than expected, because comparing a value that was not found would only
        // add a misleading second message.
        ASSERT_TRUE(Has(section, name, &value)) << section << "\\" << name;
        EXPECT_EQ(value, expected) << section << "\\" << name;
        ++count;
    }
    // The loop above finds values that are missing or wrong; this total over all keys finds values
    // that were written but are not listed. Together they pin the exact set, so a new setting that
    // is saved must be added to the list.
    RegistryContent content;
    ASSERT_TRUE(Store().Load(content).Ok());
    std::size_t stored = 0;
    for (const auto& key : content.Keys())
        stored += key.values.size();
    EXPECT_EQ(stored, count);
}

TEST_F(SettingsTest, StoredValuesLoadAndSaveBack)
{
    // The literal stands for /opt/kalvor followed by two backslashes. GetInstallDir has to return
    // the folder without them, however many trail.
    Put("Common", "InstallDir", RegistryValue::String("/opt/kalvor\\\\"));
    Put("Common", "AskMode", RegistryValue::Number(2));
    Put("Remote", "LocalLetter", RegistryValue::String("kalvor-share"));
    // Version is not among the values that a save writes on its own, so it shows below whether a
    // save leaves foreign values in the same section alone.
    Put("Common", "Version", RegistryValue::String("2.1"));
    Put("Database", "Server", RegistryValue::String("KALV_LOCAL"));
    // The database password lies in the file in its digit form, and GetDatabasePassword must undo
    // it. The non-ASCII letters check that the bytes come through unchanged.
    Put("Database", "Password", RegistryValue::String(EncodeStoredPassword("Grüße").Str()));
    LoadSettings();

    EXPECT_EQ(GetInstallDir(), "/opt/kalvor");
    EXPECT_EQ(theSettings.Common.AskMode, 2);
    EXPECT_EQ(GetRemoteLocalLetter(), "kalvor-share");
    EXPECT_EQ(GetDatabaseServer(), "KALV_LOCAL");
    EXPECT_EQ(GetDatabasePassword(), "Grüße");

    // This field is plain text and can be assigned directly. The password goes through its setter,
    // because what is saved for it is the encoded form.
    theSettings.Remote.LocalLetter = "changed in memory";
    SetRemotePassword("Fernzugang");
    SetRemoteUser("aussen");
    SaveSettings();

    RegistryValue value;
    ASSERT_TRUE(Has("Remote", "LocalLetter", &value));
    EXPECT_EQ(value.text, "changed in memory") << "the options dialog sets the shared folder";
    ASSERT_TRUE(Has("Common", "Version", &value));
    EXPECT_EQ(value.text, "2.1");
    ASSERT_TRUE(Has("Remote", "Password", &value));
    // "Fernzugang" has 10 bytes and the form takes 10 digits per byte, which gives 100.
    EXPECT_EQ(value.text.size(), 100u) << "the shared stored form";
    EXPECT_EQ(DecodeStoredPassword(CString(value.text)), "Fernzugang");

    // Wipes the values in memory, so the getters below can only answer from what the save put into
    // the file.
    theSettings = CProgramSettings();
    LoadSettings();
    EXPECT_EQ(GetRemotePassword(), "Fernzugang");
    EXPECT_EQ(GetRemoteUser(), "aussen");
    EXPECT_EQ(GetInstallDir(), "/opt/kalvor");
}

TEST_F(SettingsTest, EmptyMapiProfileTakesTheDefaultProfileOnlyWhenMailLoads)
{
    LoadSettings();
    EXPECT_EQ(GetMapiProfile(), "") << "no mail library: stays empty";

    // Stands in for the mail library: it fills in a profile name and reports success. The store is
    // still empty, so LoadSettings has no profile of its own and takes this one.
    SetDefaultMailProfileSource([](CString& profile) {
        profile = "Büro";
        return true;
    });
    EXPECT_FALSE(LoadSettings()) << "the profile step does not change the result";
    EXPECT_EQ(GetMapiProfile(), "Büro");

    // The source is still set and would still answer "Büro"; a stored profile goes before it.
    Put("MAPI", "Profile", RegistryValue::String("Eigenes"));
    LoadSettings();
    EXPECT_EQ(GetMapiProfile(), "Eigenes");

    // Now the source reports failure. "(not set)" reads as empty, so the load asks the source,
    // gets nothing, and must also replace the "Eigenes" left in memory by the load before.
    SetDefaultMailProfileSource([](CString&) { return false; });
    Put("MAPI", "Profile", RegistryValue::String("(not set)"));
    LoadSettings();
    EXPECT_EQ(GetMapiProfile(), "");
}

TEST_F(SettingsTest, MapiPasswordIsEncryptedWithTheInstallationKey)
{
    const CString plain = "Post-Kennwort ä";
    SetMapiPassword(plain);
    EXPECT_NE(theSettings.MAPI.Password, plain);
    // The field holds the encrypted form as lower-case hex digits, never the plain text, from the
    // moment the setter returns.
    EXPECT_EQ(theSettings.MAPI.Password.Str().find_first_not_of("0123456789abcdef"), std::string::npos);
    SaveSettings();

    // Only the ASCII word is searched for, so that the way the file writes the "ä" or the space
    // cannot hide a password that leaked into it.
    const std::string file = shelltest::ReadText(machineStore);
    EXPECT_EQ(file.find("Kennwort"), std::string::npos) << file;

    struct stat st {};
    ASSERT_EQ(::stat(MapiKeyFilePath().c_str(), &st), 0);
    // The mask drops the file type bits and leaves the permissions: the owner reads and writes,
    // the group reads, others get nothing. The key lies beside the store, under the store's name
    // with ".key" added.
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(MapiKeyFilePath(), machineStore.string() + ".key");

    // With fresh settings the password has to come back from the stored hex text and the key file
    // alone.
    theSettings = CProgramSettings();
    LoadSettings();
    EXPECT_EQ(GetMapiPassword(), plain);

    // Encrypting the same text twice gives two different values, so comparing stored forms says
    // nothing about whether two passwords are equal.
    const CString first = theSettings.MAPI.Password;
    SetMapiPassword(plain);
    EXPECT_NE(theSettings.MAPI.Password, first) << "a new nonce each time";
    EXPECT_EQ(GetMapiPassword(), plain);
}

TEST_F(SettingsTest, MapiPasswordThatCannotBeDecryptedIsTakenAsItStands)
{
    Put("MAPI", "Password", RegistryValue::String("handgeschrieben"));
    LoadSettings();
    EXPECT_EQ(GetMapiPassword(), "handgeschrieben");

    SetMapiPassword("geheim");
    const CString sealed = theSettings.MAPI.Password;
    // Without the key that sealed it, the value cannot be opened. The getter then returns the hex
    // text itself, just as it returned the handwritten word above, and reports no error.
    std::filesystem::remove(MapiKeyFilePath()); // another installation's value
    EXPECT_EQ(GetMapiPassword(), sealed);
    SetMapiPassword("");
    EXPECT_EQ(theSettings.MAPI.Password, "");
}

TEST_F(SettingsTest, DamagedStoreIsLeftAsItIs)
{
    // The last line has no equals sign and no type mark, which spoils the file although its Server
    // line is well formed.
    const std::string damaged = "[software\\Quorvex\\Kalvor\\Database]\nServer=s:KALV_LOCAL\nUser\n";
    shelltest::WriteText(machineStore, damaged);
    EXPECT_FALSE(LoadSettings());
    // A save after the failed load must not replace the file with defaults, since that would wipe
    // the Server line that can still be rescued by hand. The comparison is therefore of the whole
    // text.
    SaveSettings();
    EXPECT_EQ(shelltest::ReadText(machineStore), damaged);
}

// The store as Setup leaves it for an office: its folder the group's with set-group-id, the files the
// group's with mode 0660. A clerk in the group starts on it; an account outside learns why it cannot.
TEST_F(SettingsTest, AClerkOfTheOfficeGroupStartsOnTheStoreAndAnOutsiderIsToldWhyNot)
{
    kvtest::OfficeAccounts office;
    if (!office.Ready())
        GTEST_SKIP() << office.Reason();
    const std::filesystem::path store = office.reachable / "etc" / "kalvor" / "registry";
    // Must be set before the CRegistry below is created, so that the value lands in the office's
    // store and not in the test's private one.
    setenv("KALVOR_REGISTRY", store.c_str(), 1);
    {
        // The block ends the CRegistry's life before the store is handed over and read by other
        // accounts.
        CRegistry registry;
        registry.SetKey(HKEY_LOCAL_MACHINE, kSettingsKey);
        registry.WriteString("Database", "Server", "KALV_Database");
        ASSERT_EQ(registry.TakeError(), 0) << registry.GetStoreProblem().Str();
    }
    // Comes after the write, because the store must exist before its ownership can change.
    office.HandOver(store);

    // Packs the outcome into one text, as server, bar, refusal mark and problem. A start without
    // trouble gives "KALV_Database|" with nothing after the bar; a refused one shows the byte 255
    // default before it.
    const auto start = [] {
        LoadSettings();
        return theSettings.Database.Server.Str() + "|" + (IsSettingsStoreRefused() ? "abgewiesen: " : "") +
               GetSettingsStoreProblem().Str();
    };
    EXPECT_EQ(office.RunAs(office.clerk, start), "KALV_Database|");
    EXPECT_EQ(office.RunAs(office.outsider, start),
              "\xFF|abgewiesen: Ihr Benutzerkonto „" + office.outsider + "“ ist nicht Mitglied der Gruppe „" +
                  office.group + "“, der die Einstellungen dieses Computers ('" + store.string() +
                  "') gehören. Der Systemverwalter muss das Konto in diese Gruppe aufnehmen (adduser " +
                  office.outsider + " " + office.group + "); danach melden Sie sich neu an.");
}

} // namespace
