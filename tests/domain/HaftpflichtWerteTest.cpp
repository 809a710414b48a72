// The rules of the liability dialog's handlers and its total, on the values alone.
#include "kalvor/domain/HaftpflichtWerte.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using namespace haftpflicht;

// The date a handler leaves in an emptied date field. It is taken from the rules themselves, so
// the tests hold whichever day they use for it.
const COleDateTime kCleared = HaftpflichtClearedDate();
const COleDateTime kBirthday(1980, 5, 17, 0, 0, 0);

// A row with every household variant's and supplement's details filled in.
SHaftpflichtWerte PrivatAusgefuellt()
{
    SHaftpflichtWerte w;
    w.privathaftpflicht = 1;
    w.privatBed = "AHB";
    w.familie = 1;
    w.faName = "Anna Meier";
    w.faDat = kBirthday;
    w.faBeitrag = 40.0;
    // Only the familie box is ticked, yet all five variants have a premium. With the 5.0 for the
    // additional person the sum is 155.0, and a handler that drops a premium it should keep shows
    // in the total.
    w.singBeitrag = 10.0;
    w.senBeitrag = 20.0;
    w.junBeitrag = 30.0;
    w.faStBeitrag = 50.0;
    w.zuPerson = 1;
    w.zuPersName = "Otto Meier";
    w.zuPersDat = kBirthday;
    w.zuPersBeitrag = 5.0;
    w.zuWohnung = 1;
    w.zuKeyVerlust = 1;
    w.zuForderung = 1;
    return w;
}

TEST(HaftpflichtWerte, SumsTheTwelvePremiumsAndNothingElse)
{
    SHaftpflichtWerte w;
    // Pointers to members let one loop fill all twelve fields. A premium added to the total needs
    // an entry here, and the closing 4095.0 changes with it.
    double SHaftpflichtWerte::*premiums[] = {
        &SHaftpflichtWerte::zuWohBeitrag, &SHaftpflichtWerte::zuPersBeitrag, &SHaftpflichtWerte::zuKeyBeitrag,
        &SHaftpflichtWerte::zuFoBeitrag,  &SHaftpflichtWerte::wasserBeitrag, &SHaftpflichtWerte::tierBeitrag,
        &SHaftpflichtWerte::singBeitrag,  &SHaftpflichtWerte::senBeitrag,    &SHaftpflichtWerte::junBeitrag,
        &SHaftpflichtWerte::grundBeitrag, &SHaftpflichtWerte::faStBeitrag,   &SHaftpflichtWerte::faBeitrag};
    double expected = 0.0;
    // The premiums run 1, 2, 4 up to 2048, which add up to 4095. Leaving out zuKeyBeitrag, the
    // third, would give 4091, so the difference points to the field.
    double value = 1.0;
    for (auto premium : premiums) {
        w.*premium = value;
        expected += value;
        value *= 2.0; // each premium its own bit: a missing or doubled one shows
    }
    // Amounts that are no premiums get large values, so counting one of them by mistake could not
    // go unnoticed. The typed total has to be overwritten, not added to.
    w.vorEuro = 1000.0;
    w.vorHaftEuro = 2000.0;
    w.mietwert = 3000.0;
    w.groesse = 4000.0;
    w.gesamtbeitrag = 123.45; // typed by the user
    Recalculate(w);
    EXPECT_EQ(w.gesamtbeitrag, expected);
    EXPECT_EQ(expected, 4095.0);
}

TEST(HaftpflichtWerte, SumsThePremiumsAsShownInCents)
{
    SHaftpflichtWerte w;
    w.zuWohBeitrag = 0.1;
    w.zuPersBeitrag = 0.2;
    w.faBeitrag = 0.005; // shown as 0,01
    // Each premium is rounded before it is added: 0.10 + 0.20 + 0.01 = 0.31. Adding first would
    // give 0.305, which the next line rules out.
    EXPECT_DOUBLE_EQ(SumOfPremiums(w), 0.31);
    EXPECT_NE(SumOfPremiums(w), 0.305);
}

