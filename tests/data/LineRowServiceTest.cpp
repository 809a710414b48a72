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
        {"Standard", SLineValue::Int(1)},
        {"KennzSt", SLineValue::Text("M-'O' 1")},
        {"KennzPa", SLineValue::Text("")},
        {"DeckungDat", SLineValue::Date(COleDateTime(2026, 12, 24, 0, 0, 0))},
        {"DeckungZeit", SLineValue::Time(COleDateTime(1899, 12, 30, 18, 30, 15))},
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
        {"Standard", SLineValue::Null(ELineKind::Int)},   {"KennzSt", SLineValue::Null(ELineKind::Text)},
        {"KennzPa", SLineValue::Null(ELineKind::Text)},   {"DeckungDat", SLineValue::Null(ELineKind::Date)},
        {"DeckungZeit", SLineValue::Null(ELineKind::Time)}, {"Vernummer", SLineValue::Text("x")},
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
        EXPECT_NE(service.Update(key, {{column, SLineValue::Int(1)}}), 0) << column;
    LineCells cells = {{"KennzSt FROM Kunden --", SLineValue::Null(ELineKind::Text)}};
    bool found = true;
    EXPECT_NE(service.Load(key, cells, &found), 0);
    EXPECT_FALSE(found);
    EXPECT_EQ(Row("SELECT KennzSt, Partner FROM Schutzbrief WHERE iShId = " + std::to_string(key)), "A-1|0");
}

KALVOR_INSTANTIATE_ENGINES(LineRowServiceTest);

} // namespace
