// The installation record: entries survive a reload in their order, a record others could have written or
// a garbled one is not believed, and a value cannot smuggle in a second entry; a record of the office's
// commands alone is no installation, and joins the installation that set it aside.
#include "setup/app/InstallationRecord.h"

#include "fixtures/PrivateWorld.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using platformtest::WriteText;

// Each test writes a record through one CInstallationRecord and judges it through a second one on
// the same path, so what counts is what reached the disk and not what the first object still holds
// in memory. Where a test needs a state that Add would never write, it changes the file itself:
// its mode, its text, or a link in its place. SetAside and TakeInOfficeWorkSetAside are tested as
// a pair, since the second looks for the file the first one left.
class InstallationRecordTest : public platformtest::PrivateWorldTest {
protected:
    // Below the test's own folder, so a record of the computer itself is never touched; objects
    // built on this path share nothing but the file.
    CString RecordPath() const { return CString((folder / "var" / "lib" / "kalvor" / "installation").c_str()); }
};

TEST_F(InstallationRecordTest, EntriesAreWrittenAtOnceAndReadBackInTheirOrder)
{
    CInstallationRecord record(RecordPath());
    EXPECT_TRUE(record.Add(CInstallationRecord::Folder, CString("/opt/Kalvor mit Leerzeichen")));
    EXPECT_TRUE(record.Add(CInstallationRecord::DataSource, CString("KALV_Database")));
    // A repeated entry counts as success but is not stored twice: four calls of Add leave the
    // three entries expected below.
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
    // Contains compares the whole value; the start of a recorded key is no match.
    EXPECT_FALSE(again.Contains(CInstallationRecord::Key, CString("Software\\Quorvex")));

    EXPECT_TRUE(again.Remove());
    EXPECT_FALSE(fs::exists(RecordPath().Str()));
    // A load that finds no file also empties the object, so entries read earlier cannot outlive
    // the record.
    EXPECT_FALSE(again.Load());
    EXPECT_TRUE(again.Entries().empty());
}

TEST_F(InstallationRecordTest, ARecordOthersMayWriteOrThatIsGarbledIsNotBelieved)
{
    CInstallationRecord record(RecordPath());
    ASSERT_TRUE(record.Add(CInstallationRecord::Folder, CString("/opt/Kalvor")));
    // 0620 gives the group the right to write, which is enough for Load to refuse. The entry that
    // Add left in memory has to go as well.
    ASSERT_EQ(::chmod(RecordPath().GetString(), 0620), 0);
    EXPECT_FALSE(record.Load());
    EXPECT_TRUE(record.Entries().empty());

    // The mode is put right first, so that the unknown word in the second line is the reason for
    // the refusal. One such line condemns the whole record, though the first line is valid.
    ASSERT_EQ(::chmod(RecordPath().GetString(), 0600), 0);
    WriteText(RecordPath().Str(), "folder /opt/Kalvor\nirgendwas /\n");
    EXPECT_FALSE(record.Load());

    // A link in the record's place is not followed.
    const fs::path target = folder / "fremd";
    // The text is a valid entry by itself: the refusal must come from the link, not from the
    // content.
    WriteText(target.string(), "folder /\n");
    fs::remove(RecordPath().Str());
    fs::create_symlink(target, RecordPath().Str());
    EXPECT_FALSE(record.Load());
}

TEST_F(InstallationRecordTest, AValueWithALineBreakOrNothingIsRefused)
{
    CInstallationRecord record(RecordPath());
    // An entry is one line, its kind and then its value. Written as it stands, this value would
    // become two lines, "file /opt/a" and "folder /", and the second would list the root folder as
    // something the installation made.
    EXPECT_FALSE(record.Add(CInstallationRecord::File, CString("/opt/a\nfolder /")));
    EXPECT_FALSE(record.Add(CInstallationRecord::File, CString("")));
    EXPECT_TRUE(record.Entries().empty());
    EXPECT_FALSE(fs::exists(RecordPath().Str()));
}

// A line whose value holds a NUL byte cannot be an entry (no path or name holds one): it is passed over,
// the other entries stay, and it never comes back as an entry with an empty value that would make the next
// load refuse the whole record.
TEST_F(InstallationRecordTest, ALineWithANulByteIsPassedOverAndNeverSaved)
{
    CInstallationRecord record(RecordPath());
    ASSERT_TRUE(record.Add(CInstallationRecord::Folder, CString("/opt/Kalvor")));
    using namespace std::string_literals;
    // The s suffix keeps the bytes after the NUL; a plain literal turned into a string would end
    // there. The three lines have the NUL at the value's start, in its middle and as the whole
    // value.
    for (const std::string& damaged : {"file \0/etc/passwd\n"s, "file /opt/Kalvor/a\0b\n"s, "datasource \0\n"s}) {
        WriteText(RecordPath().Str(), "folder /opt/Kalvor\n" + damaged + "datasource KALV_Database\n");
        CInstallationRecord read(RecordPath());
        ASSERT_TRUE(read.Load()) << "the rest of the record stays usable";
        EXPECT_EQ(read.Entries().size(), 2u);
        EXPECT_TRUE(read.Values(CInstallationRecord::File).empty());
        EXPECT_TRUE(read.Contains(CInstallationRecord::DataSource, CString("KALV_Database")));

        // Add writes the whole record anew from the entries in memory, it does not append to the
        // file. That is how the damaged line disappears from the disk, with the loaded entries
        // first and the new one last.
        ASSERT_TRUE(read.Add(CInstallationRecord::Key, CString("software\\Quorvex\\Kalvor")));
        const std::string saved = platformtest::ReadText(RecordPath().Str());
        EXPECT_EQ(saved.find('\0'), std::string::npos);
        EXPECT_EQ(saved, "folder /opt/Kalvor\ndatasource KALV_Database\nkey software\\Quorvex\\Kalvor\n");
        CInstallationRecord again(RecordPath());
        ASSERT_TRUE(again.Load());
        EXPECT_EQ(again.Entries().size(), 3u);
    }
}

