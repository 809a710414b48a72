#include "kalvor/domain/Premium.h"

#include <gtest/gtest.h>

#include <cmath>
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

// Household contents reckons the year, the contract each payment: the premium goes over as the year's and
// comes back divided among the payments, 0 included; no amount at all leaves the contract's premium.
TEST(LinienbeitragTest, TheHouseholdLinesYearsPremiumGoesToItAndComesBackPerPayment)
{
    constexpr int kHausrat = 2;
    const struct {
        double netto;          // the contract's net premium per payment
        const char* zahlungsart;
        double handedOver;     // what the line dialog gets
        double line;           // what the line dialog holds when it closes
        double back;           // the contract's net premium afterwards
    } cases[] = {
        {123.45, "1/12", 1481.40, 1481.40, 123.45}, // unchanged in the line: the same premium again
        {123.45, "1/12", 1481.40, 1500.00, 125.00},
        {59.50, "1/2", 119.00, 120.00, 60.00},
        {25.00, "1/4", 100.00, 100.06, 25.02},      // 25,015 a payment: half a cent up
        {25.00, "1/4", 100.00, 100.05, 25.01},      // 25,0125
        {10.00, "1/12", 120.00, 100.00, 8.33},
        {456.78, "1/1", 456.78, 500.10, 500.10},
        {456.78, "", 456.78, 500.10, 500.10},       // no kind chosen: as it is, both ways
        {456.78, "monatlich", 456.78, 500.10, 500.10},
        {456.78, "1/12", 5481.36, 0.0, 0.0},        // the line's premiums add up to nothing: nor does the net
        {0.0, "1/12", 0.0, 0.0, 0.0},
        {0.335, "1/12", 4.08, 4.08, 0.34},          // a premium with more than cents goes over in cents
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.netto) + " " + c.zahlungsart + " " + std::to_string(c.line));
        EXPECT_DOUBLE_EQ(LinienbeitragFuerDetails(kHausrat, c.netto, c.zahlungsart), c.handedOver);
        EXPECT_DOUBLE_EQ(NettobeitragNachDetails(kHausrat, c.netto, c.line, c.zahlungsart), c.back);
    }
    EXPECT_EQ(NettobeitragNachDetails(kHausrat, 77.0, std::nan(""), "1/12"), 77.0) << "no amount at all";
}

// Every other line takes the premium per payment as it is, or none: a monthly contract of 100,00 whose line
// dialog closes holding 300,00 (a life total, health's contributions 250 + 50) stores 300,00, not a twelfth
// of it; the lines without a premium of their own neither get nor give one.
TEST(LinienbeitragTest, EachLineHandsThePremiumInAndBackAsItTakesIt)
{
    const struct {
        int lineCode;
        double handedOver; // what the line dialog gets of a monthly 100,00
        double back;       // the contract's net premium when the line closes holding 300,00
    } cases[] = {
        {1, 100.0, 300.0},  // motor
        {2, 1200.0, 25.0},  // household contents: the year's premium
        {3, 100.0, 300.0},  // liability
        {4, 0.0, 100.0},    // legal expenses: nothing
        {5, 100.0, 300.0},  // residential building
        {6, 0.0, 100.0},    // breakdown cover: nothing
        {7, 0.0, 300.0},    // life: its total back only
        {8, 100.0, 300.0},  // accident
        {9, 100.0, 300.0},  // health
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("line " + std::to_string(c.lineCode));
        EXPECT_DOUBLE_EQ(LinienbeitragFuerDetails(c.lineCode, 100.0, "1/12"), c.handedOver);
        EXPECT_DOUBLE_EQ(NettobeitragNachDetails(c.lineCode, 100.0, 300.0, "1/12"), c.back);
        EXPECT_DOUBLE_EQ(NettobeitragNachDetails(c.lineCode, 100.0, 300.004, "1/4"), c.back == 25.0 ? 75.0 : c.back)
            << "in whole cents, by the contract's own payments";
        EXPECT_DOUBLE_EQ(NettobeitragNachDetails(c.lineCode, 100.0, 0.0, "1/12"), c.back == 100.0 ? 100.0 : 0.0)
            << "a line holding 0 hands back 0";
    }
}

struct GrossCase {
    SBeitragsangaben angaben;
    double expected;
};

TEST(BruttobeitragTest, SurchargeOnTheNetThenTheDiscountsInTurnThenTheTaxRoundedToCents)
{
    const GrossCase cases[] = {
        {{100.0, "", 0, 0, 0}, 100.0},
        {{100.0, "3 %", 10, 0, 19}, 110.31}, // 103 less 10 % is 92.70, plus 19 %
        {{100.0, "5 %", 10, 0, 0}, 94.5},    // the surcharge is on the net premium, before the discounts
        {{100.0, "0%", 10, 10, 0}, 81.0},    // 10 % and 10 % remove 19 %
        {{100.0, "", 0, 10, 0}, 90.0},       // the second discount alone
        {{100.0, "x %", 0, 0, 0}, 100.0},    // an entry without a leading digit adds nothing
        {{100.0, "5 %", -10, 0, -10}, 103.95}, // negative percentages as entered
        {{10.125, "", 0, 0, 0}, 10.13},      // halves round up
        {{0.0, "5 %", 10, 10, 19}, 0.0},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(Bruttobeitrag(c.angaben), c.expected)
            << c.angaben.netto << " " << c.angaben.zuschlag << " " << c.angaben.nachlass1 << " "
            << c.angaben.nachlass2 << " " << c.angaben.steuer;
}

TEST(VertragsnummerTest, TheMadeUpNumberFollowsTheKeyAndATypedOneStays)
{
    EXPECT_EQ(VorlaeufigeVertragsnummer("4711", 3), "#4711#3");
    EXPECT_EQ(VorlaeufigeVertragsnummer("", 1), "##1");

    const struct {
        const char* nummer;
        const char* vorlaeufig;
        int zaehler;
        int vtId;
        const char* expected;
        bool neu;
        int zaehlerDanach;
    } cases[] = {
        {"#4711#3", "#4711#3", 3, 40, "#4711#43", true, 43},
        {"VS-123/45", "#4711#3", 3, 40, "VS-123/45", false, 43}, // typed: stays, the count grows all the same
        {"#4711#3", "", 3, 40, "#4711#3", false, 43},           // looks made up, but the editor made none
        {"#4711#43", "#4711#43", 43, 44, "#4711#87", true, 87},  // the second contract of the same editor
    };
    for (const auto& c : cases) {
        const SUmnummerierung result = UmnummerierungNachEinfuegen(c.nummer, c.vorlaeufig, "4711", c.zaehler, c.vtId);
        EXPECT_EQ(result.nummer, c.expected) << c.nummer;
        EXPECT_EQ(result.neu, c.neu) << c.nummer;
        EXPECT_EQ(result.zaehler, c.zaehlerDanach) << c.nummer;
    }
}

}  // namespace