// One button of a yes/no pair: after its handler has run, setBox must be 1 and clearedBox 0.
struct PairCase {
    const char* name;
    std::function<void(SHaftpflichtWerte&)> handler;
    int SHaftpflichtWerte::*setBox;
    int SHaftpflichtWerte::*clearedBox;
};

TEST(HaftpflichtWerte, AnswerPairsKeepOneOfTwoAndStaySetOnASecondClick)
{
    // Each pair appears in both directions, with the two boxes swapped, so neither answer can be
    // the only one that clears its counterpart.
    const PairCase cases[] = {
        {"VorVersJa", VorVersJa, &SHaftpflichtWerte::vorVersJa, &SHaftpflichtWerte::vorVersNein},
        {"VorVersNein", VorVersNein, &SHaftpflichtWerte::vorVersNein, &SHaftpflichtWerte::vorVersJa},
        {"VorNeuJa", VorNeuJa, &SHaftpflichtWerte::vorNeuJa, &SHaftpflichtWerte::vorNeuNein},
        {"VorNeuNein", VorNeuNein, &SHaftpflichtWerte::vorNeuNein, &SHaftpflichtWerte::vorNeuJa},
        {"VorSchadenJa", VorSchadenJa, &SHaftpflichtWerte::vorSchadenJa, &SHaftpflichtWerte::vorSchadenNein},
        {"VorSchadenNein", VorSchadenNein, &SHaftpflichtWerte::vorSchadenNein, &SHaftpflichtWerte::vorSchadenJa},
        {"VorHaftungJa", VorHaftungJa, &SHaftpflichtWerte::vorHaftungJa, &SHaftpflichtWerte::vorHaftungNein},
        {"VorHaftungNein", VorHaftungNein, &SHaftpflichtWerte::vorHaftungNein, &SHaftpflichtWerte::vorHaftungJa},
    };
    for (const PairCase& c : cases) {
        SCOPED_TRACE(c.name);
        SHaftpflichtWerte w;
        // Starting with the opposite answer shows that the handler removes it. The second call
        // shows that the handler sets its box and does not toggle it, which would leave the
        // question unanswered.
        w.*c.clearedBox = 1;
        c.handler(w);
        c.handler(w);
        EXPECT_EQ(w.*c.setBox, 1);
        EXPECT_EQ(w.*c.clearedBox, 0);
    }
}

TEST(HaftpflichtWerte, NeinClearsTheDetailsOfItsQuestion)
{
    // The three handlers run one after another on the same row. The details of the later questions
    // are therefore still filled when an earlier handler runs, and clearing too much would show.
    SHaftpflichtWerte w;
    w.vorGesell = "Alte Gesellschaft";
    w.vorVersNr = "A-1";
    w.vorGrund = "Vereinbarung";
    w.vorAblauf = kBirthday;
    w.vorAnzahl = "3";
    w.vorEuro = 1500.0;
    w.vorHaftAnzahl = "2";
    w.vorHaftEuro = 700.0;

    VorVersNein(w);
    EXPECT_EQ(w.vorGesell, std::string(""));
    EXPECT_EQ(w.vorVersNr, std::string(""));
    EXPECT_EQ(w.vorGrund, std::string(""));
    EXPECT_EQ(w.vorAblauf, kCleared);
    EXPECT_EQ(w.vorAnzahl, std::string("3")) << "the claims belong to another question";

    VorSchadenNein(w);
    // Counts are texts that fall back to "0", while names, numbers and reasons fall back to the
    // empty text.
    EXPECT_EQ(w.vorAnzahl, std::string("0"));
    EXPECT_EQ(w.vorEuro, 0.0);
    EXPECT_EQ(w.vorHaftAnzahl, std::string("2"));

    VorHaftungNein(w);
    EXPECT_EQ(w.vorHaftAnzahl, std::string("0"));
    EXPECT_EQ(w.vorHaftEuro, 0.0);
}

