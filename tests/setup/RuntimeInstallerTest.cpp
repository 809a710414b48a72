// The runtime parts: versions compare by Debian's rules through the real dpkg; with stand-ins for
// dpkg-query and apt-get only packages that are missing or older reach the package manager, and each
// failure stops the step with its log line.
#include "setup/app/RuntimeInstaller.h"
#include "setup/app/SetupHelpers.h"
#include "setup/app/SetupLog.h"

#include "FakeTools.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using platformtest::ReadText;
using platformtest::WriteText;

TEST(RuntimeVersions, CompareByDebiansRules)
{
    struct Case {
        const char* installed;
        const char* wanted;
        bool older;
    };
    // The tilde, epoch and number pairs stand in both directions, so a comparison with a fixed
    // answer fails. Equal versions must give false: 6.4.2+dfsg-10 against itself is not older,
    // which keeps an up-to-date package from being installed again.
    const Case cases[] = {
        {"1.0~rc1", "1.0", true},  // a tilde sorts before the release
        {"1.0", "1.0~rc1", false},
        {"9.9", "2:1.0", true},    // the epoch outweighs everything after it
        {"2:1.0", "9.9", false},
        {"1.9", "1.10", true},     // parts compare as numbers, not as decimals
        {"1.10", "1.9", false},
        {"6.4.2+dfsg-10", "6.4.2+dfsg-10", false},
        {"6.4.2+dfsg-9", "6.4.2+dfsg-10", true},
    };
    for (const Case& c : cases) {
        // Starts as the opposite of what is expected, so the check of ok proves that the call set
        // it.
        bool ok = false;
        EXPECT_EQ(CRuntimeInstaller::IsOlderVersion(c.installed, c.wanted, ok), c.older)
            << c.installed << " < " << c.wanted;
        EXPECT_TRUE(ok) << c.installed << " < " << c.wanted;
    }
    // Starts true for the same reason. The false returned here looks just like "not older", so a
    // caller has to read ok before trusting it.
    bool ok = true;
    EXPECT_FALSE(CRuntimeInstaller::IsOlderVersion("1.0", "6, 0, 81, 69", ok));
    EXPECT_FALSE(ok) << "a version with blanks cannot be compared";
}

// Records each report with the log text it produced.
class RecordingStatus : public CInstallStatus {
public:
    struct Entry {
        int status;
        int step;
        std::string text;
        std::string line;
    };
    void Report(int status, int step, const CString& text, int error) override
    {
        // The base goes first because StatusText() is read afterwards; the other way round, an
        // entry would hold the line of the report before it.
        CInstallStatus::Report(status, step, text, error);
        entries.push_back({status, step, text.Str(), StatusText().Str()});
    }
    std::vector<Entry> entries;
};

class RuntimeInstallerTest : public setuptest::FakeToolsTest {
protected:
    void SetUp() override
    {
        FakeToolsTest::SetUp();
        // Only the path is formed here. The folder appears with the first call of Source(), and a
        // test that makes none has no part folder at all.
        sources = folder / "SourceFiles";
        // The stand-in answers from "installed": lines "<package> <version> [<state>]".
        Fake("dpkg-query", "for last; do :; done\n"
                           "line=$(grep \"^$last \" \"$TOOLS/installed\")\n"
                           "if [ -z \"$line\" ]; then echo \"dpkg-query: no packages found matching $last\" >&2; exit 1; fi\n"
                           "set -- $line\n"
                           "printf '%s|%s\\n' \"${3:-installed}\" \"$2\"\n");
        // With an empty table every package counts as missing until a test writes its own lines.
        WriteText(tools / "installed", "");
        FakeRecorder("apt-get");
        ASSERT_TRUE(OpenLog());
    }

    // Undoes SetUp in reverse: the log is closed before the base tears down.
    void TearDown() override
    {
        CloseLog();
        FakeToolsTest::TearDown();
    }

