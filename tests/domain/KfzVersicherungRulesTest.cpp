// The motor dialog's handlers without a window: which boxes, premiums and details each click, choice
// or left field leaves, and when the total follows.
#include "kalvor/domain/KfzVersicherungRules.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// What the dialog shows: the values and the total, which the user may type over.
struct Shown : SKfzVertrag {
    // The total is kept outside SKfzVertrag, so a rule that receives the contract cannot write it;
    // RunHandler does that.
    double Gesamtbeitrag = 0.0;
    // The defaulted comparison covers the inherited values as well as the total, so a field added
    // to the contract is compared without a change here.
    bool operator==(const Shown&) const = default;
};

// The handler as the dialog runs it.
void RunHandler(Shown& shown, EKfzHandler handler)
{
    // The rule changes the values first and returns whether the total has to follow. On false the
    // shown total stays, even if the user typed it; on true it is calculated from the premiums as
    // the rule left them.
    if (ApplyKfzHandler(shown, handler))
        shown.Gesamtbeitrag = KfzGesamtbeitrag(shown);
}


// Full comprehensive with both deductibles and an immobiliser, liability and motor accident.
Shown Vollkaskovertrag()
{
    Shown v;
    v.KH_Plus = 1;
    v.Typklasse = "15";
    v.SFS_Klasse = "SF 3";
    v.Beitragssatz = "70";
    v.Typklasse1 = "20";
    v.SFS_Klasse1 = "SF 2";
    v.Beitragssatz1 = "85";
    v.Beitrag1 = 300.10;
    v.Vollkasko = 1;
    v.VollkaskoEur = 500.0;
    v.Vollsowie = 1;
    v.SowieEur = 150.0;
    v.Wegfahrsperre = "ja - Nachweis beigefügt";
    v.Beitrag2 = 410.20;
    v.Pauschsystem = 1;
    v.Tod = 10000.0;
    v.Invalide = 20000.0;
    v.Tagegeld = 10.0;
    v.Krankengeld = 15.0;
    v.Beitrag4 = 40.30;
    // Matches the premiums: 300.10 + 410.20 + 40.30. Beitrag3 is not set, because full and partial
    // cover normally exclude each other.
    v.Gesamtbeitrag = 750.60;
    return v;
}

// Partial comprehensive with 150 EUR deductible and its values, liability only besides.
Shown Teilkaskovertrag()
{
    Shown v;
    v.KH_Plus = 1;
    v.Beitrag1 = 300.10;
    v.Teilkasko = 1;
    v.Teilsb150 = 1;
    v.zuschlagTeile = 1200.0;
    v.WertFz = 25000.0;
    v.Beitrag3 = 99.90;
    // 300.10 for liability plus 99.90 for partial cover. Taking the partial cover away leaves
    // 300.10, the total that many rows below expect.
    v.Gesamtbeitrag = 400.0;
    return v;
}

void OhneVollkasko(Shown& v)
{
    // Empties the details and the premium of full cover but not the Vollkasko box. The rows change
    // the box themselves, because leaving Beitrag3 clears the details and keeps it ticked.
    v.VollkaskoEur = v.SowieEur = v.Beitrag2 = 0.0;
    v.Vollsowie = v.VollAusschlussSB = 0;
    v.Wegfahrsperre.clear();
}

void OhneTeilkasko(Shown& v)
{
    // The counterpart for partial cover: amounts, premium and both deductible boxes go, while
    // Teilkasko itself is left to the row.
    v.zuschlagTeile = v.WertFz = v.Beitrag3 = 0.0;
    v.Teilsb150 = v.TeilohneSB = 0;
}

struct Case {
    const char* name;
    Shown before;
    std::function<void(Shown&)> input; // what the user did to the values before the handler ran
    EKfzHandler handler;
    std::function<void(Shown&)> effect; // before + input, changed so: the expected values
};

// The effect of a row in which the handler must leave the user's input as it is.
void Nothing(Shown&) {}