// What `setup --office-master` (or --join-office) leaves on a computer without Kalvor: its data source, the
// settings and the access file, and its way.
void RecordOfficeWork(CInstallationRecord& record, const char* way)
{
    // A failed ASSERT_TRUE leaves only this helper; the calling test is marked as failed but runs
    // on.
    ASSERT_TRUE(record.Add(CInstallationRecord::DataSource, CString("KALV_Database")));
    ASSERT_TRUE(record.Add(CInstallationRecord::Key, CString("software\\Quorvex\\Kalvor")));
    ASSERT_TRUE(record.Add(CInstallationRecord::File, CString("/var/lib/kalvor/arbeitsplatz.ini")));
    ASSERT_TRUE(record.Add(CInstallationRecord::Way, CString(way)));
}

TEST_F(InstallationRecordTest, TheOfficeCommandsWorkAloneIsNoInstallation)
{
    struct Case {
        const char* what;
        std::function<void(CInstallationRecord&)> fill;
        bool onlyOffice;
    };
    // The answer is true only where an office command's way is recorded and nothing of an
    // installation stands beside it. A missing way, a folder or a shortcut each turns it to false.
    const std::vector<Case> cases = {
        {"the master's", [](CInstallationRecord& r) { RecordOfficeWork(r, "office-master"); }, true},
        {"a join's", [](CInstallationRecord& r) { RecordOfficeWork(r, "join-office"); }, true},
        {"no way named (a record of before)",
         [](CInstallationRecord& r) { r.Add(CInstallationRecord::DataSource, CString("KALV_Database")); }, false},
        {"a stopped installation", [](CInstallationRecord& r) {
             r.Add(CInstallationRecord::Way, CString("complete"));
             r.Add(CInstallationRecord::Folder, CString("/opt/Kalvor"));
         }, false},
        {"an installation the master joined", [](CInstallationRecord& r) {
             r.Add(CInstallationRecord::Folder, CString("/opt/Kalvor"));
             RecordOfficeWork(r, "office-master");
         }, false},
        {"an office command's and a shortcut", [](CInstallationRecord& r) {
             RecordOfficeWork(r, "join-office");
             r.Add(CInstallationRecord::Shortcut, CString("/usr/share/applications/Kalvor.desktop"));
         }, false},
    };
    for (const Case& c : cases) {
        // Each case starts without a file, so no entry of the case before can decide its answer.
        fs::remove(RecordPath().Str());
        CInstallationRecord record(RecordPath());
        c.fill(record);
        CInstallationRecord read(RecordPath());
        ASSERT_TRUE(read.Load()) << c.what;
        EXPECT_EQ(read.HoldsOnlyOfficeWork(), c.onlyOffice) << c.what;
    }
}

TEST_F(InstallationRecordTest, TheMastersRecordSetAsideJoinsTheInstallationThatFinished)
{
    CInstallationRecord master(RecordPath());
    RecordOfficeWork(master, "office-master");
    CString keptAs;
    // SetAside frees the record's path for the next installation and hands back the name under
    // which the old record is kept.
    ASSERT_TRUE(master.SetAside(keptAs));
    ASSERT_FALSE(keptAs.IsEmpty());

    CInstallationRecord installation(RecordPath());
    ASSERT_TRUE(installation.Add(CInstallationRecord::Way, CString("complete")));
    ASSERT_TRUE(installation.Add(CInstallationRecord::Folder, CString("/opt/Kalvor")));
    // The master recorded this data source too; the joined record must hold it once, which the
    // count below checks.
    ASSERT_TRUE(installation.Add(CInstallationRecord::DataSource, CString("KALV_Database")));
    EXPECT_TRUE(installation.TakeInOfficeWorkSetAside());
    EXPECT_FALSE(fs::exists(keptAs.Str())) << "no record is left that nobody reads";

    CInstallationRecord read(RecordPath());
    ASSERT_TRUE(read.Load());
    EXPECT_TRUE(read.Contains(CInstallationRecord::Folder, CString("/opt/Kalvor")));
    EXPECT_TRUE(read.Contains(CInstallationRecord::File, CString("/var/lib/kalvor/arbeitsplatz.ini")));
    // A record may name more than one way: the master's is added to the installation's own
    // "complete".
    EXPECT_TRUE(read.Contains(CInstallationRecord::Way, CString("office-master")));
    EXPECT_EQ(read.Values(CInstallationRecord::DataSource).size(), 1u);
    // The folder decides: with it the joined record is an installation, although it names the
    // office command's way.
    EXPECT_FALSE(read.HoldsOnlyOfficeWork());

    // Another installation's record set aside stays its own.
    ASSERT_TRUE(read.SetAside(keptAs));
    // The record just set aside holds the folder /opt/Kalvor, so it is more than office work. It
    // is not taken in, its file stays, and the new record learns nothing of that folder; otherwise
    // removing /srv/Kalvor would also reach the other installation.
    CInstallationRecord next(RecordPath());
    ASSERT_TRUE(next.Add(CInstallationRecord::Folder, CString("/srv/Kalvor")));
    EXPECT_FALSE(next.TakeInOfficeWorkSetAside());
    EXPECT_TRUE(fs::exists(keptAs.Str()));
    EXPECT_FALSE(next.Contains(CInstallationRecord::Folder, CString("/opt/Kalvor")));
}

}  // namespace
