// The lock-file holder: one exclusive holder at a time, readers beside each other, and the lock gone with
// the object that held it.
#include "platform/LockFile.h"

#include "fixtures/PrivateWorld.h"

#include <gtest/gtest.h>

#include <memory>

#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

// Each test starts in a fresh folder, so no lock file exists until a test makes one.
class LockFileTest : public platformtest::PrivateWorldTest {
protected:
    void SetUp() override
    {
        PrivateWorldTest::SetUp();
        lockPath = folder / "daten.lock";
    }

    // Whether a holder that does not wait gets the lock of that kind now.
    bool Gets(CLockFile::Kind kind)
    {
        // The probe is local, so a lock it wins is given up on return and one probe cannot block
        // the next.
        CLockFile other;
        std::string error;
        const bool got = other.Acquire(lockPath, kind, 0600, error, false);
        // A refusal has to leave a message and a success must leave none, so both are checked as
        // one equality.
        EXPECT_EQ(got, error.empty()) << error;
        // Acquire can return true without holding anything, as for a reader when there is no lock
        // file, so IsHeld is asked as well.
        return got && other.IsHeld();
    }

    fs::path lockPath;
};

TEST_F(LockFileTest, ASecondHolderIsRefusedUntilTheFirstGoes)
{
    // Kept behind a pointer so that the holder can be destroyed in the middle of the test.
    auto first = std::make_unique<CLockFile>();
    std::string error;
    ASSERT_TRUE(first->Acquire(lockPath, CLockFile::Kind::Exclusive, 0600, error)) << error;
    EXPECT_FALSE(Gets(CLockFile::Kind::Exclusive));
    EXPECT_FALSE(Gets(CLockFile::Kind::Shared));

    // Gets discards its message, so a refused holder of the test's own is needed to see that the
    // text names the lock file.
    CLockFile refused;
    EXPECT_FALSE(refused.Acquire(lockPath, CLockFile::Kind::Exclusive, 0600, error, false));
    EXPECT_NE(error.find(lockPath.string()), std::string::npos) << error;
    EXPECT_FALSE(refused.IsHeld());

    first.reset();
    EXPECT_TRUE(Gets(CLockFile::Kind::Exclusive)) << "released with the object that held it";
    EXPECT_TRUE(fs::exists(lockPath)) << "the file stays for the next holder";
}

TEST_F(LockFileTest, ReadersShareAndKeepAWriterOut)
{
    CLockFile reader;
    std::string error;
    ASSERT_TRUE(reader.Acquire(lockPath, CLockFile::Kind::Shared, 0600, error));
    EXPECT_FALSE(reader.IsHeld()) << "no lock file yet: read without one";
    EXPECT_FALSE(fs::exists(lockPath)) << "a reader makes no lock file";

    {
        // A umask of 077 would cut a file created with 0660 down to 0600, so this shows that the
        // requested mode survives it. The old mask is put back before the assertion, which could
        // otherwise leave the test with the mask still changed.
        const mode_t oldMask = ::umask(077);
        CLockFile writer;
        const bool made = writer.Acquire(lockPath, CLockFile::Kind::Exclusive, 0660, error);
        ::umask(oldMask);
        ASSERT_TRUE(made) << error;
        struct stat st {};
        ASSERT_EQ(::stat(lockPath.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0660u) << "the office's group may lock it too";
    }

    // The writer's lock ended with its block, but its file stays, so this time both readers really
    // hold a lock and IsHeld is true.
    CLockFile first, second;
    ASSERT_TRUE(first.Acquire(lockPath, CLockFile::Kind::Shared, 0600, error, false) && first.IsHeld());
    ASSERT_TRUE(second.Acquire(lockPath, CLockFile::Kind::Shared, 0600, error, false) && second.IsHeld());
    EXPECT_FALSE(Gets(CLockFile::Kind::Exclusive));
}

} // namespace
