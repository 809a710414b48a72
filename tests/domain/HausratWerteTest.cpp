// The household-contents dialog's rules on plain values: the two totals and what each click and leave
// does to the fields around it.
#include "kalvor/domain/HausratWerte.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using E = EHausratEreignis;

// A rate is free text: leading blanks and a sign are accepted, the number ends at the first
// character that does not belong to it, and a text without a leading number counts as 0.
TEST(HausratWerte, TotalRateAddsTheLeadingSignedNumbersOfTheSixRates)
{
    SHausratWerte w;
    // Read in order, these give 12 - 3 + 5 + 0 + 0 + 0 = 14. The result replaces the "99" typed
    // below.
    w.tarifSatz = "12";
    w.wertSatz = "-3";
    w.fahrradSatz = "5abc";
    w.seniorSatz = "x";
    w.schlossSatz = "";
    w.uverzichtSatz = " ";
    // The percentage limits are no rates.
    w.wertMax = "40";
    w.fahrradMax = "10";
    w.gesamtSatz = "99";
    RecalcBeitragssatz(w);
    EXPECT_EQ(w.gesamtSatz, "14");

    // The blanks and the plus sign are skipped and the words after the number ignored, so 6 is
    // added: 14 + 6 = 20.
    w.uverzichtSatz = "  +6 pro mille";
    RecalcBeitragssatz(w);
    EXPECT_EQ(w.gesamtSatz, "20");

    // A rate typed with a grouping point counts as the number the field stores for it.
    w.schlossSatz = "1.000";
    RecalcBeitragssatz(w);
    // The point groups thousands here, so "1.000" adds 1000 to the 20. Read as a decimal point it
    // would add 1 and give "21".
    EXPECT_EQ(w.gesamtSatz, "1020");
}

// The total is written only when the sum is above 0. Otherwise the field keeps its text, so a
// total entered by hand survives while no rates are filled in.
TEST(HausratWerte, TotalRateOfZeroOrLessKeepsTheTypedText)
{
    struct Case {
        const char* tarif;
        // The sums are 0, 0, -5 and 0: no rates at all, rates that cancel out, a discount larger
        // than the base rate, and a text without a number.
        const char* senior;
    } cases[] = {{"", ""}, {"3", "-3"}, {"2", "-7"}, {"abc", ""}};
    for (const Case& c : cases) {
        SHausratWerte w;
        w.tarifSatz = c.tarif;
        w.seniorSatz = c.senior;
        w.gesamtSatz = "von Hand";
        RecalcBeitragssatz(w);
        EXPECT_EQ(w.gesamtSatz, "von Hand") << c.tarif << " " << c.senior;
    }
}

TEST(HausratWerte, TotalPremiumAddsTheFourPremiumsAndTheAddOn)
{
    SHausratWerte w;
    // The five counted amounts give 12.50 + 7.25 + 180.00 + 30.00 + 50.00 = 279.75; elementar is
    // the one that comes from the add-on.
    w.mobiliarBeitrag = 12.5;
    w.kunstGlasBeitrag = 7.25;
    w.hausratBeitrag = 180.0;
    w.glasBeitrag = 30.0;
    w.elementar = 50.0;
    // Neither the sum insured nor the amounts that are no premiums count.
    w.versSumme = 60000.0;
    w.kunstGlasEuro = 2000.0;
    w.mobiliarqm = 33.3;
    w.vorEuro = 400.0;
    RecalcPraemie(w);
    EXPECT_DOUBLE_EQ(w.gesamtPraemie, 279.75);

    // Each premium counts as shown: 200,00 + 10,13 + 50,01, not the 260,13 of the unrounded sum.
    SHausratWerte halves;
    halves.hausratBeitrag = 200.0;
    halves.glasBeitrag = 10.125;
    halves.elementar = 50.005;
    RecalcPraemie(halves);
    EXPECT_DOUBLE_EQ(halves.gesamtPraemie, 260.14);
}

// One row: the values before, the event, the values expected after it.
struct Zeile {
    // before builds the row as the dialog holds it when the event arrives, with a clicked box
    // already changed. after is applied to a copy of that row, so a field it does not mention is
    // expected to stay as it was.
    const char* name;
    std::function<void(SHausratWerte&)> before;
    E event;
    std::function<void(SHausratWerte&)> after;
};

