#pragma once
// What the natural-hazard add-on edits, as plain values, and what a click on one of its answer pairs does
// to them. The window binds its fields to these values (check boxes 0/1, texts, the chosen list entry
// with "" for none), applies the click and shows them again.
#include "platform/OleDateTime.h"

#include <array>
#include <string>

// The add-on's answer pairs: the prior losses, new or replacing cover, and the seven hazard questions.
enum class EElementarFrage {
    VorSchaden,
    NeuErsatz,
    Ueberschwemmung,
    Erdfall,
    Erdrutsch,
    Schnee,
    Lawine,
    Vorkehr,
    Rueckstau,
};
inline constexpr int kElementarFragen = 9;

struct SElementarWerte {
    struct Paar {
        int ja = 0;
        int nein = 0;
    };
    // Indexed by EElementarFrage; "Neu" is the first box of its pair, "Ersatz" the second.
    std::array<Paar, kElementarFragen> paare{};
    // The two description lines of each hazard question from Ueberschwemmung to Vorkehr.
    std::array<std::array<std::string, 2>, 6> beschreibung{};

    std::string grundStueck{};
    std::string vorGefahr{};
    std::string vorAnzahl{}; // a whole number typed as text
    double vorEuro = 0.0;
    std::string schaden{};   // the cover applied for
    COleDateTime antrag = NullDate(); // a null date while none is entered
    COleDateTime beginn = NullDate();
    std::string rueckstArt{}; // the chosen kind of backflow precaution; "": none chosen
    std::string rueckstText{};               // "Sonstiges"
    double beitrag = 0.0;

    Paar& operator[](EElementarFrage frage) { return paare[static_cast<int>(frage)]; }
    const Paar& operator[](EElementarFrage frage) const { return paare[static_cast<int>(frage)]; }
};

// The description lines of a hazard question; null for the prior losses, "Neu"/"Ersatz" and backflow.
std::array<std::string, 2>* Beschreibung(SElementarWerte& werte, EElementarFrage frage);

// A click on the question's first box ("Ja", "Neu") or second box ("Nein", "Ersatz"): the clicked box is
// set and its partner cleared, also when the click took the tick away. A "Nein" empties what only a "Ja"
// explains, of its own question only; a "Ja" empties nothing.
void ClickElementarPaar(SElementarWerte& werte, EElementarFrage frage, bool ersteBox);
