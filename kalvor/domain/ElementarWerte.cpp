/*
 * Applies a click on an answer pair to the values and finds the description lines that a
 * second-box click has to empty.
 */
#include "kalvor/domain/ElementarWerte.h"

std::array<std::string, 2>* Beschreibung(SElementarWerte& w, EElementarFrage frage)
{
    // Subtracting Ueberschwemmung (2) turns the question into an index: Erdfall (3) gives 1 and
    // Vorkehr (7) gives 5, while NeuErsatz gives -1 and Rueckstau 6, both outside the six entries.
    const int first = static_cast<int>(EElementarFrage::Ueberschwemmung);
    const int index = static_cast<int>(frage) - first;
    if (index < 0 || index >= static_cast<int>(w.beschreibung.size()))
        return nullptr;
    return &w.beschreibung[index];
}

void ClickElementarPaar(SElementarWerte& w, EElementarFrage frage, bool ersteBox)
{
    w[frage].ja = ersteBox ? 1 : 0;
    w[frage].nein = ersteBox ? 0 : 1;
    if (ersteBox)
        return;
    switch (frage) {
    case EElementarFrage::VorSchaden:
        w.vorGefahr.clear();
        w.vorAnzahl = "0";
        return;
    case EElementarFrage::NeuErsatz:
        return;
    case EElementarFrage::Rueckstau:
        w.rueckstText.clear();
        w.rueckstArt.clear();
        return;
    default:
        if (auto* lines = Beschreibung(w, frage))
            for (std::string& line : *lines)
                line.clear();
        return;
    }
}
