#include "kalvor/domain/Premium.h"

#include "platform/TextFormat.h"

double Jahresbeitrag(double brutto, const std::string& zahlungsart)
{
    const struct {
        const char* art;
        int payments;
    } kinds[] = {{"1/1", 1}, {"1/2", 2}, {"1/4", 4}, {"1/12", 12}};
    for (const auto& kind : kinds)
        if (zahlungsart == kind.art)
            return Round2(brutto * kind.payments);
    return 0.0;
}
