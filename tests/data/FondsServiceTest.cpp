// The funds on both engines: the fund service keeps the table Fonds, whose keys the portfolio rows store;
// it reads and writes that table alone, so a fund list works or fails with its own table.
#include "kalvor/data/FondsService.h"
#include "kalvor/data/PortfoliosService.h"

#include "data/DataServiceTest.h"

#include <string>
#include <vector>

namespace {

using datatest::Describe;
using datatest::S;

class FondsServiceTest : public kvtest::LoggedInTest {
protected:
    CFondsService service;
};

TEST_P(FondsServiceTest, AFundIsTheRowThatAPortfolioNamesByItsKey)
{
    EXPECT_STREQ(service.Table(), "Fonds");
    int key = -1;
    ASSERT_EQ(service.Insert("Welt-Aktien", &key), 0) << Describe(theDatabase);
    Insert("Vertragsdaten", "VtId", "VtId", "41"); // the contract the share belongs to
    ASSERT_EQ(CPortfoliosService().Insert(41, key, 100, "", ""), 0);
    EXPECT_EQ(Scalar("SELECT Fonds.Fonds FROM Portfolios JOIN Fonds ON Portfolios.iFoId = Fonds.iFoId WHERE iVtId = 41"),
              "Welt-Aktien");

    ASSERT_EQ(service.Rename(key, "Welt-Renten"), 0);
    std::vector<SReferenzEintrag> entries;
    ASSERT_EQ(service.Entries(entries), 0);
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(entries.back().id, key);
    EXPECT_EQ(entries.back().text, "Welt-Renten");
    EXPECT_EQ(Count("Progression WHERE Staffel = 'Welt-Renten'"), "0");
}

TEST_P(FondsServiceTest, WorksOrFailsWithItsOwnTable)
{
    int key = -1;
    ASSERT_EQ(service.Insert("Europa", &key), 0);
    ASSERT_TRUE(raw.Exec("DROP TABLE Progression")) << raw.LastError();
    std::vector<SReferenzEintrag> entries;
    EXPECT_EQ(service.Entries(entries), 0) << Describe(theDatabase);
    EXPECT_EQ(service.Delete(key), 0);

    ASSERT_TRUE(raw.Exec("DROP TABLE Fonds")) << raw.LastError();
    EXPECT_EQ(service.Entries(entries), kResultOdbcError);
    EXPECT_EQ(service.Insert("Neu"), kResultOdbcError);
    ASSERT_EQ(datatest::BoxesShown(), 1u);
    EXPECT_NE(kvtest::RecordedBoxes()[0].systemText.Str().find("Fonds"), std::string::npos);
}

KALVOR_INSTANTIATE_ENGINES(FondsServiceTest);

} // namespace