TEST(HaftpflichtWerte, ClearingFamilienaehnlichEmptiesItsPartnerAndPremium)
{
    SHaftpflichtWerte w = PrivatAusgefuellt();
    // The handler reads the box as the click left it, so the test must change the box before the
    // call. A box at 0 here means that this variant was just unticked.
    w.familie = 0; // the click cleared the box
    VarianteClicked(w, EHaVariante::Familie);
    EXPECT_EQ(w.faName, std::string(""));
    EXPECT_EQ(w.faDat, kCleared);
    EXPECT_EQ(w.faBeitrag, 0.0);
    EXPECT_EQ(w.privathaftpflicht, 1);
    // Only the 40.0 of the unticked variant is gone. The other variants' premiums still count
    // although their boxes are not ticked, which makes 115.0.
    EXPECT_EQ(w.gesamtbeitrag, 10.0 + 20.0 + 30.0 + 50.0 + 5.0);
}

TEST(HaftpflichtWerte, SwitchingToAnotherVariantKeepsThePartnersDetails)
{
    SHaftpflichtWerte w = PrivatAusgefuellt();
    // Private liability is switched off first to show that choosing a variant ticks it again.
    w.privathaftpflicht = 0;
    w.singles = 1; // the click set "Singles"
    VarianteClicked(w, EHaVariante::Singles);
    EXPECT_EQ(w.familie, 0);
    EXPECT_EQ(w.singles, 1);
    EXPECT_EQ(w.privathaftpflicht, 1);
    // Familie lost its box to another variant, not to a click on itself, so name, date and premium
    // stay. Only unticking Familie directly empties them, as in the test above.
    EXPECT_EQ(w.faName, std::string("Anna Meier"));
    EXPECT_EQ(w.faDat, kBirthday);
    EXPECT_EQ(w.faBeitrag, 40.0);
}

TEST(HaftpflichtWerte, AClickedVariantClearsTheOtherFour)
{
    // The three arrays share one order: index i means the same variant in variants, boxes and
    // premiums. A change to one has to be made in all three.
    const EHaVariante variants[] = {EHaVariante::Familie, EHaVariante::Singles, EHaVariante::Senior,
                                    EHaVariante::Junior, EHaVariante::FamilieStandard};
    int SHaftpflichtWerte::*boxes[] = {&SHaftpflichtWerte::familie, &SHaftpflichtWerte::singles,
                                       &SHaftpflichtWerte::senior, &SHaftpflichtWerte::junior,
                                       &SHaftpflichtWerte::familieStandard};
    double SHaftpflichtWerte::*premiums[] = {&SHaftpflichtWerte::faBeitrag, &SHaftpflichtWerte::singBeitrag,
                                             &SHaftpflichtWerte::senBeitrag, &SHaftpflichtWerte::junBeitrag,
                                             &SHaftpflichtWerte::faStBeitrag};
    for (int clicked = 0; clicked < 5; ++clicked) {
        for (int nowSet = 0; nowSet < 2; ++nowSet) {
            SCOPED_TRACE(testing::Message() << "variant " << clicked << (nowSet ? " set" : " cleared"));
            SHaftpflichtWerte w = PrivatAusgefuellt();
            // Ticking all five boxes first gives the handler four others to clear on each run;
            // with one box ticked, most of the checks below would hold anyway.
            for (auto box : boxes)
                w.*box = 1;
            w.*boxes[clicked] = nowSet;
            VarianteClicked(w, variants[clicked]);
            for (int i = 0; i < 5; ++i) {
                // With the clicked box set, it alone stays at 1. With the clicked box cleared, all
                // five end at 0: no other variant takes its place.
                EXPECT_EQ(w.*boxes[i], i == clicked ? nowSet : 0);
                // Only the clicked variant, and only when cleared, loses its premium.
                if (i != clicked || nowSet) {
                    EXPECT_NE(w.*premiums[i], 0.0);
                }
            }
            // The premium is 0 exactly when the click unticked the variant. This catches both a
            // premium kept after unticking and one lost on ticking.
            EXPECT_EQ(w.*premiums[clicked] == 0.0, !nowSet);
            EXPECT_EQ(w.gesamtbeitrag, SumOfPremiums(w));
        }
    }
}

