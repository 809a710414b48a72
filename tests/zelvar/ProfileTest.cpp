// Connection profiles: what makes a profile load (with and without its connection part), and that a saved
// profile reads back with its password kept only in the stored form.
#include "ZelvarWorld.h"

#include "dblib/StoredPassword.h"
#include "platform/PrivateProfile.h"
#include "zelvar/app/ProgrammProfil.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

using zvtest::ProfileText;

// The tests put INI text into the fixture's profiles folder with WriteProfile, or let
// CProgrammProfil::Save create the file, and then check it through Load and the getters.
// ProfileText supplies a complete profile whose name and [Programs] part a test can replace, so a
// case differs from a loadable profile in one place. Save needs SetPath or an earlier successful
// Load, which gives it the file to write.
class ProfileTest : public zvtest::ZelvarWorldTest {};

TEST_F(ProfileTest, LoadRules)
{
    struct Case {
        const char* what;
        std::string text;
        bool header;     // loads without the connection part
        bool connection; // loads with it
    };
    const std::string full = ProfileText();
    // Works on a copy, so the full text serves every case. The line must occur in the text
    // exactly, newline included: otherwise find returns npos and erase throws std::out_of_range.
    auto without = [&full](const std::string& line) {
        std::string text = full;
        text.erase(text.find(line), line.size());
        return text;
    };
    // Absent and empty are different things here: an empty Name loads, while a missing one fails,
    // and so does the literal value NotFound. Faults in the first three keys fail both kinds of
    // load; faults in the programs, Server or SavePassword fail only the load with the connection
    // part.
    const Case cases[] = {
        {"complete", full, true, true},
        {"no Name", without("Name=Büro\n"), false, false},
        {"no Version", without("Version=1.50\n"), false, false},
        {"no Icon", without("Icon=buero.ico\n"), false, false},
        {"Name literally NotFound", ProfileText("NotFound"), false, false},
        {"empty Name", ProfileText(""), true, true},
        {"no [Programs]", full.substr(0, full.find("[Programs]")), true, false},
        {"Programs=0", ProfileText("Büro", "Programs=0\n"), true, false},
        {"fewer entries than counted", ProfileText("Büro", "Programs=2\nProgram0=K\nVersion0=1\nRegPath0=a\\b\n"), true,
         false},
        {"empty RegPath", ProfileText("Büro", "Programs=1\nProgram0=K\nVersion0=1\nRegPath0=\n"), true, false},
        {"empty program name", ProfileText("Büro", "Programs=1\nProgram0=\nVersion0=1\nRegPath0=a\\b\n"), true, false},
        {"no Server", without("Server=kalvor_db\n"), true, false},
        {"no SavePassword", without("SavePassword=0\n"), true, false},
    };
    for (const Case& c : cases) {
        const std::string path = WriteProfile("p.ini", c.text);
        CProgrammProfil profile;
        EXPECT_EQ(profile.Load(path.c_str(), false), c.header) << c.what;
        // Deliberately the same object as in the load before. With "Programs=0" the first load
        // succeeds and sets the name "Büro", so the empty name expected below shows that the
        // failing second load cleared it.
        EXPECT_EQ(profile.Load(path.c_str(), true), c.connection) << c.what;
        if (!c.connection) {
            EXPECT_EQ(profile.GetName(), "") << c.what << ": a failed load empties the profile";
            EXPECT_EQ(profile.GetPath(), "") << c.what;
            EXPECT_FALSE(profile.IsConnectionLoaded()) << c.what;
        }
    }
}

TEST_F(ProfileTest, LoadedValues)
{
    const std::string path = WriteProfile("p.ini", ProfileText("Büro", "Programs=2\n"
                                                                       "Program0=Kalvor\nVersion0=1.00\nRegPath0=a\\Db\n"
                                                                       "Program1=Setup\nVersion1=2.25\nRegPath1=b\\Db\n"));
    CProgrammProfil profile;
    ASSERT_TRUE(profile.Load(path.c_str(), true));
    EXPECT_EQ(profile.GetName(), "Büro");
    EXPECT_DOUBLE_EQ(profile.GetVersion(), 1.5);
    EXPECT_EQ(profile.GetIcon(), "buero.ico");
    EXPECT_EQ(profile.GetServer(), "kalvor_db");
    EXPECT_EQ(profile.GetUser(), "admin");
    EXPECT_TRUE(profile.GetSynchronisation());
    EXPECT_FALSE(profile.GetSavePassword());
    EXPECT_TRUE(profile.IsConnectionLoaded());
    EXPECT_EQ(profile.GetPath(), path.c_str());
    ProgrammEintrag entry;
    ASSERT_TRUE(profile.GetProgram(1, entry));
    EXPECT_EQ(entry.Name, "Setup");
    EXPECT_DOUBLE_EQ(entry.Version, 2.25);
    EXPECT_EQ(entry.RegPath, "b\\Db");
    // Two programs give the valid indexes 0 and 1; the first index past the end and a negative one
    // are both refused by the return value.
    EXPECT_FALSE(profile.GetProgram(2, entry));
    EXPECT_FALSE(profile.GetProgram(-1, entry));

    // Without the connection part the other fields keep what they held.
    platformtest::WriteText(path, "[Profile]\nName=Andere\nVersion=3\nIcon=x.ico\n");
    // The rewritten text has no server at all, so the "kalvor_db" checked below can only come from
    // the first load.
    ASSERT_TRUE(profile.Load(path.c_str(), false));
    EXPECT_EQ(profile.GetName(), "Andere");
    EXPECT_EQ(profile.GetServer(), "kalvor_db");
}

