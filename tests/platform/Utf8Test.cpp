// The UTF-8 check: the length of the character at a place, and whole texts.
#include "platform/Utf8.h"

#include <gtest/gtest.h>

#include <string>

TEST(Utf8Test, SequenceLengthTellsCharactersFromOtherBytes)
{
    const struct {
        std::string text;
        std::size_t length;
    } cases[] = {
        {"a", 1},
        {"\xC3\xA4", 2},             // ä
        {"\xE2\x82\xAC", 3},         // €
        {"\xF0\x9F\x98\x80", 4},     // U+1F600
        {"\xC3", 0},                 // cut off
        {"\xE2\x82", 0},             // cut off
        {"\xA4", 0},                 // continuation byte alone
        {"\xE4 ", 0},                // Latin-1 ä
        {"\xC0\xAF", 0},             // overlong
        {"\xE0\x9F\xBF", 0},         // overlong
        {"\xF0\x8F\xBF\xBF", 0},     // overlong
        {"\xED\xA0\x80", 0},         // UTF-16 surrogate
        {"\xF4\x90\x80\x80", 0},     // past U+10FFFF
        {"\xF5\x80\x80\x80", 0},
        {"\xE2\x28\xAC", 0},         // second byte no continuation
    };
    for (const auto& c : cases)
        EXPECT_EQ(Utf8SequenceLength(c.text, 0), c.length) << testing::PrintToString(c.text);

    EXPECT_TRUE(IsUtf8(""));
    EXPECT_TRUE(IsUtf8("Grüße, 10 €"));
    EXPECT_FALSE(IsUtf8("Gr\xFC\xDF" "e"));
    EXPECT_FALSE(IsUtf8("Ende \xE2\x82"));
}
