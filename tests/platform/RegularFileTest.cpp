// Opening a file in a folder others may write: only a regular file with one name, of this user, of root or
// of the folder's group, is opened; everything else is told apart by its errno, never waited for, and named
// with the command that removes it.
#include "platform/RegularFile.h"

#include "fixtures/PlantedFiles.h"
#include "fixtures/PrivateWorld.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>

#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

class RegularFileTest : public platformtest::PrivateWorldTest {};

// Far more than an open() that does not wait takes on a busy machine; one that waits fails after it.
constexpr std::chrono::seconds kOpenBound{10};

TEST_F(RegularFileTest, OnlyARegularFileOfItsOwnIsOpenedAndEverythingElseIsNamed)
{
    const kvtest::SecretFile secret(folder);
    const fs::path name = folder / "etc" / "datei";
    struct Case {
        kvtest::Planted kind;
        int error;
        const char* command;
    };
    const Case cases[] = {
        {kvtest::Planted::Link, ELOOP, "rm "},
        {kvtest::Planted::HardLink, EMLINK, "rm "},
        {kvtest::Planted::Pipe, EINVAL, "rm "},
        {kvtest::Planted::Folder, EISDIR, "rm -r "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(kvtest::PlantedName(c.kind));
        kvtest::Plant(c.kind, name, secret);
        for (const int flags : {O_RDONLY, O_WRONLY, O_RDWR, O_RDWR | O_CREAT}) {
            kvtest::WithoutWaitingOn(
                name,
                [&] {
                    errno = 0;
                    EXPECT_EQ(OpenRegularFile(name, flags, 0600), -1) << flags;
                    EXPECT_EQ(errno, c.error) << flags;
                },
                kOpenBound);
        }
        EXPECT_TRUE(IsForeignFileError(c.error));
        const std::string text = ForeignFileText(name, c.error, "es wird nicht gelesen");
        EXPECT_NE(text.find("'" + name.string() + "'"), std::string::npos) << text;
        EXPECT_NE(text.find("Befehl: " + std::string(c.command) + name.string()), std::string::npos) << text;
        fs::remove_all(name);
    }
    EXPECT_TRUE(secret.Unchanged());

    errno = 0;
    EXPECT_EQ(OpenRegularFile(name, O_RDONLY), -1);
    EXPECT_EQ(errno, ENOENT);
    EXPECT_FALSE(IsForeignFileError(ENOENT));
    const int made = OpenRegularFile(name, O_RDWR | O_CREAT | O_EXCL, 0600);
    ASSERT_GE(made, 0);
    EXPECT_EQ(::fcntl(made, F_GETFL) & O_NONBLOCK, 0) << "left blocking";
    ::close(made);
    const int opened = OpenRegularFile(name, O_RDONLY);
    EXPECT_GE(opened, 0);
    ::close(opened);
}

// Another account's file in a folder of another group: what root's program must not take for its own.
TEST_F(RegularFileTest, AFileOfAnotherOwnerIsTakenOnlyInTheFoldersGroup)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "Nur als root: der Test gibt eine Datei einem anderen Konto.";
    const fs::path name = folder / "etc" / "fremd";
    platformtest::WriteText(name, "x");
    constexpr uid_t kNobody = 65534;
    ASSERT_EQ(::chown(name.c_str(), kNobody, kNobody), 0);
    ASSERT_EQ(::chown((folder / "etc").c_str(), 0, 0), 0);
    errno = 0;
    EXPECT_EQ(OpenRegularFile(name, O_RDONLY), -1);
    EXPECT_EQ(errno, kForeignOwnerError);
    EXPECT_NE(ForeignFileText(name, kForeignOwnerError).find("'" + name.string() + "' gehört weder"), std::string::npos);
    ASSERT_EQ(::chown((folder / "etc").c_str(), 0, kNobody), 0);
    const int fd = OpenRegularFile(name, O_RDONLY);
    EXPECT_GE(fd, 0) << "a clerk's file in the office's folder";
    ::close(fd);
}

} // namespace
