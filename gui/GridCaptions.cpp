/*
 * Pads the UTF-8 captions and hands them to the grid as one string joined by '|'.
 */
#include "gui/GridCaptions.h"

#include "gui/FlexGrid.h"

#include <QString>
#include <QStringList>

void SetGridCaptions(CFlexGrid* grid, std::initializer_list<GridCaption> captions)
{
    QStringList texts;
    // A caption longer than its width stays whole.
    for (const GridCaption& caption : captions)
        texts.append(QString::fromUtf8(caption.first).leftJustified(caption.second, QLatin1Char(' ')));
    grid->SetFormatString(CString(texts.join(QLatin1Char('|')).toStdString()));
    grid->SetRows(1);
}
