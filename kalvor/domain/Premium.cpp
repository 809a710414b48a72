/*
 * Converts premiums between one payment and a year, works out gross premiums and makes up
 * provisional policy numbers. ZahlungenImJahr supplies the factor for the conversions, and
 * LinienbeitragswegOf decides whether the two functions around a detail dialog convert the
 * premium, pass it through or ignore it. Nothing is kept between calls: the caller holds the
 * running count and the previous premium.
 */
#include "kalvor/domain/Premium.h"

#include "platform/Amount.h"
#include "platform/TextFormat.h"

#include <algorithm>
#include <cmath>

int ZahlungenImJahr(const std::string& zahlungsart)
{
    const struct {
        const char* art;
        int payments;
    } kinds[] = {{"1/1", 1}, {"1/2", 2}, {"1/4", 4}, {"1/12", 12}};
    for (const auto& kind : kinds)
        if (zahlungsart == kind.art)
            return kind.payments;
    return 0;
}

double Jahresbeitrag(double brutto, const std::string& zahlungsart)
{
    return Round2(brutto * ZahlungenImJahr(zahlungsart));
}

SLinienbeitragsweg LinienbeitragswegOf(int lineCode)
{
    constexpr int kHausrat = 2, kRechtsschutz = 4, kSchutzbrief = 6, kLeben = 7;
    switch (lineCode) {
    case kHausrat:
        return {.hin = true, .zurueck = true, .jaehrlich = true};
    case kRechtsschutz:
    case kSchutzbrief:
        return {};
    case kLeben:
        return {.hin = false, .zurueck = true};
    default:
        return {.hin = true, .zurueck = true};
    }
}

double LinienbeitragFuerDetails(int lineCode, double nettoJeZahlung, const std::string& zahlungsart)
{
    const SLinienbeitragsweg weg = LinienbeitragswegOf(lineCode);
    if (!weg.hin)
        return 0.0;
    long long cents = 0;
    const int payments = ZahlungenImJahr(zahlungsart);
    // An unknown kind gives 0 payments and must leave here, or the product below would turn the
    // premium into 0. With 25.02 and "1/4" the cents are 2502 and the result is 100.08.
    if (!weg.jaehrlich || payments <= 1 || !AmountToCents(nettoJeZahlung, &cents))
        return nettoJeZahlung;
    return static_cast<double>(cents * payments) / 100.0;
}

double NettobeitragNachDetails(int lineCode, double bisher, double linienbeitrag, const std::string& zahlungsart)
{
    const SLinienbeitragsweg weg = LinienbeitragswegOf(lineCode);
    long long cents = 0;
    if (!weg.zurueck || !AmountToCents(linienbeitrag, &cents))
        return bisher;
    // The minimum of 1 keeps an unknown kind from dividing by zero and matches the way in, which
    // hands such a premium over unchanged.
    const int payments = weg.jaehrlich ? std::max(ZahlungenImJahr(zahlungsart), 1) : 1;
    // Divided in cents: an annual premium whose share is half a cent (100,06 in four payments) rounds up
    // as every amount does, which dividing the amount itself would miss by a hair.
    return std::floor(static_cast<double>(cents) / payments + 0.5) / 100.0;
}

double Bruttobeitrag(const SBeitragsangaben& a)
{
    // The order of the operations is the office's: a reordered formula differs in the last cent.
    double beitrag = a.netto;
    // The check for an empty entry must come before its first character is read; an entry starting
    // with a blank counts as no surcharge.
    const int percent = !a.zuschlag.empty() && a.zuschlag[0] >= '0' && a.zuschlag[0] <= '9' ? a.zuschlag[0] - '0' : 0;
    if (percent > 0)
        beitrag = percent * a.netto * 0.01 + beitrag;
    if (a.nachlass1 != 0)
        beitrag = beitrag - beitrag * a.nachlass1 * 0.01;
    if (a.nachlass2 != 0)
        beitrag = beitrag - beitrag * a.nachlass2 * 0.01;
    if (a.steuer != 0)
        beitrag = beitrag + beitrag * a.steuer * 0.01;
    // Net 100 with "5 %", discounts of 10 and 10 and tax 19 runs through 105, 94.5, 85.05 and
    // 101.2095 to 101.21.
    return Round2(beitrag);
}

std::string VorlaeufigeVertragsnummer(const std::string& kundennr, int zaehler)
{
    return "#" + kundennr + "#" + std::to_string(zaehler);
}

SUmnummerierung UmnummerierungNachEinfuegen(const std::string& nummer, const std::string& vorlaeufig,
                                            const std::string& kundennr, int zaehler, int vtId)
{
    SUmnummerierung result;
    // The count grows even when the user's own number is kept. Count 3 and key 12 give 15, so
    // "#4711#3" becomes "#4711#15".
    result.zaehler = zaehler + vtId;
    result.neu = nummer == vorlaeufig;
    result.nummer = result.neu ? VorlaeufigeVertragsnummer(kundennr, result.zaehler) : nummer;
    return result;
}