TEST_F(ProfileTest, SaveReadsBackAndKeepsThePasswordOnlyWhenAskedTo)
{
    for (const bool savePassword : {true, false}) {
        // Each pass has its own file: Save leaves unknown keys alone, and a shared file could
        // carry something from the first pass into the second.
        const std::string path = (profiles / (savePassword ? "mit.ini" : "ohne.ini")).string();
        CProgrammProfil profile;
        profile.SetName("Büro Nord");
        profile.SetVersion(1.5);
        profile.SetIcon("nord.ico");
        profile.SetServer("kalvor_db");
        profile.SetUser("admin");
        profile.SetPassword("gehéim 1");
        profile.SetSavePassword(savePassword);
        profile.SetSynchronisation(true);
        // The initialiser order is version, name, registry path. Programs are numbered from 0 in
        // the order they are added, so "Setup" is stored as Version1 and read with GetProgram(1).
        profile.AddProgram({1.0, "Kalvor", "software\\Quorvex\\Kalvor\\Database"});
        profile.AddProgram({2.5, "Setup", "software\\Quorvex\\Setup\\Database"});
        profile.SetPath(path.c_str());
        ASSERT_TRUE(profile.Save());

        // Read straight from the file, past Load. The default "NotFound" tells a missing key from
        // an empty one: without SavePassword the key must still be there, with an empty value.
        const std::string stored = GetPrivateProfileString("ODBC", "Password", "NotFound", path).Str();
        EXPECT_EQ(GetPrivateProfileString("Profile", "Version", "", path), "1.50");
        EXPECT_EQ(GetPrivateProfileString("Programs", "Version1", "", path), "2.50");
        struct stat info {};
        ASSERT_EQ(::stat(path.c_str(), &info), 0);
        // The mask drops the file type bits. Owner and group may read and write, others nothing;
        // 0640, for example, would fail because the group could not save.
        EXPECT_EQ(info.st_mode & 0777, 0660u);

        // A fresh object, so that each value comes from the file and not from the setters above.
        CProgrammProfil back;
        ASSERT_TRUE(back.Load(path.c_str(), true)) << savePassword;
        EXPECT_EQ(back.GetName(), "Büro Nord");
        EXPECT_DOUBLE_EQ(back.GetVersion(), 1.5);
        EXPECT_EQ(back.GetIcon(), "nord.ico");
        EXPECT_EQ(back.GetServer(), "kalvor_db");
        EXPECT_EQ(back.GetUser(), "admin");
        EXPECT_EQ(back.GetSavePassword(), savePassword);
        EXPECT_TRUE(back.GetSynchronisation());
        ASSERT_EQ(back.GetProgramCount(), 2);
        ProgrammEintrag entry;
        ASSERT_TRUE(back.GetProgram(1, entry));
        EXPECT_EQ(entry.Name, "Setup");
        EXPECT_EQ(entry.RegPath, "software\\Quorvex\\Setup\\Database");
        if (savePassword) {
            // Searches only for the ASCII start of the password, so the result does not depend on
            // how the "é" is encoded.
            EXPECT_EQ(stored.find("geh"), std::string::npos) << "never in the clear";
            EXPECT_EQ(DecodeStoredPassword(stored.c_str()), "gehéim 1");
            EXPECT_EQ(back.GetPassword(), "gehéim 1");
        } else {
            EXPECT_EQ(stored, "");
            EXPECT_EQ(back.GetPassword(), "");
        }
    }
}

TEST_F(ProfileTest, SaveKeepsKeysItDoesNotKnowAndFailsOnAnUnwritableFile)
{
    const std::string path = WriteProfile("p.ini", ProfileText() + "[Extra]\nKey=bleibt\n");
    CProgrammProfil profile;
    ASSERT_TRUE(profile.Load(path.c_str(), true));
    profile.SetUser("neu");
    ASSERT_TRUE(profile.Save());
    EXPECT_EQ(GetPrivateProfileString("Extra", "Key", "", path), "bleibt");
    EXPECT_EQ(GetPrivateProfileString("ODBC", "User", "", path), "neu");

    // The profile is still the one that was just saved; only the missing parent folder differs, so
    // the failure comes from the path. Save reports it by its result and does not create the
    // folder.
    profile.SetPath((profiles / "fehlt" / "p.ini").c_str());
    EXPECT_FALSE(profile.Save());
}

} // namespace
