/*
 * Checks a byte string class that holds UTF-8 text: building it, converting it to a C string,
 * changing it in place, comparing and joining. Lengths and order go by bytes, while upper-casing
 * also knows the two-byte umlauts. Trimming runs as a table of cases, each applied to both ends
 * separately.
 */
#include "platform/CString.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

TEST(CString, DefaultIsEmpty)
{
    CString text;
    EXPECT_TRUE(text.IsEmpty());
    EXPECT_EQ(0, text.GetLength());
    EXPECT_STREQ("", static_cast<const char*>(text));
}

TEST(CString, NullPointerGivesTheEmptyText)
{
    // A typed variable makes this the constructor for C strings, given a null pointer.
    const char* none = nullptr;
    EXPECT_TRUE(CString(none).IsEmpty());
}

TEST(CString, LengthCountsBytes)
{
    EXPECT_EQ(7, CString("M\xC3\xBCller").GetLength()); // ü is two bytes
    EXPECT_EQ(3, CString(std::string("abc")).GetLength());
}

TEST(CString, ConvertsToItsZeroTerminatedText)
{
    CString text("Kunden");
    EXPECT_EQ(0, std::strcmp(text, "Kunden"));
}

TEST(CString, MakeUpperMapsAsciiAndUmlauts)
{
    // The literal is split before the "e" because a hex escape takes every hex digit that follows
    // and would swallow it.
    CString text("m\xC3\xBCller stra\xC3\x9F" "e");
    text.MakeUpper();
    // ü changes only its second byte, BC to 9C; ß stays as it is.
    EXPECT_EQ(CString("M\xC3\x9CLLER STRA\xC3\x9F" "E"), text);
}

struct TrimCase {
    const char* text;
    const char* set;
    const char* left;
    const char* right;
};

class CStringTrim : public ::testing::TestWithParam<TrimCase> {};

TEST_P(CStringTrim, RemovesCharactersOfTheSetFromOneEnd)
{
    // Each end gets its own fresh copy, so one trim cannot hide a fault of the other.
    CString left(GetParam().text);
    left.TrimLeft(GetParam().set);
    EXPECT_EQ(CString(GetParam().left), left);
    CString right(GetParam().text);
    right.TrimRight(GetParam().set);
    EXPECT_EQ(CString(GetParam().right), right);
}

// The set is a list of single characters in no particular order: ",;" strips ";," from the front
// of ";,a;". An empty set removes nothing.
INSTANTIATE_TEST_SUITE_P(Texts, CStringTrim,
                         ::testing::Values(TrimCase{"  x y  ", " ", "x y  ", "  x y"},
                                           TrimCase{";,a;", ",;", "a;", ";,a"}, TrimCase{"   ", " ", "", ""},
                                           TrimCase{"abc", "", "abc", "abc"}, TrimCase{"", " ", "", ""}));

TEST(CString, TrimWithoutSetRemovesWhiteSpace)
{
    CString text("\t x \r\n");
    text.TrimLeft();
    text.TrimRight();
    EXPECT_EQ(CString("x"), text);
}

TEST(CString, ComparesByteForByteWithCase)
{
    EXPECT_TRUE(CString("Kunden") == "Kunden");
    EXPECT_FALSE(CString("Kunden") == "kunden");
    EXPECT_TRUE(CString("a") != CString("b"));
    EXPECT_TRUE(CString("a") < CString("b"));
    EXPECT_TRUE("b" > CString("a"));
    // ü begins with byte C3, 195 unsigned and above "z" at 122; as a signed char it would be
    // negative and sort first.
    EXPECT_TRUE(CString("\xC3\xBC") > CString("z")); // unsigned bytes
}

TEST(CString, ConcatenatesTextsAndCharacters)
{
    CString text("Sec_");
    text += "Kunden";
    text += '_';
    text += CString("3");
    EXPECT_EQ(CString("Sec_Kunden_3"), text);
    EXPECT_EQ(CString("ab"), CString("a") + CString("b"));
    EXPECT_EQ(CString("ab"), CString("a") + "b");
    EXPECT_EQ(CString("ab"), "a" + CString("b"));
    EXPECT_EQ(CString("ab"), CString("a") + 'b');
}

} // namespace
