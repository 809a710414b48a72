// The rules of the residential-building dialog on its values alone: totals, the building cover box, the
// inclusions, the option pairs and the answer pairs.
#include "kalvor/domain/WohngebaeudeWerte.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>

namespace {

// A building with every field filled, every box set and a premium in every row.
SWohngebaeude FullBuilding()
{
    SWohngebaeude w;
    w.gebaeude = 1;
    w.baujahr = "1987";
    w.leitungswasserzone = "2";
    w.sturmzone = "1";
    w.bauart = "massiv";
    w.haustyp = "Einfamilienhaus";
    // Both boxes of each pair are set, a state the click handlers do not leave, so a test sees
    // whether a click clears the partner.
    w.mitSB = w.ohneSB = w.luxus = w.komfort = 1;
    w.hausqm = 120.0;
    w.grundBeitrag = 2.5;
    // Matches 120 x 2.5 from the two lines above, so recomputing it would change nothing.
    w.zwischenBeitrag = 300.0;
    w.garage = w.pool = w.zuleitung = w.ableitung = w.elementar = 1;
    w.garageAnz = "2";
    w.garageBeitrag = 10.0;
    w.poolBeitrag = 20.0;
    w.zuleitungBeitrag = 30.0;
    w.ableitungBeitrag = 40.0;
    w.elementarBeitrag = 50.0;
    w.erweiterterBeitrag = 60.0;
    // The sum of the seven premiums: 300 + 10 + 20 + 30 + 40 + 50 + 60. The totals expected
    // further down are this figure less the premium a case removes.
    w.gesamtPraemie = 510.0;
    // The same comma form that GrundstueckText builds.
    w.grundStueck = "Hauptstr. 1,D,12345,Kiel";
    return w;
}

} // namespace

// Each premium is rounded to cents before adding, so the total agrees with the amounts on display.
TEST(WohngebaeudeWerte, TotalAddsTheSevenPremiumsInCents)
{
    struct Case {
        double zwischen, ableitung, zuleitung, pool, garage, erweitert, elementar, total;
    } cases[] = {
        {300.0, 0, 0, 0, 0, 0, 0, 300.0},
        {300.0, 40.0, 30.0, 20.0, 10.0, 60.0, 50.0, 510.0},
        {0, 0, 0, 0, 0, 84.5, 0, 84.5}, // the extended cover counts on its own
        {0.1, 0.2, 0, 0, 0, 0, 0, 0.3}, // 0.30000000000000004 is stored as cents
        {0.005, 0, 0, 0, 0, 0, 0, 0.01},
        // Shown as 200,00 + 10,13 + 50,01: the unrounded sum would show 260,13.
        {200.0, 10.125, 50.005, 0, 0, 0, 0, 260.14},
    };
    for (const Case& c : cases) {
        SWohngebaeude w;
        w.zwischenBeitrag = c.zwischen;
        w.ableitungBeitrag = c.ableitung;
        w.zuleitungBeitrag = c.zuleitung;
        w.poolBeitrag = c.pool;
        w.garageBeitrag = c.garage;
        w.erweiterterBeitrag = c.erweitert;
        w.elementarBeitrag = c.elementar;
        wohngebaeude::RecalcPraemie(w);
        EXPECT_DOUBLE_EQ(w.gesamtPraemie, c.total) << c.zwischen << " + ... + " << c.elementar;
    }
}

// 33.3 x 2.55 is 84.915 and becomes 84.92. The handler then refreshes the total as well.
TEST(WohngebaeudeWerte, BasicPremiumIsAreaTimesRateInCentsAndCoversTheBuilding)
{
    struct Case {
        double qm, rate, basic;
    } cases[] = {{120.0, 2.5, 300.0}, {33.3, 2.55, 84.92}, {0.0, 2.5, 0.0}, {100.0, 0.0, 0.0}};
    for (const Case& c : cases) {
        SWohngebaeude w;
        w.hausqm = c.qm;
        w.grundBeitrag = c.rate;
        // A premium from another row: 300 + 15 must give 315, which shows that the total covers
        // all rows and not just the basic premium.
        w.poolBeitrag = 15.0;
        wohngebaeude::CalcZwischenBeitrag(w);
        EXPECT_DOUBLE_EQ(w.zwischenBeitrag, c.basic) << c.qm << " x " << c.rate;
        EXPECT_DOUBLE_EQ(w.gesamtPraemie, c.basic + 15.0);
        // Holds for the rows with area 0 or rate 0 too: the cover is set even when the basic
        // premium comes to nothing.
        EXPECT_EQ(w.gebaeude, 1);
    }
}

