// The contract statuses on both engines: every status with its key ordered by name, and a read that
// fails gives its code and no statuses.
#include "kalvor/data/VStatiService.h"

#include "data/DataServiceTest.h"

#include <string>
#include <vector>

namespace {

using datatest::Describe;

class VStatiServiceTest : public kvtest::LoggedInTest {};

TEST_P(VStatiServiceTest, EveryStatusByNameWithItsKey)
{
    ASSERT_TRUE(raw.Exec("DELETE FROM VStati")) << raw.LastError();
    const int ruhend = Insert("VStati", "VStId", "Vertragsstatus", "'Ruhend'");
    const int aktiv = Insert("VStati", "VStId", "Vertragsstatus", "'Aktiv'");

    std::vector<SReferenzEintrag> rows{{99, "alt"}};
    ASSERT_EQ(CVStatiService().List(rows), 0) << Describe(theDatabase);
    ASSERT_EQ(rows.size(), 2u) << "the list is read afresh";
    EXPECT_EQ(rows[0].id, aktiv);
    EXPECT_EQ(rows[0].text, "Aktiv");
    EXPECT_EQ(rows[1].id, ruhend);
    EXPECT_EQ(rows[1].text, "Ruhend");
}

TEST_P(VStatiServiceTest, AFailedReadGivesItsCodeAndNoStatuses)
{
    ASSERT_TRUE(raw.Exec("DROP TABLE VStati")) << raw.LastError();
    std::vector<SReferenzEintrag> rows{{1, "alt"}};
    EXPECT_EQ(CVStatiService().List(rows), kResultOdbcError);
    EXPECT_TRUE(rows.empty());
}

KALVOR_INSTANTIATE_ENGINES(VStatiServiceTest);

} // namespace
