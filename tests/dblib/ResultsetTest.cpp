/*
 * Exercises CResultset, an in-memory table with a header of typed columns, rows of cells that may
 * be NULL, one row cursor and one column cursor. A test builds the header first, adds rows, moves
 * the row cursor onto a row and then sets or reads cells, because without a header no row can be
 * added and without a current row setters fail and getters return the caller's default. Rows and
 * columns count from 1, and position 0 stands for none. Parameterized suites run the same checks
 * over tables of column types, column definitions and type names.
 */
#include "dblib/Resultset.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

namespace {

// A result set with the columns (KdId INT, Name STRING, Betrag DOUBLE) and `rows` rows whose KdId is
// 1, 2, 3 ... and whose other cells are NULL.
void MakeKunden(CResultset& rs, int rows)
{
    // DefineColumns appends to a header that is already there, so the result set passed in must
    // have none, either new or emptied beforehand. The ASSERT macros need a function returning
    // void, and a failure here ends this helper but not the test that called it.
    ASSERT_TRUE(rs.DefineColumns("KdId, Name, Betrag", "INT, STRING, DOUBLE"));
    for (int i = 1; i <= rows; ++i) {
        ASSERT_TRUE(rs.AddRow());
        // AddRow appends without moving the cursor, so the new row has to be made current before
        // SetInt can reach it. Row i is the row just added because the set started without rows.
        ASSERT_TRUE(rs.MoveTo(i));
        ASSERT_TRUE(rs.SetInt("KdId", i));
    }
    // Puts the cursor before the first row again, so a caller's first MoveNext lands on KdId 1.
    // With rows = 0 the loop never ran and just the header exists.
    rs.ResetCursor();
}

int CurrentKdId(CResultset& rs)
{
    // The keys start at 1, so -1 can mean only that no row is current or the cell has no value.
    // Reading by name also moves the column cursor, which matters to tests that look at the
    // current column.
    return rs.GetInt("KdId", -1);
}

// ---- Structure ----

TEST(Resultset, NewResultsetReportsMinusOneRecordsAndColumns)
{
    CResultset rs;
    // A count of -1 means there is no header at all, whereas a header without rows reports 0
    // records. Code that tests for "no data" has to expect both values.
    EXPECT_EQ(-1, rs.GetRecordCount());
    EXPECT_EQ(-1, rs.GetColumnCount());
    EXPECT_FALSE(rs.MoveNext());
    EXPECT_FALSE(rs.MovePrev());
    EXPECT_FALSE(rs.IsWritable());
    EXPECT_EQ("", rs.GetTableName());
}

TEST(Resultset, AddColumnCreatesTheHeaderWithNoRecords)
{
    CResultset rs;
    EXPECT_TRUE(rs.AddColumn("KdId", SqlType::kInteger));
    EXPECT_EQ(0, rs.GetRecordCount());
    EXPECT_EQ(1, rs.GetColumnCount());
    EXPECT_EQ("KdId", rs.GetColumnName(1));
    EXPECT_EQ(SqlType::kInteger, rs.GetColumnType(1));
}

TEST(Resultset, AddRowsWithoutHeaderFailsAndAddsNothing)
{
    CResultset rs;
    EXPECT_FALSE(rs.AddRows(3));
    EXPECT_FALSE(rs.AddRow());
    EXPECT_EQ(-1, rs.GetRecordCount());
}

TEST(Resultset, AddRowsAppendsNullRowsAndLeavesTheCursor)
{
    CResultset rs;
    rs.AddColumn("a", SqlType::kInteger);
    EXPECT_TRUE(rs.AddRows(3));
    EXPECT_EQ(3, rs.GetRecordCount());
    EXPECT_EQ(nullptr, rs.GetCurrentValuePtr());
    EXPECT_EQ(-7, rs.GetInt("a", -7)); // no row current
    ASSERT_TRUE(rs.MoveNext());
    EXPECT_EQ(-7, rs.GetInt("a", -7)); // NULL cell
    EXPECT_EQ(nullptr, rs.GetValuePtr("a"));
}

TEST(Resultset, ColumnsAddedAfterRowsHaveNoCellInThoseRows)
{
    // A row gets its cells when it is added, one for each column known at that moment. Row 1 is
    // therefore left with one cell and row 2 gets two, although the header has two entries for
    // both.
    CResultset rs;
    rs.AddColumn("a", SqlType::kInteger);
    rs.AddRow();
    rs.AddColumn("b", SqlType::kInteger);
    rs.AddRow();
    ASSERT_TRUE(rs.MoveTo(1));
    EXPECT_FALSE(rs.SetInt("b", 5));
    // The two parts of the column cursor separate here: the cell cursor finds nothing in the short
    // row and the call returns false, yet the header cursor still moves to entry 2.
    EXPECT_FALSE(rs.SetColumn(2));
    EXPECT_EQ(SqlType::kInteger, rs.GetCurrentColumnType()); // header entry 2 exists
    ASSERT_TRUE(rs.MoveTo(2));
    EXPECT_TRUE(rs.SetInt("b", 5));
    EXPECT_EQ(5, rs.GetInt("b", 0));
}

TEST(Resultset, EmptySelectStillAnswersColumnTypesByName)
{
    CResultset rs;
    rs.AddColumn("KdId", SqlType::kInteger);
    rs.AddColumn("Name", SqlType::kVarChar);
    EXPECT_EQ(0, rs.GetRecordCount());
    EXPECT_EQ(2, rs.GetColumnCount());
    EXPECT_FALSE(rs.MoveNext());
    // Type lookup by name goes through the header, so it works with no rows and no current row,
    // unlike FindColumn. The name differs in case on purpose.
    EXPECT_EQ(SqlType::kVarChar, rs.GetColumnType("name"));
    EXPECT_EQ(0, rs.GetColumnType("Missing"));
}

// ---- Row cursor ----

TEST(Resultset, MoveNextVisitsEveryRowThenWrapsAround)
{
    CResultset rs;
    MakeKunden(rs, 3);
    for (int expected = 1; expected <= 3; ++expected) {
        ASSERT_TRUE(rs.MoveNext());
        EXPECT_EQ(expected, CurrentKdId(rs));
    }
    // The failing step past row 3 also moves the cursor back to the position before the first row.
    // A loop of the form while (MoveNext()) therefore leaves the set ready to be walked again
    // without ResetCursor.
    EXPECT_FALSE(rs.MoveNext());
    EXPECT_EQ(-1, CurrentKdId(rs)); // before the first row
    ASSERT_TRUE(rs.MoveNext());
    EXPECT_EQ(1, CurrentKdId(rs));
}

TEST(Resultset, MovePrevFromBeforeTheFirstRowLandsOnTheLast)
{
    CResultset rs;
    MakeKunden(rs, 3);
    // The position before the first row joins both ends of the set, so stepping back from it
    // reaches row 3. The sequence here is 3, 2, 1, none and then 3 again.
    ASSERT_TRUE(rs.MovePrev());
    EXPECT_EQ(3, CurrentKdId(rs));
    ASSERT_TRUE(rs.MovePrev());
    ASSERT_TRUE(rs.MovePrev());
    EXPECT_EQ(1, CurrentKdId(rs));
    EXPECT_FALSE(rs.MovePrev()); // reaches the header
    EXPECT_EQ(-1, CurrentKdId(rs));
    ASSERT_TRUE(rs.MovePrev());
    EXPECT_EQ(3, CurrentKdId(rs));
}

TEST(Resultset, MovePrevAndNextWithoutRowsAreFalse)
{
    CResultset rs;
    rs.AddColumn("a", SqlType::kInteger);
    EXPECT_FALSE(rs.MovePrev());
    EXPECT_FALSE(rs.MoveNext());
}

TEST(Resultset, MoveToZeroIsFalseAndKeepsTheCurrentRow)
{
    CResultset rs;
    MakeKunden(rs, 3);
    ASSERT_TRUE(rs.MoveTo(2));
    // Targets below 1 are refused without touching the cursor, so row 2 stays current. A target
    // beyond the last row also returns false but does lose the current row, so a caller can't
    // assume after a failed MoveTo that its row is kept.
    EXPECT_FALSE(rs.MoveTo(0));
    EXPECT_FALSE(rs.MoveTo(-5));
    EXPECT_EQ(2, CurrentKdId(rs));
}

TEST(Resultset, MoveToPastTheLastRowLeavesTheCursorBeforeTheFirst)
{
    CResultset rs;
    MakeKunden(rs, 3);
    ASSERT_TRUE(rs.MoveTo(2));
    EXPECT_FALSE(rs.MoveTo(4));
    EXPECT_EQ(-1, CurrentKdId(rs));
    ASSERT_TRUE(rs.MoveNext());
    EXPECT_EQ(1, CurrentKdId(rs));
}

TEST(Resultset, ResetCursorKeepsTheRows)
{
    CResultset rs;
    MakeKunden(rs, 2);
    rs.MoveTo(2);
    rs.ResetCursor();
    EXPECT_EQ(2, rs.GetRecordCount());
    ASSERT_TRUE(rs.MoveNext());
    EXPECT_EQ(1, CurrentKdId(rs));
}

// ---- Column cursor ----

TEST(Resultset, FindColumnMatchesNamesWithoutRegardToCase)
{
    CResultset rs;
    MakeKunden(rs, 1);
    rs.MoveNext();
    // The search ignores case, but the current column name comes back as it was spelled in the
    // definition.
    EXPECT_TRUE(rs.FindColumn("KDID"));
    EXPECT_EQ("KdId", rs.GetCurrentColumnName());
    EXPECT_TRUE(rs.FindColumn("name"));
    EXPECT_EQ(SqlType::kLongVarChar, rs.GetCurrentColumnType());
    EXPECT_EQ(1, rs.GetInt("kdid", 0));
}

TEST(Resultset, FindColumnWithoutMatchClearsOnlyTheCellCursor)
{
    CResultset rs;
    MakeKunden(rs, 1);
    rs.MoveNext();
    ASSERT_TRUE(rs.FindColumn("Name"));
    // A failed search leaves the cell cursor at none while the header cursor stays on Name. After
    // a false result the current column name therefore says nothing about the column that was
    // searched for.
    EXPECT_FALSE(rs.FindColumn("Unknown"));
    EXPECT_EQ(nullptr, rs.GetCurrentValuePtr());
    EXPECT_EQ("Name", rs.GetCurrentColumnName()); // the header cursor keeps its place
}

TEST(Resultset, FindColumnWithoutCurrentRowIsFalse)
{
    CResultset rs;
    MakeKunden(rs, 1);
    // The column exists, but FindColumn looks for a cell and the cursor still stands before the
    // first row.
    EXPECT_FALSE(rs.FindColumn("KdId"));
}

TEST(Resultset, SetColumnNeedsACurrentRowAndAnExistingCell)
{
    CResultset rs;
    MakeKunden(rs, 1);
    EXPECT_FALSE(rs.SetColumn(1)); // no current row
    EXPECT_EQ("", rs.GetCurrentColumnName());
    rs.MoveNext();
    EXPECT_TRUE(rs.SetColumn(2));
    EXPECT_EQ("Name", rs.GetCurrentColumnName());
    // Column 0 is rejected before either cursor changes, while column 4, one past the three
    // defined, sets both to none. The two failures differ in the same way as those of MoveTo.
    EXPECT_FALSE(rs.SetColumn(0));
    EXPECT_EQ("Name", rs.GetCurrentColumnName()); // unchanged
    EXPECT_FALSE(rs.SetColumn(4));
    EXPECT_EQ("", rs.GetCurrentColumnName()); // beyond the last column both cursors are none
    EXPECT_EQ(0, rs.GetCurrentColumnType());
}

TEST(Resultset, NextColumnWalksTheCellsAndEndsAtNone)
{
    CResultset rs;
    MakeKunden(rs, 1);
    EXPECT_FALSE(rs.NextColumn()); // no current row
    rs.MoveNext();
    std::vector<std::string> names;
    // The first call moves from none to column 1, and the call after the last column returns false
    // and ends at none. That is why the same loop could run again without a reset.
    while (rs.NextColumn())
        names.push_back(rs.GetCurrentColumnName());
    EXPECT_EQ((std::vector<std::string>{"KdId", "Name", "Betrag"}), names);
    EXPECT_EQ("", rs.GetCurrentColumnName());
    EXPECT_TRUE(rs.NextColumn()); // from none again to the first
    EXPECT_EQ("KdId", rs.GetCurrentColumnName());
}

TEST(Resultset, PrevColumnStartsAtTheLastCell)
{
    CResultset rs;
    MakeKunden(rs, 1);
    rs.MoveNext();
    std::vector<std::string> names;
    // From none, PrevColumn goes to the last column, the mirror image of NextColumn. After KdId it
    // returns false and the cursor is at none, where the current type reads 0.
    while (rs.PrevColumn())
        names.push_back(rs.GetCurrentColumnName());
    EXPECT_EQ((std::vector<std::string>{"Betrag", "Name", "KdId"}), names);
    EXPECT_EQ(0, rs.GetCurrentColumnType());
}

TEST(Resultset, GetCurrentValuePtrFollowsTheCellCursor)
{
    CResultset rs;
    MakeKunden(rs, 2);
    rs.MoveNext();
    ASSERT_TRUE(rs.NextColumn());
    const void* value = rs.GetCurrentValuePtr();
    ASSERT_NE(nullptr, value);
    // The pointer leads to the stored value itself, so the cast has to match the type the cell was
    // set with, here int.
    EXPECT_EQ(1, *static_cast<const int*>(value));
    ASSERT_TRUE(rs.NextColumn());
    EXPECT_EQ(nullptr, rs.GetCurrentValuePtr()); // NULL cell
    rs.ResetColumn();
    // A null pointer has two meanings: a NULL cell, as in the check before the reset, or no
    // current cell, as here. The pointer alone can't tell them apart.
    EXPECT_EQ(nullptr, rs.GetCurrentValuePtr());
}

TEST(Resultset, GetColumnTypeByEmptyNameIsZeroAndLeavesTheCursors)
{
    CResultset rs;
    MakeKunden(rs, 1);
    rs.MoveNext();
    ASSERT_TRUE(rs.FindColumn("Name"));
    // An empty name returns 0 without a search, so the cursor stays on Name. A name that is found
    // moves the cursor, which makes GetColumnType by name a call with a side effect.
    EXPECT_EQ(0, rs.GetColumnType(""));
    EXPECT_EQ("Name", rs.GetCurrentColumnName());
    EXPECT_EQ(SqlType::kDouble, rs.GetColumnType("betrag"));
    EXPECT_EQ("Betrag", rs.GetCurrentColumnName()); // by name the cursor moves
}

TEST(Resultset, GetColumnTypeAndNameByNumberOutsideTheColumnsGiveZeroAndEmpty)
{
    CResultset rs;
    EXPECT_EQ(0, rs.GetColumnType(1)); // no header
    // Defines the header without rows, which is enough for lookups by number. Valid numbers are
    // then 1 to 3, and 0 and 4 probe both edges.
    MakeKunden(rs, 0);
    EXPECT_EQ(0, rs.GetColumnType(0));
    EXPECT_EQ(0, rs.GetColumnType(4));
    EXPECT_EQ(SqlType::kDouble, rs.GetColumnType(3));
    EXPECT_EQ("", rs.GetColumnName(0));
    EXPECT_EQ("", rs.GetColumnName(4));
}

// ---- Values ----

TEST(Resultset, SettersFailWithoutCurrentRowOrForUnknownNames)
{
    CResultset rs;
    MakeKunden(rs, 1);
    EXPECT_FALSE(rs.SetString("Name", "x")); // no current row
    rs.MoveNext();
    EXPECT_FALSE(rs.SetString("Vorname", "x"));
    EXPECT_TRUE(rs.SetString("Name", "x"));
}

TEST(Resultset, SetterLeavesTheColumnCursorOnItsColumn)
{
    CResultset rs;
    MakeKunden(rs, 1);
    rs.MoveNext();
    ASSERT_TRUE(rs.SetDouble("Betrag", 12.5));
    EXPECT_EQ("Betrag", rs.GetCurrentColumnName());
    // This works because SetDouble left the cell cursor on Betrag. The getter that follows moves
    // it on to Name even though that cell is NULL.
    EXPECT_EQ(12.5, *static_cast<const double*>(rs.GetCurrentValuePtr()));
    rs.GetString("Name", "");
    EXPECT_EQ("Name", rs.GetCurrentColumnName());
}

// One typed column: its setter, the getter of its type by name and by number, and the stored value.
struct TypedCase {
    // Becomes the suffix of the generated test name, so it must be unique among the cases and
    // consist of letters, digits or underscores, as GoogleTest requires.
    const char* label;
    const char* typeName;
    int type;
    std::function<bool(CResultset&)> set;
    std::function<void(CResultset&, const char* name)> checkByName;
    std::function<void(CResultset&, int column)> checkByNumber;
    // Runs against the NULL cell and again with a column name that doesn't exist, so the default
    // it passes should be a value the getter would not produce by itself, such as 9 for Bool.
    std::function<void(CResultset&, const char* name)> checkNullGivesDefault;
};

// GoogleTest uses this operator to print the parameter in its messages; without it the struct
// would appear as raw bytes.
std::ostream& operator<<(std::ostream& out, const TypedCase& c)
{
    return out << c.label;
}

class ResultsetTyped : public ::testing::TestWithParam<TypedCase> {};

TEST_P(ResultsetTyped, ValueReadsBackByNameAndByNumber)
{
    const TypedCase& c = GetParam();
    CResultset rs;
    // Wert is the second column and Id is never filled, so an access that ignored the name or
    // number and took the first cell would meet NULL instead of the expected value.
    ASSERT_TRUE(rs.DefineColumns(std::string("Id, Wert"), std::string("INT, ") + c.typeName));
    EXPECT_EQ(c.type, rs.GetColumnType(2));
    rs.AddRow();
    rs.MoveTo(1);
    ASSERT_TRUE(c.set(rs));
    c.checkByName(rs, "WERT");
    c.checkByNumber(rs, 2);
    EXPECT_NE(nullptr, rs.GetValuePtr("wert"));
    EXPECT_NE(nullptr, rs.GetValuePtr(2));
}

TEST_P(ResultsetTyped, NullCellGivesTheDefault)
{
    const TypedCase& c = GetParam();
    CResultset rs;
    ASSERT_TRUE(rs.DefineColumns(std::string("Id, Wert"), std::string("INT, ") + c.typeName));
    rs.AddRow();
    rs.MoveTo(1);
    // Both reasons for having no value must look the same to the caller: a cell that is NULL and a
    // column that doesn't exist.
    c.checkNullGivesDefault(rs, "Wert");
    c.checkNullGivesDefault(rs, "Unbekannt");
    EXPECT_EQ(nullptr, rs.GetValuePtr("Wert"));
    EXPECT_EQ(nullptr, rs.GetValuePtr(2));
}

// The stored date and the default must differ, otherwise a getter that wrongly fell back to its
// default would still pass.
const COleDateTime kDate(2026, 12, 31, 8, 15, 0);
const COleDateTime kOtherDate(2001, 2, 3, 0, 0, 0);

INSTANTIATE_TEST_SUITE_P(
    Types, ResultsetTyped,
    ::testing::Values(
        TypedCase{"Bool", "BOOL", SqlType::kBit, [](CResultset& rs) { return rs.SetBool("Wert", 1); },
                  [](CResultset& rs, const char* n) { EXPECT_EQ(1, rs.GetBool(n, 0)); },
                  [](CResultset& rs, int i) { EXPECT_EQ(1, rs.GetBool(i, 0)); },
                  [](CResultset& rs, const char* n) { EXPECT_EQ(9, rs.GetBool(n, 9)); }},
        TypedCase{"Char", "CHAR", SqlType::kTinyInt, [](CResultset& rs) { return rs.SetChar("Wert", 'x'); },
                  [](CResultset& rs, const char* n) { EXPECT_EQ('x', rs.GetChar(n, 0)); },
                  [](CResultset& rs, int i) { EXPECT_EQ('x', rs.GetChar(i, 0)); },
                  [](CResultset& rs, const char* n) { EXPECT_EQ('?', rs.GetChar(n, '?')); }},
        TypedCase{"Short", "SHORT", SqlType::kSmallInt, [](CResultset& rs) { return rs.SetShort("Wert", -1234); },
                  [](CResultset& rs, const char* n) { EXPECT_EQ(-1234, rs.GetShort(n, 0)); },
                  [](CResultset& rs, int i) { EXPECT_EQ(-1234, rs.GetShort(i, 0)); },
                  [](CResultset& rs, const char* n) { EXPECT_EQ(77, rs.GetShort(n, 77)); }},
        TypedCase{"Int", "INT", SqlType::kInteger, [](CResultset& rs) { return rs.SetInt("Wert", -2000000000); },
                  [](CResultset& rs, const char* n) {
                      EXPECT_EQ(-2000000000, rs.GetInt(n, 0));
                      // An INT cell is read through GetLong as well, and the negative value shows
                      // that widening keeps the sign.
                      EXPECT_EQ(-2000000000L, rs.GetLong(n, 0));
                  },
                  [](CResultset& rs, int i) {
                      EXPECT_EQ(-2000000000, rs.GetInt(i, 0));
                      EXPECT_EQ(-2000000000L, rs.GetLong(i, 0));
                  },
                  [](CResultset& rs, const char* n) {
                      EXPECT_EQ(-1, rs.GetInt(n, -1));
                      EXPECT_EQ(-1L, rs.GetLong(n, -1));
                  }},
        TypedCase{"Long", "LONG", SqlType::kBigInt,
                  [](CResultset& rs) { return rs.SetLong("Wert", 9007199254740993L); },
                  [](CResultset& rs, const char* n) { EXPECT_EQ(9007199254740993L, rs.GetLong(n, 0)); },
                  [](CResultset& rs, int i) { EXPECT_EQ(9007199254740993L, rs.GetLong(i, 0)); },
                  [](CResultset& rs, const char* n) { EXPECT_EQ(-1L, rs.GetLong(n, -1)); }},
        TypedCase{"Float", "FLOAT", SqlType::kReal, [](CResultset& rs) { return rs.SetFloat("Wert", 1.5f); },
                  [](CResultset& rs, const char* n) { EXPECT_EQ(1.5f, rs.GetFloat(n, 0)); },
                  [](CResultset& rs, int i) { EXPECT_EQ(1.5f, rs.GetFloat(i, 0)); },
                  [](CResultset& rs, const char* n) { EXPECT_EQ(-2.5f, rs.GetFloat(n, -2.5f)); }},
        TypedCase{"Double", "DOUBLE", SqlType::kDouble, [](CResultset& rs) { return rs.SetDouble("Wert", 0.1); },
                  [](CResultset& rs, const char* n) { EXPECT_EQ(0.1, rs.GetDouble(n, 0)); },
                  [](CResultset& rs, int i) { EXPECT_EQ(0.1, rs.GetDouble(i, 0)); },
                  [](CResultset& rs, const char* n) { EXPECT_EQ(-3.0, rs.GetDouble(n, -3.0)); }},
        TypedCase{"String", "STRING", SqlType::kLongVarChar,
                  [](CResultset& rs) { return rs.SetString("Wert", "M\xC3\xBCller"); },
                  [](CResultset& rs, const char* n) { EXPECT_EQ("M\xC3\xBCller", rs.GetString(n, "")); },
                  [](CResultset& rs, int i) {
                      EXPECT_EQ("M\xC3\xBCller", rs.GetString(i, ""));
                      // Compares through the raw pointer up to a zero byte, so the stored text has
                      // to be zero-terminated. The two bytes of the UTF-8 letter must come back
                      // unchanged.
                      EXPECT_STREQ("M\xC3\xBCller", static_cast<const char*>(rs.GetValuePtr(i)));
                  },
                  [](CResultset& rs, const char* n) { EXPECT_EQ("leer", rs.GetString(n, "leer")); }},
        TypedCase{"DateTime", "DATETIME", SqlType::kTimestamp,
                  [](CResultset& rs) { return rs.SetDateTime("Wert", kDate); },
                  [](CResultset& rs, const char* n) { EXPECT_EQ(kDate, rs.GetDateTime(n, kOtherDate)); },
                  [](CResultset& rs, int i) {
                      EXPECT_EQ(kDate, rs.GetDateTime(i, kOtherDate));
                      EXPECT_EQ(kDate, *static_cast<const COleDateTime*>(rs.GetValuePtr(i)));
                  },
                  [](CResultset& rs, const char* n) { EXPECT_EQ(kOtherDate, rs.GetDateTime(n, kOtherDate)); }},
        TypedCase{"Binary", "BINARY", SqlType::kVarBinary,
                  [](CResultset& rs) { return rs.SetBinary("Wert", "\x01\x00\x02", 3); },
                  [](CResultset& rs, const char*) { EXPECT_EQ(3, rs.GetValueSize(2)); },
                  [](CResultset& rs, int i) {
                      // The value contains a zero byte, so a string comparison would stop after
                      // one byte. The length 3 is checked apart from this through GetValueSize,
                      // which gives -1 for a NULL cell.
                      EXPECT_EQ(0, std::memcmp("\x01\x00\x02", rs.GetValuePtr(i), 3));
                  },
                  [](CResultset& rs, const char*) { EXPECT_EQ(-1, rs.GetValueSize(2)); }}),
    [](const ::testing::TestParamInfo<TypedCase>& info) { return std::string(info.param.label); });

TEST(Resultset, GettersOnUnknownColumnsReturnTheDefault)
{
    CResultset rs;
    MakeKunden(rs, 1);
    rs.MoveNext();
    EXPECT_EQ(-1L, rs.GetLong("Unbekannt", -1));
    EXPECT_EQ(-1L, rs.GetLong(9, -1));
    // Column numbers outside 1 to 3 give the default just as unknown names do, and an empty name
    // counts as unknown.
    EXPECT_EQ(-1L, rs.GetLong(0, -1));
    EXPECT_EQ("d", rs.GetString("", "d"));
    EXPECT_EQ(nullptr, rs.GetValuePtr(""));
}

TEST(Resultset, BigintCellsKeepAll64Bits)
{
    CResultset rs;
    rs.AddColumn("Anzahl", SqlType::kBigInt);
    rs.AddRow();
    rs.MoveTo(1);
    // The value is 2^53 + 1, which a double can't hold exactly. A detour through floating point
    // would return 9007199254740992 and fail the next check.
    ASSERT_TRUE(rs.SetLong("Anzahl", 9007199254740993L));
    EXPECT_EQ(9007199254740993L, rs.GetLong("Anzahl", 0));
    EXPECT_EQ(9007199254740993L, *static_cast<const long*>(rs.GetValuePtr("Anzahl")));
    // The cast keeps the low 32 bits. Since 2^53 contributes nothing to them, the result is 1 and
    // not an error or the default.
    EXPECT_EQ(static_cast<int>(9007199254740993L), rs.GetInt("Anzahl", 0)); // cast to int
    ASSERT_TRUE(rs.SetLong("Anzahl", 42));
    EXPECT_EQ(42, rs.GetInt("Anzahl", 0));
    EXPECT_EQ(42, rs.GetShort("Anzahl", 0));
}

TEST(Resultset, BitCellHoldingTwoReadsAsOneAsNumberAndAsTwoAsByte)
{
    CResultset rs;
    rs.AddColumn("Flag", SqlType::kBit);
    rs.AddRow();
    rs.MoveTo(1);
    // GetInt, GetLong and GetShort turn a nonzero bit cell into 1, while GetBool and GetChar hand
    // back the stored byte. Comparing GetBool with 1 would therefore miss a cell that holds 2.
    ASSERT_TRUE(rs.SetBool("Flag", 2));
    EXPECT_EQ(1, rs.GetInt("Flag", 0));
    EXPECT_EQ(1L, rs.GetLong("Flag", 0));
    EXPECT_EQ(1, rs.GetShort("Flag", 0));
    EXPECT_EQ(2, rs.GetBool("Flag", 0));
    EXPECT_EQ(2, rs.GetChar("Flag", 0));
    EXPECT_EQ(1, rs.GetInt(1, 0));
    ASSERT_TRUE(rs.SetBool("Flag", 0));
    // The default 5 differs from the stored 0, which shows that a stored false is not taken for
    // NULL.
    EXPECT_EQ(0, rs.GetInt("Flag", 5));
}

TEST(Resultset, IntegerGettersOnNarrowerAndWiderCellsReadTheStoredValue)
{
    CResultset rs;
    ASSERT_TRUE(rs.DefineColumns("s, i, c", "SHORT, INT, CHAR"));
    rs.AddRow();
    rs.MoveTo(1);
    rs.SetShort("s", -5);
    rs.SetInt("i", 70000);
    rs.SetChar("c", static_cast<char>(-3));
    EXPECT_EQ(-5, rs.GetInt("s", 0));
    EXPECT_EQ(-5L, rs.GetLong("s", 0));
    // 70000 - 65536 = 4464, so a narrower getter returns a wrapped number without any sign of the
    // loss.
    EXPECT_EQ(static_cast<short>(70000), rs.GetShort("i", 0)); // the low 16 bits
    EXPECT_EQ(-3, rs.GetInt("c", 0));
    // GetChar's byte -3 is read as unsigned by GetBool: 256 - 3 = 253.
    EXPECT_EQ(253, rs.GetBool("c", 0)); // the same byte
}

TEST(Resultset, NumbersAndTextsConvertWhenReadAsTheOther)
{
    CResultset rs;
    ASSERT_TRUE(rs.DefineColumns("Anzahl, Summe, Wert, Datum", "STRING, STRING, DOUBLE, DATETIME"));
    rs.AddRow();
    rs.MoveTo(1);
    rs.SetString("Anzahl", " 42 ");
    rs.SetString("Summe", "kein");
    rs.SetDouble("Wert", 2.5);
    rs.SetDateTime("Datum", COleDateTime(2026, 1, 2, 3, 4, 5));
    // Blanks around the digits are accepted, whereas text without a number, such as "kein" below,
    // gives the default and not 0.
    EXPECT_EQ(42, rs.GetInt("Anzahl", -1));
    EXPECT_EQ(42.0, rs.GetDouble("Anzahl", -1));
    EXPECT_EQ(-1, rs.GetInt("Summe", -1));
    // The fraction is lost without an error: 2.5 reads as 2. A double too large for an int gives
    // the default instead, as 1e300 shows further down.
    EXPECT_EQ(2, rs.GetInt("Wert", -1));
    EXPECT_EQ("2.5", rs.GetString("Wert", ""));
    EXPECT_EQ("2026-01-02 03:04:05", rs.GetString("Datum", ""));
    // Dates convert to text but not to numbers, and a number does not convert to a date. In both
    // cases the default comes back.
    EXPECT_EQ(-1, rs.GetInt("Datum", -1));
    EXPECT_EQ(kOtherDate, rs.GetDateTime("Wert", kOtherDate));
    rs.SetDouble("Wert", 1e300);
    EXPECT_EQ(-1, rs.GetInt("Wert", -1)); // out of range
}

TEST(Resultset, SetLongOnATimestampColumnTakesACTimeAsLocalTime)
{
    CResultset rs;
    rs.AddColumn("Erstellt", SqlType::kTimestamp);
    rs.AddRow();
    rs.MoveTo(1);
    // SetLong looks at the column's type: on a timestamp column the number is taken as seconds
    // since the epoch and stored as a date, not as a long.
    ASSERT_TRUE(rs.SetLong("Erstellt", 0));
    const std::time_t epoch = 0;
    std::tm local{};
    ASSERT_NE(nullptr, localtime_r(&epoch, &local));
    // The expected value is computed at run time because it depends on the machine's time zone; at
    // UTC+1 it is 1970-01-01 01:00:00. tm_year counts from 1900 and tm_mon from 0, so 70 and 0
    // become 1970 and 1.
    const COleDateTime expected(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                                local.tm_min, local.tm_sec);
    EXPECT_EQ(expected, rs.GetDateTime("Erstellt", COleDateTime()));
    EXPECT_EQ(static_cast<int>(sizeof(COleDateTime)), rs.GetValueSize(1));
}

TEST(Resultset, StoringAgainReplacesTheValue)
{
    CResultset rs;
    MakeKunden(rs, 1);
    rs.MoveNext();
    rs.SetString("Name", "Alt");
    rs.SetString("Name", "Neu");
    EXPECT_EQ("Neu", rs.GetString("Name", ""));
    // The cell takes the type of the setter and not that of its column, so a STRING column can
    // hold an int afterwards.
    rs.SetInt("Name", 5); // a setter of another type replaces the text safely
    EXPECT_EQ(5, rs.GetInt("Name", 0));
    EXPECT_TRUE(rs.SetCellNull(2));
    EXPECT_EQ("null", rs.GetString("Name", "null"));
}

TEST(Resultset, SetStringStoresTheTextUpToItsFirstZeroByte)
{
    CResultset rs;
    MakeKunden(rs, 1);
    rs.MoveNext();
    // The explicit length 5 is needed to get the zero byte into the std::string, since the
    // constructor without it would stop at "ab". The size reported below is 2, so the terminator
    // is not counted.
    rs.SetString("Name", CSQLString(std::string("ab\0cd", 5)));
    EXPECT_EQ("ab", rs.GetString("Name", ""));
    EXPECT_EQ(2, rs.GetValueSize(2));
}

// ---- Table name and Clear ----

TEST(Resultset, SetTableNameMakesItWritableForGood)
{
    CResultset rs;
    MakeKunden(rs, 2);
    EXPECT_TRUE(rs.SetTableName("Kunden"));
    EXPECT_TRUE(rs.IsWritable());
    EXPECT_EQ("Kunden", rs.GetTableName());
    EXPECT_EQ(-1, rs.GetRecordCount()); // emptied
    // Naming the table removed the header too, so the helper can define its columns afresh. The
    // empty name that follows empties the set again and erases the name, but the writable flag
    // stays set.
    MakeKunden(rs, 1);
    EXPECT_TRUE(rs.SetTableName(""));
    EXPECT_EQ(-1, rs.GetRecordCount());
    EXPECT_EQ(-1, rs.GetColumnCount());
    EXPECT_TRUE(rs.IsWritable());
    EXPECT_EQ("", rs.GetTableName());
}

TEST(Resultset, SetTableNameEmptyOnANewResultSetStaysNotWritable)
{
    CResultset rs;
    EXPECT_TRUE(rs.SetTableName(""));
    EXPECT_FALSE(rs.IsWritable());
}

TEST(Resultset, ClearReturnsToNewButKeepsTableNameAndWritableFlag)
{
    CResultset rs;
    // The name has to come before the filling, because SetTableName discards header and rows.
    rs.SetTableName("Kunden");
    MakeKunden(rs, 3);
    rs.MoveNext();
    // Gives Clear a mixture of text cells, one holding a value and the others NULL.
    rs.SetString("Name", "x"); // other text cells stay NULL
    rs.Clear();
    EXPECT_EQ(-1, rs.GetRecordCount());
    EXPECT_EQ(-1, rs.GetColumnCount());
    EXPECT_FALSE(rs.MoveNext());
    EXPECT_TRUE(rs.IsWritable());
    EXPECT_EQ("Kunden", rs.GetTableName());
}

// ---- DefineColumns ----

struct DefineCase {
    const char* names;
    const char* types;
    bool result;
    // The header expected afterwards, also when the result is false: columns defined before the
    // failing pair remain.
    std::vector<std::pair<std::string, int>> columns;
};

class ResultsetDefineColumns : public ::testing::TestWithParam<DefineCase> {};

TEST_P(ResultsetDefineColumns, ParsesNamesAndTypeNamesInPairs)
{
    const DefineCase& c = GetParam();
    CResultset rs;
    EXPECT_EQ(c.result, rs.DefineColumns(c.names, c.types));
    std::vector<std::pair<std::string, int>> columns;
    // Without a header the count is -1, so the loop doesn't run and the list stays empty, which is
    // what the case with the single type TEXT expects.
    for (int i = 1; i <= rs.GetColumnCount(); ++i)
        columns.emplace_back(rs.GetColumnName(i), rs.GetColumnType(i));
    EXPECT_EQ(c.columns, columns);
}

// The list of types sets the number of columns, and the last type takes the whole rest of the
// names: "a, b, c" with two types gives the columns "a" and "b, c". A type left without a name, or
// an unknown one such as TEXT, makes the call return false. Blanks around names and types are
// dropped.
INSTANTIATE_TEST_SUITE_P(
    Cases, ResultsetDefineColumns,
    ::testing::Values(
        DefineCase{"a, b", "INT, STRING", true, {{"a", 4}, {"b", -1}}},
        DefineCase{"a, b", "INT, TEXT", false, {{"a", 4}}},
        DefineCase{"a", "INT, INT", false, {{"a", 4}}},
        DefineCase{"a, b, c", "INT, INT", true, {{"a", 4}, {"b, c", 4}}},
        DefineCase{"table, command, nativecode, sqlstate, errortext", "string, string, long, string, string", true,
                   {{"table", -1}, {"command", -1}, {"nativecode", -5}, {"sqlstate", -1}, {"errortext", -1}}},
        DefineCase{"  x  ", "  datetime ", true, {{"x", 93}}},
        DefineCase{"x", "TEXT", false, {}}));

TEST(Resultset, DefineColumnsAppendsToAnExistingHeader)
{
    CResultset rs;
    rs.AddColumn("first", SqlType::kInteger);
    // Defining on top of an existing header adds column 2 instead of replacing column 1.
    ASSERT_TRUE(rs.DefineColumns("second", "bool"));
    EXPECT_EQ(2, rs.GetColumnCount());
    EXPECT_EQ(SqlType::kBit, rs.GetColumnType("Second"));
}

struct TypeNameCase {
    const char* name;
    int type;
};

class ResultsetParseTypeName : public ::testing::TestWithParam<TypeNameCase> {};

TEST_P(ResultsetParseTypeName, MapsTypeNamesWithoutRegardToCase)
{
    EXPECT_EQ(GetParam().type, CResultset::ParseTypeName(GetParam().name));
}

// An unknown name, including the empty one, maps to -100. Blanks are not trimmed at this level, so
// " INT" is unknown, although DefineColumns accepts blanks around a type because it strips them
// first.
INSTANTIATE_TEST_SUITE_P(Names, ResultsetParseTypeName,
                         ::testing::Values(TypeNameCase{"BOOL", -7}, TypeNameCase{"char", -6},
                                           TypeNameCase{"Short", 5}, TypeNameCase{"INT", 4},
                                           TypeNameCase{"long", -5}, TypeNameCase{"FLOAT", 7},
                                           TypeNameCase{"double", 8}, TypeNameCase{"STRING", -1},
                                           TypeNameCase{"DateTime", 93}, TypeNameCase{"binary", -3},
                                           TypeNameCase{"TEXT", -100}, TypeNameCase{"", -100},
                                           TypeNameCase{" INT", -100}));

// ---- AppendFrom ----

TEST(Resultset, AppendFromMovesValuesIntoTheColumnsOfTheSameName)
{
    CResultset source;
    ASSERT_TRUE(source.DefineColumns("KdId, Name", "INT, STRING"));
    const char* names[] = {"Meier", "M\xC3\xBCller"};
    for (int i = 0; i < 2; ++i) {
        source.AddRow();
        source.MoveTo(i + 1);
        source.SetInt("KdId", 10 + i);
        source.SetString("Name", names[i]);
    }
    // AppendFrom begins with the row after the source's cursor. The loop left it on the last row,
    // so without this reset nothing would be moved.
    source.ResetCursor();

    CResultset target;
    ASSERT_TRUE(target.DefineColumns("Name, KdId, Extra", "STRING, INT, INT"));
    // The n-th name in the list belongs to the n-th source column and names the target column that
    // receives it. The target's columns can thus stand in another order, as Name and KdId do here.
    EXPECT_TRUE(target.AppendFrom(&source, "KdId, Name"));

    // The values are moved, not copied: the source ends up with neither rows nor header and must
    // be defined again before it can be refilled.
    EXPECT_EQ(-1, source.GetRecordCount());
    EXPECT_EQ(-1, source.GetColumnCount());
    ASSERT_EQ(2, target.GetRecordCount());
    target.ResetCursor();
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(target.MoveNext());
        EXPECT_EQ(10 + i, target.GetInt("KdId", -1));
        EXPECT_EQ(names[i], target.GetString("Name", ""));
        EXPECT_EQ(-1, target.GetInt("Extra", -1)); // no name reaches it
    }
}

