/*
 * Checks upper-casing and case-blind comparison of UTF-8 texts, both done on plain bytes. Two
 * parameterised suites run one test body each over a table of cases: the first changes a copy of
 * the text in place, the second compares every pair in both directions. Bytes outside ASCII are
 * spelled as hex escapes, so the expected results do not depend on the encoding of this source.
 */
#include "platform/TextCase.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct UpperCase {
    const char* text;
    const char* upper;
};

class TextCaseUpper : public ::testing::TestWithParam<UpperCase> {};

TEST_P(TextCaseUpper, MapsAsciiAndUmlautsAndKeepsTheLength)
{
    std::string text = GetParam().text;
    const std::size_t length = text.size();
    TextCase::MakeUpper(text);
    EXPECT_EQ(GetParam().upper, text);
    EXPECT_EQ(length, text.size());
}

// The literals with ß are split before the e because a hex escape takes every hex digit after it
// and would swallow that letter.
INSTANTIATE_TEST_SUITE_P(Texts, TextCaseUpper,
                         ::testing::Values(UpperCase{"kunden", "KUNDEN"}, UpperCase{"KdId", "KDID"},
                                           UpperCase{"m\xC3\xBCller", "M\xC3\x9CLLER"},            // müller
                                           UpperCase{"\xC3\xA4\xC3\xB6\xC3\xBC", "\xC3\x84\xC3\x96\xC3\x9C"}, // äöü
                                           UpperCase{"stra\xC3\x9F" "e", "STRA\xC3\x9F" "E"},     // ß stays
                                           UpperCase{"\xC3\xA9t\xC3\xA9", "\xC3\xA9T\xC3\xA9"},   // é is not mapped
                                           UpperCase{"x\xA4y", "X\xA4Y"},  // a lone continuation byte stays
                                           UpperCase{"", ""}, UpperCase{"123 _,;", "123 _,;"}));

// expected is exactly -1, 0 or 1, since the test negates it for the swapped pair.
struct CompareCase {
    const char* a;
    const char* b;
    int expected;
};

class TextCaseCompare : public ::testing::TestWithParam<CompareCase> {};

TEST_P(TextCaseCompare, ComparesUpperCasedBytesWithTheShorterFirst)
{
    EXPECT_EQ(GetParam().expected, TextCase::CompareNoCase(GetParam().a, GetParam().b));
    EXPECT_EQ(-GetParam().expected, TextCase::CompareNoCase(GetParam().b, GetParam().a));
    EXPECT_EQ(GetParam().expected == 0, TextCase::EqualNoCase(GetParam().a, GetParam().b));
}

// In the last pair a and A are equal once upper-cased, so 0xFF against 0x01 decides: 255 is
// greater, while as a signed char it would be -1 and sort first.
INSTANTIATE_TEST_SUITE_P(Texts, TextCaseCompare,
                         ::testing::Values(CompareCase{"Kunden", "KUNDEN", 0}, CompareCase{"abc", "abcd", -1},
                                           CompareCase{"b", "A", 1}, CompareCase{"", "", 0},
                                           CompareCase{"", "a", -1},
                                           CompareCase{"Gr\xC3\xB6\xC3\x9F" "e", "GR\xC3\x96\xC3\x9F" "E", 0},
                                           CompareCase{"\xC3\xBC", "\xC3\x9C", 0},
                                           CompareCase{"a\xFF", "A\x01", 1})); // bytes compare unsigned

} // namespace
