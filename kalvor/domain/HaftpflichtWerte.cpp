/*
 * Keeps the boxes, details and premiums of a liability contract consistent after one user action.
 * Each handler changes the given SHaftpflichtWerte in place and expects it to hold the new box
 * state or premium already. Variants and supplements share their logic through member pointers
 * chosen by Felder, while the animal, land and water covers each have a clearing helper. Handlers
 * that follow a cover's box click or premium entry finish with Recalculate; the Angaben functions
 * and the prior-insurance answers leave the total alone.
 */
#include "kalvor/domain/HaftpflichtWerte.h"

#include "kalvor/domain/LineTotals.h"

COleDateTime HaftpflichtClearedDate()
{
    return COleDateTime(1900, 1, 1, 0, 0, 0);
}

namespace haftpflicht {

namespace {

// Pairs a check box with its premium as pointers to members, so one handler body serves all
// variants or supplements; w.*felder.box then names the field inside the given w.
struct VarianteFelder {
    int SHaftpflichtWerte::*box;
    double SHaftpflichtWerte::*beitrag;
};

VarianteFelder Felder(EHaVariante variante)
{
    switch (variante) {
    case EHaVariante::Familie: return {&SHaftpflichtWerte::familie, &SHaftpflichtWerte::faBeitrag};
    case EHaVariante::Singles: return {&SHaftpflichtWerte::singles, &SHaftpflichtWerte::singBeitrag};
    case EHaVariante::Senior: return {&SHaftpflichtWerte::senior, &SHaftpflichtWerte::senBeitrag};
    case EHaVariante::Junior: return {&SHaftpflichtWerte::junior, &SHaftpflichtWerte::junBeitrag};
    // FamilieStandard leaves the switch and is served by the return below it, which also gives the
    // function a result for a value outside the enum.
    case EHaVariante::FamilieStandard: break;
    }
    return {&SHaftpflichtWerte::familieStandard, &SHaftpflichtWerte::faStBeitrag};
}

VarianteFelder Felder(EHaZuschlag zuschlag)
{
    switch (zuschlag) {
    case EHaZuschlag::Person: return {&SHaftpflichtWerte::zuPerson, &SHaftpflichtWerte::zuPersBeitrag};
    case EHaZuschlag::Wohnung: return {&SHaftpflichtWerte::zuWohnung, &SHaftpflichtWerte::zuWohBeitrag};
    case EHaZuschlag::KeyVerlust: return {&SHaftpflichtWerte::zuKeyVerlust, &SHaftpflichtWerte::zuKeyBeitrag};
    case EHaZuschlag::Forderung: break;
    }
    return {&SHaftpflichtWerte::zuForderung, &SHaftpflichtWerte::zuFoBeitrag};
}

// PrivathaftpflichtClicked and VarianteClicked walk this list, so a variant missing here would
// keep its tick when they clear the boxes.
constexpr EHaVariante kVarianten[] = {EHaVariante::Familie, EHaVariante::Singles, EHaVariante::Senior,
                                      EHaVariante::Junior, EHaVariante::FamilieStandard};
constexpr EHaZuschlag kZuschlaege[] = {EHaZuschlag::Person, EHaZuschlag::Wohnung, EHaZuschlag::KeyVerlust,
                                       EHaZuschlag::Forderung};

void FamilieLeeren(SHaftpflichtWerte& w)
{
    w.faName.clear();
    w.faDat = HaftpflichtClearedDate();
}

// Like the two clearings after it, this leaves the cover's own box and premium alone; the callers
// decide the box.
void TierLeeren(SHaftpflichtWerte& w)
{
    w.tierPausch = 0;
    w.tierGrund.clear();
    w.anzHund = "0";
    w.anzPferd = "0";
}

void GrundLeeren(SHaftpflichtWerte& w)
{
    w.grundPauschal = 0;
    w.grundStueck.clear();
    w.mietwert = 0.0;
    w.groesse = 0.0;
}

void WasserLeeren(SHaftpflichtWerte& w)
{
    w.anzObBehaelter = "0";
    w.anzUiBehaelter = "0";
    w.pruefung = HaftpflichtClearedDate();
}

} // namespace

double SumOfPremiums(const SHaftpflichtWerte& w)
{
    // A premium counts here whether or not its box is ticked. A new premium has to join this list
    // to reach the total.
    const double premiums[] = {w.zuWohBeitrag, w.zuPersBeitrag, w.zuKeyBeitrag, w.zuFoBeitrag,
                               w.wasserBeitrag, w.tierBeitrag,  w.singBeitrag,  w.senBeitrag,
                               w.junBeitrag,   w.grundBeitrag,  w.faStBeitrag,  w.faBeitrag};
    return HaftpflichtGesamtbeitrag(premiums);
}

void Recalculate(SHaftpflichtWerte& w)
{
    w.gesamtbeitrag = SumOfPremiums(w);
}

void VorVersJa(SHaftpflichtWerte& w)
{
    w.vorVersJa = 1;
    w.vorVersNein = 0;
}

// The details are lost for good: VorVersJa only swaps the two boxes and brings nothing back.
void VorVersNein(SHaftpflichtWerte& w)
{
    w.vorVersNein = 1;
    w.vorVersJa = 0;
    w.vorGesell.clear();
    w.vorVersNr.clear();
    w.vorGrund.clear();
    w.vorAblauf = HaftpflichtClearedDate();
}

void VorNeuJa(SHaftpflichtWerte& w)
{
    w.vorNeuJa = 1;
    w.vorNeuNein = 0;
}

void VorNeuNein(SHaftpflichtWerte& w)
{
    w.vorNeuNein = 1;
    w.vorNeuJa = 0;
}

void VorSchadenJa(SHaftpflichtWerte& w)
{
    w.vorSchadenJa = 1;
    w.vorSchadenNein = 0;
}

void VorSchadenNein(SHaftpflichtWerte& w)
{
    w.vorSchadenNein = 1;
    w.vorSchadenJa = 0;
    w.vorAnzahl = "0";
    w.vorEuro = 0.0;
}

void VorHaftungJa(SHaftpflichtWerte& w)
{
    w.vorHaftungJa = 1;
    w.vorHaftungNein = 0;
}

void VorHaftungNein(SHaftpflichtWerte& w)
{
    w.vorHaftungNein = 1;
    w.vorHaftungJa = 0;
    w.vorHaftAnzahl = "0";
    w.vorHaftEuro = 0.0;
}

void PrivathaftpflichtClicked(SHaftpflichtWerte& w)
{
    // Only clearing the box cascades; ticking it selects no variant or supplement.
    if (!w.privathaftpflicht) {
        for (EHaVariante variante : kVarianten)
            w.*Felder(variante).box = 0;
        for (EHaZuschlag zuschlag : kZuschlaege)
            w.*Felder(zuschlag).box = 0;
        FamilieLeeren(w);
        w.zuPersName.clear();
        w.zuPersDat = HaftpflichtClearedDate();
        w.privatBed.clear();
    }
    Recalculate(w);
}

void VarianteClicked(SHaftpflichtWerte& w, EHaVariante variante)
{
    const VarianteFelder felder = Felder(variante);
    if (w.*felder.box) {
        w.privathaftpflicht = 1;
    } else {
        // Has to happen before the Recalculate at the end: unticking Singles with singBeitrag at
        // 80 takes those 80 out of the total.
        w.*felder.beitrag = 0.0;
        if (variante == EHaVariante::Familie)
            FamilieLeeren(w);
    }
    // Runs whether the box was ticked or unticked, so at most one variant is ticked afterwards.
    for (EHaVariante other : kVarianten)
        if (other != variante)
            w.*Felder(other).box = 0;
    Recalculate(w);
}

void VariantenBeitragVerlassen(SHaftpflichtWerte& w, EHaVariante variante)
{
    const VarianteFelder felder = Felder(variante);
    if (w.*felder.beitrag > 0.0) {
        w.*felder.box = 1;
        w.privathaftpflicht = 1;
    } else {
        // A premium of 0 or less takes away only this variant's tick; privathaftpflicht and the
        // partner's details keep their state.
        w.*felder.box = 0;
    }
    Recalculate(w);
}

// Needs no Recalculate, since no premium changes here.
void FamilieAngaben(SHaftpflichtWerte& w)
{
    w.privathaftpflicht = 1;
    w.familie = 1;
}

void PrivatAngaben(SHaftpflichtWerte& w)
{
    w.privathaftpflicht = 1;
}

void ZuPersonAngaben(SHaftpflichtWerte& w)
{
    w.privathaftpflicht = 1;
    w.zuPerson = 1;
}

void ZuschlagBeitragVerlassen(SHaftpflichtWerte& w, EHaZuschlag zuschlag)
{
    // Same pattern as VariantenBeitragVerlassen, but through the supplement overload of Felder.
    // For Person, an emptied premium leaves zuPersName and zuPersDat in place.
    const VarianteFelder felder = Felder(zuschlag);
    if (w.*felder.beitrag > 0.0) {
        w.privathaftpflicht = 1;
        w.*felder.box = 1;
    } else {
        w.*felder.box = 0;
    }
    Recalculate(w);
}

void TierhaltungClicked(SHaftpflichtWerte& w)
{
    if (!w.tiehaltung)
        TierLeeren(w);
    Recalculate(w);
}

void TierAngaben(SHaftpflichtWerte& w)
{
    w.tiehaltung = 1;
}

void TierBeitragVerlassen(SHaftpflichtWerte& w)
{
    // The premium alone decides: a box set earlier by TierAngaben is cleared again, together with
    // the details, when the premium is left at 0.
    w.tiehaltung = w.tierBeitrag > 0.0 ? 1 : 0;
    if (!w.tiehaltung)
        TierLeeren(w);
    Recalculate(w);
}

void GrundBesitzClicked(SHaftpflichtWerte& w)
{
    if (!w.grundBesitz)
        GrundLeeren(w);
    Recalculate(w);
}

void GrundAngaben(SHaftpflichtWerte& w)
{
    w.grundBesitz = 1;
}

void GrundBeitragVerlassen(SHaftpflichtWerte& w)
{
    // With grundBeitrag at 120.5 the box is set and the details stay; at 0 the box goes and
    // mietwert and groesse return to 0.
    w.grundBesitz = w.grundBeitrag > 0.0 ? 1 : 0;
    if (!w.grundBesitz)
        GrundLeeren(w);
    Recalculate(w);
}

void WasserClicked(SHaftpflichtWerte& w)
{
    if (!w.wasser)
        WasserLeeren(w);
    Recalculate(w);
}

void WasserAngaben(SHaftpflichtWerte& w)
{
    w.wasser = 1;
}

void WasserBeitragVerlassen(SHaftpflichtWerte& w)
{
    // The box must be derived first because the next test reads it: 35 keeps both counts and the
    // inspection date, 0 resets them.
    w.wasser = w.wasserBeitrag > 0.0 ? 1 : 0;
    if (!w.wasser)
        WasserLeeren(w);
    Recalculate(w);
}

} // namespace haftpflicht
