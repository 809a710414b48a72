// Amounts in cents: the one totals helper, the stored amount and the contract list's sums.
#include "kalvor/domain/Totals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

TEST(CentTotalTest, AddsTheAmountsAsTheyAreShown)
{
    const struct {
        std::vector<double> amounts;
        double expected;
    } cases[] = {
        {{}, 0.0},
        {{84.915, 10.125}, 95.05},       // shown 84,92 and 10,13: not the 95,04 of the plain sum
        {{0.1, 0.2}, 0.3},               // no binary remainder
        {{0.004, 0.004, 0.004}, 0.0},    // what is shown as nothing adds nothing
        {{-0.125, 0.125}, 0.01},         // halves round up, also below zero: -0,12 and 0,13
        {{9999999.0, 5.5}, 10000004.5},
        {{std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), 1.0}, 1.0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CentTotal(c.amounts), c.expected) << c.amounts.size();
    EXPECT_EQ(CentTotal({84.915, 10.125}), 95.05);
}

TEST(CentAmountTest, RoundsToWholeCentsHalvesUp)
{
    EXPECT_DOUBLE_EQ(CentAmount(84.915), 84.92);
    EXPECT_DOUBLE_EQ(CentAmount(12.344), 12.34);
    EXPECT_DOUBLE_EQ(CentAmount(-0.125), -0.12);
}

TEST(VertragssummenTest, AddsTheAnnualPremiumsAsTheListShowsThem)
{
    SVertragssummen summen;
    summen.AddVertrag(20.125, "1/1");  // the list shows 20,13
    summen.AddVertrag(10.0, "1/12");
    summen.AddVertrag(99.0, "");       // a payment kind the list does not know: no annual premium
    summen.ablaufsummen.Add(1000.005);
    EXPECT_DOUBLE_EQ(summen.beitraege.Value(), 140.13);
    EXPECT_DOUBLE_EQ(summen.ablaufsummen.Value(), 1000.01);
    EXPECT_DOUBLE_EQ(summen.versicherungssummen.Value(), 0.0);
}

}  // namespace
