/*
 * Refuses a valid date outside the given limits while a dialog takes its fields.
 */
#include "kalvor/contracts/DatumBereich.h"

#include "gui/DataExchange.h"
#include "gui/DateField.h"
#include "gui/QtText.h"
#include "platform/TextFormat.h"

void DDV_DatumBereich(CDataExchange& dx, CDateField* field, const COleDateTime& value, const COleDateTime& from,
                      const COleDateTime& to)
{
    if (!dx.Saving() || !dx.Active() || value.GetStatus() != COleDateTime::valid)
        return;
    // Both limits are themselves accepted, and the time of day takes part in the comparison.
    if (value < from || value > to)
        dx.Fail(field, QStringLiteral("Bitte geben Sie ein Datum zwischen dem %1 und dem %2 ein.")
                           .arg(ToQ(DateToStr(from)), ToQ(DateToStr(to))));
}
