// The planted-pipe guard of the tests themselves: a call that waits on the pipe, for a writer or for a
// reader, fails the test after the bound and is let go, so that a test whose mend is gone fails instead of
// waiting for the suite's time limit.
#include "fixtures/PlantedFiles.h"
#include "fixtures/PrivateWorld.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>

namespace {

class PlantedFilesTest : public platformtest::PrivateWorldTest {};

TEST_F(PlantedFilesTest, ACallWaitingOnThePipeFailsAfterTheBoundAndIsLetGo)
{
    const std::filesystem::path pipe = folder / "etc" / "rohr";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0660), 0);
    constexpr std::chrono::milliseconds kBound{200};
    for (const int flags : {O_RDONLY, O_WRONLY}) {
        SCOPED_TRACE(flags);
        int opened = -1;
        // A blocking open waits for the other end; a reader let go reads the end of the data.
        EXPECT_NONFATAL_FAILURE(kvtest::WithoutWaitingOn(
                                    pipe,
                                    [&] {
                                        opened = ::open(pipe.c_str(), flags | O_CLOEXEC);
                                        char byte = 0;
                                        if (opened >= 0 && flags == O_RDONLY)
                                            EXPECT_EQ(::read(opened, &byte, 1), 0);
                                        if (opened >= 0 && flags == O_WRONLY)
                                            EXPECT_EQ(::write(opened, "x", 1), 1);
                                    },
                                    kBound),
                                "waited on the pipe");
        EXPECT_GE(opened, 0);
        ::close(opened);
    }
    // A call that does not wait passes.
    kvtest::WithoutWaitingOn(pipe, [&] { ::close(::open(pipe.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)); }, kBound);
}

} // namespace
