/*
 * Holds the texts of two choice lists and the rules that keep a residential-building row
 * consistent while it is edited. A rule is a plain function on SWohngebaeude: it expects the
 * clicked box or the left field already taken into the struct, changes the dependent values there
 * and touches no control. Rules that change a premium finish with RecalcPraemie, so the total in
 * gesamtPraemie follows at once.
 */
#include "kalvor/contracts/WohngebaeudeWerte.h"

#include "platform/TextFormat.h"

const char* const kWohngebaeudeGruende[4] = {" ", "Kündigung des Versicherer", "Kündigung des Versicherungsnehmers",
                                             "Vereinbarung"};
// The blank first entry stands for no choice. A count larger than the number of texts would leave
// null pointers at the end, so the two change together.
const char* const kWohngebaeudeHaustypen[6] = {" ",
                                               "Einfamilienhaus",
                                               "Einfamilienhaus mit Einliegerwohnung",
                                               "Mehrfamilienhaus",
                                               "Nebengebäude zu Wohnzwecken",
                                               "Zweifamilienhaus"};

// The null status means that there is no date at all, unlike the 1 January 1900 of
// ClickVorVersNein, which is a real date.
COleDateTime SWohngebaeude::NoDate()
{
    COleDateTime none;
    none.SetStatus(COleDateTime::null);
    return none;
}

// The parts are joined without spaces and empty ones keep their comma: "Weg 1", "D", "" and "Ort"
// give "Weg 1,D,,Ort".
std::string GrundstueckText(const std::string& strasse, const std::string& land, const std::string& plz,
                            const std::string& ort)
{
    return strasse + "," + land + "," + plz + "," + ort;
}

namespace wohngebaeude {

// Area and premium per square metre are not added, since zwischenBeitrag already contains them.
// Rounding happens once, on the sum: 400.00 basic, 12.50 garage and 60.00 extended give 472.50.
void RecalcPraemie(SWohngebaeude& w)
{
    double sum = w.ableitungBeitrag;
    sum += w.zwischenBeitrag;
    sum += w.zuleitungBeitrag;
    sum += w.poolBeitrag;
    sum += w.garageBeitrag;
    sum += w.erweiterterBeitrag;
    sum += w.elementarBeitrag;
    w.gesamtPraemie = Round2(sum);
}

// 85.3 square metres at 1.17 make 99.801, stored as 99.80; the total is then built from the
// rounded amount.
void CalcZwischenBeitrag(SWohngebaeude& w)
{
    w.zwischenBeitrag = Round2(w.hausqm * w.grundBeitrag);
    w.gebaeude = 1;
    RecalcPraemie(w);
}

void ClickVorVersJa(SWohngebaeude& w)
{
    w.vorVersJa = 1;
    w.vorVersNein = 0;
}

// Details of a previous insurance make no sense after a "Nein", so they are dropped; a later "Ja"
// does not bring them back.
void ClickVorVersNein(SWohngebaeude& w)
{
    w.vorVersJa = 0;
    w.vorVersNein = 1;
    w.vorAblauf = COleDateTime(1900, 1, 1, 0, 0, 0);
    w.vorGefahr.clear();
    w.vorGesell.clear();
    w.vorVersNr.clear();
    w.vorGrund.clear();
}

void ClickVorAblehnungJa(SWohngebaeude& w)
{
    w.vorAblehnungJa = 1;
    w.vorAblehnungNein = 0;
}

void ClickVorAblehnungNein(SWohngebaeude& w)
{
    w.vorAblehnungJa = 0;
    w.vorAblehnungNein = 1;
    w.vorAblehnung.clear();
}

void ClickVorSchadenJa(SWohngebaeude& w)
{
    w.vorSchadenJa = 1;
    w.vorSchadenNein = 0;
}

void ClickVorSchadenNein(SWohngebaeude& w)
{
    w.vorSchadenJa = 0;
    w.vorSchadenNein = 1;
    w.vorAnzahl = "0";
    w.vorEuro = 0.0;
}

void ClickMitSB(SWohngebaeude& w)
{
    w.mitSB = 1;
    w.ohneSB = 0;
}

void ClickOhneSB(SWohngebaeude& w)
{
    w.mitSB = 0;
    w.ohneSB = 1;
}

void ClickKomfort(SWohngebaeude& w)
{
    w.komfort = 1;
    w.luxus = 0;
}

void ClickLuxus(SWohngebaeude& w)
{
    w.luxus = 1;
    w.komfort = 0;
}

// Setting the box changes nothing else; clearing it empties the building data and its inclusions.
// The extended premium is not cleared, so a total of 460.00 with 60.00 from the add-on falls to
// 60.00.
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
    w.gebaeude = 1;
    RecalcPraemie(w);
}

void ClickGarage(SWohngebaeude& w)
{
    if (w.garage == 0) {
        w.garageAnz = "0";
        w.garageBeitrag = 0.0;
    }
    RecalcPraemie(w);
}

void LeaveGarageBeitrag(SWohngebaeude& w)
{
    w.garage = w.garageBeitrag > 0.0 ? 1 : 0;
    RecalcPraemie(w);
}

namespace {

// A premium's box clicked: cleared, the premium goes and the total follows; set, it waits for a premium.
void ClickInclusion(int box, double& premium, SWohngebaeude& w)
{
    if (box != 0)
        return;
    premium = 0.0;
    RecalcPraemie(w);
}

// Leaving a pipe or hazard premium: a premium includes the risk in the building cover.
void LeaveBuildingInclusion(int& box, double premium, SWohngebaeude& w)
{
    if (premium > 0.0) {
        w.gebaeude = 1;
        box = 1;
    } else {
        box = 0;
    }
    RecalcPraemie(w);
}

} // namespace

// The premium is passed as a reference into w itself, so the recalculation in the helper already
// sees the 0.
void ClickPool(SWohngebaeude& w)
{
    ClickInclusion(w.pool, w.poolBeitrag, w);
}

// Pool and garage set only their own box; the pipe and hazard premiums below also mark the
// building as insured.
void LeavePoolBeitrag(SWohngebaeude& w)
{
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

// This premium has no box of its own. At 0 it leaves gebaeude alone, because other entries may
// have set it.
void LeaveErweiterterBeitrag(SWohngebaeude& w)
{
    if (w.erweiterterBeitrag > 0.0)
        w.gebaeude = 1;
    RecalcPraemie(w);
}

} // namespace wohngebaeude
