#pragma once
// The fields of the household-contents dialog and their layout: three frames, "Vorversicherung" on the
// left, "Versicherungsschutz" (perils, tariff zone, extensions with their rates per mille, sum insured and
// contents premium) and "Glasversicherung" (the glass covers, the natural-hazard add-on and the total) on
// the right.
//
// Object names: the fields are named after their columns in lower camel case ("vorVersJa", "vorAblauf",
// "vorGrund", "tarifSatz", "gesamtPraemie" ...); the add-on's premium "elementarBeitrag" and its button
// "elementarschaeden".
#include <QString>

class CDateField;
class CNumberEdit;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QLayout;
class QWidget;

struct SHausratFelder {
    QCheckBox *vorVersJa, *vorVersNein, *vorAblehnungJa, *vorAblehnungNein, *vorSchadenJa, *vorSchadenNein;
    CDateField* vorAblauf;
    QLineEdit *vorGesell, *vorVersNr, *vorGefahr, *vorVonWem, *vorAnzahl;
    QComboBox* vorGrund;
    CNumberEdit* vorEuro;

    QCheckBox *blitz, *diebstahl, *wasser, *sturm;
    QCheckBox *tarif1, *tarif2, *tarif3;
    QLineEdit* tarifSatz;
    QCheckBox* wertsachen;
    QLineEdit *wertMax, *wertSatz;
    QCheckBox* fahrrad;
    QLineEdit *fahrradMax, *fahrradSatz;
    QCheckBox* seniorNachl;
    QLineEdit* seniorSatz;
    QCheckBox* schloss;
    QLineEdit* schlossSatz;
    QCheckBox* uverzicht;
    CNumberEdit* uverzichtqm;
    QLineEdit *uverzichtSatz, *gesamtSatz;
    CNumberEdit *versSumme, *hausratBeitrag;

    QCheckBox* glas;
    CNumberEdit* glasBeitrag;
    QCheckBox* mobiliar;
    CNumberEdit *mobiliarqm, *mobiliarBeitrag;
    QCheckBox* kunstGlas;
    CNumberEdit *kunstGlasEuro, *kunstGlasBeitrag;
    QPushButton* elementarschaeden;
    CNumberEdit *elementarBeitrag, *gesamtPraemie;
};

// The entries of the reason list, sorted: the blank entry first.
inline const char* const kVorGrundEintraege[] = {" ", "Kündigung des Versicherer", "Kündigung des Versicherungsnehmers",
                                                 "Vereinbarung"};

// Makes the fields as children of parent into f; the form's layout.
QLayout* NewHausratFelder(QWidget* parent, SHausratFelder& f);
