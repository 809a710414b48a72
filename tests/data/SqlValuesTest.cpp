// The one place where column values become SQL text: amounts to whole cents by the one rounding rule.
#include "kalvor/data/SqlValues.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(SqlValues, AmountsAreRoundedOnceToCentsBeforeTheyAreWritten)
{
    const struct {
        double value;
        const char* written;
    } cases[] = {{10.125, "10.13"}, {84.915, "84.92"}, {110.313, "110.31"}, {0.0, "0.00"}, {-2.5, "-2.50"}};
    for (const auto& c : cases) {
        CSqlValues values;
        values.Double("Beitrag", c.value);
        EXPECT_EQ(values.ValueList().Str(), c.written) << c.value;
    }
}

TEST(SqlValues, RatesKeepTheSixDecimalsOfTheirField)
{
    const struct {
        double value;
        const char* written;
    } cases[] = {{1.95583, "1.955830"}, {0.004567, "0.004567"}, {1.08, "1.080000"}, {0.0, "0.000000"}};
    for (const auto& c : cases) {
        CSqlValues values;
        values.Rate("Faktor", c.value);
        EXPECT_EQ(values.ValueList().Str(), c.written) << c.value;
    }
}

} // namespace
