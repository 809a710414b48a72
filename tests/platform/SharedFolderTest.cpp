// The office's shared folder: which folders count as connected, what the user is told about the others,
// and that a hanging file server cannot hold the check beyond its time bound.
#include "platform/SharedFolder.h"

#include "fixtures/TestDatabase.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// Connects to real folders below a root of the test's own, and replaces the probe where a server
// error or a silent server has to be played. Connect checks a folder and remembers it if it is
// usable, IsConnected asks for that memory, and Cancel clears it. Both the memory and the probe
// are reached without an object and so outlast a single call, which is why the probe is reset
// after every case.
class SharedFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The folder carries the name of the running test, so cases do not meet each other's
        // files. It is removed first because an earlier run may have left something in it.
        root = fs::path(kvtest::TestFolder()) / "shared" /
               ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(root);
        fs::create_directories(root / "mnt" / "kalvor");
        std::ofstream(root / "file.txt") << "x";
    }
    // A probe left in place would decide the result of Connect in the next case as well.
    void TearDown() override { SharedFolder::SetProbe({}); }

    fs::path root;
};

TEST_F(SharedFolderTest, ConnectNamesTheFolderAndCancelForgetsIt)
{
    const std::string folder = (root / "mnt" / "kalvor").string();
    // The trailing slashes are dropped from the name in the result, and the folder is then known
    // as connected under the name without them.
    const SharedFolder::Result result = SharedFolder::Connect(folder + "//");
    ASSERT_EQ(result.status, SharedFolder::Status::Connected) << result.message;
    EXPECT_EQ(result.name, folder);
    EXPECT_TRUE(result.message.empty());
    EXPECT_TRUE(SharedFolder::IsConnected(folder));
    EXPECT_TRUE(fs::is_directory(folder)) << "the check leaves the folder as it was";

    SharedFolder::Cancel(folder);
    EXPECT_FALSE(SharedFolder::IsConnected(folder));
    EXPECT_TRUE(fs::is_directory(folder)) << "cancelling never touches the mount";
    SharedFolder::Cancel(folder); // twice, and for names never connected: nothing happens
    SharedFolder::Cancel("");
}

TEST_F(SharedFolderTest, UnusableFoldersAreRefusedWithAGermanReasonThatNamesThem)
{
    struct Case {
        std::string folder;
        SharedFolder::Status status;
        std::string reason;
    };
    // A path must begin with a slash before anything else counts, so "K:" is refused as not
    // absolute rather than as missing. A path that leads through a file, like file.txt/sub, counts
    // as not a folder, although nothing exists under that name.
    const Case cases[] = {
        {"", SharedFolder::Status::NotAbsolute, "Es ist kein freigegebener Ordner für die Dokumente eingestellt."},
        {"mnt/kalvor", SharedFolder::Status::NotAbsolute, "vollständigem Pfad angegeben werden (mnt/kalvor)."},
        {"K:", SharedFolder::Status::NotAbsolute, "(K:)"}, // a drive letter of an older installation
        {(root / "nas").string(), SharedFolder::Status::Missing,
         "nicht vorhanden oder nicht eingebunden (" + (root / "nas").string() + ")."},
        {(root / "file.txt").string(), SharedFolder::Status::NotAFolder, "nicht zu einem Ordner"},
        {(root / "file.txt" / "sub").string(), SharedFolder::Status::NotAFolder, "nicht zu einem Ordner"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        const SharedFolder::Result result = SharedFolder::Connect(c.folder);
        EXPECT_EQ(result.status, c.status);
        EXPECT_NE(result.message.find(c.reason), std::string::npos) << result.message;
        // A refusal leaves the name empty, so a caller cannot carry on with a folder that was not
        // accepted.
        EXPECT_TRUE(result.name.empty());
        EXPECT_FALSE(SharedFolder::IsConnected(c.folder));
    }
}

TEST_F(SharedFolderTest, SystemErrorsOfTheServerBecomeTheirReason)
{
    struct Case {
        int error;
        SharedFolder::Status status;
        const char* reason;
    };
    // EROFS stands beside EACCES because the folder must be writable as well as readable. The
    // other two errors share one status and one wording; the error number kept in the result still
    // separates them.
    const Case cases[] = {
        {EACCES, SharedFolder::Status::NoAccess, "kein Lese- und Schreibzugriff"},
        {EROFS, SharedFolder::Status::NoAccess, "kein Lese- und Schreibzugriff"},
        {EIO, SharedFolder::Status::Failed, "nicht erreichbar"},
        {EHOSTDOWN, SharedFolder::Status::Failed, "nicht erreichbar"},
    };
    const std::string folder = (root / "mnt" / "kalvor").string();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        // The probe returns an errno value, with 0 for a usable folder. The folder itself exists,
        // so the refusal comes from this number alone. The lambda refers to the current case and
        // is replaced in each round before Connect runs again.
        SharedFolder::SetProbe([&](const std::string&) { return c.error; });
        const SharedFolder::Result result = SharedFolder::Connect(folder);
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.error, c.error);
        EXPECT_NE(result.message.find(c.reason), std::string::npos) << result.message;
        EXPECT_NE(result.message.find(folder), std::string::npos) << result.message;
        EXPECT_FALSE(SharedFolder::IsConnected(folder));
    }
    // The system's own words follow, so that an administrator can tell the failures apart.
    SharedFolder::SetProbe([](const std::string&) { return EIO; });
    const std::string message = SharedFolder::Connect(folder).message;
    // The message names the folder in brackets, then a colon and a blank. Adding 3 steps over
    // those three characters, so the message must be longer than that for any system text to
    // follow.
    EXPECT_GT(message.size(), message.find("): ") + 3) << message;
}

TEST_F(SharedFolderTest, AServerThatDoesNotAnswerIsGivenUpAfterTheTimeBound)
{
    // The probe would report success, but only after 2 s, so nothing except the time bound can
    // cause the refusal. It captures nothing, since it may still be sleeping when Connect has
    // returned and the test's locals are gone.
    SharedFolder::SetProbe([](const std::string&) {
        std::this_thread::sleep_for(2s);
        return 0;
    });
    const std::string folder = (root / "mnt" / "kalvor").string();
    // A steady clock, so that setting the system time during the test does not change the measured
    // wait.
    const auto start = std::chrono::steady_clock::now();
    const SharedFolder::Result result = SharedFolder::Connect(folder, 100ms);
    const auto waited = std::chrono::steady_clock::now() - start;

    EXPECT_EQ(result.status, SharedFolder::Status::NoAnswer);
    EXPECT_EQ(result.message,
              "Der freigegebene Ordner antwortet nicht (" + folder + "). Der Dateiserver ist nicht erreichbar.");
    // The bound is 100 ms and the probe takes 2 s. A limit of 1 s leaves a busy machine some room
    // and still fails if Connect waits for the probe to end.
    EXPECT_LT(waited, 1s);
    EXPECT_FALSE(SharedFolder::IsConnected(folder));
}

}  // namespace
