#pragma once
// CFirstStartFrame: the ReadMe window, an MDI child of the customer frame's style, 600 x 700 pixels at
// the top left corner of the main window's client area, with CReadMeDlg filling it. The main window
// opens it at the first start and by its ReadMe command; the user may close it, which deletes it (a
// QPointer tells the main window that it is gone).
#include "kalvor/shell/ChildFrame.h"

class CReadMeDlg;
class QMdiArea;

class CFirstStartFrame : public CChildFrame {
    Q_OBJECT
public:
    explicit CFirstStartFrame(QWidget* parent = nullptr);

    CReadMeDlg* Dialog() const { return m_dialog; }

protected:
    // Ends the first start while the window still stands, so that a failed write can be told.
    void closeEvent(QCloseEvent* event) override;

private:
    CReadMeDlg* m_dialog;
};

// Makes the ReadMe window in the area with the caption "ReadMe", shows it at the top left corner and
// gives it the focus.
CFirstStartFrame* OpenReadMeWindow(QMdiArea* area);
