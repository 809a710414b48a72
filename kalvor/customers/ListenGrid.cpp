#include "kalvor/customers/ListenGrid.h"

#include "gui/FlexGrid.h"
#include "gui/QtText.h"
#include "kalvor/data/AppDatabase.h"
#include "kalvor/shell/TableErrorBox.h"

namespace customers {

QString PadCaption(const char* caption, int width)
{
    return QString::fromUtf8(caption).leftJustified(width, QLatin1Char(' '));
}

CString ColumnText(CResultset& result, const char* column)
{
    return CString(theDatabase.GetString(&result, column, ""));
}

bool ReadView(QWidget* parent, const CString& view, const char* columns, const char* order,
              const std::function<void(CResultset&)>& eachRow)
{
    CResultset rows;
    const short code = theDatabase.Select(view, columns, "", order, &rows);
    if (code != kResultOk && code != kResultInfo) {
        ShowReadError(parent, ToQ(view));
        return false;
    }
    while (theDatabase.MoveNext(&rows))
        eachRow(rows);
    return true;
}

void WriteRows(CFlexGrid* grid, std::size_t count, long noticeCol, const char* notice,
               const std::function<void(long, std::size_t)>& writeRow)
{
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
