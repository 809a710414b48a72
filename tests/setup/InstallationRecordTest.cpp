// The installation record: entries survive a reload in their order, a record others could have written or
// a garbled one is not believed, and a value cannot smuggle in a second entry.
#include "setup/app/InstallationRecord.h"

#include "fixtures/PrivateWorld.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;
using platformtest::WriteText;

class InstallationRecordTest : public platformtest::PrivateWorldTest {
protected:
    CString RecordPath() const { return CString((folder / "var" / "lib" / "kalvor" / "installation").c_str()); }
};

TEST_F(InstallationRecordTest, EntriesAreWrittenAtOnceAndReadBackInTheirOrder)
{
    CInstallationRecord record(RecordPath());
    EXPECT_TRUE(record.Add(CInstallationRecord::Folder, CString("/opt/Kalvor mit Leerzeichen")));
    EXPECT_TRUE(record.Add(CInstallationRecord::DataSource, CString("KALV_Database")));
    EXPECT_TRUE(record.Add(CInstallationRecord::Folder, CString("/opt/Kalvor mit Leerzeichen")));
    EXPECT_TRUE(record.Add(CInstallationRecord::Key, CString("Software\\Quorvex\\Kalvor")));

    struct stat info {};
    ASSERT_EQ(::stat(RecordPath().GetString(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    CInstallationRecord again(RecordPath());
    ASSERT_TRUE(again.Load());
    ASSERT_EQ(again.Entries().size(), 3u);
    EXPECT_EQ(again.Values(CInstallationRecord::Folder), std::vector<CString>{CString("/opt/Kalvor mit Leerzeichen")});
    EXPECT_TRUE(again.Contains(CInstallationRecord::Key, CString("Software\\Quorvex\\Kalvor")));
    EXPECT_FALSE(again.Contains(CInstallationRecord::Key, CString("Software\\Quorvex")));

    EXPECT_TRUE(again.Remove());
    EXPECT_FALSE(fs::exists(RecordPath().Str()));
    EXPECT_FALSE(again.Load());
    EXPECT_TRUE(again.Entries().empty());
}

TEST_F(InstallationRecordTest, ARecordOthersMayWriteOrThatIsGarbledIsNotBelieved)
{
    CInstallationRecord record(RecordPath());
    ASSERT_TRUE(record.Add(CInstallationRecord::Folder, CString("/opt/Kalvor")));
    ASSERT_EQ(::chmod(RecordPath().GetString(), 0620), 0);
    EXPECT_FALSE(record.Load());
    EXPECT_TRUE(record.Entries().empty());

    ASSERT_EQ(::chmod(RecordPath().GetString(), 0600), 0);
    WriteText(RecordPath().Str(), "folder /opt/Kalvor\nirgendwas /\n");
    EXPECT_FALSE(record.Load());

    // A link in the record's place is not followed.
    const fs::path target = folder / "fremd";
    WriteText(target.string(), "folder /\n");
    fs::remove(RecordPath().Str());
    fs::create_symlink(target, RecordPath().Str());
    EXPECT_FALSE(record.Load());
}

TEST_F(InstallationRecordTest, AValueWithALineBreakOrNothingIsRefused)
{
    CInstallationRecord record(RecordPath());
    EXPECT_FALSE(record.Add(CInstallationRecord::File, CString("/opt/a\nfolder /")));
    EXPECT_FALSE(record.Add(CInstallationRecord::File, CString("")));
    EXPECT_TRUE(record.Entries().empty());
    EXPECT_FALSE(fs::exists(RecordPath().Str()));
}

}  // namespace
