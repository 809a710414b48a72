// CRegistry over the store: "(not set)" for empty texts, fixed fallbacks with a sticky error flag, key
// paths joined from key and section, the 1024-byte text buffer, and a damaged store told apart.
#include "platform/Registry.h"

#include "platform/RegistryStore.h"

#include "fixtures/PrivateWorld.h"

#include <gtest/gtest.h>

namespace {

// Values go in through CRegistry and are checked in the store beneath it, or are planted in the
// store and read back through CRegistry, so a mistake made alike in writing and reading cannot
// cancel out. The registry member starts every case at one machine-wide key; cases that need
// another key, scope or text mode build their own object. The error flag belongs to the object,
// and TakeError both returns and clears it, so one check answers for all calls on that object
// since the previous one.
class RegistryTest : public platformtest::PrivateWorldTest {
protected:
    void SetUp() override
    {
        PrivateWorldTest::SetUp();
        registry.SetKey(HKEY_LOCAL_MACHINE, "software\\Quorvex\\Kalvor");
    }

    // Reads past CRegistry, straight from the machine store, so key is the whole path with the
    // section already joined. A failed read is reported with key and name but does not stop the
    // case; the caller then compares the value as it was left.
    RegistryValue Stored(const char* key, const char* name) const
    {
        RegistryValue value;
        EXPECT_TRUE(RegistryStore(machineStore, RegistryScope::Machine).Read(key, name, value).Ok()) << key << " " << name;
        return value;
    }

