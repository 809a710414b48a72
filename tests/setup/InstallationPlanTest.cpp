// The installation plan's pieces that every way into Setup shares: one version for the mode page, the
// settings and Zelvar's profile, whatever version the shipped profile names; the profile pointed at a
// database with its password only in the stored form; and the folder "Dokumente" with the office group.
#include "setup/app/InstallationPlan.h"
#include "setup/app/InstallationsmodiDlg.h"
#include "setup/app/OfficeAccess.h"
#include "setup/app/SetupHelpers.h"
#include "setup/app/ZelvarInstaller.h"

#include "PlanCheck.h"

#include "dblib/StoredPassword.h"
#include "fixtures/OfficeAccounts.h"
#include "fixtures/PlantedFiles.h"
#include "fixtures/PrivateWorld.h"
#include "platform/PrivateProfile.h"
#include "platform/ProgramKeys.h"

#include <gtest/gtest.h>

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

class InstallationPlanTest : public platformtest::PrivateWorldTest {
protected:
    void SetUp() override
    {
        PrivateWorldTest::SetUp();
        setenv("KALVOR_SETUP_ROOT", (folder / "root").c_str(), 1);
    }
    void TearDown() override { unsetenv("KALVOR_SETUP_ROOT"); }

    static std::string Ini(const fs::path& file, const char* section, const char* key)
    {
        return GetPrivateProfileString(section, key, "<missing>", file.string()).Str();
    }
};

TEST_F(InstallationPlanTest, TheProfileNamesTheDatabaseAndTheOneInstalledVersion)
{
    EXPECT_STREQ(CInstallationsmodiDlg::kSetupVersion, CInstallationPlan::kVersion)
        << "the mode page compares the installed version with the one the plan writes";
    // The wizard and the first run write the same Common settings but the one that tells how Kalvor
    // starts; the office's commands install no Kalvor.
    using Way = CInstallationPlan::Way;
    const auto complete = CInstallationPlan(Way::Complete).CommonSettings("/opt/Kalvor");
    const auto firstRun = CInstallationPlan(Way::FirstRun).CommonSettings("/opt/Kalvor");
    ASSERT_EQ(complete.size(), 4u);
    ASSERT_EQ(firstRun.size(), 4u);
    for (std::size_t i : {0u, 1u, 3u}) {
        EXPECT_STREQ(complete[i].name, firstRun[i].name) << i;
        EXPECT_EQ(complete[i].string, firstRun[i].string) << i;
        EXPECT_EQ(complete[i].number, firstRun[i].number) << i;
    }
    EXPECT_STREQ(complete[0].name, "Version");
    EXPECT_EQ(complete[0].string, CInstallationPlan::kVersion);
    EXPECT_STREQ(complete[2].name, "MainDb");
    EXPECT_STREQ(firstRun[2].name, "AskMode");
    EXPECT_TRUE(CInstallationPlan(Way::OfficeMaster).CommonSettings("/opt/Kalvor").empty());
    EXPECT_TRUE(CInstallationPlan(Way::JoinOffice).CommonSettings("/opt/Kalvor").empty());

    // A profile of an older Setup, with a second program beside Kalvor whose version is its own.
    const fs::path profile = folder / "KALV_Profile.ini";
    platformtest::WriteText(profile, "[Profile]\nName=Kalvor\nVersion=0.90\nIcon=KALV_Profile.xpm\n"
                                     "[ODBC]\nServer=\nUser=\nPassword=\nSavePassword=1\n"
                                     "[Programs]\nPrograms=2\nProgram0=Briefe\nVersion0=3.10\nProgram1=Kalvor\n"
                                     "Version1=0.90\nRegPath1=software\\Quorvex\\Kalvor\\Database\n");
    ASSERT_EQ(CInstallationPlan::WriteZelvarProfile(CString(profile.string()), "KALV_Database", "kalvor_office",
                                                    "Buero-Geheim;1"),
              0);
    EXPECT_EQ(Ini(profile, "Profile", "Version"), CInstallationPlan::kVersion);
    EXPECT_EQ(Ini(profile, "Programs", "Version1"), CInstallationPlan::kVersion);
    EXPECT_EQ(Ini(profile, "Programs", "Version0"), "3.10") << "another program's version stays";
    EXPECT_EQ(Ini(profile, "ODBC", "Server"), "KALV_Database");
    EXPECT_EQ(Ini(profile, "ODBC", "User"), "kalvor_office");
    EXPECT_EQ(DecodeStoredPassword(CString(Ini(profile, "ODBC", "Password"))).Str(), "Buero-Geheim;1");
    EXPECT_EQ(platformtest::ReadText(profile).find("Buero-Geheim"), std::string::npos) << "never in the clear";
    EXPECT_EQ(Ini(profile, "ODBC", "SavePassword"), "1");

    // Without a shipped profile the file holds the connection and nothing else.
    const fs::path bare = folder / "Neu.ini";
    ASSERT_EQ(CInstallationPlan::WriteZelvarProfile(CString(bare.string()), "KALV_Database", "admin", ""), 0);
    EXPECT_EQ(Ini(bare, "Profile", "Version"), "<missing>");
    EXPECT_EQ(Ini(bare, "Programs", "Programs"), "<missing>");
    EXPECT_EQ(Ini(bare, "ODBC", "User"), "admin");
}

