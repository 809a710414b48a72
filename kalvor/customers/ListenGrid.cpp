/*
 * Lets a list fill its grid in steps: it checks each read with ReadSucceeded, collects its rows,
 * then passes their count to WriteRows, which calls back once per row.
 */
#include "kalvor/customers/ListenGrid.h"

#include "gui/FlexGrid.h"
#include "gui/QtText.h"
#include "kalvor/shell/TableErrorBox.h"

#include "dblib/SQLResultCodes.h"

namespace customers {

QString PadCaption(const char* caption, int width)
{
    // leftJustified does not cut: a caption longer than width keeps its full length.
    return QString::fromUtf8(caption).leftJustified(width, QLatin1Char(' '));
}

bool ReadSucceeded(QWidget* parent, short code, const std::string& failedView)
{
    if (Succeeded(code))
        return true;
    ShowReadError(parent, ToQ(failedView));
    return false;
}

void WriteRows(CFlexGrid* grid, std::size_t count, long noticeCol, const char* notice,
               const std::function<void(long, std::size_t)>& writeRow)
{
    // Cutting back to the header first keeps old cell texts out of the new list.
    grid->SetRows(1);
    if (count == 0) {
        grid->SetRows(2);
        grid->SetTextMatrix(1, noticeCol, CString(notice));
        return;
    }
    grid->SetRows(static_cast<long>(count) + 1);
    for (std::size_t i = 0; i < count; ++i)
        writeRow(static_cast<long>(i) + 1, i);
}

} // namespace customers
