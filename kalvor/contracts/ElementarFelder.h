#pragma once
// The fields of the natural-hazard add-on and their layout: "Vorversicherung" (the property and the prior
// losses), "Versicherungsschutz" (new or replacing cover, the cover line, the dates) and
// "Gefahrenverhältnisse" (the seven questions, the kind of backflow precaution and "Sonstiges"), then the
// net premium.
//
// Object names: the fields after their columns in lower camel case ("grundStueck", "vorSchadenJa", "neu",
// "ersatz", "antrag", "beginn", "ueberschwJa", "ueberschwText1", "rueckstArt", "rueckstText", "beitrag"
// ...); the second policy number "versnummer2".
#include "kalvor/domain/ElementarWerte.h"

#include <array>

class CDateField;
class CNumberEdit;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QLayout;
class QWidget;

struct SElementarFelder {
    QLineEdit* versnummer2; // "bzw. Vers-Schein-Nr:", shown only
    QLineEdit* grundStueck;
    // By EElementarFrage: the first box ("Ja", "Neu") and the second ("Nein", "Ersatz").
    std::array<QCheckBox*, kElementarFragen> ja;
    std::array<QCheckBox*, kElementarFragen> nein;
    // The two description lines of the hazard questions from Ueberschwemmung to Vorkehr.
    std::array<std::array<QLineEdit*, 2>, 6> beschreibung;
    QLineEdit *vorGefahr, *vorAnzahl, *schaden, *rueckstText;
    CNumberEdit *vorEuro, *beitrag;
    CDateField *antrag, *beginn;
    QComboBox* rueckstArt;
};

// The entries of the backflow list, sorted: the blank entry first.
inline const char* const kRueckstArtEintraege[] = {" ", "Hebeanlage", "Rückstaupumpe", "Rückstauverschluß"};

// Makes the fields as children of parent into f; the form's layout.
QLayout* NewElementarFelder(QWidget* parent, SElementarFelder& f);
