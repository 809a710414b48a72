#pragma once
// CReadMeDlg: the content of the ReadMe window, a child without caption. It shows "ReadMe.rtf" of the
// installation folder read-only in a text control of a fixed size at the top left; a file that cannot
// be opened leaves the control empty without a message. Its end (the window closed, or the program
// ending with it open) sets Common\FirstStart to 0 and writes the settings, so that the window opens by
// itself no more; a write that fails is told when the window is closed.
#include <QWidget>

class QTextEdit;

class CReadMeDlg : public QWidget {
    Q_OBJECT
public:
    explicit CReadMeDlg(QWidget* parent = nullptr);
    ~CReadMeDlg() override;

    QTextEdit* TextControl() const { return m_text; }

    // Ends the first start, once: the mark set and written, a failed write told in a box over parent (none
    // without parent). The destructor does it without a box when nobody did before.
    void EndFirstStart(QWidget* parent);

private:
    QTextEdit* m_text;
    bool m_bEnded = false;
};
