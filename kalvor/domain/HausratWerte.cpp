#include "kalvor/domain/HausratWerte.h"

#include "kalvor/domain/Totals.h"
#include "platform/Amount.h"

#include <charconv>
#include <climits>

namespace {

// A rate field: its check box follows whether the field holds a text.
void FollowText(int& box, const std::string& text)
{
    box = text.empty() ? 0 : 1;
}

// The whole number a rate's text stands for, as the field stores it: a whole number typed with or
// without grouping points ("1.000" is 1000), else the number the text begins with, after blanks and with
// an optional sign ("5abc" gives 5); a text that begins with no digit, or a number beyond int, gives 0.
int RateNumber(const std::string& text)
{
    long long whole = 0;
    if (ReadWholeNumber(text, &whole) == EAmountRead::Ok)
        return whole >= INT_MIN && whole <= INT_MAX ? static_cast<int>(whole) : 0;
    std::size_t pos = text.find_first_not_of(" \t\n\v\f\r");
    if (pos == std::string::npos)
        return 0;
    const bool minus = text[pos] == '-';
    if (minus || text[pos] == '+')
        ++pos;
    if (pos == text.size() || text[pos] < '0' || text[pos] > '9')
        return 0;
    // from_chars reads a minus (so that the smallest int stays in range) but no plus.
    int number = 0;
    const std::from_chars_result read =
        std::from_chars(text.data() + pos - (minus ? 1 : 0), text.data() + text.size(), number);
    return read.ec == std::errc() ? number : 0;
}

} // namespace

COleDateTime KeinAblauf()
{
    return COleDateTime(1900, 1, 1, 0, 0, 0);
}

void RecalcPraemie(SHausratWerte& w)
{
    w.gesamtPraemie = CentTotal({w.mobiliarBeitrag, w.kunstGlasBeitrag, w.hausratBeitrag, w.glasBeitrag, w.elementar});
}

void RecalcBeitragssatz(SHausratWerte& w)
{
    long sum = 0;
    for (const std::string* rate : {&w.tarifSatz, &w.wertSatz, &w.fahrradSatz, &w.seniorSatz, &w.schlossSatz,
                                    &w.uverzichtSatz})
        sum += RateNumber(*rate);
    if (sum > 0)
        w.gesamtSatz = std::to_string(sum);
}

void ApplyHausratEreignis(SHausratWerte& w, EHausratEreignis e)
{
    using E = EHausratEreignis;
    switch (e) {
    case E::VorVersJa:
        w.vorVersJa = 1;
        w.vorVersNein = 0;
        return;
    case E::VorVersNein:
        w.vorVersJa = 0;
        w.vorVersNein = 1;
        w.vorAblauf = KeinAblauf();
        w.vorGefahr.clear();
        w.vorGesell.clear();
        w.vorVersNr.clear();
        w.vorGrund.clear();
        return;
    case E::VorAblehnungJa:
        w.vorAblehnungJa = 1;
        w.vorAblehnungNein = 0;
        return;
    case E::VorAblehnungNein:
        w.vorAblehnungJa = 0;
        w.vorAblehnungNein = 1;
        w.vorVonWem.clear();
        return;
    case E::VorSchadenJa:
        w.vorSchadenJa = 1;
        w.vorSchadenNein = 0;
        return;
    case E::VorEuroVerlassen:
        if (w.vorEuro > 0.0) {
            w.vorSchadenJa = 1;
            w.vorSchadenNein = 0;
        }
        return;
    case E::VorSchadenNein:
        w.vorSchadenJa = 0;
        w.vorSchadenNein = 1;
        w.vorAnzahl = "0";
        w.vorEuro = 0.0;
        return;

    case E::Tarif1Klick:
    case E::Tarif2Klick:
    case E::Tarif3Klick: {
        int* zones[] = {&w.tarif1, &w.tarif2, &w.tarif3};
        const int clicked = e == E::Tarif1Klick ? 0 : e == E::Tarif2Klick ? 1 : 2;
        for (int zone = 0; zone < 3; ++zone)
            if (zone != clicked)
                *zones[zone] = 0;
        // The zones share one base rate: without a zone it has no meaning.
        if (!*zones[clicked])
            w.tarifSatz.clear();
        break;
    }
    case E::SatzVerlassen:
        break;
    case E::WertsachenKlick:
        if (!w.wertsachen) {
            w.wertMax.clear();
            w.wertSatz.clear();
        }
        break;
    case E::WertSatzVerlassen:
        FollowText(w.wertsachen, w.wertSatz);
        if (!w.wertsachen)
            w.wertMax.clear();
        break;
    case E::FahrradKlick:
        if (!w.fahrrad) {
            w.fahrradMax.clear();
            w.fahrradSatz.clear();
        }
        break;
    case E::FahrradSatzVerlassen:
        FollowText(w.fahrrad, w.fahrradSatz);
        break;
    case E::SeniorKlick:
        if (!w.seniorNachl)
            w.seniorSatz.clear();
        break;
    case E::SeniorSatzVerlassen:
        FollowText(w.seniorNachl, w.seniorSatz);
        break;
    case E::SchlossKlick:
        if (!w.schloss)
            w.schlossSatz.clear();
        break;
    case E::SchlossSatzVerlassen:
        FollowText(w.schloss, w.schlossSatz);
        break;
    case E::UverzichtKlick:
        if (!w.uverzicht) {
            w.uverzichtSatz.clear();
            w.uverzichtqm = 0.0;
        }
        break;
    case E::UverzichtSatzVerlassen:
        FollowText(w.uverzicht, w.uverzichtSatz);
        if (!w.uverzicht)
            w.uverzichtqm = 0.0;
        break;

    case E::HausratBeitragVerlassen:
        RecalcPraemie(w);
        return;
    case E::GlasKlick:
        if (!w.glas)
            w.glasBeitrag = 0.0;
        RecalcPraemie(w);
        return;
    case E::GlasBeitragVerlassen:
        // Leaving the field ticks the cover whatever it holds: a cover may be agreed before its premium.
        w.glas = 1;
        RecalcPraemie(w);
        return;
    case E::MobiliarKlick:
        if (!w.mobiliar) {
            w.mobiliarqm = 0.0;
            w.mobiliarBeitrag = 0.0;
        }
        RecalcPraemie(w);
        return;
    case E::MobiliarBeitragVerlassen:
        w.mobiliar = w.mobiliarBeitrag > 0.0 ? 1 : 0;
        if (!w.mobiliar)
            w.mobiliarqm = 0.0;
        RecalcPraemie(w);
        return;
    case E::MobiliarqmVerlassen:
        w.mobiliar = w.mobiliarqm > 0.0 || w.mobiliarBeitrag > 0.0 ? 1 : 0;
        return;
    case E::KunstGlasKlick:
        if (!w.kunstGlas) {
            w.kunstGlasEuro = 0.0;
            w.kunstGlasBeitrag = 0.0;
        }
        RecalcPraemie(w);
        return;
    case E::KunstGlasBeitragVerlassen:
        w.kunstGlas = w.kunstGlasBeitrag > 0.0 ? 1 : 0;
        if (!w.kunstGlas)
            w.kunstGlasEuro = 0.0;
        RecalcPraemie(w);
        return;
    case E::KunstGlasEuroVerlassen:
        w.kunstGlas = w.kunstGlasEuro > 0.0 || w.kunstGlasBeitrag > 0.0 ? 1 : 0;
        return;
    }
    // The rate events end here.
    RecalcBeitragssatz(w);
}
