// The natural-hazard add-on's answer pairs on plain values.
#include "kalvor/domain/ElementarWerte.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using F = EElementarFrage;

// Sets ja on each pair and fills the descriptions and the special details, so that a handler which
// empties too much leaves a visible difference from this state.
SElementarWerte AllAnswered()
{
    SElementarWerte w;
    for (auto& paar : w.paare)
        paar.ja = 1;
    for (int i = 0; i < 6; ++i)
        w.beschreibung[i] = {"Zeile 1 von " + std::to_string(i), "Zeile 2 von " + std::to_string(i)};
    w.vorGefahr = "Hagel";
    w.vorAnzahl = "3";
    w.vorEuro = 1200.0;
    w.schaden = "Deckung";
    w.rueckstArt = "Hebeanlage";
    w.rueckstText = "Klappe";
    return w;
}

TEST(ElementarWerte, NeinEmptiesOnlyItsOwnQuestion)
{
    // Each of these six questions owns a description, which the expected row empties through
    // Beschreibung. Rueckstau, VorSchaden and NeuErsatz have other effects and get a test of their
    // own.
    const F hazards[] = {F::Ueberschwemmung, F::Erdfall, F::Erdrutsch, F::Schnee, F::Lawine, F::Vorkehr};
    for (F frage : hazards) {
        SElementarWerte w = AllAnswered();
        SElementarWerte expected = w;
        expected[frage] = {0, 1};
        *Beschreibung(expected, frage) = {std::string(), std::string()};
        ClickElementarPaar(w, frage, false);
        SCOPED_TRACE(static_cast<int>(frage));
        for (int i = 0; i < kElementarFragen; ++i) {
            EXPECT_EQ(w.paare[i].ja, expected.paare[i].ja) << i;
            EXPECT_EQ(w.paare[i].nein, expected.paare[i].nein) << i;
        }
        EXPECT_EQ(w.beschreibung, expected.beschreibung);
        EXPECT_EQ(w.rueckstArt, expected.rueckstArt);
        EXPECT_EQ(w.rueckstText, expected.rueckstText);
        EXPECT_EQ(w.vorGefahr, expected.vorGefahr);
    }
}

TEST(ElementarWerte, SpecialNeinAnswers)
{
    SElementarWerte w = AllAnswered();
    ClickElementarPaar(w, F::Rueckstau, false);
    EXPECT_EQ(w.rueckstArt, "");
    EXPECT_EQ(w.rueckstText, "");
    EXPECT_EQ(w.beschreibung, AllAnswered().beschreibung);

    w = AllAnswered();
    ClickElementarPaar(w, F::VorSchaden, false);
    EXPECT_EQ(w.vorGefahr, "");
    // The count becomes "0", not an empty text, while the amount keeps its 1200.0. The liability
    // dialog's Nein for the claims differs here: it resets the amount too.
    EXPECT_EQ(w.vorAnzahl, "0");
    EXPECT_EQ(w.vorEuro, 1200.0);

    w = AllAnswered();
    ClickElementarPaar(w, F::NeuErsatz, false);
    // This Nein changes only the pair itself; the text in schaden stays.
    EXPECT_FALSE(w[F::NeuErsatz].ja);
    EXPECT_TRUE(w[F::NeuErsatz].nein);
    EXPECT_EQ(w.schaden, "Deckung");
}

TEST(ElementarWerte, JaKeepsEverythingAndStaysSetWhenClickedAgain)
{
    // The loop index is cast to the question, so the enum values must run from 0 in the order of
    // paare.
    for (int i = 0; i < kElementarFragen; ++i) {
        SElementarWerte w = AllAnswered();
        w.paare[i] = {1, 1}; // a stored row may hold both
        ClickElementarPaar(w, static_cast<F>(i), true);
        EXPECT_TRUE(w.paare[i].ja) << i;
        EXPECT_FALSE(w.paare[i].nein) << i;
        EXPECT_EQ(w.beschreibung, AllAnswered().beschreibung);
        EXPECT_EQ(w.rueckstArt, AllAnswered().rueckstArt);
        EXPECT_EQ(w.vorAnzahl, "3");
    }
}

}  // namespace