TEST(HaftpflichtWerte, ClearingPrivathaftpflichtKeepsThePremiumsInTheTotal)
{
    SHaftpflichtWerte w = PrivatAusgefuellt();
    // Taken before the click as 155.0. The row's gesamtbeitrag has not been calculated yet, so the
    // last check also proves that the handler recalculates.
    const double before = SumOfPremiums(w);
    w.privathaftpflicht = 0;
    PrivathaftpflichtClicked(w);
    // The boxes hold 0 or 1, so a sum of 0 means that each one is clear.
    EXPECT_EQ(w.familie + w.singles + w.senior + w.junior + w.familieStandard, 0);
    EXPECT_EQ(w.zuPerson + w.zuWohnung + w.zuKeyVerlust + w.zuForderung, 0);
    EXPECT_EQ(w.faName, std::string(""));
    EXPECT_EQ(w.zuPersName, std::string(""));
    EXPECT_EQ(w.faDat, kCleared);
    EXPECT_EQ(w.zuPersDat, kCleared);
    EXPECT_EQ(w.privatBed, std::string(""));
    // Unticking the parent box empties names, dates and conditions but leaves the premiums,
    // whereas unticking Familie itself also sets faBeitrag to 0.
    EXPECT_EQ(w.faBeitrag, 40.0);
    EXPECT_EQ(w.zuPersBeitrag, 5.0);
    EXPECT_EQ(w.gesamtbeitrag, before);
}

