/*
 * Draws two one-time passwords in a row and expects them to differ.
 */
#include "dblib/PasswordHash.h"

#include <gtest/gtest.h>

namespace {

TEST(FirstRunPasswordTest, EachPasswordIsNew)
{
    EXPECT_NE(GenerateOneTimePassword(), GenerateOneTimePassword());
}

}  // namespace
