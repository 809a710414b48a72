// The certificate importer started without a file registers the certificate file type below the
// installation's root: a package the desktop's real mime tool accepts, a handler entry that passes the
// validator; the update tools run with the folders as arguments; the removal takes both files away
// again, by the importer or by Setup's uninstall.
#include "setup/app/ZelvarInstaller.h"

#include "FakeTools.h"
#include "platform/Process.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using platformtest::ReadText;

class LodrinRegistrationTest : public setuptest::FakeToolsTest {
protected:
    void SetUp() override
    {
        FakeToolsTest::SetUp();
        share = folder / "root/usr/local/share";
        package = share / "mime/packages/kalvor-certificate.xml";
        entry = share / "applications/kalvor-lodrin.desktop";
    }

    static RunResult Lodrin(const std::vector<std::string>& arguments = {})
    {
        std::vector<std::string> argv{KALVOR_LODRIN};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        return Process::RunAndWait(argv, std::chrono::seconds(60));
    }

    fs::path share;
    fs::path package;
    fs::path entry;
};

TEST_F(LodrinRegistrationTest, RegistersTheTypeTheDesktopToolsAccept)
{
    // The real mime tool reads the package: the type and its pattern land in the folder's database.
    FakeRecorder("update-desktop-database");
    const RunResult result = Lodrin();
    ASSERT_EQ(result.outcome, RunResult::Exited) << result.error;
    ASSERT_EQ(result.exitCode, 0) << result.output;
    EXPECT_NE(ReadText(share / "mime/globs2").find("application/x-kalvor-certificate:*.dbc"), std::string::npos);
    EXPECT_TRUE(fs::exists(share / "mime/application/x-kalvor-certificate.xml"));

    const std::string text = ReadText(entry);
    EXPECT_NE(text.find("Exec=\"" KALVOR_LODRIN "\" %f\n"), std::string::npos) << text;
    EXPECT_NE(text.find("MimeType=application/x-kalvor-certificate;\n"), std::string::npos) << text;
    const RunResult valid = Process::RunAndWait({"desktop-file-validate", entry.string()});
    EXPECT_EQ(valid.exitCode, 0) << valid.output;
    EXPECT_EQ(Calls("update-desktop-database"),
              (std::vector<std::vector<std::string>>{{(share / "applications").string()}}));
}

TEST_F(LodrinRegistrationTest, RemovalByImporterOrUninstallLeavesNeitherFile)
{
    FakeRecorder("update-mime-database");
    FakeRecorder("update-desktop-database");
    ASSERT_EQ(Lodrin().exitCode, 0);
    ASSERT_TRUE(fs::exists(package));
    ASSERT_TRUE(fs::exists(entry));

    const RunResult removed = Lodrin({"-unregister"});
    EXPECT_EQ(removed.exitCode, 0) << removed.output;
    EXPECT_FALSE(fs::exists(package));
    EXPECT_FALSE(fs::exists(entry));
    const std::vector<std::string> mime{(share / "mime").string()};
    const std::vector<std::string> applications{(share / "applications").string()};
    EXPECT_EQ(Calls("update-mime-database"), (std::vector<std::vector<std::string>>{mime, mime}));
    EXPECT_EQ(Calls("update-desktop-database"), (std::vector<std::vector<std::string>>{applications, applications}));

    ASSERT_EQ(Lodrin().exitCode, 0);
    EXPECT_TRUE(CZelvarInstaller::UnregisterCertificateFileType());
    EXPECT_FALSE(fs::exists(package));
    EXPECT_FALSE(fs::exists(entry));
    // Nothing left to remove is no failure.
    EXPECT_TRUE(CZelvarInstaller::UnregisterCertificateFileType());
}

TEST_F(LodrinRegistrationTest, AFailingUpdateToolIsTheImportersFailure)
{
    FakeRecorder("update-mime-database", 3);
    FakeRecorder("update-desktop-database");
    const RunResult result = Lodrin();
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.output.find("update-mime-database"), std::string::npos) << result.output;
}

}  // namespace
