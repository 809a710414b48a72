#include "kalvor/domain/Provision.h"

#include "kalvor/domain/Totals.h"

#include <climits>

namespace {

// Products store "halbjährlich" as code 6, and their rows keep it; it pays twice a year, not six times.
// The other codes between none and "einmalig" are the payments a year.
double ZahlungenProJahr(double multiplikator)
{
    if (multiplikator == 6.0)
        return 2.0;
    if (multiplikator > 0.0 && multiplikator < 999.0)
        return multiplikator;
    return 1.0;
}

bool GleicheCent(double a, double b)
{
    return CentAmount(a) == CentAmount(b);
}

} // namespace

int LaufzeitZahl(const std::string& laufzeit)
{
    std::size_t i = 0;
    while (i < laufzeit.size() && (laufzeit[i] == ' ' || (laufzeit[i] >= '\t' && laufzeit[i] <= '\r')))
        ++i;
    bool negativ = false;
    if (i < laufzeit.size() && (laufzeit[i] == '+' || laufzeit[i] == '-'))
        negativ = laufzeit[i++] == '-';
    // Counted up to one past the limit, so that a long run of digits ends at the limit instead of wrapping.
    long long betrag = 0;
    for (; i < laufzeit.size() && laufzeit[i] >= '0' && laufzeit[i] <= '9'; ++i)
        if (betrag <= INT_MAX)
            betrag = betrag * 10 + (laufzeit[i] - '0');
    if (negativ)
        return betrag > INT_MAX ? INT_MIN : static_cast<int>(-betrag);
    return betrag > INT_MAX ? INT_MAX : static_cast<int>(betrag);
}

SProvisionsbetraege BerechneProvision(const SProvisionsangaben& a)
{
    SProvisionsbetraege result;
    // Without the product's row there is no rate, divisor or reserve to reckon with; amounts made up from
    // defaults would be stored as if they were earned.
    if (!a.produktGefunden)
        return result;

    const double wert = a.dividend == 0.0 ? 1.0 : a.dividend;
    double betrag = a.basis * ZahlungenProJahr(a.multiplikator);
    if (a.einheit.empty() || a.einheit == "absolut Betrag")
        betrag = betrag / wert;
    else if (a.einheit == "Prozent")
        betrag = betrag * wert * 0.01;
    else if (a.einheit == "Promille")
        betrag = betrag * wert * 0.001;

    const int jahre = LaufzeitZahl(a.laufzeit);
    const double p = jahre >= 1 ? jahre * betrag : betrag;
    // Written the other way round the test would let a NaN through to the conversion.
    if (!(p > static_cast<double>(INT_MIN) - 1.0 && p < static_cast<double>(INT_MAX) + 1.0)) {
        result.status = EProvisionsstatus::PunkteZuGross;
        return result;
    }
    result.punkte = static_cast<int>(p);

    const double w1 = a.eigeneStufe && a.eigenerWert > 0.0 ? a.eigenerWert : 1.0;
    const double w2 = a.eigeneStufe && a.zweiterWert > 0.0 ? a.zweiterWert : 1.0;
    double provision = p * w1;
    if (a.differenz)
        provision = provision - p * w2;

    result.status = EProvisionsstatus::Berechnet;
    result.brutto = CentAmount(provision);
    result.reserve = CentAmount(result.brutto * a.stornoReserve * 0.01);
    result.netto = CentTotal({result.brutto, -result.reserve});
    result.offen = OffenerBetrag(result.brutto, a.auszahlung);
    return result;
}

double OffenerBetrag(double brutto, double bezahlt)
{
    return CentTotal({brutto, -bezahlt});
}

SAuszahlungsstand BucheAuszahlung(double brutto, double bisher, double eingabe)
{
    if (GleicheCent(eingabe, bisher))
        return {false, false, CentAmount(bisher), OffenerBetrag(brutto, bisher)};
    if (CentAmount(eingabe) < 0.0)
        return {true, false, CentAmount(bisher), OffenerBetrag(brutto, bisher)};
    if (CentAmount(eingabe) == 0.0)
        return {false, true, 0.0, OffenerBetrag(brutto, 0.0)};
    const double bezahlt = CentTotal({bisher, eingabe});
    return {false, false, bezahlt, OffenerBetrag(brutto, bezahlt)};
}
