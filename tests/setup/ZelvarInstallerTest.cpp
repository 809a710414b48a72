// The Zelvar step into a temp root: the folder with the sources' files, the importer started, Zelvar's
// settings, the profile pointed at the database with its password in the stored form, the profiles folder
// for the office group, and every thing made in the record; each failing step stops with its report.
#include "setup/app/ZelvarInstaller.h"
#include "setup/app/InstallationRecord.h"
#include "setup/app/SetupHelpers.h"
#include "setup/app/SetupLog.h"

#include "FakeTools.h"
#include "dblib/StoredPassword.h"
#include "platform/PrivateProfile.h"
#include "platform/Registry.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using platformtest::ReadText;
using platformtest::WriteText;

// Records each report of the step.
class ZelvarStepStatus : public CInstallStatus {
public:
    // One call of Report, with the text kept as a std::string so that tests can compare it
    // directly with a path's string.
    struct Entry {
        int status;
        int step;
        std::string text;
        int error;
    };
    void Report(int status, int step, const CString& text, int error) override
    {
        // The base class handles the report first, so recording adds to its behaviour and does not
        // replace it.
        CInstallStatus::Report(status, step, text, error);
        entries.push_back({status, step, text.Str(), error});
    }
    // Kept in the order of the calls: front() is the first thing the step reported and back() the
    // last, which is where the failure tests look for the Failed report.
    std::vector<Entry> entries;
};

// Each test gets a complete, working set of sources and filled-in setup data, so a failure test
// only has to break the one thing it is about.
class ZelvarInstallerTest : public setuptest::FakeToolsTest {
protected:
    void SetUp() override
    {
        // The base class goes first, because the paths below are built on the folder it provides.
        FakeToolsTest::SetUp();
        sources = folder / "sources";
        zelvarSources = sources / "Zelvar";
        fs::create_directories(zelvarSources / "Profiles");
        WriteText(zelvarSources / "zelvar", "neues Programm");
        // The importer stand-in notes that it ran, and where it would register the file type.
        WriteText(zelvarSources / "lodrin",
                  "#!/bin/sh\nprintf '%s|%s\\n' \"$#\" \"$KALVOR_SETUP_ROOT\" > '" + (folder / "lodrin.ran").string() + "'\n");
        ::chmod((zelvarSources / "lodrin").c_str(), 0755);
        // The profile and its icon come from Zelvar's real resources, so the checks on untouched
        // keys run against the shipped content and not against a copy written for the test.
        fs::copy_file(KALVOR_ZELVAR_RES "/KALV_Profile.ini", zelvarSources / "Profiles" / "KALV_Profile.ini");
        fs::copy_file(KALVOR_ZELVAR_RES "/KALV_Profile.xpm", zelvarSources / "Profiles" / "KALV_Profile.xpm");

        // The source folder is handed over with its closing slash, the same form in which the
        // end-to-end test sets g_strSourceFolder.
        info.strSourceFolder = CString(sources.string() + "/");
        info.strDataSource = "KALV_Database";
        info.strUser = "admin";
        // The blanks, the umlaut and the percent sign make the round trip through the stored form
        // cover more than plain letters.
        info.strPassword = "Geheim wie ä%";
        info.strProfileName = "KALV_Profile";
    }

    // Only names the path and creates nothing; one test relies on the root not existing until an
    // installation makes it.
    fs::path Root() const { return folder / "root"; }
    fs::path ZelvarFolder() const { return Root() / "opt/qvx/Sicherheitsverwaltung"; }
    fs::path Profile() const { return ZelvarFolder() / "Profiles/KALV_Profile.ini"; }

    std::string Odbc(const char* key) const
    {
        // A missing key yields the default text, so a failed comparison shows that the key is
        // absent and not merely empty.
        return GetPrivateProfileString("ODBC", key, "fehlt", Profile().string()).Str();
    }

