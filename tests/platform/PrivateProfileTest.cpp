// Private profile files: case-free lookups with defaults, numbers, the 1024-byte buffer, and writes that
// change one value, keep everything else and replace the file as a whole.
#include "platform/PrivateProfile.h"

#include "fixtures/PlantedFiles.h"
#include "fixtures/PrivateWorld.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>

namespace {

class PrivateProfileTest : public platformtest::PrivateWorldTest {
protected:
    std::string File() const { return (folder / "profile.ini").string(); }
};

// Far more than a read or write of a small profile takes on a busy machine; one that waits on a pipe fails
// after it.
constexpr std::chrono::seconds kCallBound{10};

TEST_F(PrivateProfileTest, ReadsFindKeysCaseFreeAndFallBackToTheDefault)
{
    platformtest::WriteText(File(), "; comment=no key\r\n"
                                    "[Profile]\r\n"
                                    "  Name = Büro Nord \r\n"
                                    "Empty=\r\n"
                                    "Version=1.50\r\n"
                                    "[ODBC]\n"
                                    "Count=-12abc\n"
                                    "Letters=x7\n"
                                    "no key line\n"
                                    "Name=second section\n");
    struct Case {
        const char* section;
        const char* key;
        const char* text;
    };
    const Case cases[] = {
        {"profile", "NAME", "Büro Nord"}, {"Profile", "Empty", ""},    {"ODBC", "name", "second section"},
        {"Profile", "Missing", "NotFound"}, {"Missing", "Name", "NotFound"}, {"", "; comment", "NotFound"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetPrivateProfileString(c.section, c.key, "NotFound", File()), c.text) << c.section << "/" << c.key;

    EXPECT_EQ(GetPrivateProfileInt("odbc", "count", -1, File()), -12);
    EXPECT_EQ(GetPrivateProfileInt("ODBC", "Letters", -1, File()), 0);
    EXPECT_EQ(GetPrivateProfileInt("Profile", "Version", -1, File()), 1);
    EXPECT_EQ(GetPrivateProfileInt("ODBC", "Missing", -1, File()), -1);
    EXPECT_EQ(GetPrivateProfileString("Profile", "Name", "NotFound", (folder / "none.ini").string()), "NotFound");
    EXPECT_EQ(GetPrivateProfileInt("Profile", "Name", -1, (folder / "none.ini").string()), -1);
}

TEST_F(PrivateProfileTest, LongTextsAreCutToTheBufferAtACharacterBoundary)
{
    const std::string text = std::string(1022, 'a') + "ää";
    platformtest::WriteText(File(), "[S]\nK=" + text + "\n");
    EXPECT_EQ(GetPrivateProfileString("S", "K", "", File()), std::string(1022, 'a'));
}

TEST_F(PrivateProfileTest, WritesChangeOneValueAndKeepTheRest)
{
    platformtest::WriteText(File(), "; kept\n"
                                    "[Profile]\n"
                                    "NAME=old\n"
                                    "Other=1\n"
                                    "\n"
                                    "[Unknown]\n"
                                    "Key=stays\n");
    ::chmod(File().c_str(), 0640);
    ASSERT_TRUE(WritePrivateProfileString("profile", "Name", "new", File()));
    ASSERT_TRUE(WritePrivateProfileString("Profile", "Icon", "p.ico", File()));
    ASSERT_TRUE(WritePrivateProfileString("ODBC", "Server", "kalvor", File()));
    EXPECT_EQ(platformtest::ReadText(File()), "; kept\n"
                                              "[Profile]\n"
                                              "NAME=new\n"
                                              "Other=1\n"
                                              "Icon=p.ico\n"
                                              "\n"
                                              "[Unknown]\n"
                                              "Key=stays\n"
                                              "\n"
                                              "[ODBC]\n"
                                              "Server=kalvor\n");
    struct stat info {};
    ASSERT_EQ(::stat(File().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u) << "an existing file keeps its mode";

    // The keys above the first section are the section without a name: a write there is read back.
    platformtest::WriteText(File(), "a=0\n; note\n\n[Profile]\nb=1\n");
    ASSERT_TRUE(WritePrivateProfileString("", "A", "new", File()));
    ASSERT_TRUE(WritePrivateProfileString(" ", "c", "2", File()));
    EXPECT_EQ(GetPrivateProfileString("", "a", "", File()).Str(), "new");
    EXPECT_EQ(platformtest::ReadText(File()), "a=new\n; note\nc=2\n\n[Profile]\nb=1\n");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 4) << "no copy is left behind";
}

TEST_F(PrivateProfileTest, NewFilesAreForOwnerAndGroupAndBadNamesAreRefused)
{
    const std::string file = (folder / "new.ini").string();
    const mode_t umask = ::umask(0);
    ASSERT_TRUE(WritePrivateProfileString("ODBC", "Password", "", file));
    ::umask(umask);
    EXPECT_EQ(platformtest::ReadText(file), "[ODBC]\nPassword=\n");
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0660u);

    EXPECT_FALSE(WritePrivateProfileString("ODBC", "User", "x\n[Programs]\nPrograms=9", file));
    EXPECT_FALSE(WritePrivateProfileString("ODBC", "A=B", "x", file));
    EXPECT_FALSE(WritePrivateProfileString("OD]BC", "User", "x", file));
    EXPECT_FALSE(WritePrivateProfileString("ODBC", "", "x", file));
    EXPECT_EQ(platformtest::ReadText(file), "[ODBC]\nPassword=\n");
    EXPECT_FALSE(WritePrivateProfileString("ODBC", "User", "x", (folder / "missing" / "p.ini").string()));
}

// Anyone of the office may put a link to a file only root reads, a second name of it or a pipe at a profile's
// name, or at its journal's. Root's write never reads or changes what they lead to: the profile becomes a
// file of its own that holds only the value written. A read takes nothing through them either, and waits on
// no pipe; a folder at the name is left and the write fails.
TEST_F(PrivateProfileTest, NothingIsReadOrWrittenThroughWhatIsPutAtTheProfilesName)
{
    const kvtest::SecretFile secret(folder);
    const std::string journal = File() + ".journal";
    for (const kvtest::Planted kind : {kvtest::Planted::Link, kvtest::Planted::HardLink, kvtest::Planted::Pipe}) {
        SCOPED_TRACE(kvtest::PlantedName(kind));
        kvtest::Plant(kind, File(), secret);
        bool written = false;
        kvtest::WithoutWaitingOn(
            File(),
            [&] {
                EXPECT_EQ(GetPrivateProfileString("ODBC", "Server", "keiner", File()).Str(), "keiner");
                written = WritePrivateProfileString("ODBC", "Server", "KALV_Database", File());
            },
            kCallBound);
        ASSERT_TRUE(written);
        struct stat info {};
        ASSERT_EQ(::lstat(File().c_str(), &info), 0);
        EXPECT_TRUE(S_ISREG(info.st_mode));
        EXPECT_EQ(info.st_nlink, 1u);
        EXPECT_EQ(platformtest::ReadText(File()), "[ODBC]\nServer=KALV_Database\n");

        // At the journal's name, which readers and the next writer would take for the profile.
        kvtest::Plant(kind, journal, secret);
        kvtest::WithoutWaitingOn(
            journal,
            [&] {
                EXPECT_EQ(GetPrivateProfileString("ODBC", "Server", "", File()).Str(), "KALV_Database");
                written = WritePrivateProfileString("ODBC", "User", "kalvor_office", File());
            },
            kCallBound);
        ASSERT_TRUE(written);
        EXPECT_EQ(platformtest::ReadText(File()), "[ODBC]\nServer=KALV_Database\nUser=kalvor_office\n");
        EXPECT_TRUE(secret.Unchanged());
        std::filesystem::remove(journal);
        std::filesystem::remove(File());
    }
    EXPECT_EQ(secret.CopiesBelow(folder), std::vector<std::filesystem::path>());

    kvtest::Plant(kvtest::Planted::Folder, File(), secret);
    EXPECT_FALSE(WritePrivateProfileString("ODBC", "Server", "KALV_Database", File()));
    EXPECT_TRUE(std::filesystem::is_directory(File()));
}

} // namespace
