// The progression scales on both engines: the scale service keeps the table Progression, whose keys the
// accident rows store per insured person; it reads and writes that table alone, so the scale list works
// or fails with its own table.
#include "kalvor/data/ProgressionService.h"

#include "data/DataServiceTest.h"

#include <string>
#include <vector>

namespace {

using datatest::Describe;
using datatest::S;

class ProgressionServiceTest : public kvtest::LoggedInTest {
protected:
    CProgressionService service;
};

TEST_P(ProgressionServiceTest, AScaleIsTheRowThatAnAccidentRowNamesByItsKey)
{
    EXPECT_STREQ(service.Table(), "Progression");
    int key = -1;
    ASSERT_EQ(service.Insert("350 %", &key), 0) << Describe(theDatabase);
    Insert("Unfall", "iUfId", "iVtId, iPgId2", "51, " + S(key));
    EXPECT_EQ(Scalar("SELECT Staffel FROM Unfall JOIN Progression ON Unfall.iPgId2 = Progression.iPgId WHERE iVtId = 51"),
              "350 %");

    ASSERT_EQ(service.Rename(key, "500 %"), 0);
    std::vector<SReferenzEintrag> entries;
    ASSERT_EQ(service.Entries(entries), 0);
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(entries.back().id, key);
    EXPECT_EQ(entries.back().text, "500 %");
    EXPECT_EQ(Count("Fonds WHERE Fonds = '500 %'"), "0");
}

TEST_P(ProgressionServiceTest, WorksOrFailsWithItsOwnTable)
{
    int key = -1;
    ASSERT_EQ(service.Insert("225 %", &key), 0);
    ASSERT_TRUE(raw.Exec("DROP TABLE Fonds")) << raw.LastError();
    std::vector<SReferenzEintrag> entries;
    EXPECT_EQ(service.Entries(entries), 0) << Describe(theDatabase);
    EXPECT_EQ(service.Delete(key), 0);

    ASSERT_TRUE(raw.Exec("DROP TABLE Progression")) << raw.LastError();
    EXPECT_EQ(service.Entries(entries), kResultOdbcError);
    EXPECT_EQ(service.Insert("Neu"), kResultOdbcError);
    ASSERT_EQ(datatest::BoxesShown(), 1u);
    EXPECT_NE(kvtest::RecordedBoxes()[0].systemText.Str().find("Progression"), std::string::npos);
}

KALVOR_INSTANTIATE_ENGINES(ProgressionServiceTest);

} // namespace