    // A source file is named after its package and holds nothing but the wanted version. Repeated
    // calls for one part are fine, since create_directories accepts an existing folder.
    void Source(int part, const std::string& package, const std::string& version)
    {
        fs::create_directories(sources / "Runtime" / std::to_string(part));
        WriteText(sources / "Runtime" / std::to_string(part) / package, version);
    }

    std::string Path(int part, const std::string& package) const
    {
        return (sources / "Runtime" / std::to_string(part) / package).string();
    }

    // nParts keeps its default; the tests expect to read 3 from it after Install.
    RuntimeInstallRequest Request() const
    {
        RuntimeInstallRequest request;
        request.strSourceFolder = CString(sources.c_str()) + "/";
        return request;
    }

    fs::path sources;
    RecordingStatus status;
};

TEST_F(RuntimeInstallerTest, OnlyMissingAndOlderPackagesReachThePackageManager)
{
    Source(1, "libalpha1", "2.0-1\n");
    Source(1, "libbeta2", "1.10");
    Source(1, "libgamma3", "9.9");
    Source(1, "libdelta4", "1.0");
    // Wanted and recorded version are both 1.0, so only the state config-files can bring this
    // package into the install call.
    Source(1, "libepsilon5", "1.0");
    Source(2, "libzeta6", "3.0-1");
    Source(2, "libeta7", "3.0-1");
    WriteText(tools / "installed", "libalpha1 1.5-2\n"
                                   "libbeta2 1.9\n"
                                   "libgamma3 1:0.5\n"           // an epoch: newer than 9.9, kept
                                   "libepsilon5 1.0 config-files\n" // removed, only its settings left
                                   "libzeta6 3.0-1\n"
                                   "libeta7 3.0-2\n");

    CRuntimeInstaller installer(&status);
    RuntimeInstallRequest request = Request();
    ASSERT_TRUE(installer.Install(&request));
    EXPECT_EQ(installer.LastError(), 0);
    EXPECT_EQ(request.nParts, 3);

    // Each inner vector is the argument list of one call: the four packages of part 1 go to
    // apt-get together, not one by one.
    const std::vector<std::vector<std::string>> expected{
        {"install", "-y", "libalpha1", "libbeta2", "libdelta4", "libepsilon5"}};
    EXPECT_EQ(Calls("apt-get"), expected) << "part 2 is up to date: no call for it";

    std::vector<std::string> lines;
    for (const auto& entry : status.entries)
        lines.push_back(entry.line);
    // The whole sequence is compared, so an extra line fails too. Each part reports its listing
    // and its check, then one line per chosen package; part 2 ends after the check.
    const std::vector<std::string> expectedLines{
        "Dateien aus dem Ordner (" + (sources / "Runtime" / "1").string() + ") auflisten...",
        "Vorhandene Dateien überprüfen...",
        "Datei (" + Path(1, "libalpha1") + ") kopieren...",
        "Datei (" + Path(1, "libbeta2") + ") kopieren...",
        "Datei (" + Path(1, "libdelta4") + ") kopieren...",
        "Datei (" + Path(1, "libepsilon5") + ") kopieren...",
        "Dateien aus dem Ordner (" + (sources / "Runtime" / "2").string() + ") auflisten...",
        "Vorhandene Dateien überprüfen...",
    };
    EXPECT_EQ(lines, expectedLines);
}

