/*
 * Applies the residential-building dialog's clicks and field leaves to an SWohngebaeude that the
 * caller owns and the rules change in place. The rules for single boxes read the state the click
 * left, while the pair rules set both boxes themselves; leaving an inclusion's premium derives its
 * box from the amount. Where premiums change, RecalcPraemie has to run last, because it reads the
 * stored premiums and overwrites gesamtPraemie.
 */
#include "kalvor/domain/WohngebaeudeWerte.h"

#include "kalvor/domain/Totals.h"
#include "platform/TextFormat.h"

// Const arrays are local to their source file by default; the extern declarations in the included
// header make these two visible to others.
const char* const kWohngebaeudeGruende[4] = {" ", "Kündigung des Versicherer", "Kündigung des Versicherungsnehmers",
                                             "Vereinbarung"};
const char* const kWohngebaeudeHaustypen[6] = {" ",
                                               "Einfamilienhaus",
                                               "Einfamilienhaus mit Einliegerwohnung",
                                               "Mehrfamilienhaus",
                                               "Nebengebäude zu Wohnzwecken",
                                               "Zweifamilienhaus"};

std::string GrundstueckText(const std::string& strasse, const std::string& land, const std::string& plz,
                            const std::string& ort)
{
    return strasse + "," + land + "," + plz + "," + ort;
}

