#pragma once
// CAboutDlg: the About box: a borderless popup with a thin frame that shows the program's picture at its
// top left corner. The picture comes from an optional resource file beside the program; without one the
// box stays blank. A click anywhere on it closes it as with OK; Escape closes it too.
//
// Object names: "picture" (the label that holds it).
#include <QDialog>
#include <QPixmap>

class QLabel;

class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    explicit CAboutDlg(QWidget* parent = nullptr, const QPixmap& picture = QPixmap());

    // A null pixmap removes the picture. The box grows to a picture larger than its usual size.
    void SetPicture(const QPixmap& picture);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* m_picture;
};
