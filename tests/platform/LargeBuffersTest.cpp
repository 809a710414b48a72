// The buffers the process keeps for reuse: bounded, and given back to make room for a larger one.
#include "platform/LargeBuffers.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

namespace {

// Kept buffers that a new one does not fit in go back to the system as it comes, so that the kept ones
// never add to what the process needs at its largest; a buffer of a size kept before is found again.
TEST(LargeBuffers, KeptBuffersMakeRoomForOneThatNoneOfThemFits)
{
    constexpr std::size_t kMegabyte = std::size_t(1) << 20;
    std::vector<void*> small;
    for (int i = 0; i < 4; ++i)
        small.push_back(LargeBuffers::Take(kMegabyte));
    for (void* buffer : small)
        LargeBuffers::Give(buffer);
    ASSERT_GE(LargeBuffers::KeptBytes(), 4 * kMegabyte);

    // Larger than everything kept together: none fits, and all of it goes.
    const std::size_t large = LargeBuffers::KeptBytes() + 4 * kMegabyte;
    void* buffer = LargeBuffers::Take(large);
    EXPECT_EQ(LargeBuffers::KeptBytes(), 0u);
    LargeBuffers::Give(buffer);
    void* again = LargeBuffers::Take(large);
    if (large <= LargeBuffers::kKeptBytes)
        EXPECT_EQ(again, buffer);
    LargeBuffers::Give(again);
}

} // namespace
