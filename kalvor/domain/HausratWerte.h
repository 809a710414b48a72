#pragma once
// What the household-contents dialog edits, as plain values, and what its clicks and leaves do to them.
// The window reads its fields into these values, applies one event and shows the values again, so the
// rules below hold whatever the window looks like. The members have the types the window binds to its
// fields: check boxes 0/1, texts (whole numbers typed as text too) and the chosen list entry ("": none).
#include "platform/OleDateTime.h"

#include <string>

struct SHausratWerte {
    // Previous insurance: answer pairs "Ja"/"Nein" and what a "Ja" brings.
    int vorVersJa = 0, vorVersNein = 0;
    int vorAblehnungJa = 0, vorAblehnungNein = 0;
    int vorSchadenJa = 0, vorSchadenNein = 0;
    COleDateTime vorAblauf = NullDate(); // the expiry; null while none is known
    std::string vorGesell{}, vorVersNr{}, vorGefahr{}, vorVonWem{};
    std::string vorGrund{};  // the chosen reason; "": none chosen
    std::string vorAnzahl{};               // the count of claims, a whole number typed as text
    double vorEuro = 0.0;

    // Perils.
    int blitz = 0, diebstahl = 0, wasser = 0, sturm = 0;

    // Tariff zone with its base rate, and the extensions with their rates (whole numbers per mille, typed
    // as text); the percentage limits of valuables and bicycles.
    int tarif1 = 0, tarif2 = 0, tarif3 = 0;
    std::string tarifSatz{};
    int wertsachen = 0;
    std::string wertMax{}, wertSatz{};
    int fahrrad = 0;
    std::string fahrradMax{}, fahrradSatz{};
    int seniorNachl = 0;
    std::string seniorSatz{};
    int schloss = 0;
    std::string schlossSatz{};
    int uverzicht = 0;
    double uverzichtqm = 0.0;
    std::string uverzichtSatz{};
    std::string gesamtSatz{};
    double versSumme = 0.0;

    // Contents premium and the three glass covers.
    double hausratBeitrag = 0.0;
    int glas = 0;
    double glasBeitrag = 0.0;
    int mobiliar = 0;
    double mobiliarqm = 0.0, mobiliarBeitrag = 0.0;
    int kunstGlas = 0;
    double kunstGlasEuro = 0.0, kunstGlasBeitrag = 0.0;

    // The total premium, and the natural-hazard add-on's premium that goes into it.
    double gesamtPraemie = 0.0;
    double elementar = 0.0;
};

// A user's click or leave in the household-contents dialog. A click comes after the box has changed:
// the values hold its new state.
enum class EHausratEreignis {
    // Answer pairs; typing into a field that only a "Ja" explains counts as its "Ja".
    VorVersJa,        // also typing into "zu", "bei der Gesellschaft", "VS-Schein-Nr:"; choosing an expiry
    VorVersNein,
    VorAblehnungJa,   // also typing into "von"
    VorAblehnungNein,
    VorSchadenJa,     // also typing into "Anzahl"
    VorSchadenNein,
    VorEuroVerlassen, // leaving "Gesamtschaden" with an amount: its "Ja" (passing through answers nothing)
    // Rates: each ends with the total rate.
    Tarif1Klick,
    Tarif2Klick,
    Tarif3Klick,
    SatzVerlassen,    // leaving the base rate or the total rate
    WertsachenKlick,
    WertSatzVerlassen,
    FahrradKlick,
    FahrradSatzVerlassen,
    SeniorKlick,
    SeniorSatzVerlassen,
    SchlossKlick,
    SchlossSatzVerlassen,
    UverzichtKlick,
    UverzichtSatzVerlassen,
    // Premiums: each ends with the total premium unless it says otherwise.
    HausratBeitragVerlassen,
    GlasKlick,
    GlasBeitragVerlassen,
    MobiliarKlick,
    MobiliarBeitragVerlassen,
    MobiliarqmVerlassen,   // no total
    KunstGlasKlick,
    KunstGlasBeitragVerlassen,
    KunstGlasEuroVerlassen, // no total
};

// Applies the event with its recomputation.
void ApplyHausratEreignis(SHausratWerte& werte, EHausratEreignis ereignis);

// The total premium: the four premiums and the add-on's, added in cents, each as it is shown.
void RecalcPraemie(SHausratWerte& werte);

// The total rate: the six rates (base, valuables, bicycle, seniors, lock, underinsurance waiver) as the
// signed whole numbers their texts begin with. Only a sum above 0 replaces the total rate's text.
void RecalcBeitragssatz(SHausratWerte& werte);

// 1 January 1900, the expiry a "Nein" of the previous insurance leaves.
COleDateTime KeinAblauf();
