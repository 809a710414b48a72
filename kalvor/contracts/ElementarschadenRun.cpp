#include "kalvor/contracts/ElementarschadenRun.h"

#include "kalvor/shell/Placeholders.h"

#include <QString>

EElementarschadenResult RunElementarschaden(SElementarschadenRequest&)
{
    // The add-on's window is still to come: say so and change nothing.
    CPlaceholderDlg notice(QString(), nullptr);
    notice.DoModal();
    return EElementarschadenResult::Cancelled;
}
