#include "kalvor/domain/Premium.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct AnnualCase {
    double brutto;
    std::string zahlungsart;
    double expected;
};

TEST(JahresbeitragTest, MultipliesByThePaymentsOfTheKnownKindsAndGivesNothingForAnUnknownOne)
{
    const AnnualCase cases[] = {
        {119.0, "1/1", 119.0},   {59.5, "1/2", 119.0}, {29.75, "1/4", 119.0}, {10.01, "1/12", 120.12},
        {0.335, "1/12", 4.02},   {119.0, "", 0.0},     {119.0, "1/3", 0.0},   {119.0, "monatlich", 0.0},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(Jahresbeitrag(c.brutto, c.zahlungsart), c.expected) << c.brutto << " " << c.zahlungsart;
}

}  // namespace