TEST(Resultset, AppendFromSkipsColumnsOfAnotherTypeOrUnknownName)
{
    CResultset source;
    ASSERT_TRUE(source.DefineColumns("a, b, c", "INT, INT, INT"));
    source.AddRow();
    source.MoveTo(1);
    source.SetInt("a", 1);
    source.SetInt("b", 2);
    source.SetInt("c", 3);
    source.ResetCursor();

    CResultset target;
    ASSERT_TRUE(target.DefineColumns("a, b, c", "INT, STRING, INT"));
    target.AddRow(); // rows that were there stay
    // A source column that finds no partner is skipped without failing the call. The row is
    // appended all the same, with NULL in the cells that received nothing.
    EXPECT_TRUE(target.AppendFrom(&source, " a , b,x "));
    ASSERT_EQ(2, target.GetRecordCount());
    target.MoveTo(2);
    EXPECT_EQ(1, target.GetInt("a", -1));
    EXPECT_EQ("-", target.GetString("b", "-")); // type differs
    EXPECT_EQ(-1, target.GetInt("c", -1));      // source column 3 goes to "x", which is unknown
    EXPECT_EQ(-1, source.GetRecordCount());
}

TEST(Resultset, AppendFromStartsAtTheSourceCursor)
{
    CResultset source;
    MakeKunden(source, 3);
    // With the cursor on row 1, rows 2 and 3 are moved, so the target gets two rows and its first
    // holds KdId 2. Source columns beyond the one name in the list are left out.
    source.MoveTo(1);
    CResultset target;
    ASSERT_TRUE(target.DefineColumns("KdId", "INT"));
    EXPECT_TRUE(target.AppendFrom(&source, "KdId"));
    ASSERT_EQ(2, target.GetRecordCount());
    target.MoveTo(1);
    EXPECT_EQ(2, target.GetInt("KdId", -1));
}