namespace wohngebaeude {

namespace {

// One box of a pair that excludes each other is clicked: it is set, its partner cleared.
void Pick(int& clicked, int& partner)
{
    // Clicking a box that is already ticked leaves it ticked, so a click cannot empty the pair.
    clicked = 1;
    partner = 0;
}

// A premium's box clicked: cleared, the premium goes and the total follows; set, it waits for a premium.
void ClickInclusion(int box, double& premium, SWohngebaeude& w)
{
    // A newly ticked box has no effect on the total until its premium field is left.
    if (box != 0)
        return;
    premium = 0.0;
    RecalcPraemie(w);
}

// Leaving a pipe or hazard premium: a premium includes the risk in the building cover.
void LeaveBuildingInclusion(int& box, double premium, SWohngebaeude& w)
{
    // A premium of 0 clears only the box: gebaeude keeps its value, since other parts may still be
    // covered.
    if (premium > 0.0) {
        w.gebaeude = 1;
        box = 1;
    } else {
        box = 0;
    }
    RecalcPraemie(w);
}

} // namespace

void RecalcPraemie(SWohngebaeude& w)
{
    w.gesamtPraemie = CentTotal({w.ableitungBeitrag, w.zwischenBeitrag, w.zuleitungBeitrag, w.poolBeitrag,
                                 w.garageBeitrag, w.erweiterterBeitrag, w.elementarBeitrag});
}

void CalcZwischenBeitrag(SWohngebaeude& w)
{
    // An area of 120.5 at 1.25 gives 150.625, stored as 150.63. It must be stored before
    // RecalcPraemie reads it.
    w.zwischenBeitrag = Round2(w.hausqm * w.grundBeitrag);
    w.gebaeude = 1;
    RecalcPraemie(w);
}

void ClickVorVersJa(SWohngebaeude& w) { Pick(w.vorVersJa, w.vorVersNein); }

void ClickVorVersNein(SWohngebaeude& w)
{
    Pick(w.vorVersNein, w.vorVersJa);
    // This is a real date, not the null date that stands for none entered.
    w.vorAblauf = COleDateTime(1900, 1, 1, 0, 0, 0);
    w.vorGefahr.clear();
    w.vorGesell.clear();
    w.vorVersNr.clear();
    w.vorGrund.clear();
}

void ClickVorAblehnungJa(SWohngebaeude& w) { Pick(w.vorAblehnungJa, w.vorAblehnungNein); }

void ClickVorAblehnungNein(SWohngebaeude& w)
{
    Pick(w.vorAblehnungNein, w.vorAblehnungJa);
    w.vorAblehnung.clear();
}

void ClickVorSchadenJa(SWohngebaeude& w) { Pick(w.vorSchadenJa, w.vorSchadenNein); }

void ClickVorSchadenNein(SWohngebaeude& w)
{
    Pick(w.vorSchadenNein, w.vorSchadenJa);
    w.vorAnzahl = "0";
    w.vorEuro = 0.0;
}

void ClickMitSB(SWohngebaeude& w) { Pick(w.mitSB, w.ohneSB); }
void ClickOhneSB(SWohngebaeude& w) { Pick(w.ohneSB, w.mitSB); }
void ClickKomfort(SWohngebaeude& w) { Pick(w.komfort, w.luxus); }
void ClickLuxus(SWohngebaeude& w) { Pick(w.luxus, w.komfort); }

void ClickGebaeude(SWohngebaeude& w)
{
    if (w.gebaeude != 0)
        return;
    w.baujahr.clear();
    w.leitungswasserzone.clear();
    w.sturmzone.clear();
    w.bauart.clear();
    w.haustyp.clear();
    w.hausqm = w.grundBeitrag = w.zwischenBeitrag = 0.0;
    // erweiterterBeitrag is left out on purpose of this reset, so with an extended premium of 20
    // the total below becomes 20, not 0.
    w.garageBeitrag = w.poolBeitrag = w.zuleitungBeitrag = w.ableitungBeitrag = w.elementarBeitrag = 0.0;
    w.mitSB = w.ohneSB = w.luxus = w.komfort = 0;
    w.garage = w.pool = w.zuleitung = w.ableitung = w.elementar = 0;
    RecalcPraemie(w);
}

void TouchGebaeude(SWohngebaeude& w)
{
    w.gebaeude = 1;
}

void LeaveZwischenBeitrag(SWohngebaeude& w)
{
    // The typed premium stands, unlike in CalcZwischenBeitrag, which replaces it with area times
    // rate. Even a premium of 0 sets the cover here.
    w.gebaeude = 1;
    RecalcPraemie(w);
}

void ClickGarage(SWohngebaeude& w)
{
    if (w.garage == 0) {
        w.garageAnz = "0";
        w.garageBeitrag = 0.0;
    }
    // Runs for a ticked box too, unlike ClickInclusion, which then returns early.
    RecalcPraemie(w);
}

void LeaveGarageBeitrag(SWohngebaeude& w)
{
    w.garage = w.garageBeitrag > 0.0 ? 1 : 0;
    RecalcPraemie(w);
}

void ClickPool(SWohngebaeude& w)
{
    ClickInclusion(w.pool, w.poolBeitrag, w);
}

void LeavePoolBeitrag(SWohngebaeude& w)
{
    // Pool and garage premiums set only their own box; the pipe and hazard premiums also switch on
    // gebaeude.
    w.pool = w.poolBeitrag > 0.0 ? 1 : 0;
    RecalcPraemie(w);
}

void ClickZuleitung(SWohngebaeude& w)
{
    ClickInclusion(w.zuleitung, w.zuleitungBeitrag, w);
}

void LeaveZuleitungBeitrag(SWohngebaeude& w)
{
    LeaveBuildingInclusion(w.zuleitung, w.zuleitungBeitrag, w);
}

void ClickAbleitung(SWohngebaeude& w)
{
    ClickInclusion(w.ableitung, w.ableitungBeitrag, w);
}

void LeaveAbleitungBeitrag(SWohngebaeude& w)
{
    LeaveBuildingInclusion(w.ableitung, w.ableitungBeitrag, w);
}

void ClickElementar(SWohngebaeude& w)
{
    ClickInclusion(w.elementar, w.elementarBeitrag, w);
}

void LeaveElementarBeitrag(SWohngebaeude& w)
{
    LeaveBuildingInclusion(w.elementar, w.elementarBeitrag, w);
}

void LeaveErweiterterBeitrag(SWohngebaeude& w)
{
    if (w.erweiterterBeitrag > 0.0)
        w.gebaeude = 1;
    // Needed at 0 as well, because the total may still contain the earlier premium.
    RecalcPraemie(w);
}

} // namespace wohngebaeude
