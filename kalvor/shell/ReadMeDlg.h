#pragma once
// CReadMeDlg: the content of the ReadMe window, a child without caption. It shows "ReadMe.rtf" of the
// installation folder read-only in a text control of a fixed size at the top left; a file that cannot
// be opened leaves the control empty without a message. Its end (the window closed, or the program
// ending with it open) sets Common\FirstStart to 0 and writes the settings, so that the window opens by
// itself no more.
#include <QWidget>

class QTextEdit;

class CReadMeDlg : public QWidget {
    Q_OBJECT
public:
    explicit CReadMeDlg(QWidget* parent = nullptr);
    ~CReadMeDlg() override;

    QTextEdit* TextControl() const { return m_text; }

private:
    QTextEdit* m_text;
};
