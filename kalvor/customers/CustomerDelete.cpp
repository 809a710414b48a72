#include "kalvor/customers/CustomerDelete.h"

#include "kalvor/customers/KalvorDoc.h"
#include "kalvor/customers/KalvorView.h"
#include "kalvor/shell/DocumentFrame.h"

#include "gui/DialogParts.h"

#include <QString>

CKalvorDoc* FindOpenCustomer(int kdId)
{
    IDocumentFrame* frame = GetDocumentFrame();
    if (!frame || kdId < 1)
        return nullptr;
    for (CDocument* document : frame->OpenDocuments())
        if (auto* customer = qobject_cast<CKalvorDoc*>(document); customer && customer->m_nKdId == kdId)
            return customer;
    return nullptr;
}

void ShowKundeAnderswoGeloescht(QWidget* parent, const QString& whatNow)
{
    Ask(parent, "kundeGeloeschtBox", QMessageBox::Warning,
        QStringLiteral("Dieser Kunde wurde inzwischen an einem anderen Arbeitsplatz gel\u00F6scht. ") + whatNow,
        QMessageBox::Ok);
}
