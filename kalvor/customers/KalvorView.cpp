#include "kalvor/customers/KalvorView.h"

#include "gui/QtText.h"
#include "kalvor/customers/KalvorDoc.h"
#include "kalvor/customers/KundenTabCtrl.h"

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

void CKalvorView::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    m_tabCtrl->RepositionPage();
}
