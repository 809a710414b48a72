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

// A folder's path is walked without a link that another account may have put on the way; a link that only
// root and this user could have put there (the system's own, an installation moved by its administrator) is
// followed, so that such an installation keeps working.
TEST_F(RegularFileTest, AFolderIsOpenedWithoutALinkOthersMayHavePutOnTheWay)
{
    const fs::path shared = folder / "geteilt"; // as an office's "Dokumente": the group writes it
    const fs::path own = folder / "eigen";      // only its owner writes it
    const fs::path target = folder / "ziel";
    for (const fs::path& made : {shared, own, target / "unten"})
        fs::create_directories(made);
    fs::permissions(shared, fs::perms(0775));
    fs::permissions(own, fs::perms(0755));
    fs::create_symlink(target, shared / "Kunde");
    fs::create_symlink(target, own / "Kunde");
    fs::create_symlink("../ziel", own / "relativ");
    platformtest::WriteText(own / "datei", "x");
    const struct {
        fs::path asked;
        int error; // 0: opened, as the folder the link leads to
        fs::path stop;
    } cases[] = {
        {shared / "Kunde", ELOOP, shared / "Kunde"},
        {shared / "Kunde" / "unten", ELOOP, shared / "Kunde"},
        {own / "Kunde" / "unten", 0, {}},
        {own / "relativ" / "unten", 0, {}},
        {own / "datei" / "unten", ENOTDIR, own / "datei"},
        {own / "fehlt" / "unten", ENOENT, own / "fehlt"},
    };
    struct stat wanted {};
    ASSERT_EQ(::stat((target / "unten").c_str(), &wanted), 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.asked.string());
        fs::path stop;
        errno = 0;
        const int fd = OpenFolderWithoutLinks(c.asked, &stop);
        if (c.error != 0) {
            EXPECT_EQ(fd, -1);
            EXPECT_EQ(errno, c.error);
            EXPECT_EQ(stop, c.stop);
            continue;
        }
        ASSERT_GE(fd, 0) << errno;
        struct stat st {};
        EXPECT_EQ(::fstat(fd, &st), 0);
        EXPECT_EQ(st.st_ino, wanted.st_ino);
        ::close(fd);
    }
    const std::string text = ForeignFolderText(shared / "Kunde", "es wird nichts darin abgelegt");
    EXPECT_EQ(text, "'" + (shared / "Kunde").string() + "' ist kein Ordner, sondern ein Verweis; es wird nichts darin "
                    "abgelegt. Der Systemverwalter entfernt ihn mit dem Befehl: rm " + (shared / "Kunde").string());
}

} // namespace
