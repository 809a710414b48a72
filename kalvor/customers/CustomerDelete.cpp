#include "kalvor/customers/CustomerDelete.h"

#include "kalvor/customers/KalvorDoc.h"
#include "kalvor/customers/KalvorView.h"
#include "kalvor/shell/DocumentFrame.h"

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
