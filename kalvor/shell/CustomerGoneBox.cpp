/*
 * Shows the warning and emits the application event only after Ask has returned, so no window
 * closes behind the open box.
 */
#include "kalvor/shell/CustomerGoneBox.h"

#include "gui/DialogParts.h"
#include "kalvor/shell/AppEvents.h"

#include <QMessageBox>
#include <QString>

void TellCustomerGone(QWidget* parent, int kdId)
{
    Ask(parent, "kundeGeloeschtBox", QMessageBox::Warning,
        QStringLiteral("Dieser Kunde wurde inzwischen an einem anderen Arbeitsplatz gel\u00F6scht."), QMessageBox::Ok);
    emit AppEvents().KundeAnderswoGeloescht(kdId);
}
