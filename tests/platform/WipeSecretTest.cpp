// A secret is overwritten where it lies: the text keeps its buffer (nothing is freed with the secret in
// it) and every byte of that buffer is zero afterwards, also bytes a longer earlier content left behind.
#include "platform/CString.h"
#include "platform/WipeSecret.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

bool AllZero(const char* bytes, std::size_t count)
{
    return std::all_of(bytes, bytes + count, [](char c) { return c == '\0'; });
}

TEST(WipeSecretTest, ALongSecretIsOverwrittenInItsOwnBuffer)
{
    // Longer than any text kept inside the object itself: it lies on the heap.
    CString secret("Sehr-geheimes-Kennwort-2026!");
    ASSERT_GE(secret.GetLength(), 16);
    const char* buffer = secret.GetString();
    const std::size_t length = static_cast<std::size_t>(secret.GetLength());

    WipeSecret(secret);

    EXPECT_TRUE(secret.IsEmpty());
    ASSERT_EQ(secret.GetString(), buffer) << "the buffer was replaced, the secret freed unchanged";
    EXPECT_TRUE(AllZero(buffer, length));
}

TEST(WipeSecretTest, BytesBehindAShortenedSecretAreOverwrittenToo)
{
    std::string secret = "Ein-langes-Kennwort-fuer-den-Server";
    const std::size_t capacity = secret.capacity();
    secret.resize(4); // the rest still lies in the buffer
    const char* buffer = secret.data();

    WipeSecret(secret);

    EXPECT_TRUE(secret.empty());
    ASSERT_EQ(secret.data(), buffer);
    EXPECT_TRUE(AllZero(buffer, capacity));
}

} // namespace