TEST(WohngebaeudeWerte, GrundstueckJoinsTheAddressWithoutBlanks)
{
    EXPECT_EQ(GrundstueckText("Hauptstr. 1", "D", "24103", "Kiel"), "Hauptstr. 1,D,24103,Kiel");
    // Empty parts keep their commas, so each part stays at its position.
    EXPECT_EQ(GrundstueckText("", "D", "", "Kiel"), ",D,,Kiel");
    EXPECT_EQ(GrundstueckText("", "", "", ""), ",,,");
}

TEST(WohngebaeudeWerte, ClearingTheBuildingCoverEmptiesTheBuildingButKeepsGaragesPropertyAndExtendedCover)
{
    SWohngebaeude w = FullBuilding();
    // The box changes before the handler runs, as the handler reads the new state from w.
    w.gebaeude = 0;
    wohngebaeude::ClickGebaeude(w);
    // The joined text is empty only if all five fields are.
    EXPECT_EQ(w.baujahr + w.leitungswasserzone + w.sturmzone + w.bauart + w.haustyp, "");
    for (double amount : {w.hausqm, w.grundBeitrag, w.zwischenBeitrag, w.garageBeitrag, w.poolBeitrag,
                          w.zuleitungBeitrag, w.ableitungBeitrag, w.elementarBeitrag})
        EXPECT_EQ(amount, 0.0);
    for (int box : {w.mitSB, w.ohneSB, w.luxus, w.komfort, w.garage, w.pool, w.zuleitung, w.ableitung, w.elementar})
        EXPECT_EQ(box, 0);
    // The count stays although the garage box and premium are cleared; ClickGarage, by contrast,
    // sets it to "0".
    EXPECT_EQ(w.garageAnz, "2");
    EXPECT_EQ(w.grundStueck, "Hauptstr. 1,D,12345,Kiel");
    EXPECT_EQ(w.erweiterterBeitrag, 60.0);
    // Recomputed from what is left: only the extended cover's 60 of the former 510.
    EXPECT_EQ(w.gesamtPraemie, 60.0);

    SWohngebaeude set = FullBuilding();
    // Differs from the 510 the premiums add up to, so a recomputation would show.
    set.gesamtPraemie = 1.0; // a typed total stays when the box is set again
    wohngebaeude::ClickGebaeude(set);
    EXPECT_EQ(set.baujahr, "1987");
    EXPECT_EQ(set.gesamtPraemie, 1.0);
}

// One handler of a premium row: what it is given and what it must leave.
struct InclusionCase {
    const char* name;
    std::function<void(SWohngebaeude&)> prepare;
    std::function<void(SWohngebaeude&)> handler;
    std::function<void(const SWohngebaeude&)> check;
    // Any negative value works as this mark, since no case expects a negative total.
    double total; // -1: the total must not be recomputed
};