// Runs each row on values of its own, so rows neither depend on each other nor on their order.
void RunTable(const std::vector<Zeile>& rows)
{
    for (const Zeile& row : rows) {
        SHausratWerte actual;
        row.before(actual);
        // The copy must be taken between before and the event. Taken later, it would already
        // contain what the rule did, and a wrong change would be compared with itself.
        SHausratWerte expected = actual;
        row.after(expected);
        ApplyHausratEreignis(actual, row.event);
        SCOPED_TRACE(row.name);
        // Field by field, so that a failure names the field.
        EXPECT_EQ(actual.vorVersJa, expected.vorVersJa);
        // The fields are listed by hand: a new field that an event can change needs a line here,
        // or no row can fail because of it.
        EXPECT_EQ(actual.vorVersNein, expected.vorVersNein);
        EXPECT_EQ(actual.vorAblehnungJa, expected.vorAblehnungJa);
        EXPECT_EQ(actual.vorAblehnungNein, expected.vorAblehnungNein);
        EXPECT_EQ(actual.vorSchadenJa, expected.vorSchadenJa);
        EXPECT_EQ(actual.vorSchadenNein, expected.vorSchadenNein);
        EXPECT_TRUE(actual.vorAblauf == expected.vorAblauf);
        EXPECT_EQ(actual.vorGesell, expected.vorGesell);
        EXPECT_EQ(actual.vorVersNr, expected.vorVersNr);
        EXPECT_EQ(actual.vorGefahr, expected.vorGefahr);
        EXPECT_EQ(actual.vorVonWem, expected.vorVonWem);
        EXPECT_EQ(actual.vorGrund, expected.vorGrund);
        EXPECT_EQ(actual.vorAnzahl, expected.vorAnzahl);
        EXPECT_EQ(actual.vorEuro, expected.vorEuro);
        EXPECT_EQ(actual.tarif1, expected.tarif1);
        EXPECT_EQ(actual.tarif2, expected.tarif2);
        EXPECT_EQ(actual.tarif3, expected.tarif3);
        EXPECT_EQ(actual.tarifSatz, expected.tarifSatz);
        EXPECT_EQ(actual.wertsachen, expected.wertsachen);
        EXPECT_EQ(actual.wertMax, expected.wertMax);
        EXPECT_EQ(actual.wertSatz, expected.wertSatz);
        EXPECT_EQ(actual.fahrrad, expected.fahrrad);
        EXPECT_EQ(actual.fahrradMax, expected.fahrradMax);
        EXPECT_EQ(actual.fahrradSatz, expected.fahrradSatz);
        EXPECT_EQ(actual.seniorNachl, expected.seniorNachl);
        EXPECT_EQ(actual.seniorSatz, expected.seniorSatz);
        EXPECT_EQ(actual.schloss, expected.schloss);
        EXPECT_EQ(actual.schlossSatz, expected.schlossSatz);
        EXPECT_EQ(actual.uverzicht, expected.uverzicht);
        EXPECT_EQ(actual.uverzichtqm, expected.uverzichtqm);
        EXPECT_EQ(actual.uverzichtSatz, expected.uverzichtSatz);
        EXPECT_EQ(actual.gesamtSatz, expected.gesamtSatz);
        EXPECT_EQ(actual.glas, expected.glas);
        EXPECT_EQ(actual.glasBeitrag, expected.glasBeitrag);
        EXPECT_EQ(actual.mobiliar, expected.mobiliar);
        EXPECT_EQ(actual.mobiliarqm, expected.mobiliarqm);
        EXPECT_EQ(actual.mobiliarBeitrag, expected.mobiliarBeitrag);
        EXPECT_EQ(actual.kunstGlas, expected.kunstGlas);
        EXPECT_EQ(actual.kunstGlasEuro, expected.kunstGlasEuro);
        EXPECT_EQ(actual.kunstGlasBeitrag, expected.kunstGlasBeitrag);
        // The total is a sum of doubles, so it is compared with a small tolerance; the fields
        // above are copied or set directly and must match exactly.
        EXPECT_DOUBLE_EQ(actual.gesamtPraemie, expected.gesamtPraemie);
    }
}

// Used in both places of a row: as before it leaves the default values, as after it says that the
// event changes nothing.
void NoSetup(SHausratWerte&) {}