TEST(Resultset, AppendFromNeedsAnotherSource)
{
    CResultset rs;
    MakeKunden(rs, 1);
    // A null source and the set itself are both refused before anything changes, so the one row is
    // still there.
    EXPECT_FALSE(rs.AppendFrom(nullptr, "KdId"));
    EXPECT_FALSE(rs.AppendFrom(&rs, "KdId"));
    EXPECT_EQ(1, rs.GetRecordCount());
}

// ---- Fast filling ----

TEST(Resultset, FastSettersFillTheCurrentRowByNumber)
{
    CResultset rs;
    EXPECT_FALSE(rs.AddRowAndMove()); // no header
    ASSERT_TRUE(rs.DefineColumns("b, c, s, i, l, f, d, t, dt, bin",
                                 "BOOL, CHAR, SHORT, INT, LONG, FLOAT, DOUBLE, STRING, DATETIME, BINARY"));
    EXPECT_FALSE(rs.SetCellInt(4, 1)); // no current row
    // Reserving makes no rows: the count is 1 after the first AddRowAndMove and not 3.
    rs.ReserveRows(2);
    ASSERT_TRUE(rs.AddRowAndMove());
    EXPECT_EQ(1, rs.GetRecordCount());
    EXPECT_TRUE(rs.SetCellBool(1, 1));
    EXPECT_TRUE(rs.SetCellChar(2, 'z'));
    EXPECT_TRUE(rs.SetCellShort(3, 300));
    EXPECT_TRUE(rs.SetCellInt(4, 400000));
    EXPECT_TRUE(rs.SetCellLong(5, 9007199254740993L));
    EXPECT_TRUE(rs.SetCellFloat(6, 0.5f));
    EXPECT_TRUE(rs.SetCellDouble(7, 0.25));
    // The length limits what is stored, so the cell holds "Kunde", the first five bytes of the
    // literal.
    EXPECT_TRUE(rs.SetCellString(8, "Kundeabc", 5));
    EXPECT_TRUE(rs.SetCellDateTime(9, kDate));
    EXPECT_TRUE(rs.SetCellBinary(10, "\x00\x01", 2));
    EXPECT_FALSE(rs.SetCellInt(11, 1));
    EXPECT_FALSE(rs.SetCellInt(0, 1));
    EXPECT_EQ("", rs.GetCurrentColumnName()); // the fast setters leave the column cursor alone
    ASSERT_TRUE(rs.AddRowAndMove());
    EXPECT_EQ(2, rs.GetRecordCount());
    // Fills one cell of the second row. The others must be NULL and not keep values from the row
    // before, which the last check confirms with column s.
    rs.SetCellInt(4, 2);

    rs.ResetCursor();
    ASSERT_TRUE(rs.MoveNext());
    EXPECT_EQ(1, rs.GetBool("b", 0));
    EXPECT_EQ('z', rs.GetChar("c", 0));
    EXPECT_EQ(300, rs.GetShort("s", 0));
    EXPECT_EQ(400000, rs.GetInt("i", 0));
    EXPECT_EQ(9007199254740993L, rs.GetLong("l", 0));
    EXPECT_EQ(0.5f, rs.GetFloat("f", 0));
    EXPECT_EQ(0.25, rs.GetDouble("d", 0));
    EXPECT_EQ("Kunde", rs.GetString("t", ""));
    EXPECT_EQ(kDate, rs.GetDateTime("dt", COleDateTime()));
    EXPECT_EQ(2, rs.GetValueSize(10));
    ASSERT_TRUE(rs.MoveNext());
    EXPECT_EQ(2, rs.GetInt("i", 0));
    EXPECT_EQ(-1, rs.GetInt("s", -1));
}

