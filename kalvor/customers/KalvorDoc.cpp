#include "kalvor/customers/KalvorDoc.h"

#include "gui/QtText.h"
#include "gui/WindowClose.h"
#include "kalvor/customers/CustomerKey.h"
#include "kalvor/customers/KalvorView.h"
#include "kalvor/customers/KundenTabCtrl.h"
#include "kalvor/shell/AppEvents.h"
#include "kalvor/shell/ChildFrame.h"

#include "platform/TextFormat.h"

#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>

namespace {
constexpr const char* kExtension = ".psn";
}

CKalvorDoc::CKalvorDoc(QObject* parent) : CDocument(parent)
{
    // A dialog of this customer told its user that he was deleted elsewhere: the window goes with no box
    // of its own, and none of its pages asks for anything or saves.
    connect(&AppEvents(), &CAppEvents::KundeAnderswoGeloescht, this, [this](int kdId) {
        if (m_nKdId > 0 && kdId == m_nKdId && IsOpen())
            CloseAsDeleted();
    });
}

bool CKalvorDoc::OnNewDocument()
{
    SetTitle("Neuer Kunde");
    return true;
}

bool CKalvorDoc::OnOpenDocument(const CString& path)
{
    const CustomerKey key = ParseCustomerKey(path);
    m_strKdId = key.kdIdText;
    m_nKdId = key.kdId;
    m_strVorname = key.vorname;
    m_strNachname = key.nachname;
    m_nAgId = key.agId;
    m_nAnId = key.anId;
    m_nPid = key.pid;
    SetTitle(CustomerKeyTitle(key));
    return true;
}

void CKalvorDoc::SetTitle(const CString& title)
{
    m_strTitle = title;
    if (QMdiSubWindow* frame = GetFrame())
        frame->setWindowTitle(ToQ(title));
}

void CKalvorDoc::FollowNames(const CString& vorname, const CString& nachname)
{
    if (vorname == m_strVorname && nachname == m_strNachname)
        return;
    m_strVorname = vorname;
    m_strNachname = nachname;
    SetTitle(nachname + ", " + vorname);
}

void CKalvorDoc::OnKundeAngelegt(int kdId, int pid, const CString& vorname, const CString& nachname)
{
    m_nKdId = kdId;
    m_strKdId = IntToStr(kdId);
    m_nPid = pid;
    m_strVorname = vorname;
    m_strNachname = nachname;
    // A new customer has neither employer nor relatives row yet: 0, as his row holds.
    SetPathName(
        CustomerDocumentPath(kdId, vorname, nachname, m_nAgId > 0 ? m_nAgId : 0, m_nAnId > 0 ? m_nAnId : 0, pid));
    SetTitle(nachname + ", " + vorname);
}

bool CKalvorDoc::PagesAgreeToClose()
{
    if (m_bPagesAgreed)
        return true;
    // A window that is already being torn down (the program ends) is asked nothing: no message box may
    // open while its widgets go.
    CKundenTabCtrl* tabs = GetFrame() && m_view ? m_view->GetTabCtrl() : nullptr;
    if (tabs && m_bKundeGone) {
        tabs->DiscardPages();
    } else if (tabs) {
        if (CKundendatenPage* page = tabs->GetKundendatenPage()) {
            const bool wasNew = page->GetRowState() == kRowStateNew;
            if (!page->SaveOnClose())
                return false;
            if (wasNew && page->GetRowState() == kRowStateExisting)
                OnKundeAngelegt(page->m_nKdId, page->m_nPid, page->GetVorname(), page->GetNachname());
        }
        if (CArbeitgeberPage* page = tabs->GetArbeitgeberPage()) {
            if (!page->CheckArbeitgeberEingabe())
                return false;
            page->SaveArbeitgeber();
        }
        // The page shown goes now, while everything it may still need exists: a page that saves as its
        // window goes does so here and not while the window is torn down. A save above that found the
        // customer deleted leaves nothing more to save.
        if (m_bKundeGone)
            tabs->DiscardPages();
        else
            tabs->CloseCurrentPage();
    }
    m_bPagesAgreed = true;
    emit AppEvents().KundeGeschlossen(m_strVorname, m_strNachname, m_strKdId);
    return true;
}

void CKalvorDoc::OnCloseDocument()
{
    if (!IsOpen() || !PagesAgreeToClose())
        return;
    CDocument::OnCloseDocument();
}

void CKalvorDoc::CloseAsDeleted()
{
    m_bKundeGone = true;
    // Not while a dialog of the window runs: those end first, and the pages and the frame go once their
    // callers have returned. A close under way (the user's close button) needs no second one; nothing
    // happens once the document is gone.
    CloseAfterItsDialogs(GetFrame(), this, [this] {
        if (IsOpen())
            OnCloseDocument();
    });
}

bool CKalvorDoc::eventFilter(QObject* watched, QEvent* event)
{
    // The close button of the window: the pages may keep it open.
    if (event->type() == QEvent::Close && watched == GetFrame() && IsOpen() && !PagesAgreeToClose()) {
        event->ignore();
        return true;
    }
    return CDocument::eventFilter(watched, event);
}

void BringCustomerWindowToFront(CKalvorDoc* document)
{
    QMdiSubWindow* frame = document->GetFrame();
    if (!frame)
        return;
    if (frame->isMinimized())
        frame->showNormal();
    // The area activates a new window only while the main window is the active one; just after the
    // login or a click into the customer list that is not so, and the window stayed behind the one the
    // keys went to.
    if (QWidget* top = frame->window(); top != frame && !top->isActiveWindow())
        top->activateWindow();
    if (QMdiArea* area = frame->mdiArea())
        area->setActiveSubWindow(frame);
    frame->raise();
    if (CKalvorView* view = document->GetView())
        view->FocusFirstField();
}

CString CustomerDocumentPath(int kdId, const CString& vorname, const CString& nachname, int agId, int anId, int pid)
{
    return BuildCustomerKey(kdId, vorname, nachname, agId, anId, pid) + kExtension;
}

CKalvorDoc* OpenCustomerDocument(const CString& path, QMdiArea* area)
{
    auto* document = new CKalvorDoc;
    if (path.IsEmpty())
        document->OnNewDocument();
    else
        document->OnOpenDocument(path);
    document->SetPathName(path);

    auto* frame = new CChildFrame;
    auto* view = new CKalvorView(document, frame);
    frame->setWidget(view);
    area->addSubWindow(frame);
    document->SetFrame(frame);
    document->SetView(view);
    frame->installEventFilter(document);
    view->OnInitialUpdate();
    frame->show();
    BringCustomerWindowToFront(document);
    return document;
}

DocumentTemplate CustomerDocumentTemplate()
{
    return DocumentTemplate{QStringLiteral("Kunde"), QStringLiteral("Kalvor Datei (*.psn)"), ToQ(kExtension),
                            [](const CString& path, QMdiArea* area) -> CDocument* {
                                return OpenCustomerDocument(path, area);
                            }};
}

void RegisterCustomerDocuments(IDocumentFrame& frame)
{
    frame.RegisterDocumentTemplate(CustomerDocumentTemplate());
}
