// The user's private temp folder and private files: made for this user only, and never through a link
// or a folder that someone else planted in the shared temp folder.
#include "platform/PrivateFiles.h"

#include "fixtures/PrivateWorld.h"

#include <gtest/gtest.h>

#include <cerrno>

#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class PrivateFilesTest : public platformtest::PrivateWorldTest {
protected:
    // Permission bits of the entry itself: lstat does not follow a link, so a planted link cannot
    // pass with the mode of its target.
    static unsigned Mode(const fs::path& path)
    {
        struct stat st {};
        EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
        return st.st_mode & 0777;
    }
};

TEST_F(PrivateFilesTest, TempFolderIsTheUsersOwnBelowTmpdir)
{
    const std::string own = "/kalvor-" + std::to_string(::getuid());
    // Trailing slashes are dropped before the user's part is added, so both spellings give one
    // path. A relative or empty value falls back to /tmp.
    const std::pair<std::string, std::string> cases[] = {
        {(folder / "tmp").string(), (folder / "tmp").string() + own},
        {(folder / "tmp").string() + "//", (folder / "tmp").string() + own},
        {"relativ/tmp", "/tmp" + own}, // only an absolute TMPDIR counts
        {"", "/tmp" + own},
    };
    for (const auto& [tmpdir, expected] : cases) {
        setenv("TMPDIR", tmpdir.c_str(), 1);
        EXPECT_EQ(UserTempFolderPath(), expected) << "TMPDIR=" << tmpdir;
    }
}

TEST_F(PrivateFilesTest, TempFolderIsMadeOrNarrowedToTheOwnerAndPlantedOnesAreRefused)
{
    // The fixture has just emptied the folder that TMPDIR names, so the first call has to create
    // this one.
    const fs::path own = UserTempFolderPath();
    std::string error;
    ASSERT_TRUE(EnsureUserTempFolder(error)) << error;
    EXPECT_EQ(Mode(own), 0700u);

    fs::permissions(own, fs::perms(0755));
    ASSERT_TRUE(EnsureUserTempFolder(error)) << error;
    EXPECT_EQ(Mode(own), 0700u) << "a wider mode of our own folder is narrowed";

    fs::remove(own);
    fs::create_directory(folder / "elsewhere");
    // The target is a real folder of the same user, so the link alone is the reason for the
    // refusal.
    fs::create_directory_symlink(folder / "elsewhere", own);
    EXPECT_FALSE(EnsureUserTempFolder(error));
    // Checked right after the call, before another one can change errno.
    EXPECT_EQ(errno, EPERM);
    EXPECT_NE(error.find(own.string()), std::string::npos) << error;

    fs::remove(own);
    platformtest::WriteText(own, "eine Datei");
    EXPECT_FALSE(EnsureUserTempFolder(error)) << "a file of that name is no folder";
}

TEST_F(PrivateFilesTest, PrivateFileIsOwnerOnlyAndEmptiedAndNeverALinkOrAPipe)
{
    const fs::path file = folder / "private.txt";
    // The file does not exist yet, so this first open has to create it, and with owner-only
    // permissions.
    std::FILE* out = OpenPrivateFileForWriting(file.string());
    ASSERT_NE(out, nullptr);
    std::fputs("erste", out);
    std::fclose(out);
    EXPECT_EQ(Mode(file), 0600u);

    // Appending would leave "erstezweite", so the text read back shows that the second open starts
    // from nothing.
    out = OpenPrivateFileForWriting(file.string());
    ASSERT_NE(out, nullptr);
    std::fputs("zweite", out);
    std::fclose(out);
    EXPECT_EQ(platformtest::ReadText(file), "zweite") << "an existing file is emptied";

    const fs::path link = folder / "link.txt";
    // The content is checked as well as the null result, because an open that emptied the target
    // before refusing would already have done the damage.
    platformtest::WriteText(folder / "victim", "bleibt");
    fs::create_symlink(folder / "victim", link);
    EXPECT_EQ(OpenPrivateFileForWriting(link.string()), nullptr);
    EXPECT_EQ(platformtest::ReadText(folder / "victim"), "bleibt");

    const fs::path fifo = folder / "fifo";
    // Owner-only like a good private file, so only its being a pipe can cause the refusal.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(OpenPrivateFileForWriting(fifo.string()), nullptr) << "fails at once instead of waiting for a reader";
}

} // namespace