TEST(HausratWerte, AnswerPairs)
{
    // Answers all three questions with Ja and fills the details of each. A Nein to one question
    // then shows whether it leaves the other two alone.
    auto filled = [](SHausratWerte& w) {
        w.vorVersJa = w.vorAblehnungJa = w.vorSchadenJa = 1;
        w.vorAblauf = COleDateTime(2020, 6, 30, 0, 0, 0);
        w.vorGesell = "Alte Gesellschaft";
        w.vorVersNr = "VS-1";
        w.vorGefahr = "Feuer";
        w.vorGrund = "Kündigung des Versicherer";
        w.vorVonWem = "Gesellschaft B";
        w.vorAnzahl = "2";
        w.vorEuro = 800.0;
    };
    // The last two rows belong together: leaving the claims amount at 300 turns Nein into Ja, but
    // leaving it at 0 keeps the Nein, so merely tabbing through the field does not change an
    // answer.
    RunTable({
        {"Ja of the previous insurance", NoSetup, E::VorVersJa, [](SHausratWerte& w) { w.vorVersJa = 1; }},
        {"Ja replaces Nein", [](SHausratWerte& w) { w.vorVersNein = 1; }, E::VorVersJa,
         [](SHausratWerte& w) { w.vorVersJa = 1, w.vorVersNein = 0; }},
        {"Nein of the previous insurance empties its details only", filled, E::VorVersNein,
         [](SHausratWerte& w) {
             w.vorVersJa = 0, w.vorVersNein = 1;
             // An emptied date is 1 January 1900 in this dialog, not an invalid or null date.
             w.vorAblauf = COleDateTime(1900, 1, 1, 0, 0, 0);
             w.vorGesell.clear(), w.vorVersNr.clear(), w.vorGefahr.clear();
             // The reason goes with the previous insurance. vorVonWem is not touched here, because
             // it is a detail of the refusal and is emptied by that question's Nein.
             w.vorGrund.clear();
         }},
        {"Nein of the refusal empties who refused", filled, E::VorAblehnungNein,
         [](SHausratWerte& w) { w.vorAblehnungJa = 0, w.vorAblehnungNein = 1, w.vorVonWem.clear(); }},
        {"Ja of the refusal", [](SHausratWerte& w) { w.vorAblehnungNein = 1; }, E::VorAblehnungJa,
         [](SHausratWerte& w) { w.vorAblehnungJa = 1, w.vorAblehnungNein = 0; }},
        {"Nein of the claims sets the count to 0 and the total to 0", filled, E::VorSchadenNein,
         [](SHausratWerte& w) { w.vorSchadenJa = 0, w.vorSchadenNein = 1, w.vorAnzahl = "0", w.vorEuro = 0; }},
        {"Ja of the claims", [](SHausratWerte& w) { w.vorSchadenNein = 1; }, E::VorSchadenJa,
         [](SHausratWerte& w) { w.vorSchadenJa = 1, w.vorSchadenNein = 0; }},
        {"a total of claims answers Ja", [](SHausratWerte& w) { w.vorSchadenNein = 1, w.vorEuro = 300; },
         E::VorEuroVerlassen, [](SHausratWerte& w) { w.vorSchadenJa = 1, w.vorSchadenNein = 0; }},
        {"passing through an empty total answers nothing", [](SHausratWerte& w) { w.vorSchadenNein = 1; },
         E::VorEuroVerlassen, NoSetup},
    });
}

// The three zones have one rate field between them, so moving from one zone to another keeps the
// rate, and only unticking the zone empties it.
TEST(HausratWerte, TariffZonesExcludeEachOtherAndShareTheBaseRate)
{
    RunTable({
        {"III while I is set: I cleared, rate kept",
         [](SHausratWerte& w) { w.tarif1 = 1, w.tarif3 = 1, w.tarifSatz = "4"; }, E::Tarif3Klick,
         [](SHausratWerte& w) { w.tarif1 = 0, w.gesamtSatz = "4"; }},
        {"III clicked again: cleared with the rate", [](SHausratWerte& w) { w.tarifSatz = "4", w.gesamtSatz = "4"; },
         E::Tarif3Klick, [](SHausratWerte& w) { w.tarifSatz.clear(); }},
        {"II clears I and III", [](SHausratWerte& w) { w.tarif1 = w.tarif2 = w.tarif3 = 1, w.tarifSatz = "2"; },
         E::Tarif2Klick, [](SHausratWerte& w) { w.tarif1 = w.tarif3 = 0, w.gesamtSatz = "2"; }},
        {"I set", [](SHausratWerte& w) { w.tarif1 = 1, w.tarifSatz = "3", w.seniorSatz = "-1"; }, E::Tarif1Klick,
         [](SHausratWerte& w) { w.gesamtSatz = "2"; }},
        {"leaving the base rate sets no zone", [](SHausratWerte& w) { w.tarifSatz = "5"; }, E::SatzVerlassen,
         [](SHausratWerte& w) { w.gesamtSatz = "5"; }},
    });
}