TEST_F(RuntimeInstallerTest, AFailingPackageManagerStopsWithTheFailureLine)
{
    Source(1, "libalpha1", "2.0");
    Source(2, "libzeta6", "3.0");
    // Replaces the recorder from SetUp, so Calls() is no help here; that part 2 never starts is
    // read from the reported texts instead.
    Fake("apt-get", "echo 'E: Paket libalpha1 kann nicht gefunden werden'\nexit 100\n");

    CRuntimeInstaller installer(&status);
    RuntimeInstallRequest request = Request();
    EXPECT_FALSE(installer.Install(&request));
    EXPECT_NE(installer.LastError(), 0);
    EXPECT_EQ(request.nParts, 3) << "the parts are restored after a failure";
    ASSERT_FALSE(status.entries.empty());
    const RecordingStatus::Entry& last = status.entries.back();
    EXPECT_EQ(last.status, CInstallStatus::Failed);
    EXPECT_EQ(last.step, 5);
    // rfind with position 0 matches only at the start of the line, which leaves the error text
    // after it open.
    EXPECT_EQ(last.line.rfind("Die Datei " + Path(1, "libalpha1") + " konnte nicht nach / kopiert werden. ", 0), 0u)
        << last.line;
    for (const auto& entry : status.entries)
        EXPECT_EQ(entry.text.find("Runtime/2"), std::string::npos) << "part 2 is not started after part 1 failed";
    EXPECT_NE(ReadText(SetupLogPath().Str()).find("apt-get endete mit dem Code 100: E: Paket libalpha1"),
              std::string::npos)
        << "the package manager's reason is in the log";
}

TEST_F(RuntimeInstallerTest, AnUnusableSourceFileStopsTheCheckBeforeAnyInstall)
{
    struct Case {
        const char* name;
        const char* content;
    };
    const Case cases[] = {
        {"libleer1", " \n"},              // no version
        {"--allow-unauthenticated", "1.0"}, // reads as an option, no package name
        {"LibGross", "1.0"},              // package names are lower case
        {"libkaputt1", "1 0"},            // a version that cannot be compared
    };
    // An older version has to be installed for libkaputt1, because a missing package would need no
    // comparison and "1 0" might pass unnoticed.
    WriteText(tools / "installed", "libkaputt1 0.9\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this the bad file of one case would still lie there in the next and could cause
        // its failure.
        fs::remove_all(sources);
        Source(1, "libgut1", "1.0"); // would be installed
        Source(1, c.name, c.content);
        status.entries.clear();

        CRuntimeInstaller installer(&status);
        RuntimeInstallRequest request = Request();
        request.nParts = 1;
        EXPECT_FALSE(installer.Install(&request));
        EXPECT_NE(installer.LastError(), 0);
        ASSERT_FALSE(status.entries.empty());
        const RecordingStatus::Entry& last = status.entries.back();
        EXPECT_EQ(last.status, CInstallStatus::Failed);
        EXPECT_EQ(last.step, 2);
        EXPECT_EQ(last.line, "Bei der Überprüfung der Datei (" + Path(1, c.name) + ") ist ein Fehler aufgetreten.");
        // Not even libgut1 may stay in the list, although by name it sorts before libkaputt1 and
        // libleer1.
        EXPECT_TRUE(request.files.empty());
    }
    // The recorder is not reset between the cases, so one look after the loop covers all four.
    EXPECT_TRUE(Calls("apt-get").empty());
}

// No Source() call is made, so the folder of part 1 does not exist and listing it gives ENOENT.
TEST_F(RuntimeInstallerTest, AMissingPartFolderOrRequestFails)
{
    CRuntimeInstaller installer(&status);
    RuntimeInstallRequest request = Request();
    EXPECT_FALSE(installer.Install(&request));
    EXPECT_EQ(installer.LastError(), ENOENT);
    // One report announces the listing, the second its failure. The assertion also guards the
    // index 1 below.
    ASSERT_EQ(status.entries.size(), 2u);
    EXPECT_EQ(status.entries[1].status, CInstallStatus::Failed);
    EXPECT_EQ(status.entries[1].step, 1);

    EXPECT_FALSE(installer.Install(nullptr));
    CRuntimeInstaller withoutSink(nullptr);
    EXPECT_FALSE(withoutSink.Install(&request));
    request.nParts = 4;
    EXPECT_FALSE(installer.InstallPart(&request));
    EXPECT_TRUE(Calls("apt-get").empty());
}

}  // namespace