TEST(KfzVersicherungRulesTest, HandlersLeaveBoxesPremiumsAndTotal)
{
    // Each row changes one contract as the dialog would and names the handler that then runs. The
    // effect lists only what the handler adds to that input, so a value missing from it must stay
    // unchanged.
    const Case cases[] = {
        {"Gewerblich clears the private discounts", [] {
             Shown v;
             v.Privat = v.Garage = v.VN_Partner = v.Wohneigentum = v.VN_Halter = v.BNachlass = 1;
             return v;
         }(),
         [](Shown& v) { v.Gewerblich = 1; }, EKfzHandler::Gewerblich,
         [](Shown& v) { v.Privat = v.Garage = v.VN_Partner = v.Wohneigentum = v.VN_Halter = v.BNachlass = 0; }},
        {"a click on Privat never unticks it", [] {
             Shown v;
             v.Privat = 1;
             v.Gewerblich = 1;
             return v;
         }(),
         [](Shown& v) { v.Privat = 0; }, EKfzHandler::Privat,
         [](Shown& v) {
             // The click had unticked the box and the handler ticks it again: the way out of
             // Privat is to choose Gewerblich, not to untick it.
             v.Privat = 1;
             v.Gewerblich = 0;
         }},
        {"one of the three liability sums", Vollkaskovertrag(), [](Shown& v) { v.Mindestdeck = 1; },
         EKfzHandler::Mindestdeck, [](Shown& v) { v.KH_Plus = 0; }},
        {"one of the two accident systems", Vollkaskovertrag(), [](Shown& v) { v.Platzsystem = 1; },
         EKfzHandler::Platzsystem, [](Shown& v) { v.Pauschsystem = 0; }},
        {"cancelled by the insurer, not by the applicant", [] {
             Shown v;
             v.KuendAntrag = 1;
             return v;
         }(),
         [](Shown& v) { v.KuendVers = 1; }, EKfzHandler::KuendVers, [](Shown& v) { v.KuendAntrag = 0; }},
        {"Vollkasko ticked clears partial cover, total follows", Teilkaskovertrag(),
         [](Shown& v) { v.Vollkasko = 1; }, EKfzHandler::Vollkasko,
         [](Shown& v) {
             OhneTeilkasko(v);
             v.Teilkasko = 0;
             // Beitrag3 is gone with the partial cover: 400.00 - 99.90 = 300.10.
             v.Gesamtbeitrag = 300.10;
         }},
        {"Vollkasko unticked clears full cover, total follows", Vollkaskovertrag(),
         [](Shown& v) { v.Vollkasko = 0; }, EKfzHandler::Vollkasko,
         [](Shown& v) {
             OhneVollkasko(v);
             // Beitrag2 is gone with the full cover: 750.60 - 410.20 = 340.40. Liability and
             // accident stay.
             v.Gesamtbeitrag = 340.40;
         }},
        {"sowie ticked turns partial into full cover", Teilkaskovertrag(), [](Shown& v) { v.Vollsowie = 1; },
         EKfzHandler::Vollsowie,
         [](Shown& v) {
             OhneTeilkasko(v);
             v.Teilkasko = 0;
             // Ticking the additional deductible implies full cover, so the handler ticks
             // Vollkasko although the user did not.
             v.Vollkasko = 1;
             v.Gesamtbeitrag = 300.10;
         }},
        {"sowie unticked unticks Vollkasko, no premium changes, typed total stands", Vollkaskovertrag(),
         [](Shown& v) {
             v.Vollsowie = 0;
             // A typed total that differs from the sum of 750.60. Beitrag2 keeps its 410.20 here,
             // so nothing is recalculated and the 700.0 must survive.
             v.Gesamtbeitrag = 700.0;
         },
         EKfzHandler::Vollsowie, [](Shown& v) { v.Vollkasko = 0; }},
        {"Ausschluss der SB stays ticked when clicked ticked", Vollkaskovertrag(),
         [](Shown& v) {
             v.VollAusschlussSB = 0; // the click unticked it: the handler ticks it again
         },
         EKfzHandler::VollAusschlussSB,
         [](Shown& v) {
             v.VollAusschlussSB = 1;
             // Excluding the deductible drops the additional one with its amount. VollkaskoEur
             // keeps its 500.0, and as no premium changes, the total does too.
             v.SowieEur = 0.0;
             v.Vollsowie = 0;
         }},
        {"Ausschluss der SB on partial cover: full cover, Beitrag3 gone, total follows", Teilkaskovertrag(),
         [](Shown& v) { v.VollAusschlussSB = 1; }, EKfzHandler::VollAusschlussSB,
         [](Shown& v) {
             OhneTeilkasko(v);
             v.Teilkasko = 0;
             v.Vollkasko = 1;
             v.Gesamtbeitrag = 300.10;
         }},
        {"Teilkasko ticked clears full cover", Vollkaskovertrag(), [](Shown& v) { v.Teilkasko = 1; },
         EKfzHandler::Teilkasko,
         [](Shown& v) {
             OhneVollkasko(v);
             v.Vollkasko = 0;
             v.Gesamtbeitrag = 340.40;
         }},
        {"Teilkasko unticked clears partial cover", Teilkaskovertrag(), [](Shown& v) { v.Teilkasko = 0; },
         EKfzHandler::Teilkasko,
         [](Shown& v) {
             OhneTeilkasko(v);
             // The Teilkasko box is already 0 from the click, so only the details, the premium and
             // the total are left for the handler.
             v.Gesamtbeitrag = 300.10;
         }},
        {"mit 150 EUR SB after a full-cover premium: Beitrag2 0 and the total follows", Vollkaskovertrag(),
         [](Shown& v) { v.Teilsb150 = 1; }, EKfzHandler::Teilsb150,
         [](Shown& v) {
             // Teilsb150 stays ticked from the input: it belongs to partial cover, which the
             // handler switches to while it empties full cover with its 410.20.
             OhneVollkasko(v);
             v.Vollkasko = 0;
             v.Teilkasko = 1;
             v.Gesamtbeitrag = 340.40;
         }},
        {"mit 150 EUR SB unticked changes nothing", Teilkaskovertrag(), [](Shown& v) { v.Teilsb150 = 0; },
         EKfzHandler::Teilsb150, Nothing},
        {"ohne SB replaces 150 EUR SB", Teilkaskovertrag(), [](Shown& v) { v.TeilohneSB = 1; },
         EKfzHandler::TeilohneSB, [](Shown& v) { v.Teilsb150 = 0; }},
        {"an immobiliser chosen means full cover", Teilkaskovertrag(),
         [](Shown& v) { v.Wegfahrsperre = "ja - Serienmäßige Ausstattung"; }, EKfzHandler::Wegfahrsperre,
         [](Shown& v) {
             OhneTeilkasko(v);
             v.Teilkasko = 0;
             v.Vollkasko = 1;
             v.Gesamtbeitrag = 300.10;
         }},
        {"Beitrag1 left at 0 empties the liability details", Vollkaskovertrag(),
         [](Shown& v) { v.Beitrag1 = 0.0; }, EKfzHandler::Beitrag1,
         [](Shown& v) {
             v.KH_Plus = 0;
             // Both groups of type class, no-claims class and rate are emptied, those with and
             // without the 1 at the end. The total becomes 410.20 + 40.30 = 450.50.
             v.Typklasse = v.SFS_Klasse = v.Beitragssatz = v.Typklasse1 = v.SFS_Klasse1 = v.Beitragssatz1 = "";
             v.Gesamtbeitrag = 450.50;
         }},
        {"Beitrag1 above 0 ticks KH-Plus, keeps the other sums", [] {
             Shown v;
             v.Pauschal = 1;
             return v;
         }(),
         [](Shown& v) { v.Beitrag1 = 120.0; }, EKfzHandler::Beitrag1,
         [](Shown& v) {
             // Pauschal stays ticked beside KH_Plus. The three liability sums exclude each other
             // when one is clicked, but not when the premium ticks KH_Plus.
             v.KH_Plus = 1;
             v.Gesamtbeitrag = 120.0;
         }},
        {"Beitrag2 above 0 on partial cover: full cover", Teilkaskovertrag(),
         [](Shown& v) { v.Beitrag2 = 200.0; }, EKfzHandler::Beitrag2,
         [](Shown& v) {
             OhneTeilkasko(v);
             v.Teilkasko = 0;
             v.Vollkasko = 1;
             // The old partial premium no longer counts: 300.10 + 200.00 = 500.10, without the
             // 99.90.
             v.Gesamtbeitrag = 500.10;
         }},
        {"Beitrag2 left at 0 clears full cover", Vollkaskovertrag(), [](Shown& v) { v.Beitrag2 = 0.0; },
         EKfzHandler::Beitrag2,
         [](Shown& v) {
             OhneVollkasko(v);
             v.Vollkasko = 0;
             v.Gesamtbeitrag = 340.40;
         }},
        {"Beitrag3 above 0 on full cover clears full cover's details, keeps the box", Vollkaskovertrag(),
         [](Shown& v) { v.Beitrag3 = 80.0; }, EKfzHandler::Beitrag3,
         [](Shown& v) {
             OhneVollkasko(v);
             // Vollkasko stays at 1, so both cover boxes are ticked after this event; clicking
             // Teilkasko would have cleared it. The total is 300.10 + 80.00 + 40.30 = 420.40.
             v.Teilkasko = 1;
             v.Gesamtbeitrag = 420.40;
         }},
        {"Beitrag4 left at 0 clears the accident sums and systems", Vollkaskovertrag(),
         [](Shown& v) { v.Beitrag4 = 0.0; }, EKfzHandler::Beitrag4,
         [](Shown& v) {
             v.Tod = v.Invalide = v.Tagegeld = v.Krankengeld = 0.0;
             v.Pauschsystem = 0;
             // Without the accident premium 750.60 - 40.30 = 710.30 remain. The row after this one
             // leaves Beitrag4 unchanged and still gets its typed 1.0 replaced, so this handler
             // recalculates whether or not the premium changed.
             v.Gesamtbeitrag = 710.30;
         }},
        {"a total typed by hand is replaced when Beitrag4 is left", Vollkaskovertrag(),
         [](Shown& v) { v.Gesamtbeitrag = 1.0; }, EKfzHandler::Beitrag4,
         [](Shown& v) { v.Gesamtbeitrag = 750.60; }},
        {"a deductible left on partial cover: full cover, the total follows", Teilkaskovertrag(),
         [](Shown& v) { v.VollkaskoEur = 300.0; }, EKfzHandler::VollkaskoEur,
         [](Shown& v) {
             // The 300.0 just typed into VollkaskoEur is not part of the effect, so it has to stay
             // while the partial cover is emptied.
             OhneTeilkasko(v);
             v.Teilkasko = 0;
             v.Vollkasko = 1;
             v.Gesamtbeitrag = 300.10;
         }},
        {"SowieEur left at 0 unticks Vollkasko, keeps its premium", Vollkaskovertrag(),
         [](Shown& v) { v.SowieEur = 0.0; }, EKfzHandler::SowieEur, [](Shown& v) { v.Vollkasko = 0; }},
        {"zuschlagTeile left on full cover: partial cover, the total follows", Vollkaskovertrag(),
         [](Shown& v) { v.zuschlagTeile = 800.0; }, EKfzHandler::zuschlagTeile,
         [](Shown& v) {
             // The 800.0 that caused the switch stays in zuschlagTeile; only the values of full
             // cover are emptied.
             OhneVollkasko(v);
             v.Vollkasko = 0;
             v.Teilkasko = 1;
             v.Gesamtbeitrag = 340.40;
         }},
        {"WertFz left at 0 unticks Teilkasko, keeps its premium", Teilkaskovertrag(),
         [](Shown& v) { v.WertFz = 0.0; }, EKfzHandler::WertFz, [](Shown& v) { v.Teilkasko = 0; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Shown actual = c.before;
        c.input(actual);
        // Copied after the input and before the handler, so expected contains the user's change
        // but nothing the handler did.
        Shown expected = actual;
        c.effect(expected);
        RunHandler(actual, c.handler);
        // These checks come first because they name the field that is wrong; the comparison of the
        // whole at the end covers the rest but only reports true or false.
        EXPECT_EQ(actual.Vollkasko, expected.Vollkasko);
        EXPECT_EQ(actual.Teilkasko, expected.Teilkasko);
        EXPECT_EQ(actual.Beitrag2, expected.Beitrag2);
        EXPECT_EQ(actual.Beitrag3, expected.Beitrag3);
        EXPECT_DOUBLE_EQ(actual.Gesamtbeitrag, expected.Gesamtbeitrag);
        // This comparison is exact, also for the total. The calculated sum must be the same double
        // as the literal in the row, which plain addition of amounts such as 300.10 and 40.30 does
        // not promise.
        EXPECT_TRUE(actual == expected);
    }
}

TEST(KfzVersicherungRulesTest, TotalAddsTheFourPremiumsInCents)
{
    // The fourth row shows rounding before adding: 10.13 + 50.01 + 200.00 = 260.14, while the
    // unrounded amounts add up to 260.13. The last row checks that large premiums are not cut off.
    const struct {
        double b1, b2, b3, b4, total;
    } cases[] = {
        {0.0, 0.0, 0.0, 0.0, 0.0},
        {300.10, 410.20, 99.90, 40.30, 850.50},
        {0.005, 0.0, 0.0, 0.0, 0.01}, // each premium counts as shown
        {10.125, 50.005, 200.0, 0.0, 260.14},
        {1e6, 2e6, 3e6, 4e6, 1e7},
    };
    for (const auto& c : cases) {
        Shown v;
        v.Beitrag1 = c.b1;
        v.Beitrag2 = c.b2;
        v.Beitrag3 = c.b3;
        v.Beitrag4 = c.b4;
        // Compared without tolerance, so the total has to come out as exactly the double that the
        // literal stands for.
        EXPECT_EQ(KfzGesamtbeitrag(v), c.total);
    }
}

} // namespace
