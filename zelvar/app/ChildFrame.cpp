/*
 * Ties one document to its view in a subwindow that owns the document and frees it on close.
 */
#include "zelvar/app/ChildFrame.h"

#include "gui/QtText.h"
#include "zelvar/app/ZelvarDoc.h"
#include "zelvar/app/ZelvarView.h"

CChildFrame::CChildFrame(std::unique_ptr<CZelvarDoc> doc, QWidget* parent)
    : QMdiSubWindow(parent), m_doc(std::move(doc))
{
    setObjectName(QStringLiteral("benutzerFenster"));
    setAttribute(Qt::WA_DeleteOnClose);
    setMinimumSize(kMinWidth, kMinHeight);
    m_view = new CZelvarView(m_doc.get(), this);
    setWidget(m_view);
    m_doc->SetFrame(this);
    m_view->OnInitialUpdate();
    setWindowTitle(ToQ(m_doc->GetDisplayName()));
    resize(std::max(kMinWidth, sizeHint().width()), std::max(kMinHeight, sizeHint().height()));
}

// Qt would delete the child view only in the base destructor, after m_doc is already gone, so it
// goes here by hand.
CChildFrame::~CChildFrame()
{
    // The pages go before the document they show.
    delete m_view;
    m_view = nullptr;
}
