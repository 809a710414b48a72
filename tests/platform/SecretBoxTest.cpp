// Secrets sealed with the installation's key file: they open only with that key and unchanged, the key
// file is made once for owner and group, and a key file that is not a key is never replaced.
#include "platform/SecretBox.h"

#include "fixtures/PrivateWorld.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <future>

namespace fs = std::filesystem;

namespace {

// Seals and opens texts with key files inside the test's private folder. Seal makes the key file
// where none exists and otherwise uses the one it finds, while Open only reads it. Failure shows
// in the result alone: Seal returns an empty text, and Open returns false and leaves its output as
// it was.
class SecretBoxTest : public platformtest::PrivateWorldTest {
protected:
    void SetUp() override
    {
        PrivateWorldTest::SetUp();
        keyFile = (folder / "etc" / "registry.key").string();
    }

    std::string keyFile;
};

TEST_F(SecretBoxTest, SealedTextOpensWithItsKeyOnly)
{
    const std::string plain = "Post-Kennwort ä";
    const std::string sealed = SecretBox::Seal(keyFile, plain);
    ASSERT_FALSE(sealed.empty());
    EXPECT_EQ(sealed.find_first_not_of("0123456789abcdef"), std::string::npos) << sealed;
    // Sealing the same text twice gives different results, so sealed texts cannot be compared to
    // find out whether their secrets are equal.
    EXPECT_NE(SecretBox::Seal(keyFile, plain), sealed) << "a new nonce each time";

    struct stat st {};
    ASSERT_EQ(::stat(keyFile.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(st.st_size, 32);

    std::string opened;
    ASSERT_TRUE(SecretBox::Open(keyFile, sealed, opened));
    EXPECT_EQ(opened, plain);

    std::string changed = sealed;
    // Swaps the last digit for one that surely differs, '0' for '1' and anything else for '0'. The
    // text stays valid hexadecimal of the same length, so only the altered content can cause the
    // refusal.
    changed.back() = changed.back() == '0' ? '1' : '0';
    const std::pair<const char*, std::string> refused[] = {
        {"changed", changed},
        {"cut short", sealed.substr(0, 40)},
        {"odd length", sealed.substr(1)},
        {"no hexadecimal text", "handgeschrieben"},
        {"empty", ""},
    };
    for (const auto& [what, text] : refused) {
        // Filled anew each round, so that a refusal which writes to the output is noticed.
        opened = "unberührt";
        EXPECT_FALSE(SecretBox::Open(keyFile, text, opened)) << what;
        EXPECT_EQ(opened, "unberührt") << what;
    }

    const std::string otherKey = (folder / "other.key").string();
    EXPECT_FALSE(SecretBox::Open(otherKey, sealed, opened));
    EXPECT_FALSE(fs::exists(otherKey)) << "opening never makes a key";
    // Now the other key file exists, so the next refusal comes from the wrong key and no longer
    // from a missing file.
    ASSERT_FALSE(SecretBox::Seal(otherKey, plain).empty());
    EXPECT_FALSE(SecretBox::Open(otherKey, sealed, opened)) << "another installation's key";

    EXPECT_EQ(SecretBox::Seal(keyFile, ""), "");
}

TEST_F(SecretBoxTest, KeyFileThatIsNoKeyIsNeverReplaced)
{
    platformtest::WriteText(keyFile, "kaputt");
    EXPECT_EQ(SecretBox::Seal(keyFile, "geheim"), "");
    EXPECT_EQ(platformtest::ReadText(keyFile), "kaputt");

    fs::remove(keyFile);
    fs::create_directory(folder / "elsewhere");
    const std::string target = (folder / "elsewhere" / "key").string();
    // The target does not exist yet, so following the link would create a key there.
    fs::create_symlink(target, keyFile);
    EXPECT_EQ(SecretBox::Seal(keyFile, "geheim"), "") << "a link at the key's path is not followed";
    EXPECT_FALSE(fs::exists(target));

    // A pipe is never waited on: the test's writer frees a read that would hang, so that it fails instead.
    fs::remove(keyFile);
    ASSERT_EQ(::mkfifo(keyFile.c_str(), 0600), 0);
    // Runs in a thread of its own, so that the test can stop waiting for it.
    auto sealed = std::async(std::launch::async, [&] { return SecretBox::Seal(keyFile, "geheim"); });
    // Opening and closing the write end gives a stuck reader its end of file; without that, get()
    // below would hang too. O_NONBLOCK makes the open fail at once if nobody is reading.
    if (sealed.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
        ::close(::open(keyFile.c_str(), O_WRONLY | O_NONBLOCK));
        ADD_FAILURE() << "the pipe was waited on";
    }
    EXPECT_EQ(sealed.get(), "");
}

} // namespace
