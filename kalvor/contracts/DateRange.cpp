/*
 * Builds a range of days that ends today and checks a changed date against it while a dialog takes
 * its fields.
 */
#include "kalvor/contracts/DateRange.h"

#include "gui/DataExchange.h"
#include "gui/DateField.h"
#include "gui/QtText.h"
#include "platform/TextFormat.h"

namespace {

COleDateTime Day(const COleDateTime& date)
{
    return COleDateTime(date.GetYear(), date.GetMonth(), date.GetDay(), 0, 0, 0);
}

} // namespace

SDateRange UpToToday(int year, int month, int day)
{
    return {COleDateTime(year, month, day, 0, 0, 0), Day(COleDateTime::GetCurrentTime())};
}

void CheckDateRange(CDataExchange& dx, CDateField* field, const COleDateTime& date, const COleDateTime& shown,
                    const SDateRange& range)
{
    if (!dx.Saving() || !dx.Active() || date.GetStatus() != COleDateTime::valid || date == shown)
        return;
    // Both ends are cut to midnight as well, so a date on the last day passes whatever its time:
    // 14:30 on that day still counts as inside.
    const COleDateTime day = Day(date);
    if (day < Day(range.first) || day > Day(range.last))
        dx.Fail(field, QStringLiteral("Bitte geben Sie ein Datum vom %1 bis zum %2 ein.")
                           .arg(ToQ(DateToStr(range.first)), ToQ(DateToStr(range.last))));
}
