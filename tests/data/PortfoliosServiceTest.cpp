// The fund portfolio rows on both engines: rows are addressed by their own key, so a contract that holds
// the same fund twice changes and deletes exactly the row meant; a row gone meanwhile gives 100, and a
// failing table its code, shown once per write.
#include "kalvor/data/PortfoliosService.h"

#include "data/DataServiceTest.h"

#include <string>
#include <vector>

namespace {

using datatest::Describe;
using datatest::S;

class PortfoliosServiceTest : public kvtest::LoggedInTest {
protected:
    // The contracts the shares belong to; 43 is none.
    void PrepareDatabase() override
    {
        for (const int vtId : {41, 42})
            Insert("Vertragsdaten", "VtId", "VtId", S(vtId));
    }
    std::string RowsText(int vtId)
    {
        std::vector<SPortfolioRow> rows;
        EXPECT_EQ(service.Rows(vtId, rows), 0) << Describe(theDatabase);
        std::string text;
        for (const SPortfolioRow& row : rows)
            text += (text.empty() ? "" : " ") + S(row.iFoId) + ":" + S(row.prozent);
        return text;
    }

    CPortfoliosService service;
};

TEST_P(PortfoliosServiceTest, RowsAreChangedAndDeletedByTheirOwnKey)
{
    ASSERT_EQ(service.Insert(41, 3, 60, "4711", "L-1"), 0) << Describe(theDatabase);
    ASSERT_EQ(service.Insert(41, 3, 40, "", ""), 0);
    ASSERT_EQ(service.Insert(42, 5, 100, "4712", "L-2"), 0);
    Insert("Portfolios", "iPoId", "iVtId", "41"); // fund and share NULL
    EXPECT_EQ(RowsText(41), "3:60 3:40 0:0");
    EXPECT_EQ(Row("SELECT Kundennr, Versnummer FROM Portfolios WHERE iVtId = 41 ORDER BY iPoId"),
              "4711|L-1|<NULL>|<NULL>|<NULL>|<NULL>");

    std::vector<SPortfolioRow> rows;
    ASSERT_EQ(service.Rows(41, rows), 0);
    ASSERT_EQ(rows.size(), 3u);
    SEditConflicts conflicts;
    ASSERT_EQ(service.Update(rows[1].iPoId, {rows[1].iPoId, 7, 25}, rows[1], &conflicts), 0);
    EXPECT_EQ(RowsText(41), "3:60 7:25 0:0") << "the other row of the same fund stays";
    ASSERT_EQ(service.Delete(rows[0].iPoId), 0);
    EXPECT_EQ(RowsText(41), "7:25 0:0");
    EXPECT_EQ(RowsText(42), "5:100");

    EXPECT_EQ(service.Update(rows[0].iPoId, {rows[0].iPoId, 1, 1}, rows[0], &conflicts), 100);
    EXPECT_TRUE(conflicts.Empty());
    EXPECT_EQ(service.Delete(rows[0].iPoId), 100);
    EXPECT_EQ(RowsText(41), "7:25 0:0");

    // A contract deleted meanwhile gets no share.
    EXPECT_EQ(service.Insert(43, 3, 10, "4713", "L-3"), 100);
    EXPECT_EQ(Count("Portfolios WHERE iVtId = 43"), "0");
    EXPECT_EQ(datatest::BoxesShown(), 0u);
}

TEST_P(PortfoliosServiceTest, AFailingTableGivesItsCode)
{
    const int poId = Insert("Portfolios", "iPoId", "iVtId, iFoId, Prozent", "41, 3, 60");
    ASSERT_TRUE(raw.Exec("DROP TABLE Portfolios")) << raw.LastError();
    std::vector<SPortfolioRow> rows{{1, 1, 1}};
    EXPECT_EQ(service.Rows(41, rows), kResultOdbcError);
    EXPECT_TRUE(rows.empty());
    EXPECT_EQ(service.Insert(41, 3, 10, "1", "2"), kResultOdbcError);
    SEditConflicts conflicts;
    EXPECT_EQ(service.Update(poId, {poId, 3, 10}, {poId, 3, 60}, &conflicts), kResultOdbcError);
    EXPECT_EQ(service.Delete(poId), kResultOdbcError);
    EXPECT_EQ(datatest::BoxesShown(), 3u) << "each failed write is shown once";
}

KALVOR_INSTANTIATE_ENGINES(PortfoliosServiceTest);

} // namespace