// The link works both ways: unticking a box empties its rate, and leaving a rate ticks or unticks
// the box. Ticking a box alone fills in nothing.
TEST(HausratWerte, ExtensionsFollowTheirRates)
{
    // What goes along with an emptied rate differs by cover: valuables lose their limit and the
    // waiver its area, but the bicycle keeps its limit and loses it only when the box is unticked.
    // Where the last rate disappears, gesamtSatz keeps its old text, as the sum is then 0. A
    // negative rate ticks its box as well: the seniors' "-2" beside a base rate of "5" gives "3".
    RunTable({
        {"valuables unticked empties limit and rate",
         [](SHausratWerte& w) { w.wertMax = "40", w.wertSatz = "2", w.gesamtSatz = "2"; }, E::WertsachenKlick,
         [](SHausratWerte& w) { w.wertMax.clear(), w.wertSatz.clear(); }},
        {"valuables ticked keeps them", [](SHausratWerte& w) { w.wertsachen = 1, w.wertMax = "40", w.wertSatz = "2"; },
         E::WertsachenKlick, [](SHausratWerte& w) { w.gesamtSatz = "2"; }},
        {"valuables rate typed ticks the box", [](SHausratWerte& w) { w.wertSatz = "2"; }, E::WertSatzVerlassen,
         [](SHausratWerte& w) { w.wertsachen = 1, w.gesamtSatz = "2"; }},
        {"valuables rate emptied unticks and empties the limit",
         [](SHausratWerte& w) { w.wertsachen = 1, w.wertMax = "40"; }, E::WertSatzVerlassen,
         [](SHausratWerte& w) { w.wertsachen = 0, w.wertMax.clear(); }},
        {"bicycle unticked", [](SHausratWerte& w) { w.fahrradMax = "5", w.fahrradSatz = "1", w.gesamtSatz = "1"; },
         E::FahrradKlick, [](SHausratWerte& w) { w.fahrradMax.clear(), w.fahrradSatz.clear(); }},
        {"bicycle rate emptied keeps the limit", [](SHausratWerte& w) { w.fahrrad = 1, w.fahrradMax = "5"; },
         E::FahrradSatzVerlassen, [](SHausratWerte& w) { w.fahrrad = 0; }},
        {"bicycle rate typed", [](SHausratWerte& w) { w.fahrradSatz = "1"; }, E::FahrradSatzVerlassen,
         [](SHausratWerte& w) { w.fahrrad = 1, w.gesamtSatz = "1"; }},
        {"seniors unticked", [](SHausratWerte& w) { w.seniorSatz = "-2"; }, E::SeniorKlick,
         [](SHausratWerte& w) { w.seniorSatz.clear(); }},
        {"seniors rate typed", [](SHausratWerte& w) { w.seniorSatz = "-2", w.tarifSatz = "5"; }, E::SeniorSatzVerlassen,
         [](SHausratWerte& w) { w.seniorNachl = 1, w.gesamtSatz = "3"; }},
        {"lock unticked", [](SHausratWerte& w) { w.schlossSatz = "-1"; }, E::SchlossKlick,
         [](SHausratWerte& w) { w.schlossSatz.clear(); }},
        {"lock rate emptied", [](SHausratWerte& w) { w.schloss = 1; }, E::SchlossSatzVerlassen,
         [](SHausratWerte& w) { w.schloss = 0; }},
        {"waiver unticked empties its rate and area",
         [](SHausratWerte& w) { w.uverzichtSatz = "1", w.uverzichtqm = 80, w.gesamtSatz = "1"; }, E::UverzichtKlick,
         [](SHausratWerte& w) { w.uverzichtSatz.clear(), w.uverzichtqm = 0; }},
        {"waiver rate emptied", [](SHausratWerte& w) { w.uverzicht = 1, w.uverzichtqm = 80; },
         E::UverzichtSatzVerlassen, [](SHausratWerte& w) { w.uverzicht = 0, w.uverzichtqm = 0; }},
        {"waiver rate typed keeps the area", [](SHausratWerte& w) { w.uverzichtSatz = "1", w.uverzichtqm = 80; },
         E::UverzichtSatzVerlassen, [](SHausratWerte& w) { w.uverzicht = 1, w.gesamtSatz = "1"; }},
    });
}

