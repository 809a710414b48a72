/*
 * Checks a list of key and value pairs that is searched from either side, by key or by value.
 * Entries keep the order in which they were added, and a duplicate is stored without replacing the
 * earlier one, so searches answer with the first match. A failed search for a position gives -1,
 * while a failed lookup gives a default value.
 */
#include "dblib/Table.h"

#include "platform/CString.h"

#include <gtest/gtest.h>

namespace {

using TextTable = CTable<CString, CString, CString, CString>;
using IntTable = CTable<int, int, int, int>;
using UserTable = CTable<int, int, CString, const char*>;

TEST(Table, EmptyTableFindsNothing)
{
    TextTable table;
    EXPECT_EQ(0, table.GetSize());
    EXPECT_EQ(-1, table.IndexOf("Kunden"));
    EXPECT_EQ(-1, table.IndexOfValue("KdId"));
}

TEST(Table, TextKeysMatchExactlyWithCase)
{
    TextTable table;
    table.Add("Kunden", "KdId");
    table.Add("Persadr", "pid");
    EXPECT_EQ(2, table.GetSize());
    EXPECT_EQ(1, table.IndexOf("Persadr"));
    EXPECT_EQ(-1, table.IndexOf("kunden"));
    EXPECT_EQ(CString("KdId"), table.Lookup("Kunden"));
    EXPECT_EQ(CString("Persadr"), table.KeyOf("pid"));
    EXPECT_EQ(0, table.IndexOfValue("KdId"));
    EXPECT_EQ(CString("Persadr"), table.GetKeyAt(1));
    EXPECT_EQ(CString("pid"), table.GetValueAt(1));
}

TEST(Table, DuplicateKeysAnswerWithTheFirstEntry)
{
    TextTable table;
    table.Add("Kunden", "KdId");
    table.Add("Kunden", "Kundennr");
    EXPECT_EQ(0, table.IndexOf("Kunden"));
    EXPECT_EQ(CString("KdId"), table.Lookup("Kunden"));
    EXPECT_EQ(2, table.GetSize());
}

TEST(Table, IntegerTableKeyOfAnswersWithTheFirstMatchingValue)
{
    IntTable table;
    table.Add(3, 17);
    // Two keys share the value 17. The way back from the value gives 3, the key added first, while
    // key 5 still finds its own entry.
    table.Add(5, 17);
    EXPECT_EQ(3, table.KeyOf(17));
    EXPECT_EQ(17, table.Lookup(5));
    EXPECT_EQ(1, table.IndexOf(5));
}

TEST(Table, KeepsInsertionOrder)
{
    UserTable users;
    users.Add(9, "Meier, Hans");
    users.Add(2, "Abel, Eva");
    users.Add(5, "M\xC3\xBCller, Jo");
    const int expectedKeys[] = {9, 2, 5};
    for (int i = 0; i < users.GetSize(); ++i)
        EXPECT_EQ(expectedKeys[i], users.GetKeyAt(i));
    // The values are stored as CString but searched with a plain C string, as the table's last two
    // type arguments allow.
    EXPECT_EQ(2, users.KeyOf("Abel, Eva"));
}

TEST(Table, MissingEntriesGiveDefaultValues)
{
    TextTable table;
    table.Add("a", "b");
    EXPECT_TRUE(table.Lookup("x").IsEmpty());
    EXPECT_TRUE(table.KeyOf("x").IsEmpty());
    // With one entry, positions -1 and 1 lie just outside either end.
    EXPECT_TRUE(table.GetKeyAt(-1).IsEmpty());
    EXPECT_TRUE(table.GetValueAt(1).IsEmpty());
    IntTable numbers;
    // A missing number reads as 0, just like a stored 0; only IndexOf tells the two apart.
    EXPECT_EQ(0, numbers.Lookup(4));
}

TEST(Table, RemoveAllEmptiesTheTable)
{
    IntTable table;
    table.Add(1, 2);
    table.RemoveAll();
    EXPECT_EQ(0, table.GetSize());
    EXPECT_EQ(-1, table.IndexOf(1));
}

} // namespace
