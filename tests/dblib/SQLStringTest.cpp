/*
 * Checks the string class CSQLString with GoogleTest: searching, cutting, editing in place, case
 * mapping, trimming, conversion to and from CString, and concatenation. Behaviour with many small
 * variants is table-driven: a case struct holds input and expected result, a fixture carries it as
 * its parameter, and one TEST_P body runs once for each row of the matching
 * INSTANTIATE_TEST_SUITE_P list. The remaining tests spell out their steps directly. Each test
 * builds its own strings, so no state passes between them and they can run in any order.
 */
#include "dblib/SQLString.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <type_traits>

namespace {

// Positions are zero-based byte offsets, and an expected value of -1 means nothing was found.
struct FindCase {
    const char* text;
    const char* what;
    int start;
    int expected;
};

class SQLStringFind : public ::testing::TestWithParam<FindCase> {};

TEST_P(SQLStringFind, FindsTheFirstOccurrenceAtOrAfterTheStart)
{
    const FindCase& c = GetParam();
    EXPECT_EQ(c.expected, CSQLString(c.text).Find(c.what, c.start));
}

// An empty search text matches right at the start position as long as that lies within the text or
// exactly at its end: for the five bytes of "abcde", start 5 gives 5 but start 6 gives -1. A
// negative start is not treated as 0, so "a" is not found in "abc" from -1 although it stands at
// offset 0.
INSTANTIATE_TEST_SUITE_P(Cases, SQLStringFind,
                         ::testing::Values(FindCase{"abcde", "", 3, 3}, FindCase{"abcde", "", 5, 5},
                                           FindCase{"abcde", "", 6, -1}, FindCase{"a,b,c", ",", 0, 1},
                                           FindCase{"a,b,c", ",", 2, 3}, FindCase{"a,b,c", ",", 4, -1},
                                           FindCase{"abc", "x", 0, -1}, FindCase{"abc", "c", 9, -1},
                                           FindCase{"abc", "a", -1, -1}, FindCase{"", "", 0, 0}));

TEST(SQLString, FindStartsAtZeroByDefault)
{
    EXPECT_EQ(5, CSQLString("WHERE x").Find(" "));
}

struct FindOneOfCase {
    const char* text;
    const char* set;
    int expected;
};

class SQLStringFindOneOf : public ::testing::TestWithParam<FindOneOfCase> {};

TEST_P(SQLStringFindOneOf, FindsTheFirstCharacterInTheSet)
{
    EXPECT_EQ(GetParam().expected, CSQLString(GetParam().text).FindOneOf(GetParam().set));
}

// The position in the text decides, not the order within the set: in "a b;c" the blank at 1 wins
// over the semicolon at 3, although the set lists the semicolon first. An empty set matches
// nothing, unlike the empty text in Find.
INSTANTIATE_TEST_SUITE_P(Cases, SQLStringFindOneOf,
                         ::testing::Values(FindOneOfCase{"a,b", ",", 1}, FindOneOfCase{"a,b", "", -1},
                                           FindOneOfCase{"", ",", -1}, FindOneOfCase{"a b;c", ";, ", 1},
                                           FindOneOfCase{"abc", "xyz", -1}));

TEST(SQLString, ReverseFindGivesTheLastOccurrenceOrMinusOne)
{
    EXPECT_EQ(-1, CSQLString("C:/temp/file").ReverseFind('\\'));
    // Each doubled backslash is one byte, so the separators stand at 2 and 7 and the later one is
    // returned.
    EXPECT_EQ(7, CSQLString("C:\\temp\\file").ReverseFind('\\'));
    EXPECT_EQ(-1, CSQLString("").ReverseFind('x'));
}

TEST(SQLString, LeftTakesAtMostTheWholeText)
{
    EXPECT_EQ("ab", CSQLString("abc").Left(2));
    EXPECT_EQ("abc", CSQLString("abc").Left(10));
    EXPECT_EQ("", CSQLString("abc").Left(0));
    EXPECT_EQ("abc", CSQLString("abc").Left(-1)); // the count is taken as unsigned
}

TEST(SQLString, MidCutsFromTheStartAndRaisesPastTheEnd)
{
    const CSQLString text("abc");
    EXPECT_EQ("bc", text.Mid(1));
    // A start equal to the length is still valid and yields an empty text; only one beyond it
    // throws.
    EXPECT_EQ("", text.Mid(3));
    EXPECT_THROW(text.Mid(4), std::out_of_range);
    EXPECT_EQ("b", text.Mid(1, 1));
    EXPECT_EQ("bc", text.Mid(1, 10));
    // A count of -1 reaches to the end of the text, just like a count that is too large.
    EXPECT_EQ("bc", text.Mid(1, -1));
    EXPECT_EQ("", text.Mid(3, 2));
    EXPECT_THROW(text.Mid(4, 1), std::out_of_range);
}

TEST(SQLString, InsertPutsTheTextBeforeThePositionAndReturnsTheLength)
{
    CSQLString text("abc");
    EXPECT_EQ(4, text.Insert(3, "x"));
    EXPECT_EQ("abcx", text);
    EXPECT_EQ(6, text.Insert(0, "yz"));
    EXPECT_EQ("yzabcx", text);
    // The text has grown to six bytes by now, so 6 would be the last valid position and 7 throws.
    // The check that follows makes sure the failed call left the text unchanged.
    EXPECT_THROW(text.Insert(7, "q"), std::out_of_range);
    EXPECT_EQ("yzabcx", text);
}

TEST(SQLString, DeleteRemovesAtMostTheRestAndReturnsTheLength)
{
    CSQLString text("abcdef");
    // Only the five bytes "bcdef" follow position 1, so the count of 100 is cut to 5 and one byte
    // remains.
    EXPECT_EQ(1, text.Delete(1, 100));
    EXPECT_EQ("a", text);
    CSQLString other("abcdef");
    EXPECT_EQ(4, other.Delete(2, 2));
    EXPECT_EQ("abef", other);
    // Position 4 is the end of "abef": nothing is left to remove, yet the call succeeds and
    // returns the unchanged length. Position 5 throws.
    EXPECT_EQ(4, other.Delete(4, 3));
    EXPECT_THROW(other.Delete(5, 1), std::out_of_range);
}

struct ReplaceCase {
    const char* text;
    const char* find;
    const char* replacement;
    const char* result;
    int count;
};

class SQLStringReplace : public ::testing::TestWithParam<ReplaceCase> {};

TEST_P(SQLStringReplace, ReplacesEveryOccurrenceAndResumesBehindTheReplacement)
{
    const ReplaceCase& c = GetParam();
    CSQLString text(c.text);
    EXPECT_EQ(c.count, text.Replace(c.find, c.replacement));
    EXPECT_EQ(c.result, text);
}

// The first row shows why the search must resume behind the inserted text: each "a" becomes "aa",
// and rescanning the new bytes would match them again without end. Three replacements turn three
// bytes into six.
INSTANTIATE_TEST_SUITE_P(
    Cases, SQLStringReplace,
    ::testing::Values(ReplaceCase{"aaa", "a", "aa", "aaaaaa", 3}, ReplaceCase{"a b  c", " ", "", "abc", 3},
                      ReplaceCase{"x = NULL", "= NULL", "IS NULL", "x IS NULL", 1},
                      ReplaceCase{"abc", "x", "y", "abc", 0},
                      // Joining the replacement with the bytes behind it can form an occurrence that is found.
                      ReplaceCase{"aab", "ab", "a", "aa", 1},
                      ReplaceCase{"abab", "ab", "", "", 2},
                      ReplaceCase{"abc", "", "x", "abc", 0})); // empty text to find: nothing replaced

TEST(SQLString, MakeUpperMapsAsciiAndUmlauts)
{
    // The umlaut is written as its two UTF-8 bytes, and upper-casing changes just the second, BC
    // to 9C. A hex escape swallows every hex digit that follows it, so a letter from a to f
    // directly behind one would need a split literal.
    CSQLString text("select * from kunden where name = 'm\xC3\xBCller'");
    text.MakeUpper();
    EXPECT_EQ("SELECT * FROM KUNDEN WHERE NAME = 'M\xC3\x9CLLER'", text);
}

struct CompareCase {
    const char* a;
    const char* b;
    int expected;
};

class SQLStringCompareNoCase : public ::testing::TestWithParam<CompareCase> {};

TEST_P(SQLStringCompareNoCase, ComparesUpperCasedCopies)
{
    EXPECT_EQ(GetParam().expected, CSQLString(GetParam().a).CompareNoCase(GetParam().b));
}

// The results are compared exactly, so CompareNoCase has to return -1, 0 or 1 and not just a value
// with the right sign. A text that is a prefix of the other counts as smaller.
INSTANTIATE_TEST_SUITE_P(Cases, SQLStringCompareNoCase,
                         ::testing::Values(CompareCase{"Kunden", "KUNDEN", 0}, CompareCase{"abc", "abcd", -1},
                                           CompareCase{"abcd", "abc", 1}, CompareCase{"b", "A", 1},
                                           CompareCase{"A", "b", -1}, CompareCase{"", "", 0},
                                           CompareCase{"\xC3\xA4rger", "\xC3\x84RGER", 0}));

struct TrimCase {
    const char* text;
    const char* set;
    const char* result;
};

class SQLStringTrim : public ::testing::TestWithParam<TrimCase> {};

TEST_P(SQLStringTrim, RemovesSetCharactersFromBothEnds)
{
    CSQLString text(GetParam().text);
    text.Trim(GetParam().set);
    EXPECT_EQ(GetParam().result, text);
}

// The set is a collection of single characters, not a sequence, so ";,a;" loses both marks in
// front. Trimming stops at the first character outside the set, which keeps the inner blank of "x
// y" and the commas in the last row.
INSTANTIATE_TEST_SUITE_P(Cases, SQLStringTrim,
                         ::testing::Values(TrimCase{"  x y  ", " ", "x y"}, TrimCase{";,a;", ",;", "a"},
                                           TrimCase{"   ", " ", ""}, TrimCase{"a", "", "a"},
                                           TrimCase{" ,a, ", " ", ",a,"}));

TEST(SQLString, AssignmentsReturnTheNewValueByValue)
{
    // These checks run at compile time and evaluate nothing. They pin the result type as a plain
    // CSQLString for each kind of right-hand side; an operator returning a reference would fail to
    // compile here.
    static_assert(std::is_same_v<CSQLString, decltype(std::declval<CSQLString&>() = "x")>);
    static_assert(std::is_same_v<CSQLString, decltype(std::declval<CSQLString&>() = std::declval<CString>())>);
    static_assert(std::is_same_v<CSQLString, decltype(std::declval<CSQLString&>() = std::declval<std::string>())>);
    static_assert(std::is_same_v<CSQLString, decltype(std::declval<CSQLString&>() = std::declval<CSQLString>())>);
    CSQLString text;
    CSQLString copy = (text = "Kunden");
    copy += "X";
    EXPECT_EQ("Kunden", text);
    EXPECT_EQ("KundenX", copy);
    EXPECT_EQ("abc", text = CString("abc"));
    EXPECT_EQ("def", text = std::string("def"));
    EXPECT_EQ("ghi", text = CSQLString("ghi"));
    EXPECT_EQ("ghi", text);
}

TEST(SQLString, ConversionToCStringAndBackKeepsEveryByte)
{
    std::string all;
    // Zero is left out because conversion to CString ends at a zero byte, which leaves 255 values.
    // The counter is an int since an eight-bit char could not reach 256.
    for (int c = 1; c < 256; ++c)
        all += static_cast<char>(c);
    const CSQLString original(all);
    const CString converted = original;
    EXPECT_EQ(255, converted.GetLength());
    const CSQLString back(converted);
    EXPECT_EQ(original, back);
}

TEST(SQLString, ConversionToCStringStopsAtTheFirstZeroByte)
{
    // The explicit length is needed: without it std::string would itself stop at the zero byte,
    // and the conversion would have nothing to cut off.
    const CSQLString text(std::string("ab\0cd", 5));
    const CString converted = text;
    EXPECT_EQ(CString("ab"), converted);
}

TEST(SQLString, ConcatenationGivesANewString)
{
    const CSQLString base("SELECT ");
    EXPECT_EQ("SELECT *", base + "*");
    EXPECT_EQ("SELECT KdId", base + CString("KdId"));
    EXPECT_EQ("SELECT Name", base + CSQLString("Name"));
    EXPECT_EQ("SELECT x", base + std::string("x"));
    // The four additions above must leave their left operand untouched, whereas += below changes
    // its own string.
    EXPECT_EQ("SELECT ", base);
    CSQLString text("a");
    text += CSQLString("b");
    text += "c";
    text += 'd';
    EXPECT_EQ("abcd", text);
    EXPECT_EQ(4, text.GetLength());
}

TEST(SQLString, ComparesWithZeroTerminatedTextsAsAStandardString)
{
    const CSQLString text("Kunden");
    EXPECT_TRUE(text == "Kunden");
    // Unlike CompareNoCase, these operators distinguish upper and lower case.
    EXPECT_TRUE(text != "kunden");
    EXPECT_STREQ("Kunden", text.c_str());
}

} // namespace
