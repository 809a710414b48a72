#include "kalvor/customers/KalvorView.h"

#include "gui/QtText.h"
#include "kalvor/customers/KalvorDoc.h"
#include "kalvor/customers/KundenTabCtrl.h"
#include "kalvor/shell/KundenPage.h"

#include <QMdiSubWindow>
#include <QVBoxLayout>

CKalvorView::CKalvorView(CKalvorDoc* document, QWidget* parent)
    : QWidget(parent)
    , m_document(document)
    , m_tabCtrl(new CKundenTabCtrl(this))
{
    setObjectName("KalvorView");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->addWidget(m_tabCtrl);
    m_tabCtrl->onKundeAngelegt = [this] {
        if (!m_document)
            return;
        const CKundendatenPage* page = m_tabCtrl->GetKundendatenPage();
        m_document->OnKundeAngelegt(m_tabCtrl->GetKdId(), m_tabCtrl->GetPid(), page ? page->GetVorname() : CString(),
                                    page ? page->GetNachname() : CString());
    };
}

void CKalvorView::OnInitialUpdate()
{
    m_tabCtrl->InsertTabs();
    m_tabCtrl->SetPid(m_document->m_nPid);
    m_tabCtrl->SetKdId(m_document->m_nKdId);
    m_tabCtrl->SetAgId(m_document->m_nAgId);
    m_tabCtrl->SetAnId(m_document->m_nAnId);
    m_tabCtrl->RepositionPage();
    setWindowTitle(ToQ(m_document->m_strTitle));
    m_document->SetTitle(m_document->m_strTitle);

    // The frame takes the form's size. It shrinks where the form needs less; it also grows where the
    // desktop's font needs more than the frame's size was made for, so that no tab and no field is cut off.
    if (auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget())) {
        const QSize fitted = frame->sizeHint();
        if (fitted.isValid())
            frame->setFixedSize(fitted);
    }
}

void CKalvorView::FocusFirstField()
{
    CKundenPage* page = m_tabCtrl->CurrentPage();
    QWidget* form = page ? page->GetWindow() : nullptr;
    if (!form)
        return;
    // The page may have chosen a group of fields (the person's frame): its first field that takes
    // the focus gets it.
    QWidget* chosen = form->focusWidget();
    if (!chosen || !form->isAncestorOf(chosen))
        chosen = form;
    const auto takesFocus = [form](QWidget* widget) {
        return widget->isVisibleTo(form) && widget->isEnabled() && (widget->focusPolicy() & Qt::TabFocus);
    };
    QWidget* field = chosen != form && takesFocus(chosen) ? chosen : nullptr;
    for (QWidget* next = chosen->nextInFocusChain(); !field && next && next != chosen; next = next->nextInFocusChain())
        if (chosen->isAncestorOf(next) && takesFocus(next))
            field = next;
    if (field)
        field->setFocus(Qt::OtherFocusReason);
}

void CKalvorView::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    m_tabCtrl->RepositionPage();
}