// Every key the shipped profile has that the file lacks, one a line: Zelvar lists and loads a profile only
// with its sections whole.
std::string KeysMissingFromShipped(const fs::path& file)
{
    std::istringstream shipped(platformtest::ReadText(fs::path(KALVOR_ZELVAR_RES) / "KALV_Profile.ini"));
    std::string missing, section, line;
    while (std::getline(shipped, line)) {
        if (!line.empty() && line.front() == '[')
            section = line.substr(1, line.find(']') - 1);
        else if (const auto equals = line.find('='); equals != std::string::npos)
            if (GetPrivateProfileString(CString(section), CString(line.substr(0, equals)), "\n", file.string()) == "\n")
                missing += section + "\\" + line.substr(0, equals) + "\n";
    }
    return missing;
}

// Anything but a regular file of its own at the profile's name (what any clerk of the office may put in the
// profiles' folder): the profile is written anew whole, as shipped, and nothing of what stood there is read.
// A folder stays, and the write fails. The new profile is the office group's, so that a clerk's Zelvar reads it.
TEST_F(InstallationPlanTest, AProfileWrittenInPlaceOfAForeignFileIsWhole)
{
    EXPECT_EQ(CZelvarInstaller::ShippedProfileText(),
              platformtest::ReadText(fs::path(KALVOR_ZELVAR_RES) / "KALV_Profile.ini"))
        << "the profile the installation sources carry";
    const kvtest::SecretFile secret(folder / "etc");
    const fs::path profile = folder / "KALV_Profile.ini";
    for (const kvtest::Planted kind : {kvtest::Planted::Link, kvtest::Planted::HardLink, kvtest::Planted::Pipe,
                                       kvtest::Planted::Folder}) {
        SCOPED_TRACE(kvtest::PlantedName(kind));
        kvtest::Plant(kind, profile, secret);
        int code = -1;
        kvtest::WithoutWaitingOn(profile, [&] {
            code = CInstallationPlan::WriteZelvarProfile(CString(profile.string()), "KALV_Database", "kalvor_office",
                                                         "Buero-Geheim;1");
        });
        EXPECT_TRUE(secret.Unchanged());
        EXPECT_EQ(secret.CopiesBelow(folder), std::vector<fs::path>());
        if (kind == kvtest::Planted::Folder) {
            EXPECT_EQ(code, EISDIR);
            EXPECT_TRUE(fs::is_directory(fs::symlink_status(profile)));
            continue;
        }
        ASSERT_EQ(code, 0);
        struct stat st {};
        ASSERT_EQ(::lstat(profile.c_str(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode) && st.st_nlink == 1) << "a file of its own";
        EXPECT_EQ(KeysMissingFromShipped(profile), "");
        EXPECT_EQ(Ini(profile, "ODBC", "Server"), "KALV_Database");
        EXPECT_EQ(Ini(profile, "ODBC", "User"), "kalvor_office");
        EXPECT_EQ(DecodeStoredPassword(CString(Ini(profile, "ODBC", "Password"))).Str(), "Buero-Geheim;1");
        EXPECT_EQ(Ini(profile, "Profile", "Version"), CInstallationPlan::kVersion);
        EXPECT_EQ(Ini(profile, "Programs", "Version0"), CInstallationPlan::kVersion);
    }

    // In the office's profiles' folder (its group's, set-group-id) a clerk of the office reads what root wrote
    // in place of the link he put there.
    kvtest::OfficeAccounts office;
    if (!office.Ready())
        GTEST_SKIP() << office.Reason();
    const fs::path shared = office.reachable / "Profiles";
    fs::create_directories(shared);
    ASSERT_EQ(::chown(shared.c_str(), static_cast<uid_t>(-1), office.gid), 0);
    ASSERT_EQ(::chmod(shared.c_str(), 02770), 0);
    const fs::path own = shared / "KALV_Profile.ini";
    ASSERT_EQ(office.RunAs(office.clerk, [&] {
        return std::string(::symlink(secret.path.c_str(), own.c_str()) == 0 ? "gesetzt" : "nicht gesetzt");
    }), "gesetzt");
    ASSERT_EQ(CInstallationPlan::WriteZelvarProfile(CString(own.string()), "KALV_Database", "kalvor_office", "x"), 0);
    EXPECT_EQ(office.RunAs(office.clerk, [&] {
        return GetPrivateProfileString("Profile", "Name", "<missing>", own.string()).Str() + " " +
               GetPrivateProfileString("ODBC", "Server", "<missing>", own.string()).Str();
    }), "Kalvor KALV_Database");
    EXPECT_TRUE(secret.Unchanged());
}

TEST_F(InstallationPlanTest, DokumenteIsTheOfficesAndAKeptOneKeepsItsDocuments)
{
    const fs::path target = folder / "root" / "opt" / "Kalvor";
    fs::create_directories(target / "Dokumente" / "Muster_Anna_1001");
    platformtest::WriteText(target / "Dokumente" / "Muster_Anna_1001" / "Brief.odt", "Brief");
    const CInstallationPlan complete(CInstallationPlan::Way::Complete);
    ASSERT_EQ(complete.MakeDocumentsFolder(CString(target.string())), 0);
    EXPECT_EQ(platformtest::ReadText(target / "Dokumente" / "Muster_Anna_1001" / "Brief.odt"), "Brief");
    struct stat info {};
    ASSERT_EQ(::stat((target / "Dokumente").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 02770u) << "every office user makes customers' folders there";
    gid_t office = 0;
    CString reason;
    ASSERT_TRUE(EnsureOfficeGroup(office, reason)) << reason.Str();
    EXPECT_EQ(info.st_gid, office);

    const fs::path own = folder / "firstrun";
    const CInstallationPlan firstRun(CInstallationPlan::Way::FirstRun);
    ASSERT_EQ(firstRun.MakeDocumentsFolder(CString(own.string())), 0);
    ASSERT_EQ(::stat((own / "Dokumente").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0700u) << "the first run's folders are the user's alone";
}

// The plan's check holds a way to the table: the office commands' settings step agrees with it, and the
// check names a setting the step passes over.
TEST_F(InstallationPlanTest, TheCheckAgainstThePlanNamesASettingAWayPassesOver)
{
    const office::OfficeAccess access{"buero-server", 5432, "kalvor", "kalvor_office", EncodeStoredPassword("geheim").Str()};
    const std::pair<const char*, const char*> passedOver[] = {{"", ""}, {"Database", "User"}, {"Remote", "Server"}};
    for (const auto& [section, name] : passedOver) {
        SCOPED_TRACE(std::string(section) + "\\" + name);
        std::error_code ignored;
        std::filesystem::remove(machineStore, ignored);
        CInstallationPlan::PassOverSettingForTest(section, name);
        std::string error;
        const bool written = office::WriteOfficeSettings(access, kSettingsKey, nullptr, error);
        CInstallationPlan::PassOverSettingForTest(nullptr, nullptr);
        ASSERT_TRUE(written) << error;
        const std::string expected =
            *section ? std::string(section) + "\\" + name + " missing, the plan writes it\n" : std::string();
        EXPECT_EQ(setuptest::SettingsAgainstPlan(CInstallationPlan::Way::JoinOffice, kSettingsKey), expected);
    }
}

}  // namespace
