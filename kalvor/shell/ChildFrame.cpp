#include "kalvor/shell/ChildFrame.h"

CChildFrame::CChildFrame(QWidget* parent) : CChildFrame(QSize(590, 700), parent) {}

CChildFrame::CChildFrame(const QSize& size, QWidget* parent) : QMdiSubWindow(parent)
{
    // Without the maximise hint the title bar has no maximise button and a double click on it does
    // not maximise; the fixed size takes the sizing border and the menu's "Size" entry.
    setWindowFlags(Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(size);
}