    // The importer runs on its own; waits until it has written its note.
    std::string ImporterNote() const
    {
        const fs::path note = folder / "lodrin.ran";
        // The steady clock keeps the 20 second limit independent of changes to the system time;
        // the file is looked at every 20 milliseconds.
        for (auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
             std::chrono::steady_clock::now() < end; std::this_thread::sleep_for(std::chrono::milliseconds(20))) {
            const std::string text = ReadText(note);
            // The shell creates the file before printf fills it, so its existence proves nothing.
            // The newline is the last character written, and a text ending in it is complete.
            if (!text.empty() && text.back() == '\n')
                return text;
        }
        // An empty result after the time limit cannot equal the expected note, so the caller's
        // comparison fails instead of the test hanging.
        return {};
    }

    fs::path sources;
    fs::path zelvarSources;
    // Carries data both ways: the tests fill in source, data source, user, password and profile
    // name, and Install puts the folder it used into strZelvarFolder.
    ZelvarSetupInfo info;
    ZelvarStepStatus status;
};

TEST_F(ZelvarInstallerTest, InstallsFolderSettingsAndProfileIntoTheRoot)
{
    // An older installation's folder is reused and its program overwritten.
    fs::create_directories(ZelvarFolder());
    WriteText(ZelvarFolder() / "zelvar", "altes Programm");
    CInstallationRecord record((folder / "installation").string());
    CZelvarInstaller installer(&status, &record);

    ASSERT_TRUE(installer.Install(&info));
    EXPECT_EQ(installer.GetStatus(), 0);
    EXPECT_EQ(info.strZelvarFolder.Str(), ZelvarFolder().string());
    // The old and the new text are both 14 characters long, so only the content tells whether the
    // program was replaced.
    EXPECT_EQ(ReadText(ZelvarFolder() / "zelvar"), "neues Programm");
    EXPECT_TRUE(fs::exists(ZelvarFolder() / "Profiles/KALV_Profile.xpm"));
    ASSERT_FALSE(status.entries.empty());
    // The folder is reported first even though it already existed in this test.
    EXPECT_EQ(status.entries.front().status, CInstallStatus::CreateFolder);
    EXPECT_EQ(status.entries.front().text, ZelvarFolder().string());

    // Started once without arguments, in the installation's root.
    EXPECT_EQ(ImporterNote(), "0|" + Root().string() + "\n");

    CRegistry registry(CRegistry::Texts::Unchanged);
    registry.SetKey(HKEY_LOCAL_MACHINE, "Software\\Quorvex\\Zelvar");
    EXPECT_EQ(registry.ReadNumber("", "DefaultGroup"), 2);
    EXPECT_EQ(registry.ReadString("", "DefaultProfile").Str(), " ");
    EXPECT_EQ(registry.ReadString("", "ProfilePath").Str(), (ZelvarFolder() / "Profiles").string());
    EXPECT_EQ(registry.TakeError(), 0);

    EXPECT_EQ(Odbc("Server"), "KALV_Database");
    EXPECT_EQ(Odbc("User"), "admin");
    const std::string stored = Odbc("Password");
    EXPECT_NE(stored, "Geheim wie ä%");
    // The stored form itself is not fixed here: it must differ from the plain text and decode back
    // to it.
    EXPECT_EQ(DecodeStoredPassword(CString(stored)).Str(), "Geheim wie ä%");
    // The shipped profile's other keys stay as they came.
    const std::string file = Profile().string();
    EXPECT_EQ(GetPrivateProfileString("Profile", "Name", "", file).Str(), "Kalvor");
    EXPECT_EQ(GetPrivateProfileString("Profile", "Version", "", file).Str(), "1.00");
    EXPECT_EQ(GetPrivateProfileString("Profile", "Icon", "", file).Str(), "KALV_Profile.xpm");
    // The default of -1 keeps a missing key apart from a stored 0 or 1.
    EXPECT_EQ(GetPrivateProfileInt("ODBC", "SavePassword", -1, file), 1);
    EXPECT_EQ(GetPrivateProfileInt("ODBC", "Synchronisation", -1, file), 1);
    EXPECT_EQ(GetPrivateProfileInt("Programs", "Programs", -1, file), 1);
    EXPECT_EQ(GetPrivateProfileString("Programs", "Program0", "", file).Str(), "Kalvor");
    EXPECT_EQ(GetPrivateProfileString("Programs", "Version0", "", file).Str(), "1.00");
    EXPECT_EQ(GetPrivateProfileString("Programs", "RegPath0", "", file).Str(), "software\\Quorvex\\Kalvor\\Database");

    // The office's folder: its group, set-group-id, nothing for others; so is the profile with the password.
    struct stat profiles {};
    ASSERT_EQ(::stat((ZelvarFolder() / "Profiles").c_str(), &profiles), 0);
    // The mask 07777 keeps the set-group-id bit in the comparison: 02000 for that bit plus 0770
    // for owner and group.
    EXPECT_EQ(profiles.st_mode & 07777, 02770u);
    EXPECT_EQ(profiles.st_gid, ::getgid());
    struct stat profile {};
    ASSERT_EQ(::stat(Profile().c_str(), &profile), 0);
    EXPECT_EQ(profile.st_mode & 0777, 0660u);
    EXPECT_EQ(profile.st_gid, ::getgid());

    // A second record object reads the file again, so the checks below see what was saved to disk
    // and not what the installer's object holds in memory.
    CInstallationRecord saved(record.Path());
    ASSERT_TRUE(saved.Load());
    // The list must match exactly: the Zelvar folder is recorded although it was there before, and
    // its Profiles folder gets no entry of its own.
    EXPECT_EQ(saved.Values(CInstallationRecord::Folder), std::vector<CString>{CString(ZelvarFolder().string())});
    EXPECT_TRUE(saved.Contains(CInstallationRecord::File, CString(Profile().string())));
    EXPECT_TRUE(saved.Contains(CInstallationRecord::Key, CString("Software\\Quorvex\\Zelvar")));
    const fs::path share = Root() / "usr/local/share";
    EXPECT_TRUE(saved.Contains(CInstallationRecord::File, CString((share / "mime/packages/kalvor-certificate.xml").string())));
    EXPECT_TRUE(saved.Contains(CInstallationRecord::File, CString((share / "applications/kalvor-lodrin.desktop").string())));
}

