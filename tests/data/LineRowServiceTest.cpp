// The line-row service on both engines: texts with quotes and every value kind go in and come back as
// they were (NULL as NULL), the editor's numbers go where they differ, and a column name that is no plain
// name never reaches a statement.
#include "kalvor/data/LineRowService.h"

#include "fixtures/CustomersFixture.h"

#include <string>
#include <vector>

namespace {

using customerstest::CustomersTest;

// Runs one CLineRowService, bound to the Schutzbrief table, against a real database. The round
// trip writes and reads through the service itself, while the other cases put their row in with
// the fixture's Insert and check it with plain SQL, so they see what the table really holds. A
// call answers 0 when it worked and 100 when no row has the key.
class LineRowServiceTest : public CustomersTest {
protected:
    CLineRowService service{"Schutzbrief"};
};

TEST_P(LineRowServiceTest, ValuesOfEveryKindRoundTrip)
{
    // The order matters: the groups below are cut from this list by index, and the loop at the end
    // compares it by position with the cells read back.
    const LineCells written = {
        {"Standard", SRowValue::OptionalInt(1)},
        {"KennzSt", SRowValue::Text("M-'O' 1")},
        {"KennzPa", SRowValue::Text("")},
        {"DeckungDat", SRowValue::Date(COleDateTime(2026, 12, 24, 0, 0, 0))},
        {"DeckungZeit", SRowValue::Time(COleDateTime(1899, 12, 30, 18, 30, 15))},
    };
    int key = -1;
    std::vector<std::string> columns;
    // The first column in the insert, the others in two groups.
    const std::vector<LineCells> groups = {{written[1], written[2]}, {written.begin() + 3, written.end()}};
    ASSERT_EQ(service.InsertRow(9, "K-9", "", {written[0]}, groups, &key, &columns), 0)
        << customerstest::Describe(theDatabase);
    // Only the cells' columns are reported, first those of the leading list, then group by group;
    // the customer number passed as its own argument is not among them.
    EXPECT_EQ(columns, (std::vector<std::string>{"Standard", "KennzSt", "KennzPa", "DeckungDat", "DeckungZeit"}));

    bool found = false;
    int foundKey = -1;
    ASSERT_EQ(service.Find(9, &found, &foundKey), 0);
    EXPECT_TRUE(found);
    EXPECT_EQ(foundKey, key);
    // Each cell starts as null of its kind, so a value that Load leaves untouched fails the
    // comparison. Vernummer starts as "x" for the same reason, since null is expected there.
    LineCells read = {
        {"Standard", SRowValue::Null(ERowValue::OptionalInt)}, {"KennzSt", SRowValue::Null(ERowValue::Text)},
        {"KennzPa", SRowValue::Null(ERowValue::Text)},         {"DeckungDat", SRowValue::Null(ERowValue::Date)},
        {"DeckungZeit", SRowValue::Null(ERowValue::Time)},     {"Vernummer", SRowValue::Text("x")},
    };
    ASSERT_EQ(service.Load(key, read, &found), 0);
    ASSERT_TRUE(found);
    for (std::size_t i = 0; i < written.size(); ++i)
        EXPECT_TRUE(read[i].value == written[i].value) << read[i].column;
    EXPECT_TRUE(read[5].value.null) << "an empty policy number is left out";
}

TEST_P(LineRowServiceTest, TheEditorsNumbersAreWrittenWhereTheyDifferFromTheStoredCopiesAndNeverEmptied)
{
    const int key = Insert("Schutzbrief", "iShId", "iVtId, Kundennr, Vernummer", "11, 'K-1', 'V-1'");
    // The cases share one row and build on each other: the third leaves V-2 behind, which the
    // fourth passes as its stored copy, so they cannot be reordered.
    const struct {
        const char* what;
        const char* kundennr;
        const char* versnummer;
        const char* storedKundennr; // as the window read them
        const char* storedVersnummer;
        std::vector<std::string> written;
        const char* stored;
    } cases[] = {
        {"as stored", "K-1", "V-1", "K-1", "V-1", {}, "K-1|V-1"},
        {"none at hand", "", "", "K-1", "V-1", {}, "K-1|V-1"},
        {"a new policy number", "K-1", "V-2", "K-1", "V-1", {"Vernummer"}, "K-1|V-2"},
        {"both new", "K-2", "V-3", "K-1", "V-2", {"Kundennr", "Vernummer"}, "K-2|V-3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> written;
        const short code =
            service.WriteNumbers(key, c.kundennr, c.versnummer, c.storedKundennr, c.storedVersnummer, &written);
        ASSERT_EQ(code, 0) << customerstest::Describe(theDatabase);
        EXPECT_EQ(written, c.written);
        EXPECT_EQ(Row("SELECT Kundennr, Vernummer FROM Schutzbrief WHERE iShId = " + std::to_string(key)), c.stored);
    }
    // K-3 differs from the stored K-2, so there is something to write and the missing row must
    // show in the code.
    EXPECT_EQ(service.WriteNumbers(key + 1000, "K-3", "", "K-2", "V-3", nullptr), 100) << "no such row";
}

TEST_P(LineRowServiceTest, ColumnNamesThatAreNoPlainNamesAreRefused)
{
    int key = Insert("Schutzbrief", "iShId", "iVtId, KennzSt", "10, 'A-1'");
    // Pasted into an UPDATE, the first name would read SET KennzSt='x', Partner = 1, which is why
    // the last check looks at both columns.
    for (const char* column : {"KennzSt='x', Partner", "KennzSt;", "", "1Kennz"})
        EXPECT_NE(service.Update(key, {{column, SRowValue::OptionalInt(1)}}), 0) << column;
    LineCells cells = {{"KennzSt FROM Kunden --", SRowValue::Null(ERowValue::Text)}};
    // Starts as true so that a refused Load has to clear it.
    bool found = true;
    EXPECT_NE(service.Load(key, cells, &found), 0);
    EXPECT_FALSE(found);
    EXPECT_EQ(Row("SELECT KennzSt, Partner FROM Schutzbrief WHERE iShId = " + std::to_string(key)), "A-1|0");
}

KALVOR_INSTANTIATE_ENGINES(LineRowServiceTest);

} // namespace
