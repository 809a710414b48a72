/*
 * Forwards the premiums of each dialog to CentTotal, as a list or a span, so that no total here is
 * added up in plain doubles. The functions hold no state, and the caller decides which amounts
 * count.
 */
#include "kalvor/domain/LineTotals.h"

#include "kalvor/domain/Totals.h"

double UnfallPersonSumme(std::span<const double> praemien)
{
    return CentTotal(praemien);
}

double UnfallGesamtPraemie(std::span<const double> personenSummen)
{
    return CentTotal(personenSummen);
}

double KrankenGesamtbeitrag(std::span<const double> beitraegeA, std::span<const double> beitraegeB)
{
    // Both inner totals are already whole cents, so rounding them again in the outer call changes
    // nothing.
    return CentTotal({CentTotal(beitraegeA), CentTotal(beitraegeB)});
}

double ZusatzGesamtbeitrag(double uzvBeitrag, double risikoBeitrag, double buzBeitrag)
{
    return CentTotal({uzvBeitrag, risikoBeitrag, buzBeitrag});
}

double LebenGesamtbeitrag(double zusatzBeitrag, double tarifBeitrag)
{
    return CentTotal({zusatzBeitrag, tarifBeitrag});
}

double HaftpflichtGesamtbeitrag(std::span<const double> praemien)
{
    return CentTotal(praemien);
}

double KfzGesamtbeitrag(double beitrag1, double beitrag2, double beitrag3, double beitrag4)
{
    return CentTotal({beitrag1, beitrag2, beitrag3, beitrag4});
}
