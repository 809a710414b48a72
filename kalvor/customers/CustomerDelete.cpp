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

void KundeAnderswoGeloescht(QWidget* parent, int kdId)
{
    CKalvorDoc* document = FindOpenCustomer(kdId);
    if (document && document->IsKundeGone())
        return;
    // Marked before the box: its event loop may let another page of the window try to save.
    if (document)
        document->SetKundeGone();
    Ask(parent, "kundeGeloeschtBox", QMessageBox::Warning,
        QStringLiteral("Dieser Kunde wurde inzwischen an einem anderen Arbeitsplatz gel\u00F6scht."), QMessageBox::Ok);
    if (document)
        document->CloseAsDeleted();
}
