#include "kalvor/personal/LifeSubDialogs.h"

#include "kalvor/shell/Placeholders.h"

#include <QString>

// Both windows are still to come: say so and change nothing.
ELifeSubDialogResult RunZusatzVersicherungen(SLifeSubDialogRequest&)
{
    CPlaceholderDlg notice(QString(), nullptr);
    notice.DoModal();
    return ELifeSubDialogResult::Cancelled;
}

void RunPortfolio(const SLifeSubDialogRequest&)
{
    CPlaceholderDlg notice(QString(), nullptr);
    notice.DoModal();
}