TEST(HausratWerte, GlassCoversFollowTheirAmounts)
{
    // The premiums add up to 100 + 20 + 15 + 5 + 50 = 190. The area of 30 and the limit of 1000
    // are no premiums and stay out of that sum. No box is ticked, which is also the state right
    // after a box has been unticked.
    auto premiums = [](SHausratWerte& w) {
        w.hausratBeitrag = 100, w.glasBeitrag = 20, w.mobiliarqm = 30, w.mobiliarBeitrag = 15;
        w.kunstGlasEuro = 1000, w.kunstGlasBeitrag = 5, w.elementar = 50;
    };
    // Unticking a cover takes its premium out of the 190: 20 for household glass gives 170, 15 for
    // furniture 175, 5 for art glass 185. Household glass is the exception on leaving the premium:
    // it is ticked even at 0, while furniture and art glass are unticked and lose their area or
    // limit. Leaving only an area or a limit changes the box but does not recalculate, so the
    // total stays unset although a premium of 9 or 4 is there.
    RunTable({
        {"contents premium left", premiums, E::HausratBeitragVerlassen,
         [](SHausratWerte& w) { w.gesamtPraemie = 190; }},
        {"household glass unticked", premiums, E::GlasKlick,
         [](SHausratWerte& w) { w.glasBeitrag = 0, w.gesamtPraemie = 170; }},
        {"household glass premium left at 0 still ticks it", NoSetup, E::GlasBeitragVerlassen,
         [](SHausratWerte& w) { w.glas = 1; }},
        {"furniture glass unticked", premiums, E::MobiliarKlick,
         [](SHausratWerte& w) { w.mobiliarqm = 0, w.mobiliarBeitrag = 0, w.gesamtPraemie = 175; }},
        {"furniture premium above 0 ticks it", premiums, E::MobiliarBeitragVerlassen,
         [](SHausratWerte& w) { w.mobiliar = 1, w.gesamtPraemie = 190; }},
        {"furniture premium 0 unticks and clears the area",
         [](SHausratWerte& w) { w.mobiliar = 1, w.mobiliarqm = 30; }, E::MobiliarBeitragVerlassen,
         [](SHausratWerte& w) { w.mobiliar = 0, w.mobiliarqm = 0; }},
        {"furniture area alone ticks it, no total", [](SHausratWerte& w) { w.mobiliarqm = 30, w.hausratBeitrag = 9; },
         E::MobiliarqmVerlassen, [](SHausratWerte& w) { w.mobiliar = 1; }},
        {"furniture area 0 without premium unticks", [](SHausratWerte& w) { w.mobiliar = 1; },
         E::MobiliarqmVerlassen, [](SHausratWerte& w) { w.mobiliar = 0; }},
        {"art glass unticked", premiums, E::KunstGlasKlick,
         [](SHausratWerte& w) { w.kunstGlasEuro = 0, w.kunstGlasBeitrag = 0, w.gesamtPraemie = 185; }},
        {"art glass premium 0 unticks and clears the limit",
         [](SHausratWerte& w) { w.kunstGlas = 1, w.kunstGlasEuro = 1000; }, E::KunstGlasBeitragVerlassen,
         [](SHausratWerte& w) { w.kunstGlas = 0, w.kunstGlasEuro = 0; }},
        {"art glass limit alone ticks it, no total", [](SHausratWerte& w) { w.kunstGlasEuro = 1000, w.glasBeitrag = 4; },
         E::KunstGlasEuroVerlassen, [](SHausratWerte& w) { w.kunstGlas = 1; }},
    });
}

}  // namespace
