#pragma once
// The values of the residential-building dialog and the rules its clicks and leaves apply to them, kept
// apart from the widgets so that each rule is one small function: the dialog takes the fields into an
// SWohngebaeude, calls the rule and shows the result again.
//
// Check boxes are 0/1; a choice list holds the text of its chosen entry (empty: no entry chosen, " " is
// the blank entry); the three counts are whole numbers typed as text.
#include "platform/OleDateTime.h"

#include <string>

struct SWohngebaeude {
    // Previous insurance, refused applications, earlier claims.
    int vorVersJa = 0;
    int vorVersNein = 0;
    int vorAblehnungJa = 0;
    int vorAblehnungNein = 0;
    int vorSchadenJa = 0;
    int vorSchadenNein = 0;
    COleDateTime vorAblauf = NullDate(); // expiry of the previous insurance; null: none entered
    std::string vorGesell{};
    std::string vorVersNr{};
    std::string vorGrund{}; // "aufgrund:"
    std::string vorAnzahl{};
    double vorEuro = 0.0;
    std::string vorGefahr{};
    std::string vorAblehnung{};

    // The building.
    int gebaeude = 0; // cover for a permanently inhabited solid house
    std::string baujahr{};
    std::string leitungswasserzone{};
    std::string sturmzone{};
    std::string bauart{};
    std::string haustyp{};
    int mitSB = 0;
    int ohneSB = 0;
    int luxus = 0;
    int komfort = 0;
    double hausqm = 0.0;
    double grundBeitrag = 0.0;
    double zwischenBeitrag = 0.0;

    // Inclusions with their premiums.
    int garage = 0;
    int pool = 0;
    int zuleitung = 0;
    int ableitung = 0;
    int elementar = 0;
    std::string garageAnz{};
    double garageBeitrag = 0.0;
    double poolBeitrag = 0.0;
    double zuleitungBeitrag = 0.0;
    double ableitungBeitrag = 0.0;
    double elementarBeitrag = 0.0;
    // The extended natural-hazard cover's premium: the add-on's row keeps it, this table has no column.
    double erweiterterBeitrag = 0.0;

    double gesamtPraemie = 0.0;
    std::string grundStueck{};
};

// The entries of the two lists in the order they show (sorted, the blank entry first).
extern const char* const kWohngebaeudeGruende[4];
extern const char* const kWohngebaeudeHaustypen[6];

// The property's address as one line: "Strasse,Land,Plz,Ort" without blanks around the commas; an empty
// part keeps its commas.
std::string GrundstueckText(const std::string& strasse, const std::string& land, const std::string& plz,
                            const std::string& ort);

namespace wohngebaeude {

// The total premium: the seven premiums added in cents, each as it is shown (the total is stored and
// handed back to the contract).
void RecalcPraemie(SWohngebaeude& w);
// The basic building premium: area times premium per square metre, rounded to cents (it is shown and
// stored); sets the building cover and recomputes the total.
void CalcZwischenBeitrag(SWohngebaeude& w);

// Answer pairs: only a click changes them. "Nein" empties what belongs to "Ja".
void ClickVorVersJa(SWohngebaeude& w);
void ClickVorVersNein(SWohngebaeude& w); // expiry 01.01.1900, insurer, policy, perils and reason emptied
void ClickVorAblehnungJa(SWohngebaeude& w);
void ClickVorAblehnungNein(SWohngebaeude& w); // "von" emptied
void ClickVorSchadenJa(SWohngebaeude& w);
void ClickVorSchadenNein(SWohngebaeude& w); // count "0", total damage 0

// Options, two pairs that exclude each other.
void ClickMitSB(SWohngebaeude& w);
void ClickOhneSB(SWohngebaeude& w);
void ClickKomfort(SWohngebaeude& w);
void ClickLuxus(SWohngebaeude& w);

// The building cover box after a click (w.gebaeude already holds its new state): cleared, it empties the
// building's fields, premiums, options and inclusions (the number of garages, the property and the
// extended premium stay) and recomputes the total.
void ClickGebaeude(SWohngebaeude& w);
// Leaving a field of the building (year, zones, construction type, property, total premium) or choosing
// a house type: the building is covered; nothing is recomputed.
void TouchGebaeude(SWohngebaeude& w);
// Leaving the basic building premium: the building is covered and the total recomputed.
void LeaveZwischenBeitrag(SWohngebaeude& w);

// Inclusions: the clicks (the box already holds its new state) and the leaves of their premiums.
void ClickGarage(SWohngebaeude& w);
void LeaveGarageBeitrag(SWohngebaeude& w);
void ClickPool(SWohngebaeude& w);
void LeavePoolBeitrag(SWohngebaeude& w);
void ClickZuleitung(SWohngebaeude& w);
void LeaveZuleitungBeitrag(SWohngebaeude& w);
void ClickAbleitung(SWohngebaeude& w);
void LeaveAbleitungBeitrag(SWohngebaeude& w);
void ClickElementar(SWohngebaeude& w);
void LeaveElementarBeitrag(SWohngebaeude& w);
// Leaving the extended natural-hazard premium: above 0 the building is covered; 0 leaves the box as it
// is (the extended cover is an addition, its absence says nothing about the building).
void LeaveErweiterterBeitrag(SWohngebaeude& w);

} // namespace wohngebaeude