TEST(Resultset, FillingManyRowsKeepsEveryValue)
{
    CResultset rs;
    ASSERT_TRUE(rs.DefineColumns("id, name", "INT, STRING"));
    const int rows = 10000;
    for (int i = 1; i <= rows; ++i) {
        ASSERT_TRUE(rs.AddRowAndMove());
        rs.SetCellInt(1, i);
        const std::string name = "Kunde Nummer " + std::to_string(i) + " mit einem langen Namen";
        // The string lives for one pass of the loop, yet its text is read back after the loop, so
        // the cell must hold its own copy of the bytes.
        rs.SetCellString(2, name.data(), name.size());
    }
    rs.ResetCursor();
    long sum = 0;
    int count = 0;
    while (rs.MoveNext()) {
        sum += rs.GetLong("ID", 0);
        ++count;
    }
    EXPECT_EQ(rows, count);
    // For 10000 rows the sum is 50005000. Together with the count it shows that no id was lost or
    // changed on the way.
    EXPECT_EQ(static_cast<long>(rows) * (rows + 1) / 2, sum);
    ASSERT_TRUE(rs.MoveTo(5000));
    EXPECT_EQ("Kunde Nummer 5000 mit einem langen Namen", rs.GetString(2, ""));
}

// Large result sets get their row arrays and text blocks from buffers that earlier ones gave back: each
// must read only its own values, also after they moved to another result set.
TEST(Resultset, LargeResultSetsOneAfterAnotherReadTheirOwnValues)
{
    const int rows = 60000;
    // The round is part of the text, so bytes left over from an earlier round could not pass for
    // the expected value.
    const auto name = [](int round, int i) { return "Runde " + std::to_string(round) + " Kunde " + std::to_string(i); };
    for (int round = 0; round < 3; ++round) {
        CResultset filled;
        ASSERT_TRUE(filled.DefineColumns("id, name, note", "INT, STRING, STRING"));
        for (int i = 1; i <= rows; ++i) {
            ASSERT_TRUE(filled.AddRowAndMove());
            // The ids go on across the rounds: row 3 of round 2 gets 120003, a number no earlier
            // round used.
            filled.SetCellInt(1, round * rows + i);
            const std::string text = name(round, i);
            filled.SetCellString(2, text.data(), text.size());
            if (i % 3 == 0)
                filled.SetCellString(3, "x", 1); // the others stay NULL
        }
        filled.FitRows();
        // Both sets are local to the loop body, so they are destroyed when a round ends and the
        // next round fills new ones after that.
        CResultset moved;
        ASSERT_TRUE(moved.DefineColumns("id, name, note", "INT, STRING, STRING"));
        // AddRowAndMove left the cursor on row 60000. AppendFrom starts behind the cursor, so it
        // would find no rows without this reset.
        filled.ResetCursor();
        ASSERT_TRUE(moved.AppendFrom(&filled, "id, name, note"));
        ASSERT_EQ(rows, moved.GetRecordCount());
        // Samples both ends and the middle, with filled and NULL notes among them: rows 3, 30000
        // and 60000 are multiples of 3 and hold "x", while rows 1, 2 and 59999 give the default.
        for (int i : {1, 2, 3, rows / 2, rows - 1, rows}) {
            ASSERT_TRUE(moved.MoveTo(i));
            EXPECT_EQ(round * rows + i, moved.GetInt(1, -1));
            EXPECT_EQ(name(round, i), moved.GetString(2, ""));
            EXPECT_EQ(i % 3 == 0 ? "x" : "-", moved.GetString(3, "-"));
        }
    }
    // After three rounds of giving buffers back, the amount kept for reuse must still be within
    // its limit.
    EXPECT_LE(LargeBuffers::KeptBytes(), LargeBuffers::kKeptBytes);
}

} // namespace
