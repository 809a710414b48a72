/*
 * Checks the commission arithmetic, the reading of a term typed as text, and the booking of
 * payouts against a gross amount. Two builders supply known inputs; each commission case takes a
 * fresh one, alters a few fields and compares the status first, then points and amounts. Terms and
 * payouts run through tables of their own, without shared state. Where binary remainders matter,
 * amounts are compared exactly, otherwise within floating-point tolerance.
 */
#include "kalvor/domain/Provision.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>

namespace {

// Basis 100 paid monthly, 5 percent, two years, own level 1.5, reserve 10 percent, nothing paid.
SProvisionsangaben Beispiel()
{
    SProvisionsangaben a;
    // Needed for any amount at all: with false the status is KeinProdukt.
    a.produktGefunden = true;
    a.basis = 100.0;
    // Monthly counts 12 times: 100 x 12 x 2 years = 2400, of which 5 percent gives 120 points.
    a.multiplikator = 12.0;
    a.einheit = "Prozent";
    a.dividend = 5.0;
    a.stornoReserve = 10.0;
    a.laufzeit = "2";
    a.eigeneStufe = true;
    // The level multiplies the 120 to a gross of 180; 10 percent reserve is 18, which leaves 162
    // net.
    a.eigenerWert = 1.5;
    return a;
}

// A yearly product that passes the basis through (divisor 1), no term, no level, no reserve.
SProvisionsangaben Einfach(double basis)
{
    SProvisionsangaben a;
    a.produktGefunden = true;
    a.basis = basis;
    a.multiplikator = 1.0;
    a.einheit = "absolut Betrag";
    // With "absolut Betrag" this value is a divisor, with "Prozent" or "Promille" a rate, so cases
    // that change the unit usually change it too.
    a.dividend = 1.0;
    return a;
}

// One row: start builds the input, change alters it, and the rest is expected. The amounts count
// only when status is Berechnet.
struct CommissionCase {
    const char* what;
    std::function<void(SProvisionsangaben&)> change;
    // A plain function pointer, so a row can name a builder or give a lambda without captures.
    SProvisionsangaben (*start)();
    EProvisionsstatus status;
    int punkte;
    double brutto, reserve, netto, offen;
};

// Wraps Einfach, whose parameter would not fit the start pointer.
SProvisionsangaben Einfach100()
{
    return Einfach(100.0);
}

TEST(BerechneProvisionTest, BasisUnitTermAndLevelsGiveThePointsAndTheAmountsInCents)
{
    using S = EProvisionsstatus;
    // For rows that use the built input as it is; an empty std::function would throw when called.
    const auto keep = [](SProvisionsangaben&) {};
    const CommissionCase cases[] = {
        {"worked example", keep, Beispiel, S::Berechnet, 120, 180.0, 18.0, 162.0, 180.0},
        {"difference to a level of 1.2", [](auto& a) { a.differenz = true; a.zweiterWert = 1.2; }, Beispiel,
         S::Berechnet, 120, 36.0, 3.6, 32.4, 36.0},
        {"empty difference entry subtracts P once", [](auto& a) { a.differenz = true; }, Beispiel, S::Berechnet, 120,
         60.0, 6.0, 54.0, 60.0},
        {"difference without an own level", [](auto& a) { a.eigeneStufe = false; a.differenz = true; a.zweiterWert = 1.2; },
         Beispiel, S::Berechnet, 120, 0.0, 0.0, 0.0, 0.0},
        {"second level above the own", [](auto& a) { a.eigenerWert = 1.2; a.differenz = true; a.zweiterWert = 1.5; },
         Beispiel, S::Berechnet, 120, -36.0, -3.6, -32.4, -36.0},
        {"own level without a value", [](auto& a) { a.eigenerWert = 0.0; }, Beispiel, S::Berechnet, 120, 120.0, 12.0,
         108.0, 120.0},
        {"own level value below 0", [](auto& a) { a.eigenerWert = -2.0; }, Beispiel, S::Berechnet, 120, 120.0, 12.0,
         108.0, 120.0},
        {"open is the gross less what was paid", [](auto& a) { a.auszahlung = 30.0; }, Beispiel, S::Berechnet, 120,
         180.0, 18.0, 162.0, 150.0},
        {"no product", keep, [] { auto a = Beispiel(); a.produktGefunden = false; return a; }, S::KeinProdukt, 0, 0, 0,
         0, 0},
        {"points beyond the column", [](auto& a) { a.basis = 999999.0; a.dividend = 999999.0; a.laufzeit = "99"; },
         Beispiel, S::PunkteZuGross, 0, 0, 0, 0, 0},

        {"absolut Betrag divides", [](auto& a) { a.basis = 1000.0; a.dividend = 4.0; }, Einfach100, S::Berechnet, 250,
         250.0, 0.0, 250.0, 250.0},
        {"value 0 with Prozent is 1 percent", [](auto& a) { a.einheit = "Prozent"; a.dividend = 0.0; }, Einfach100,
         S::Berechnet, 1, 1.0, 0.0, 1.0, 1.0},
        {"value 0 without a unit is the basis", [](auto& a) { a.einheit = ""; a.dividend = 0.0; }, Einfach100,
         S::Berechnet, 100, 100.0, 0.0, 100.0, 100.0},
        {"Promille", [](auto& a) { a.einheit = "Promille"; a.dividend = 20.0; }, Einfach100, S::Berechnet, 2, 2.0, 0.0,
         2.0, 2.0},
        {"unknown unit leaves the basis", [](auto& a) { a.einheit = "prozent"; a.dividend = 5.0; }, Einfach100,
         S::Berechnet, 100, 100.0, 0.0, 100.0, 100.0},
        {"einmalig counts once", [](auto& a) { a.multiplikator = 999.0; }, Einfach100, S::Berechnet, 100, 100.0, 0.0,
         100.0, 100.0},
        {"no payment kind counts once", [](auto& a) { a.multiplikator = 0.0; }, Einfach100, S::Berechnet, 100, 100.0,
         0.0, 100.0, 100.0},
        {"halbjährlich pays twice", [](auto& a) { a.multiplikator = 6.0; }, Einfach100, S::Berechnet, 200, 200.0, 0.0,
         200.0, 200.0},
        {"term 0", [](auto& a) { a.laufzeit = "0"; }, Einfach100, S::Berechnet, 100, 100.0, 0.0, 100.0, 100.0},
        {"term negative", [](auto& a) { a.laufzeit = "-2"; }, Einfach100, S::Berechnet, 100, 100.0, 0.0, 100.0, 100.0},
        {"term without digits", [](auto& a) { a.laufzeit = "abc"; }, Einfach100, S::Berechnet, 100, 100.0, 0.0, 100.0,
         100.0},
        {"term with a word after the number", [](auto& a) { a.laufzeit = "3 Jahre"; }, Einfach100, S::Berechnet, 300,
         300.0, 0.0, 300.0, 300.0},
        {"points are cut before the levels", [](auto& a) { a.basis = 99.99; a.dividend = 0.0; a.laufzeit = "1"; },
         Einfach100, S::Berechnet, 99, 99.99, 0.0, 99.99, 99.99},
        {"points cut, gross rounded once, reserve of the rounded gross",
         [](auto& a) { a.basis = 99.99; a.einheit = "Prozent"; a.dividend = 5.0; a.stornoReserve = 10.0; }, Einfach100,
         S::Berechnet, 4, 5.0, 0.5, 4.5, 5.0},
    };
    // The rows show the order: basis x payments x term, then the unit, then the levels. A
    // difference subtracts the second level's share: 180 less 120 x 1.2 = 144 leaves 36. Points
    // drop their fraction, but the gross does not use the cut value: 99.99 at 5 percent is 4.9995,
    // so 4 points but 5.00 gross.
    for (const auto& c : cases) {
        SProvisionsangaben a = c.start();
        c.change(a);
        const SProvisionsbetraege r = BerechneProvision(a);
        SCOPED_TRACE(c.what);
        // ASSERT leaves the whole test on a wrong status, so the remaining rows do not run then.
        ASSERT_EQ(r.status, c.status);
        // The zeros in the rows for KeinProdukt and PunkteZuGross are placeholders; nothing
        // compares them.
        if (r.status != EProvisionsstatus::Berechnet)
            continue;
        EXPECT_EQ(r.punkte, c.punkte);
        EXPECT_DOUBLE_EQ(r.brutto, c.brutto);
        EXPECT_DOUBLE_EQ(r.reserve, c.reserve);
        EXPECT_DOUBLE_EQ(r.netto, c.netto);
        // Open starts from the gross, not the net: 180 less 30 paid leaves 150, the reserve of 18
        // notwithstanding.
        EXPECT_DOUBLE_EQ(r.offen, c.offen);
    }
}

TEST(BerechneProvisionTest, NetIsGrossLessReserveToTheCent)
{
    // 0.30 less 0.10 in binary is 0.19999999999999998; the stored net must be the 0.20 that adds up.
    SProvisionsangaben a = Einfach(0.3);
    // A third of 0.30, so the reserve comes to 0.10.
    a.stornoReserve = 100.0 / 3.0;
    const SProvisionsbetraege r = BerechneProvision(a);
    EXPECT_EQ(r.reserve, 0.1);
    // EXPECT_EQ on purpose: EXPECT_DOUBLE_EQ tolerates a few units in the last place and would
    // accept 0.19999999999999998.
    EXPECT_EQ(r.netto, 0.2);
}

// Leading blanks and a sign are accepted, but a blank after the sign gives 0, and numbers too
// large stop at the int limits. BerechneProvision counts a term of 0 or less once.
TEST(LaufzeitZahlTest, ReadsTheLeadingWholeNumberAndStopsAtTheColumnsLimits)
{
    const struct {
        const char* text;
        int expected;
    } cases[] = {
        {"2", 2},   {" 3 Jahre", 3}, {"+4", 4},           {"-2", -2},           {"abc", 0},
        {"", 0},    {"- 5", 0},      {"12x3", 12},        {"99999999999", INT_MAX}, {"-99999999999", INT_MIN},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LaufzeitZahl(c.text), c.expected) << '"' << c.text << '"';
}

// An entry that differs from the sum already paid is added to it (30 and 20 make 50), while an
// equal entry books nothing. So a second payment of the same size as the sum paid cannot be told
// from an unchanged field.
TEST(BucheAuszahlungTest, PaymentsAddUpZeroStartsAnewAndBelowZeroIsRefused)
{
    const struct {
        const char* what;
        double brutto, bisher, eingabe;
        // zurueckgesetzt is set only if something had been paid; a refused entry keeps the earlier
        // sum.
        bool abgelehnt, zurueckgesetzt;
        double auszahlung, rest;
    } cases[] = {
        {"first payout", 100.0, 0.0, 30.0, false, false, 30.0, 70.0},
        {"a further payment adds to the earlier", 100.0, 30.0, 20.0, false, false, 50.0, 50.0},
        {"the same entry changes nothing", 100.0, 30.0, 30.0, false, false, 30.0, 70.0},
        {"0 opens the whole gross again", 270.0, 1230.5, 0.0, false, true, 0.0, 270.0},
        {"0 when nothing is paid changes nothing", 100.0, 0.0, 0.0, false, false, 0.0, 100.0},
        {"below 0 is refused", 180.0, 150.0, -20.0, true, false, 150.0, 30.0},
        {"below 0 before any payout is refused", 100.0, 0.0, -5.0, true, false, 0.0, 100.0},
        {"in cents", 0.3, 0.0, 0.1, false, false, 0.1, 0.2},
        {"further payments in cents", 0.3, 0.1, 0.2, false, false, 0.3, 0.0},
    };
    for (const auto& c : cases) {
        const SAuszahlungsstand s = BucheAuszahlung(c.brutto, c.bisher, c.eingabe);
        EXPECT_EQ(s.abgelehnt, c.abgelehnt) << c.what;
        EXPECT_EQ(s.zurueckgesetzt, c.zurueckgesetzt) << c.what;
        // Exact comparison: 0.1 + 0.2 must be stored as 0.3, not as 0.30000000000000004.
        EXPECT_EQ(s.auszahlung, c.auszahlung) << c.what;
        EXPECT_EQ(s.offen, c.rest) << c.what;
    }
}

} // namespace