// Two directions are covered: a Click handler follows the box and empties the premium when it is
// cleared; a Leave handler follows the premium and sets or clears the box.
TEST(WohngebaeudeWerte, InclusionsFollowTheirBoxesAndPremiums)
{
    using namespace wohngebaeude;
    const InclusionCase cases[] = {
        {"garage cleared", [](SWohngebaeude& w) { w.garage = 0; }, ClickGarage,
         [](const SWohngebaeude& w) {
             // The count becomes the text "0", not an empty one.
             EXPECT_EQ(w.garageAnz, "0");
             EXPECT_EQ(w.garageBeitrag, 0.0);
         },
         500.0},
        {"garage set", [](SWohngebaeude&) {}, ClickGarage,
         [](const SWohngebaeude& w) {
             // Count and premium stay, yet the total is recomputed to 510; setting the pool or
             // drain box leaves the total alone.
             EXPECT_EQ(w.garageAnz, "2");
             EXPECT_EQ(w.garageBeitrag, 10.0);
         },
         510.0},
        {"garage premium 0", [](SWohngebaeude& w) { w.garageBeitrag = 0; }, LeaveGarageBeitrag,
         [](const SWohngebaeude& w) { EXPECT_EQ(w.garage, 0); }, 500.0},
        {"garage premium", [](SWohngebaeude& w) { w.garage = 0; }, LeaveGarageBeitrag,
         [](const SWohngebaeude& w) { EXPECT_EQ(w.garage, 1); }, 510.0},
        {"pool cleared", [](SWohngebaeude& w) { w.pool = 0; }, ClickPool,
         [](const SWohngebaeude& w) { EXPECT_EQ(w.poolBeitrag, 0.0); }, 490.0},
        {"pool set", [](SWohngebaeude&) {}, ClickPool,
         [](const SWohngebaeude& w) { EXPECT_EQ(w.poolBeitrag, 20.0); }, -1},
        {"pool premium 0", [](SWohngebaeude& w) { w.poolBeitrag = 0; }, LeavePoolBeitrag,
         [](const SWohngebaeude& w) { EXPECT_EQ(w.pool, 0); }, 490.0},
        {"supply cleared", [](SWohngebaeude& w) { w.zuleitung = 0; }, ClickZuleitung,
         [](const SWohngebaeude& w) { EXPECT_EQ(w.zuleitungBeitrag, 0.0); }, 480.0},
        {"supply premium covers the building",
         [](SWohngebaeude& w) {
             // Both boxes start cleared, so the premium of 30 alone must set them.
             w.gebaeude = 0;
             w.zuleitung = 0;
         },
         LeaveZuleitungBeitrag,
         [](const SWohngebaeude& w) {
             EXPECT_EQ(w.zuleitung, 1);
             EXPECT_EQ(w.gebaeude, 1);
         },
         510.0},
        {"supply premium 0 keeps the cover",
         [](SWohngebaeude& w) { w.zuleitungBeitrag = 0; }, LeaveZuleitungBeitrag,
         [](const SWohngebaeude& w) {
             EXPECT_EQ(w.zuleitung, 0);
             // A premium of 0 takes back its own box only; the building cover stays set, and the
             // total falls by 30 to 480.
             EXPECT_EQ(w.gebaeude, 1);
         },
         480.0},
        {"drain set", [](SWohngebaeude&) {}, ClickAbleitung,
         [](const SWohngebaeude& w) { EXPECT_EQ(w.ableitungBeitrag, 40.0); }, -1},
        {"drain premium covers the building",
         [](SWohngebaeude& w) {
             // Same start as for the supply: the drain's 40 must set its own box and the building
             // cover.
             w.gebaeude = 0;
             w.ableitung = 0;
         },
         LeaveAbleitungBeitrag,
         [](const SWohngebaeude& w) {
             EXPECT_EQ(w.ableitung, 1);
             EXPECT_EQ(w.gebaeude, 1);
         },
         510.0},
        {"hazards cleared", [](SWohngebaeude& w) { w.elementar = 0; }, ClickElementar,
         [](const SWohngebaeude& w) { EXPECT_EQ(w.elementarBeitrag, 0.0); }, 460.0},
        {"hazard premium 0", [](SWohngebaeude& w) { w.elementarBeitrag = 0; }, LeaveElementarBeitrag,
         [](const SWohngebaeude& w) { EXPECT_EQ(w.elementar, 0); }, 460.0},
        {"extended premium covers the building", [](SWohngebaeude& w) { w.gebaeude = 0; },
         LeaveErweiterterBeitrag, [](const SWohngebaeude& w) { EXPECT_EQ(w.gebaeude, 1); }, 510.0},
        {"extended premium 0 keeps the building cover", [](SWohngebaeude& w) { w.erweiterterBeitrag = 0; },
         LeaveErweiterterBeitrag,
         [](const SWohngebaeude& w) {
             EXPECT_EQ(w.gebaeude, 1);
             // The building's fields must survive, which would fail if a premium of 0 led to the
             // clearing in ClickGebaeude.
             EXPECT_EQ(w.baujahr, "1987");
         },
         450.0},
        {"basic premium left", [](SWohngebaeude& w) { w.gebaeude = 0; }, LeaveZwischenBeitrag,
         [](const SWohngebaeude& w) { EXPECT_EQ(w.gebaeude, 1); }, 510.0},
        {"building field left", [](SWohngebaeude& w) { w.gebaeude = 0; }, TouchGebaeude,
         [](const SWohngebaeude& w) { EXPECT_EQ(w.gebaeude, 1); }, -1},
    };
    for (const InclusionCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new building for each case, so no handler sees what an earlier one changed.
        SWohngebaeude w = FullBuilding();
        // No sum of these premiums can give -7, so the value survives only if the handler leaves
        // the total alone.
        w.gesamtPraemie = -7.0; // a recomputation shows
        c.prepare(w);
        c.handler(w);
        c.check(w);
        // For cases marked -1 the planted -7 must still be there; the others must have replaced
        // it.
        EXPECT_DOUBLE_EQ(w.gesamtPraemie, c.total < 0 ? -7.0 : c.total);
    }
}