TEST_F(ZelvarInstallerTest, SourcesWithoutTheProfileGiveAProfileOfTheThreeKeysAlone)
{
    fs::remove_all(zelvarSources / "Profiles");
    // No record is passed here, and the installation must still succeed.
    CZelvarInstaller installer(&status);
    ASSERT_TRUE(installer.Install(&info));
    EXPECT_EQ(ReadText(Profile()).find("[Profile]"), std::string::npos);
    CPrivateProfileText text;
    text.Parse(ReadText(Profile()));
    // Has to stop the test on a null result, because the next check dereferences the same lookup.
    ASSERT_NE(text.Find("ODBC", "Password"), nullptr);
    // The password's stored text is taken from the file itself; everything else, including the
    // order of the keys, is compared literally.
    EXPECT_EQ(text.Serialize(), "[ODBC]\nServer=KALV_Database\nUser=admin\nPassword=" + *text.Find("ODBC", "Password") + "\n");
}

// Without its settings Zelvar would not find the profile made for it: the step fails, naming the store's file.
TEST_F(ZelvarInstallerTest, SettingsThatCannotBeWrittenFailTheStepNamingTheFile)
{
    // The machine store's folder is a file: no value can be written.
    WriteText(folder / "kein-ordner", "");
    // A path below a regular file cannot be created by any account, so the fault also occurs when
    // the tests run as root.
    const fs::path store = folder / "kein-ordner/registry";
    setenv("KALVOR_REGISTRY", store.c_str(), 1);
    CZelvarInstaller installer(&status);
    EXPECT_FALSE(installer.Install(&info));
    EXPECT_NE(installer.GetStatus(), 0);
    // rfind with position 0 only matches at the start, so the problem text may go on after this
    // sentence.
    EXPECT_EQ(installer.GetProblem().Str().rfind("Die Einstellungen der Sicherheitsverwaltung konnten nicht in der "
                                                 "Datei „" + store.string() + "“ gespeichert werden.", 0),
              0u)
        << installer.GetProblem().Str();
    ASSERT_FALSE(status.entries.empty());
    EXPECT_EQ(status.entries.back().status, CInstallStatus::Failed);
    EXPECT_EQ(status.entries.back().text, store.string());
}

