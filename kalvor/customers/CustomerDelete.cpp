#include "kalvor/customers/CustomerDelete.h"

#include "kalvor/customers/KalvorDoc.h"
#include "kalvor/customers/KalvorView.h"
#include "kalvor/shell/DocumentFrame.h"

#include "gui/DialogParts.h"
#include "kalvor/data/KundenService.h"
#include "kalvor/data/PersadrService.h"

#include <QPointer>
#include <QString>

#include <vector>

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

namespace {

// The customer window that parent stands in, when it is one of customer kdId's; else his open window. A
// window still opening is not yet among the frame's open documents.
CKalvorDoc* CustomerWindowOf(QWidget* parent, int kdId)
{
    for (QWidget* widget = parent; widget; widget = widget->parentWidget())
        if (auto* view = qobject_cast<CKalvorView*>(widget))
            if (CKalvorDoc* document = view->GetDocument(); document && document->m_nKdId == kdId)
                return document;
    return FindOpenCustomer(kdId);
}

} // namespace

void KundeAnderswoGeloescht(QWidget* parent, int kdId)
{
    CKalvorDoc* document = CustomerWindowOf(parent, kdId);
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

void FollowOpenCustomers(QWidget* parent)
{
    IDocumentFrame* frame = GetDocumentFrame();
    if (!frame)
        return;
    // A box below may let windows go: each is looked at only while it is still open.
    std::vector<QPointer<CKalvorDoc>> open;
    for (CDocument* document : frame->OpenDocuments())
        if (auto* customer = qobject_cast<CKalvorDoc*>(document); customer && customer->m_nKdId > 0)
            open.emplace_back(customer);
    for (const QPointer<CKalvorDoc>& customer : open) {
        if (!customer || !customer->IsOpen() || customer->IsKundeGone())
            continue;
        const int kdId = customer->m_nKdId;
        SKundeLinks links;
        bool found = false;
        if (CKundenService().LoadLinks(kdId, &links, &found) != kResultOk)
            continue;
        if (!found) {
            KundeAnderswoGeloescht(parent, kdId);
            continue;
        }
        SPerson person;
        if (links.pid > 0 && CPersadrService().Load(links.pid, person, &found) == kResultOk && found)
            customer->FollowNames(CString(person.vorname), CString(person.nachname));
    }
}
