// Replacing a file as a whole: the target holds the new text with the mode asked for, and a step that
// fails leaves the old file as it was and no temporary file beside it.
#include "platform/AtomicFile.h"

#include "fixtures/PrivateWorld.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <functional>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using platformtest::ReadText;
using platformtest::WriteText;

namespace {

class AtomicFileTest : public platformtest::PrivateWorldTest {
protected:
    void SetUp() override
    {
        PrivateWorldTest::SetUp();
        dir = folder / "ablage";
        fs::create_directories(dir);
        target = dir / "daten.txt";
    }

    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir))
            names.push_back(entry.path().filename().string());
        return names;
    }

    static unsigned Mode(const fs::path& path)
    {
        struct stat st {};
        EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
        return st.st_mode & 07777;
    }

    fs::path dir;
    fs::path target;
};

TEST_F(AtomicFileTest, ReplacesTheTargetWithTheModeAskedForAndLeavesNothingBeside)
{
    const mode_t oldMask = ::umask(077);
    AtomicFileOptions shared;
    shared.mode = 0644;
    const AtomicFileResult created = ReplaceFileAtomically(target, "erste Fassung\n", shared);
    ::umask(oldMask);
    ASSERT_TRUE(created.Ok()) << created.message;
    EXPECT_EQ(ReadText(target), "erste Fassung\n");
    EXPECT_EQ(Mode(target), 0644u) << "the umask does not narrow the mode asked for";

    ASSERT_TRUE(ReplaceFileAtomically(target, "").Ok());
    EXPECT_EQ(ReadText(target), "");
    EXPECT_EQ(Mode(target), 0600u);

    ::chmod(target.c_str(), 0640);
    AtomicFileOptions keep;
    keep.keepMode = true;
    ASSERT_TRUE(ReplaceFileAtomically(target, std::string(200000, 'x'), keep).Ok());
    EXPECT_EQ(ReadText(target).size(), 200000u);
    EXPECT_EQ(Mode(target), 0640u) << "a replaced file keeps its mode where asked";
    EXPECT_EQ(Names(), std::vector<std::string>{"daten.txt"});
}

TEST_F(AtomicFileTest, AStepThatFailsKeepsTheOldFileAndLeavesNoTemporaryFile)
{
    struct Case {
        const char* name;
        std::function<void()> arrange; // makes the write fail
        std::function<void()> restore;
    };
    struct rlimit oldLimit {};
    ::getrlimit(RLIMIT_FSIZE, &oldLimit);
    const Case cases[] = {
        // A full disk: the text does not fit, which stops root as well as anyone.
        {"file size limit",
         [&] {
             std::signal(SIGXFSZ, SIG_IGN);
             struct rlimit small = oldLimit;
             small.rlim_cur = 1000;
             ::setrlimit(RLIMIT_FSIZE, &small);
         },
         [&] {
             ::setrlimit(RLIMIT_FSIZE, &oldLimit);
             std::signal(SIGXFSZ, SIG_DFL);
         }},
        // The administrator writes anyway: a read-only folder stops only other users.
        {"read-only folder", [&] { ::chmod(dir.c_str(), 0555); }, [&] { ::chmod(dir.c_str(), 0755); }},
    };
    for (const Case& c : cases) {
        if (std::string(c.name) == "read-only folder" && ::geteuid() == 0)
            continue;
        WriteText(target, "alte Fassung\n");
        c.arrange();
        const AtomicFileResult result = ReplaceFileAtomically(target, std::string(5000, 'n'));
        c.restore();
        EXPECT_FALSE(result.Ok()) << c.name;
        EXPECT_NE(result.error, 0) << c.name;
        EXPECT_NE(result.message.find(target.string()), std::string::npos) << c.name << ": " << result.message;
        EXPECT_EQ(ReadText(target), "alte Fassung\n") << c.name;
        EXPECT_EQ(Names(), std::vector<std::string>{"daten.txt"}) << c.name;
    }

    // A folder in the target's place is not replaced by a file.
    fs::remove(target);
    fs::create_directories(target / "inhalt");
    const AtomicFileResult onFolder = ReplaceFileAtomically(target, "x");
    EXPECT_FALSE(onFolder.Ok());
    EXPECT_TRUE(fs::is_directory(target / "inhalt"));
    EXPECT_EQ(Names(), std::vector<std::string>{"daten.txt"});
}

} // namespace
