#include "kalvor/shell/FirstStartFrame.h"

#include "kalvor/shell/ReadMeDlg.h"

#include <QCloseEvent>
#include <QMdiArea>

CFirstStartFrame::CFirstStartFrame(QWidget* parent) : CChildFrame(QSize(600, 700), parent), m_dialog(new CReadMeDlg)
{
    // The frame keeps the dialog over its whole client area and destroys it with itself.
    setWidget(m_dialog);
}

void CFirstStartFrame::closeEvent(QCloseEvent* event)
{
    m_dialog->EndFirstStart(this);
    CChildFrame::closeEvent(event);
}

CFirstStartFrame* OpenReadMeWindow(QMdiArea* area)
{
    auto* frame = new CFirstStartFrame;
    frame->setWindowTitle(QStringLiteral("ReadMe"));
    area->addSubWindow(frame);
    frame->move(0, 0);
    frame->show();
    area->setActiveSubWindow(frame);
    frame->setFocus();
    return frame;
}