TEST(WohngebaeudeWerte, PairsKeepOneBoxSetAndNeinEmptiesItsDetails)
{
    using namespace wohngebaeude;
    SWohngebaeude w = FullBuilding();
    // FullBuilding does not fill the fields on earlier insurance, so they get values here that a
    // click on Nein can visibly empty.
    w.vorVersJa = 1;
    w.vorAblauf = COleDateTime(2020, 5, 1, 0, 0, 0);
    w.vorGesell = "Alte Vers.";
    w.vorVersNr = "V-1";
    w.vorGefahr = "Sturm";
    w.vorGrund = "Vereinbarung";
    w.vorAblehnung = "Jemand";
    w.vorAnzahl = "3";
    w.vorEuro = 1200.0;

    ClickVorVersNein(w);
    EXPECT_EQ(w.vorVersJa, 0);
    EXPECT_EQ(w.vorVersNein, 1);
    // The date is emptied to 1 January 1900, a valid date and not a null one, so code that looks
    // for "no date" has to compare with this value.
    EXPECT_EQ(w.vorAblauf, COleDateTime(1900, 1, 1, 0, 0, 0));
    EXPECT_EQ(w.vorGesell + w.vorVersNr + w.vorGefahr + w.vorGrund, "");
    EXPECT_EQ(w.vorAblehnung, "Jemand"); // other questions keep their answers

    ClickVorAblehnungNein(w);
    EXPECT_EQ(w.vorAblehnung, "");
    // The refusal question empties only its own answer; the damage count waits for its own Nein.
    EXPECT_EQ(w.vorAnzahl, "3");
    ClickVorSchadenNein(w);
    // The count goes to the text "0", unlike the other texts, which become empty.
    EXPECT_EQ(w.vorAnzahl, "0");
    EXPECT_EQ(w.vorEuro, 0.0);

    // All three pairs stand on Nein now, so each click must set one box and clear the other.
    ClickVorVersJa(w);
    ClickVorAblehnungJa(w);
    ClickVorSchadenJa(w);
    // Comparing arrays checks all six boxes at once; the extra parentheses keep the macro from
    // splitting at the commas inside the braces.
    EXPECT_EQ((std::array<int, 6>{w.vorVersJa, w.vorVersNein, w.vorAblehnungJa, w.vorAblehnungNein, w.vorSchadenJa,
                                  w.vorSchadenNein}),
              (std::array<int, 6>{1, 0, 1, 0, 1, 0}));

    // All four boxes are still set from FullBuilding: each click must clear its partner and leave
    // the other pair alone.
    ClickOhneSB(w);
    ClickLuxus(w);
    EXPECT_EQ((std::array<int, 4>{w.mitSB, w.ohneSB, w.komfort, w.luxus}), (std::array<int, 4>{0, 1, 0, 1}));
    // Back the other way, so both boxes of each pair are seen to clear their partner.
    ClickMitSB(w);
    ClickKomfort(w);
    EXPECT_EQ((std::array<int, 4>{w.mitSB, w.ohneSB, w.komfort, w.luxus}), (std::array<int, 4>{1, 0, 1, 0}));
    // Still the starting value after every click above.
    EXPECT_EQ(w.gesamtPraemie, 510.0); // no pair touches the total
}
