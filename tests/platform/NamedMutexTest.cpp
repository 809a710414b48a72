// The named mutex: made without being taken, excluding other holders (also another process) until given
// up, freed by a holder's end, and kept in a private folder of the user.
#include "platform/NamedMutex.h"

#include "fixtures/TestDatabase.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// Gives each test its own runtime folder. The variable has to be set before a test constructs a
// mutex, because the lock file's path is taken from it.
class NamedMutexTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        runtime = fs::path(kvtest::TestFolder()) / "runtime" /
                  ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // Clears what an earlier run of the same test left behind.
        fs::remove_all(runtime);
        fs::create_directories(runtime);
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    }
    void TearDown() override { unsetenv("XDG_RUNTIME_DIR"); }

    fs::path runtime;
};

TEST_F(NamedMutexTest, CreatedUnownedAndExclusiveUntilUnlocked)
{
    CNamedMutex first("KlvMutex");
    ASSERT_TRUE(first.IsValid()) << first.GetError();
    EXPECT_EQ(first.GetPath(), (runtime / "KlvMutex.lock").string());
    EXPECT_FALSE(first.IsLocked());

    CNamedMutex second("KlvMutex");
    ASSERT_TRUE(second.TryLock()) << "a new mutex must not be owned by anybody";
    // Takes the timed path: the other holder never lets go within the 50 ms, so the wait has to
    // end with false.
    EXPECT_FALSE(first.Lock(50ms));
    // Holds are counted: TryLock and Lock make two, so the first Unlock leaves one and the second
    // frees the mutex. A third has nothing to give up and returns false.
    EXPECT_TRUE(second.Lock()) << "the holder may lock again";
    EXPECT_TRUE(second.Unlock());
    EXPECT_FALSE(first.TryLock()) << "still held after one of two unlocks";
    EXPECT_TRUE(second.Unlock());
    EXPECT_FALSE(second.Unlock());
    EXPECT_TRUE(first.TryLock());
}

TEST_F(NamedMutexTest, AHolderThatEndsWithoutUnlockingFreesIt)
{
    // The pipe tells the parent when the child has the mutex, so the check below does not depend
    // on which process runs first.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Takes the mutex, says so, and ends without giving it up, as a crashed instance does.
        CNamedMutex owned("KlvMutex", true);
        // The result travels as a byte because a failed assertion in the child would not reach the
        // parent's test report.
        const char byte = owned.IsLocked() ? '1' : '0';
        (void)!write(ready[1], &byte, 1);
        // Keeps the mutex held long enough for the parent's TryLock to meet it; the parent's later
        // Lock waits well beyond this.
        usleep(200 * 1000);
        // Ends the process without running destructors, so it is the end of the process that frees
        // the mutex and not the object. It also keeps the child from going on with the rest of the
        // test program.
        _exit(0);
    }
    // With the parent's write end closed, a child that dies before writing makes the read return 0
    // instead of waiting forever.
    close(ready[1]);
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    close(ready[0]);
    ASSERT_EQ(byte, '1');

    CNamedMutex mine("KlvMutex");
    EXPECT_FALSE(mine.TryLock());
    EXPECT_TRUE(mine.Lock(5000ms));
    int status = 0;
    // Collects the ended child so that it does not remain as a zombie.
    EXPECT_EQ(waitpid(child, &status, 0), child);
}

TEST_F(NamedMutexTest, RefusesUnsafeNamesAndFallsBackToAPrivateTempFolder)
{
    // A name that would lead out of the folder makes the object invalid, and an empty one cannot
    // be locked.
    EXPECT_FALSE(CNamedMutex("../KlvMutex").IsValid());
    EXPECT_FALSE(CNamedMutex("").Lock(0ms));

    unsetenv("XDG_RUNTIME_DIR");
    setenv("TMPDIR", runtime.c_str(), 1);
    // The path is settled during construction, so TMPDIR can be removed before the assertions,
    // which might leave the test early.
    CNamedMutex mutex("KlvMutex");
    unsetenv("TMPDIR");
    ASSERT_TRUE(mutex.IsValid()) << mutex.GetError();
    // The user's number in the folder name keeps users apart when they share one temp folder.
    const fs::path folder = runtime / ("kalvor-" + std::to_string(getuid()));
    EXPECT_EQ(mutex.GetPath(), (folder / "KlvMutex.lock").string());
    struct stat info {};
    ASSERT_EQ(stat(folder.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

}  // namespace
