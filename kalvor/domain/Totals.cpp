/*
 * Rounds and adds amounts in whole cents; the list overload only wraps its terms in a span, so
 * both forms share one loop.
 */
#include "kalvor/domain/Totals.h"

#include "kalvor/domain/Premium.h"

double CentAmount(double amount)
{
    return Round2(amount);
}

double CentTotal(std::span<const double> amounts)
{
    CCentSum sum;
    for (double amount : amounts)
        sum.Add(amount);
    return sum.Value();
}

double CentTotal(std::initializer_list<double> amounts)
{
    return CentTotal(std::span<const double>(amounts.begin(), amounts.size()));
}

void SVertragssummen::AddVertrag(double brutto, const std::string& zahlungsart)
{
    // An unknown payment kind adds 0.
    beitraege.Add(Jahresbeitrag(brutto, zahlungsart));
}
