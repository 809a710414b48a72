// The line-row service on both engines: texts with quotes and every value kind go in and come back as
// they were (NULL as NULL), and a column name that is no plain name never reaches a statement.
#include "kalvor/data/LineRowService.h"

#include "fixtures/CustomersFixture.h"

#include <string>

namespace {

using customerstest::CustomersTest;

class LineRowServiceTest : public CustomersTest {
protected:
    CLineRowService service{"Schutzbrief"};
};

TEST_P(LineRowServiceTest, ValuesOfEveryKindRoundTrip)
{
    const LineCells written = {
        {"Standard", SRowValue::OptionalInt(1)},
        {"KennzSt", SRowValue::Text("M-'O' 1")},
        {"KennzPa", SRowValue::Text("")},
        {"DeckungDat", SRowValue::Date(COleDateTime(2026, 12, 24, 0, 0, 0))},
        {"DeckungZeit", SRowValue::Time(COleDateTime(1899, 12, 30, 18, 30, 15))},
    };
    int key = -1;
    ASSERT_EQ(service.Insert(9, "K-9", "", {written[0]}, &key), 0) << customerstest::Describe(theDatabase);
    ASSERT_EQ(service.Update(key, {written.begin() + 1, written.end()}), 0) << customerstest::Describe(theDatabase);

    bool found = false;
    int foundKey = -1;
    ASSERT_EQ(service.Find(9, &found, &foundKey), 0);
    EXPECT_TRUE(found);
    EXPECT_EQ(foundKey, key);
    LineCells read = {
        {"Standard", SRowValue::Null(ERowValue::OptionalInt)},   {"KennzSt", SRowValue::Null(ERowValue::Text)},
        {"KennzPa", SRowValue::Null(ERowValue::Text)},   {"DeckungDat", SRowValue::Null(ERowValue::Date)},
        {"DeckungZeit", SRowValue::Null(ERowValue::Time)}, {"Vernummer", SRowValue::Text("x")},
    };
    ASSERT_EQ(service.Load(key, read, &found), 0);
    ASSERT_TRUE(found);
    for (std::size_t i = 0; i < written.size(); ++i)
        EXPECT_TRUE(read[i].value == written[i].value) << read[i].column;
    EXPECT_TRUE(read[5].value.null) << "an empty policy number is left out";
}

TEST_P(LineRowServiceTest, ColumnNamesThatAreNoPlainNamesAreRefused)
{
    int key = Insert("Schutzbrief", "iShId", "iVtId, KennzSt", "10, 'A-1'");
    for (const char* column : {"KennzSt='x', Partner", "KennzSt;", "", "1Kennz"})
        EXPECT_NE(service.Update(key, {{column, SRowValue::OptionalInt(1)}}), 0) << column;
    LineCells cells = {{"KennzSt FROM Kunden --", SRowValue::Null(ERowValue::Text)}};
    bool found = true;
    EXPECT_NE(service.Load(key, cells, &found), 0);
    EXPECT_FALSE(found);
    EXPECT_EQ(Row("SELECT KennzSt, Partner FROM Schutzbrief WHERE iShId = " + std::to_string(key)), "A-1|0");
}

KALVOR_INSTANTIATE_ENGINES(LineRowServiceTest);

} // namespace
