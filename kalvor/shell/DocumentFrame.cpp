#include "kalvor/shell/DocumentFrame.h"

#include <QMdiSubWindow>

CDocument::CDocument(QObject* parent)
    : QObject(parent)
{
}

void CDocument::SetFrame(QMdiSubWindow* frame)
{
    m_frame = frame;
    if (!frame)
        return;
    frame->setAttribute(Qt::WA_DeleteOnClose);
    // The user closed the window: the document goes with it. The window is being destroyed when this
    // runs (its own destructor has already finished): nothing may use it as a window any more, so the
    // document forgets it first.
    connect(frame, &QObject::destroyed, this, [this] {
        m_frame = nullptr;
        if (!m_bClosed)
            OnCloseDocument();
    });
}

void CDocument::OnCloseDocument()
{
    if (m_bClosed)
        return;
    m_bClosed = true;
    if (m_frame)
        m_frame->close();
    deleteLater();
}

void IDocumentFrame::OpenAndCloseDocument(const CString& path)
{
    if (CDocument* document = OpenDocument(path))
        document->OnCloseDocument();
}