// The two things missing here are the status sink and the setup data; an installation record is
// optional, as other tests install without one.
TEST_F(ZelvarInstallerTest, WithoutSinkOrRecordNothingIsDone)
{
    CZelvarInstaller withoutSink(nullptr);
    EXPECT_FALSE(withoutSink.Install(&info));
    CZelvarInstaller withoutInfo(&status);
    EXPECT_FALSE(withoutInfo.Install(nullptr));
    // A null setup data pointer is refused without even a Failed report.
    EXPECT_TRUE(status.entries.empty());
    EXPECT_FALSE(fs::exists(Root()));
    EXPECT_TRUE(info.strZelvarFolder.IsEmpty());
}

struct FailingStep {
    const char* name;
    // A plain function pointer, which the capture-less lambdas below convert to; the paths come in
    // as arguments because a lambda there has no fixture to read them from.
    void (*breakIt)(const fs::path& root, const fs::path& zelvarSources);
    int step;
    bool folderText; // the report names the Zelvar folder
    int code;        // 0: any error code
};

class ZelvarInstallerFailureTest : public ZelvarInstallerTest, public ::testing::WithParamInterface<FailingStep> {};

TEST_P(ZelvarInstallerFailureTest, StopsWithTheStepsReport)
{
    const FailingStep& c = GetParam();
    // Runs after SetUp has built intact sources and before the installer exists, so the one fault
    // is in place for the whole step.
    c.breakIt(Root(), zelvarSources);

    CZelvarInstaller installer(&status);
    EXPECT_FALSE(installer.Install(&info));
    EXPECT_NE(installer.GetStatus(), 0);
    // With code 0 only the check above applies, that the status is not zero.
    if (c.code != 0) {
        EXPECT_EQ(installer.GetStatus(), c.code);
    }
    ASSERT_FALSE(status.entries.empty());
    const ZelvarStepStatus::Entry& last = status.entries.back();
    EXPECT_EQ(last.status, CInstallStatus::Failed);
    EXPECT_EQ(last.step, c.step);
    EXPECT_EQ(last.error, installer.GetStatus());
    EXPECT_EQ(last.text, c.folderText ? ZelvarFolder().string() : std::string());
    // Zelvar's settings come after the importer: a failure before them leaves the store untouched.
    CRegistry registry(CRegistry::Texts::Unchanged);
    registry.SetKey(HKEY_LOCAL_MACHINE, "Software\\Quorvex\\Zelvar");
    registry.ReadNumber("", "DefaultGroup");
    // Steps 1 to 3 fail before the settings are written, so reading DefaultGroup leaves error 1;
    // at step 4 the value is already there and the error is 0.
    EXPECT_EQ(registry.TakeError(), c.step < 4 ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Steps, ZelvarInstallerFailureTest,
    ::testing::Values(
        FailingStep{"ProgramFilesAreAFile",
                    [](const fs::path& root, const fs::path&) {
                        // With a file named opt in the root, the folders below it cannot be made
                        // and step 1 fails.
                        fs::create_directories(root);
                        WriteText(root / "opt", "");
                    },
                    1, true, 0},
        FailingStep{"NoZelvarInTheSources", [](const fs::path&, const fs::path& zelvar) { fs::remove_all(zelvar); },
                    2, false, ENOENT},
        FailingStep{"NoImporterInTheSources",
                    [](const fs::path&, const fs::path& zelvar) { fs::remove(zelvar / "lodrin"); }, 3, false, ENOENT},
        FailingStep{"TheProfileIsAFolder",
                    [](const fs::path&, const fs::path& zelvar) {
                        // The file has to go first, since a folder cannot take its name while it
                        // exists. Program and importer stay intact, so the step gets as far as the
                        // profile.
                        fs::remove(zelvar / "Profiles/KALV_Profile.ini");
                        fs::create_directories(zelvar / "Profiles/KALV_Profile.ini");
                    },
                    4, false, 0}),
    [](const ::testing::TestParamInfo<FailingStep>& info) { return std::string(info.param.name); });

}  // namespace
