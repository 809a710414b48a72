// The lines' totals: each adds what its dialog shows, in cents.
#include "kalvor/domain/LineTotals.h"

#include <gtest/gtest.h>

#include <array>

namespace {

TEST(UnfallSummen, PersonTotalAddsTheNinePremiums)
{
    struct Case {
        std::array<double, 9> euro;
        double summe;
    };
    const Case cases[] = {
        {{0, 0, 0, 10.50, 4.25, 0, 0, 0, 0}, 14.75},
        {{0, 0, 0, 0, 0, 0, 0, 0, 0}, 0.0},
        {{1, 2, 3, 4, 5, 6, 7, 8, 9}, 45.0},
        {{0.1, 0.2, 0, 0, 0, 0, 0, 0, 0}, 0.1 + 0.2},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(UnfallPersonSumme(c.euro), c.summe);
}

TEST(UnfallSummen, OverallPremiumAddsTheFourTotals)
{
    struct Case {
        double s1, s2, s3, s4, gesamt;
    };
    const Case cases[] = {
        {0, 14.75, 0, 0, 14.75},
        {10, 20.5, 0.25, 100, 130.75},
        {0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const double summen[] = {c.s1, c.s2, c.s3, c.s4};
        EXPECT_DOUBLE_EQ(UnfallGesamtPraemie(summen), c.gesamt);
    }
}

// Two parts with half cents, 84.915 and 10.125, show as 84,92 and 10,13: every total of them must show
// 95,05, where the unrounded sum 95.04 would show one cent less than the parts add up to.
TEST(LineTotals, EachLineAddsItsShownPartsInCents)
{
    const double a = 84.915, b = 10.125;
    const double kranken[8] = {a, 0, 0, 0, 0, 0, 0, 0};
    const double krankenB[8] = {0, 0, 0, 0, 0, 0, 0, b};
    const double haftpflicht[12] = {0, a, 0, 0, 0, 0, 0, 0, 0, 0, 0, b};
    const std::array<double, 9> unfall = {0, 0, 0, a, 0, 0, 0, 0, b};
    const double personen[4] = {0, a, 0, b};

    const struct {
        const char* line;
        double total;
    } cases[] = {
        {"Unfall Person", UnfallPersonSumme(unfall)},
        {"Unfall gesamt", UnfallGesamtPraemie(personen)},
        {"Kranken A und B", KrankenGesamtbeitrag(kranken, krankenB)},
        {"Zusatz", ZusatzGesamtbeitrag(a, 0.0, b)},
        {"Leben", LebenGesamtbeitrag(a, b)},
        {"Haftpflicht", HaftpflichtGesamtbeitrag(haftpflicht)},
        {"Kfz", KfzGesamtbeitrag(0.0, a, b, 0.0)},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(c.total, 95.05) << c.line;

    // Every part counts once, wherever it stands: one bit per part shows a missing or doubled one.
    std::array<double, 12> bits{};
    for (size_t i = 0; i < bits.size(); ++i)
        bits[i] = static_cast<double>(1 << i) / 100.0;
    EXPECT_DOUBLE_EQ(HaftpflichtGesamtbeitrag(bits), 40.95);
    EXPECT_DOUBLE_EQ(KrankenGesamtbeitrag(std::span(bits).first(8), std::span(bits).subspan(8)), 40.95);
    EXPECT_DOUBLE_EQ(UnfallPersonSumme(std::span(bits).first(9)), 5.11);
    EXPECT_DOUBLE_EQ(KfzGesamtbeitrag(bits[0], bits[1], bits[2], bits[3]), 0.15);
    EXPECT_DOUBLE_EQ(ZusatzGesamtbeitrag(bits[0], bits[1], bits[2]), 0.07);
}

}  // namespace