    CRegistry registry;
};

TEST_F(RegistryTest, EmptyTextIsStoredAsNotSetAndReadsBackEmpty)
{
    registry.WriteString("Scan", "Program", "");
    EXPECT_EQ(registry.TakeError(), 0);
    // ReadString alone could not show this, because it turns the marker back into an empty text.
    EXPECT_EQ(Stored("software\\Quorvex\\Kalvor\\Scan", "Program"), RegistryValue::String("(not set)"));
    EXPECT_EQ(registry.ReadString("Scan", "Program"), "");
    EXPECT_EQ(registry.TakeError(), 0);

    // Written by another program: the same.
    RegistryStore(machineStore, RegistryScope::Machine)
        .Write("software\\Quorvex\\Kalvor\\Scan", "Other", RegistryValue::String("(not set)"));
    EXPECT_EQ(registry.ReadString("Scan", "Other"), "");
    EXPECT_EQ(registry.TakeError(), 0);
}

TEST_F(RegistryTest, UnchangedTextsAreWrittenAndReadAsTheyAre)
{
    CRegistry zelvar(CRegistry::Texts::Unchanged);
    zelvar.SetKey(HKEY_LOCAL_MACHINE, "software\\Quorvex\\Zelvar");
    // With an empty section the value lands in the key given to SetKey itself, with no backslash
    // added.
    zelvar.WriteString("", "DefaultProfile", "");
    EXPECT_EQ(zelvar.TakeError(), 0);
    EXPECT_EQ(Stored("software\\Quorvex\\Zelvar", "DefaultProfile"), RegistryValue::String(""));
    EXPECT_EQ(zelvar.ReadString("", "DefaultProfile"), "");
    EXPECT_EQ(zelvar.TakeError(), 0) << "an empty value is there";

    // The marker another program wrote stays a text of its own, and so does a single blank.
    RegistryStore(machineStore, RegistryScope::Machine)
        .Write("software\\Quorvex\\Zelvar", "ProfilePath", RegistryValue::String("(not set)"));
    EXPECT_EQ(zelvar.ReadString("", "ProfilePath"), "(not set)");
    zelvar.WriteString("", "DefaultProfile", " ");
    EXPECT_EQ(zelvar.ReadString("", "DefaultProfile"), " ");
    EXPECT_EQ(zelvar.TakeError(), 0);
}

TEST_F(RegistryTest, MissingValuesGiveFallbacksAndAStickyFlagThatTakeErrorClears)
{
    // The fallback is a text of the single byte 0xFF, not an empty one, so a missing value differs
    // from one stored as "(not set)", which reads as "".
    EXPECT_EQ(registry.ReadString("Common", "Missing"), "\xFF");
    EXPECT_EQ(registry.TakeError(), 1);
    EXPECT_EQ(registry.TakeError(), 0);

    // This miss raises the flag; the write and the good read that follow leave it up, so the
    // TakeError after them still returns 1.
    EXPECT_EQ(registry.ReadNumber("Common", "Missing"), -1);
    registry.WriteNumber("Common", "Zero", 0);
    EXPECT_EQ(registry.ReadNumber("Common", "Zero"), 0);
    EXPECT_EQ(registry.TakeError(), 1) << "a later success must not clear the flag";
    EXPECT_EQ(registry.ReadNumber("Common", "Zero"), 0);
    EXPECT_EQ(registry.TakeError(), 0);
    EXPECT_TRUE(registry.GetStoreProblem().IsEmpty()) << "a missing value is no problem of the store";
}

TEST_F(RegistryTest, KeyAndSectionJoinWithOneBackslash)
{
    CRegistry trailing;
    // The key ends in a backslash and one section below begins with one. "...\Kalvor\" and
    // "\Common" must still give "...\Kalvor\Common"; a doubled or missing backslash would create a
    // second key and fail the count of one.
    trailing.SetKey(HKEY_LOCAL_MACHINE, "software\\Quorvex\\Kalvor\\");
    trailing.WriteNumber("Common", "AskMode", 2);
    trailing.WriteNumber("\\Common", "MainDb", 0);
    EXPECT_EQ(trailing.TakeError(), 0);

    EXPECT_EQ(Stored("software\\Quorvex\\Kalvor\\Common", "AskMode").number, 2u);
    EXPECT_EQ(Stored("software\\Quorvex\\Kalvor\\Common", "MainDb").number, 0u);
    RegistryContent content;
    ASSERT_TRUE(RegistryStore(machineStore, RegistryScope::Machine).Load(content).Ok());
    ASSERT_EQ(content.Keys().size(), 1u) << "the section created its key once";
    // Another object finds the value under lower-case names, so neither key nor value names depend
    // on case.
    EXPECT_EQ(registry.ReadNumber("common", "askmode"), 2);
}

TEST_F(RegistryTest, TextsUpTo1023BytesReadBack)
{
    // The buffer must also hold the ending zero: 1023 + 1 = 1024 bytes fit, 1024 + 1 = 1025 do
    // not. The limit applies to reading only, so the longer text is written without an error and
    // fails when it is read.
    const CString fits(std::string(1023, 'x'));
    const CString tooLong(std::string(1024, 'x'));
    registry.WriteString("Common", "Fits", fits);
    registry.WriteString("Common", "TooLong", tooLong);
    EXPECT_EQ(registry.TakeError(), 0);
    EXPECT_EQ(registry.ReadString("Common", "Fits"), fits);
    EXPECT_EQ(registry.TakeError(), 0);
    EXPECT_EQ(registry.ReadString("Common", "TooLong"), "\xFF");
    EXPECT_EQ(registry.TakeError(), 1);
}

TEST_F(RegistryTest, ValueTypesAreNotChecked)
{
    registry.WriteString("Common", "Short", "ab");   // 'a' 'b' 0: fits into 4 bytes
    registry.WriteString("Common", "Long", "abcd");  // 5 bytes with the zero
    // The bytes are taken as they lie in memory, low byte first. 0x4241 is stored as 41 42 00 00,
    // which reads as "AB" ended by a zero. The other way round, "ab" is 61 62 00 and gives 0x6261,
    // with the byte it does not supply counting as zero.
    registry.WriteNumber("Common", "Number", 0x4241);
    EXPECT_EQ(registry.ReadNumber("Common", "Short"), 0x6261);
    EXPECT_EQ(registry.TakeError(), 0);
    EXPECT_EQ(registry.ReadString("Common", "Number"), "AB");
    EXPECT_EQ(registry.TakeError(), 0);
    EXPECT_EQ(registry.ReadNumber("Common", "Long"), -1);
    EXPECT_EQ(registry.TakeError(), 1);
}

TEST_F(RegistryTest, NoRootKeyAndUnwritableStoreSetTheFlag)
{
    // Without SetKey there is no root to work under, so writing and reading both fail and each
    // raises the flag anew.
    CRegistry unset;
    unset.WriteNumber("Common", "A", 1);
    EXPECT_EQ(unset.TakeError(), 1);
    EXPECT_EQ(unset.ReadNumber("Common", "A"), -1);
    EXPECT_EQ(unset.TakeError(), 1);

    // The variable is changed after the object was set up, and the next write already goes to the
    // new place. Not even root can create folders in /proc, so the write fails under any account.
    setenv("KALVOR_REGISTRY", "/proc/kalvor-no-such-folder/registry", 1);
    registry.WriteString("Common", "A", "x");
    EXPECT_EQ(registry.TakeError(), 1);
    EXPECT_FALSE(registry.GetStoreProblem().IsEmpty());
}

TEST_F(RegistryTest, DamagedStoreReadsAsMissingAndNamesTheProblem)
{
    // "zwei" is no number, which spoils the store. The caller gets the same -1 and flag as for a
    // missing value; only GetStoreProblem, which stays empty for a missing value, tells the two
    // apart.
    platformtest::WriteText(machineStore, "[software\\Quorvex\\Kalvor\\Common]\nAskMode=d:zwei\n");
    EXPECT_EQ(registry.ReadNumber("Common", "AskMode"), -1);
    EXPECT_EQ(registry.TakeError(), 1);
    EXPECT_NE(registry.GetStoreProblem().Str().find("beschädigt"), std::string::npos) << registry.GetStoreProblem().Str();
}

// The uninstall removes its keys from the leaves up and the maker's key only when nothing lies below it.
TEST_F(RegistryTest, KeysAreDeletedFromTheLeavesUpAndSubkeysAreCounted)
{
    CRegistry maker;
    maker.SetKey(HKEY_LOCAL_MACHINE, "software\\Quorvex");
    registry.WriteString("Common", "InstallDir", "/opt/kalvor");
    registry.WriteNumber("Database", "Timeout", 5);
    CRegistry zelvar;
    zelvar.SetKey(HKEY_LOCAL_MACHINE, "software\\Quorvex\\Zelvar");
    zelvar.WriteNumber("", "DefaultGroup", 2);

    // The answer has three values: 1 for subkeys, 0 for a key without any, and -1 with the flag
    // raised for a key that does not exist.
    EXPECT_EQ(maker.HasSubkeys("Kalvor"), 1) << "Kalvor itself holds no value, only its subkeys do";
    EXPECT_EQ(maker.HasSubkeys("\\Zelvar"), 0);
    EXPECT_EQ(maker.TakeError(), 0);
    EXPECT_EQ(maker.HasSubkeys("Fehlt"), -1);
    EXPECT_EQ(maker.TakeError(), 1);

    maker.DeleteKey("kalvor\\common"); // case-free, as every key
    EXPECT_EQ(maker.TakeError(), 0);
    EXPECT_EQ(registry.ReadString("Common", "InstallDir"), "\xFF");
    EXPECT_EQ(registry.TakeError(), 1);
    EXPECT_EQ(registry.ReadNumber("Database", "Timeout"), 5) << "a sibling stays";

    maker.DeleteKey("Zelvar\\..\\Kalvor"); // no such key
    EXPECT_EQ(maker.TakeError(), 1);
    CRegistry root;
    root.SetKey(HKEY_LOCAL_MACHINE, "software");
    // A key with others below it is refused as a whole; the read through zelvar shows that nothing
    // beneath it was removed.
    root.DeleteKey("Quorvex"); // keys lie below it
    EXPECT_EQ(root.TakeError(), 1);
    EXPECT_EQ(zelvar.ReadNumber("", "DefaultGroup"), 2);

    // Database is the last key below Kalvor. Kalvor and Quorvex hold no values and exist only
    // through their subkeys, so they vanish with the last of these and need no DeleteKey of their
    // own.
    maker.DeleteKey("Kalvor\\Database");
    maker.DeleteKey("Zelvar");
    EXPECT_EQ(maker.TakeError(), 0);
    EXPECT_EQ(root.HasSubkeys("Quorvex"), -1) << "nothing of the maker is left";
}

TEST_F(RegistryTest, UserScopeIsAFileOfItsOwn)
{
    CRegistry user;
    user.SetKey(HKEY_CURRENT_USER, "software\\Quorvex\\Kalvor");
    user.WriteString("Common", "TraceFile", "/tmp/x");
    EXPECT_EQ(user.TakeError(), 0);
    EXPECT_EQ(user.ReadString("Common", "TraceFile"), "/tmp/x");
    // Same path and name, other scope: a machine read does not fall back to the user's value.
    EXPECT_EQ(registry.ReadString("Common", "TraceFile"), "\xFF");
    EXPECT_TRUE(std::filesystem::exists(folder / "config" / "kalvor" / "registry"));
}

} // namespace