TEST(HaftpflichtWerte, LeavingAPremiumSetsOrClearsItsOption)
{
    // One premium field with the box that follows it. setsPrivat tells whether a premium above 0
    // also ticks private liability; it is false for animals, property and water, which stand
    // beside it.
    struct Case {
        const char* name;
        std::function<void(SHaftpflichtWerte&)> leave;
        double SHaftpflichtWerte::*premium;
        int SHaftpflichtWerte::*box;
        bool setsPrivat;
    };
    using W = SHaftpflichtWerte;
    const Case cases[] = {
        {"Familie", [](W& w) { VariantenBeitragVerlassen(w, EHaVariante::Familie); }, &W::faBeitrag, &W::familie, true},
        {"Singles", [](W& w) { VariantenBeitragVerlassen(w, EHaVariante::Singles); }, &W::singBeitrag, &W::singles, true},
        {"Senior", [](W& w) { VariantenBeitragVerlassen(w, EHaVariante::Senior); }, &W::senBeitrag, &W::senior, true},
        {"Junior", [](W& w) { VariantenBeitragVerlassen(w, EHaVariante::Junior); }, &W::junBeitrag, &W::junior, true},
        {"FamilieStandard", [](W& w) { VariantenBeitragVerlassen(w, EHaVariante::FamilieStandard); },
         &W::faStBeitrag, &W::familieStandard, true},
        {"ZuPerson", [](W& w) { ZuschlagBeitragVerlassen(w, EHaZuschlag::Person); }, &W::zuPersBeitrag, &W::zuPerson, true},
        {"ZuWohnung", [](W& w) { ZuschlagBeitragVerlassen(w, EHaZuschlag::Wohnung); }, &W::zuWohBeitrag, &W::zuWohnung, true},
        {"ZuKeyVerlust", [](W& w) { ZuschlagBeitragVerlassen(w, EHaZuschlag::KeyVerlust); }, &W::zuKeyBeitrag,
         &W::zuKeyVerlust, true},
        {"ZuForderung", [](W& w) { ZuschlagBeitragVerlassen(w, EHaZuschlag::Forderung); }, &W::zuFoBeitrag,
         &W::zuForderung, true},
        {"Tier", TierBeitragVerlassen, &W::tierBeitrag, &W::tiehaltung, false},
        {"Grund", GrundBeitragVerlassen, &W::grundBeitrag, &W::grundBesitz, false},
        {"Wasser", WasserBeitragVerlassen, &W::wasserBeitrag, &W::wasser, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        W w;
        // Stands for a total typed by the user; leaving the premium must replace it with 12.5, the
        // only premium in the row.
        w.gesamtbeitrag = 999.0;
        w.*c.premium = 12.5;
        c.leave(w);
        EXPECT_EQ(w.*c.box, 1);
        EXPECT_EQ(w.privathaftpflicht, c.setsPrivat ? 1 : 0);
        EXPECT_EQ(w.gesamtbeitrag, 12.5) << "a typed total gives way to the sum";

        // Ticked before the premium goes back to 0, to show that leaving a premium clears its own
        // box only. In the Familie row this is that very box, hence the 0 expected below.
        w.familie = 1; // another variant is not touched by a premium
        w.*c.premium = 0.0;
        c.leave(w);
        EXPECT_EQ(w.*c.box, 0);
        EXPECT_EQ(w.familie, c.box == &W::familie ? 0 : 1);
        EXPECT_EQ(w.gesamtbeitrag, 0.0);
    }
}

TEST(HaftpflichtWerte, ClearingAnOwnerBoxResetsItsDetailsButKeepsItsPremium)
{
    // One row passes through all three blocks, and each kept premium stays in the total: 60, then
    // 60 + 30 = 90, then 90 + 9 = 99.
    SHaftpflichtWerte w;
    w.tiehaltung = 0;
    w.tierPausch = 1;
    w.tierGrund = "Weide";
    w.anzHund = "2";
    w.anzPferd = "1";
    w.tierBeitrag = 60.0;
    TierhaltungClicked(w);
    EXPECT_EQ(w.tierPausch, 0);
    EXPECT_EQ(w.tierGrund, std::string(""));
    EXPECT_EQ(w.anzHund, std::string("0"));
    EXPECT_EQ(w.anzPferd, std::string("0"));
    EXPECT_EQ(w.tierBeitrag, 60.0);
    EXPECT_EQ(w.gesamtbeitrag, 60.0);

    w.grundBesitz = 0;
    w.grundPauschal = 1;
    w.grundStueck = "Flur 7";
    w.mietwert = 12000.0;
    w.groesse = 800.0;
    w.grundBeitrag = 30.0;
    GrundBesitzClicked(w);
    EXPECT_EQ(w.grundPauschal, 0);
    EXPECT_EQ(w.grundStueck, std::string(""));
    EXPECT_EQ(w.mietwert, 0.0);
    EXPECT_EQ(w.groesse, 0.0);
    EXPECT_EQ(w.gesamtbeitrag, 90.0);

    w.wasser = 0;
    w.anzObBehaelter = "1";
    w.anzUiBehaelter = "2";
    w.pruefung = kBirthday;
    w.wasserBeitrag = 9.0;
    WasserClicked(w);
    EXPECT_EQ(w.anzObBehaelter, std::string("0"));
    EXPECT_EQ(w.anzUiBehaelter, std::string("0"));
    EXPECT_EQ(w.pruefung, kCleared);
    EXPECT_EQ(w.gesamtbeitrag, 99.0);

    // A premium left at 0 clears the box together with its details.
    w.tiehaltung = 1;
    w.tierGrund = "Stall";
    // Leaving the premium at 0 has the same effect on the details as unticking the box, so "Stall"
    // goes as well.
    w.tierBeitrag = 0.0;
    TierBeitragVerlassen(w);
    EXPECT_EQ(w.tiehaltung, 0);
    EXPECT_EQ(w.tierGrund, std::string(""));
}

TEST(HaftpflichtWerte, EnteringDetailsSetsTheirBox)
{
    SHaftpflichtWerte w;
    // Only the box and its parent are checked: typing details has to tick both, even while the
    // premium is still 0.
    FamilieAngaben(w);
    EXPECT_EQ(w.familie, 1);
    EXPECT_EQ(w.privathaftpflicht, 1);

    // A fresh row, so that privathaftpflicht can only come from the next handler and not from the
    // one before.
    w = {};
    ZuPersonAngaben(w);
    EXPECT_EQ(w.zuPerson, 1);
    EXPECT_EQ(w.privathaftpflicht, 1);

    w = {};
    PrivatAngaben(w);
    EXPECT_EQ(w.privathaftpflicht, 1);

    w = {};
    TierAngaben(w);
    GrundAngaben(w);
    WasserAngaben(w);
    // The sum of 3 means that all three boxes are ticked. None of them belongs to private
    // liability, so that box stays clear.
    EXPECT_EQ(w.tiehaltung + w.grundBesitz + w.wasser, 3);
    EXPECT_EQ(w.privathaftpflicht, 0);
}

} // namespace
