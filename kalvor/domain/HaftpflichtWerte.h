#pragma once
// The values of the liability dialog and the rules its handlers apply to them, without the window: each
// handler of CHaftpflichtversicherungDlg takes the values from its controls, applies one function below
// and shows the values again, so the rules can be tested as tables of cases. The dialog's field table
// binds these members to their columns and controls.
//
// Dates: a null date (status null) is an empty field, stored NULL. The clearings write the fixed date
// 01.01.1900, which no real expiry, birthday or inspection has, so a cleared date stays apart from one
// that was never entered.
// Counts typed as text keep their text; a handler that resets a count writes "0".
#include "platform/OleDateTime.h"

#include <string>

struct SHaftpflichtWerte {
    // Prior insurance and claims.
    int vorVersJa = 0, vorVersNein = 0;
    std::string vorGesell, vorVersNr;
    COleDateTime vorAblauf = NullDate();
    std::string vorGrund; // the chosen entry of "aufgrund:"; empty: none
    int vorNeuJa = 0, vorNeuNein = 0;
    int vorSchadenJa = 0, vorSchadenNein = 0;
    std::string vorAnzahl;
    double vorEuro = 0.0;
    int vorHaftungJa = 0, vorHaftungNein = 0;
    std::string vorHaftAnzahl;
    double vorHaftEuro = 0.0;

    // Private liability, its household variants and its conditions.
    int privathaftpflicht = 0;
    std::string privatBed; // the chosen entry of "Bedingungen"; empty: none
    int familie = 0;
    std::string faName;
    COleDateTime faDat = NullDate();
    double faBeitrag = 0.0;
    int singles = 0;
    double singBeitrag = 0.0;
    int senior = 0;
    double senBeitrag = 0.0;
    int junior = 0;
    double junBeitrag = 0.0;
    int familieStandard = 0;
    double faStBeitrag = 0.0;

    // Supplements.
    int zuPerson = 0;
    std::string zuPersName;
    COleDateTime zuPersDat = NullDate();
    double zuPersBeitrag = 0.0;
    int zuWohnung = 0;
    double zuWohBeitrag = 0.0;
    int zuKeyVerlust = 0;
    double zuKeyBeitrag = 0.0;
    int zuForderung = 0;
    double zuFoBeitrag = 0.0;

    // Animal owner.
    int tiehaltung = 0, tierPausch = 0;
    std::string tierGrund, anzHund, anzPferd;
    double tierBeitrag = 0.0;

    // House and land owner.
    int grundBesitz = 0, grundPauschal = 0;
    std::string grundStueck;
    double mietwert = 0.0, groesse = 0.0, grundBeitrag = 0.0;

    // Water damage, and the total premium.
    int wasser = 0;
    std::string anzObBehaelter, anzUiBehaelter;
    COleDateTime pruefung = NullDate();
    double wasserBeitrag = 0.0;
    double gesamtbeitrag = 0.0;
};

// The date a clearing writes: 1 January 1900, midnight.
COleDateTime HaftpflichtClearedDate();

enum class EHaVariante { Familie, Singles, Senior, Junior, FamilieStandard };
enum class EHaZuschlag { Person, Wohnung, KeyVerlust, Forderung };

namespace haftpflicht {

// The twelve premiums added in cents, each as it is shown (claim totals, rent value and area are no
// premiums).
double SumOfPremiums(const SHaftpflichtWerte& w);
// The total premium becomes that sum, replacing whatever was typed into it.
void Recalculate(SHaftpflichtWerte& w);

// Prior insurance: "Ja" (also entering its company, number, expiry or reason) and "Nein", which empties
// those and writes the cleared date.
void VorVersJa(SHaftpflichtWerte& w);
void VorVersNein(SHaftpflichtWerte& w);
void VorNeuJa(SHaftpflichtWerte& w);
void VorNeuNein(SHaftpflichtWerte& w);
// Claims: "Ja" (also leaving the claim total); "Nein" sets the count to "0" and the claim total to 0.
void VorSchadenJa(SHaftpflichtWerte& w);
void VorSchadenNein(SHaftpflichtWerte& w);
void VorHaftungJa(SHaftpflichtWerte& w);
void VorHaftungNein(SHaftpflichtWerte& w);

// The box "Privathaftplicht" was clicked (w holds its new state). Clearing it clears the variants, the
// supplements and the conditions and empties the two names (their dates cleared); the premiums stay and
// the total with them.
void PrivathaftpflichtClicked(SHaftpflichtWerte& w);
// A variant's box was clicked (w holds its new state): the other four are cleared; set, it sets private
// liability; cleared, its premium becomes 0 ("Familienähnlich" also empties the partner's name and date).
void VarianteClicked(SHaftpflichtWerte& w, EHaVariante variante);
// A variant's premium was left: above 0 it sets the variant and private liability, else clears the variant.
void VariantenBeitragVerlassen(SHaftpflichtWerte& w, EHaVariante variante);
// The partner's name was left or the birthday picked: "Familienähnlich" and private liability.
void FamilieAngaben(SHaftpflichtWerte& w);
// A condition picked or a supplement's box clicked (either way): private liability.
void PrivatAngaben(SHaftpflichtWerte& w);
// The further person's name was left or the birthday picked: that supplement and private liability.
void ZuPersonAngaben(SHaftpflichtWerte& w);
// A supplement's premium was left: above 0 it sets the supplement and private liability, else clears it.
void ZuschlagBeitragVerlassen(SHaftpflichtWerte& w, EHaZuschlag zuschlag);

// Animal owner, house and land owner, water damage: the box clicked (w holds its new state; cleared, its
// details are reset and its premium stays), a detail entered (sets the box), the premium left (above 0
// sets the box, else clears it with its details).
void TierhaltungClicked(SHaftpflichtWerte& w);
void TierAngaben(SHaftpflichtWerte& w);
void TierBeitragVerlassen(SHaftpflichtWerte& w);
void GrundBesitzClicked(SHaftpflichtWerte& w);
void GrundAngaben(SHaftpflichtWerte& w);
void GrundBeitragVerlassen(SHaftpflichtWerte& w);
void WasserClicked(SHaftpflichtWerte& w);
void WasserAngaben(SHaftpflichtWerte& w);
void WasserBeitragVerlassen(SHaftpflichtWerte& w);

} // namespace haftpflicht
