#pragma once
// CChildFrame: the frame of a customer window in the main window's MDI area. It has a caption with
// system menu, close and minimise buttons, no maximise button and no sizing border: the window is
// 590 x 700 pixels until the customer view shrinks it to its form (setFixedSize). Where the main
// window places it is the MDI area's choice. Its icon is the application's (the start sets that).
#include <QMdiSubWindow>

class CChildFrame : public QMdiSubWindow {
    Q_OBJECT
public:
    explicit CChildFrame(QWidget* parent = nullptr);

protected:
    // For frames of the same style and another size.
    CChildFrame(const QSize& size, QWidget* parent);
};
