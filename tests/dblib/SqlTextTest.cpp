// Values as SQL text: literals, the NULL-comparison rewriting, and the column, value and SET lists.
#include "dblib/SqlText.h"

#include <gtest/gtest.h>

namespace {

// One input with the text expected for it. The literal test loops over such pairs, and the
// rewriting test takes each as its parameter.
struct TextPair {
    const char* input;
    const char* expected;
};

// GoogleTest finds this operator when it prints a parameter, so a failing case is named by its
// input rather than by raw bytes. The brackets make blank input visible: three blanks print as "[
// ]".
std::ostream& operator<<(std::ostream& out, const TextPair& c)
{
    return out << "[" << c.input << "]";
}

TEST(SqlText, LiteralQuotesAndDoublesApostrophes)
{
    // Empty text becomes the bare word NULL, while three blanks stay a text. A single apostrophe
    // gives four: the opening quote, the doubled apostrophe and the closing quote. Backslashes,
    // double quotes, "?", ";" and "--" pass through unchanged.
    const TextPair cases[] = {
        {"", "NULL"},
        {"'", "''''"},
        {"O'Neil", "'O''Neil'"},
        {"   ", "'   '"},
        {"a\\b \"c\" ?; --", "'a\\b \"c\" ?; --'"},
        {"Müller", "'Müller'"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SqlLiteral(c.input), c.expected) << c;
}

TEST(SqlText, KeyInConditionsSplitTheKeysIntoBlocks)
{
    using Conditions = std::vector<std::string>;
    // Without keys there is no condition at all, so a caller looping over the result runs zero
    // times and never meets an "IN ()".
    EXPECT_EQ(KeyInConditions("VtId", {}, 2), Conditions{});
    EXPECT_EQ(KeyInConditions("VtId", {7}, 2), Conditions{"VtId IN (7)"});
    // Five keys in blocks of two give 2 + 2 + 1, in the order passed. The extra parentheses around
    // the expected list keep its commas from splitting the macro's arguments.
    EXPECT_EQ(KeyInConditions("iVtId", {1, 2, 3, 4, 5}, 2),
              (Conditions{"iVtId IN (1, 2)", "iVtId IN (3, 4)", "iVtId IN (5)"}));
    // A block size of 0 means no splitting: all keys land in one condition.
    EXPECT_EQ(KeyInConditions("FId", {1, 2, 3}, 0), Conditions{"FId IN (1, 2, 3)"});
}

// Holds no state; it only fixes TextPair as the parameter type for TEST_P.
class RewriteNull : public ::testing::TestWithParam<TextPair> {};

TEST_P(RewriteNull, GivesTheExpectedCondition)
{
    EXPECT_EQ(RewriteNullComparisons(GetParam().input), GetParam().expected);
}

// The operator is replaced by " IS " or " IS NOT " with its own blanks, and the blanks around it
// stay. So "Ort=NULL" gets single blanks and "Ort = NULL" double ones. Lower-case null is left
// alone, as is "<> NULL" behind the untouched "Kdid = 5".
INSTANTIATE_TEST_SUITE_P(
    SqlText, RewriteNull,
    ::testing::Values(
        TextPair{"Strasse = NULL AND Plz = NULL", "Strasse  IS  NULL AND Plz  IS  NULL"},
        TextPair{"Fid <> NULL", "Fid  IS NOT  NULL"},
        TextPair{"Fid < > NULL", "Fid  IS NOT  NULL"},
        TextPair{"Name = 'NULL'", "Name = 'NULL'"},
        TextPair{"Kdid = 5 AND Fid <> NULL", "Kdid = 5 AND Fid <> NULL"},
        TextPair{"Fid < NULL", "Fid < NULL"},
        TextPair{"Plz <> 'x' AND Ort IS NULL", "Plz <> 'x' AND Ort IS NULL"},
        TextPair{"Kz <> 1 AND Ort = NULL", "Kz <> 1 AND Ort  IS  NULL"},
        TextPair{"Kdid = 5", "Kdid = 5"},
        TextPair{"Ort=NULL", "Ort IS NULL"},
        TextPair{"Ort = null", "Ort = null"},
        // Letters NULL inside a longer word: rewritten when an "=" stands right before them,
        // left alone otherwise.
        TextPair{"NULLSTELLE = 5", "NULLSTELLE = 5"},
        TextPair{"Wert = NULLWERT", "Wert  IS  NULLWERT"},
        // Literals are opaque: no NULL inside one is rewritten, and their operators do not count.
        TextPair{"Name = 'x = NULL'", "Name = 'x = NULL'"},
        TextPair{"Name = 'x <> NULL'", "Name = 'x <> NULL'"},
        TextPair{"Name = 'it''s = NULL' AND Ort = NULL", "Name = 'it''s = NULL' AND Ort  IS  NULL"},
        TextPair{"Name = '''' AND Ort = NULL", "Name = '''' AND Ort  IS  NULL"},
        TextPair{"Name <> 'a=b' AND Fid <> NULL", "Name <> 'a=b' AND Fid  IS NOT  NULL"},
        TextPair{"Name = 'unclosed = NULL", "Name = 'unclosed = NULL"},
        // Quoted names are opaque as well: a quote inside one opens no literal.
        TextPair{"\"O'Neil\" = NULL AND [it's] <> NULL", "\"O'Neil\"  IS  NULL AND [it's]  IS NOT  NULL"}));

// The values are finished SQL text, so "NULL" is the null value and "''" an empty text. The title
// names the case when a check fails.
struct ListCase {
    const char* title;
    int flags;
    std::vector<CSQLString> values;
    const char* columns;
    const char* valueList;
    const char* setList;
};

TEST(SqlText, ListsLeaveOutColumnsAsFlagsSay)
{
    const std::vector<CSQLString> names = {"a", "b", "c", "d"};
    // The flags are bits that add up: 1 drops NULL, 2 drops zeros, 4 drops empty texts. Flags 3
    // therefore reduce NULL, 0.00, '' and 'x' to columns c and d, and 7 drops all four values of
    // the last case.
    const ListCase cases[] = {
        {"flags 0 keep everything", 0, {"NULL", "0.00", "''", "'x'"}, "a, b, c, d", "NULL, 0.00, '', 'x'",
         "a = NULL, b = 0.00, c = '', d = 'x'"},
        {"flags 3 drop NULL and zeros", 3, {"NULL", "0.00", "''", "'x'"}, "c, d", "'', 'x'", "c = '', d = 'x'"},
        {"flag 1 ignores case", 1, {"null", "1", "2", "3"}, "b, c, d", "1, 2, 3", "b = 1, c = 2, d = 3"},
        {"flag 2 zeros of every form", 2, {"0", "0.000000", ".", "10.5"}, "d", "10.5", "d = 10.5"},
        {"flag 4 drops empty texts only", 4, {"''", "' '", "NULL", "0"}, "b, c, d", "' ', NULL, 0",
         "b = ' ', c = NULL, d = 0"},
        {"all dropped", 7, {"NULL", "0", "''", "00"}, "", "", ""},
    };
    for (const auto& c : cases) {
        // Starting from "old" shows that the lists are replaced, not appended to. When every
        // column is dropped they end up empty and the calls still return true.
        CSQLString columns = "old", values = "old", setList = "old";
        EXPECT_TRUE(BuildValueLists(names, c.values, c.flags, columns, values)) << c.title;
        EXPECT_TRUE(BuildAssignmentList(names, c.values, c.flags, setList)) << c.title;
        EXPECT_EQ(columns, c.columns) << c.title;
        EXPECT_EQ(values, c.valueList) << c.title;
        EXPECT_EQ(setList, c.setList) << c.title;
    }
}

TEST(SqlText, ListsOfOneColumnHaveNoTrailingComma)
{
    CSQLString columns, values, setList;
    ASSERT_TRUE(BuildValueLists({"Name"}, {"'x'"}, 0, columns, values));
    ASSERT_TRUE(BuildAssignmentList({"Name"}, {"'x'"}, 0, setList));
    EXPECT_EQ(columns, "Name");
    EXPECT_EQ(values, "'x'");
    EXPECT_EQ(setList, "Name = 'x'");
}

TEST(SqlText, ListsOfDifferentLengthBuildNothing)
{
    // Both directions of mismatch are tried, too few values and too many. The "keep" texts show
    // that a refused call leaves its outputs as they were.
    CSQLString columns = "keep", values = "keep", setList = "keep";
    EXPECT_FALSE(BuildValueLists({"a", "b"}, {"1"}, 0, columns, values));
    EXPECT_FALSE(BuildAssignmentList({"a"}, {"1", "2"}, 0, setList));
    EXPECT_EQ(columns, "keep");
    EXPECT_EQ(values, "keep");
    EXPECT_EQ(setList, "keep");
}

} // namespace
