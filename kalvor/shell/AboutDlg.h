#pragma once
// CAboutDlg: the About box: a borderless popup with a thin frame that shows the program's picture at its
// top left corner. The picture comes from an optional resource file beside the program; without one the
// box shows the program's name, its version and its text instead. A click anywhere on it closes it as
// with OK; Escape closes it too.
//
// Object names: "picture" (the label that holds it), "info" (the name, version and text without picture).
#include <QDialog>
#include <QPixmap>

class QLabel;

// The program's version as the About box shows it, the one Setup records in the settings (Common\Version).
inline constexpr const char* kKalvorVersion = "1.00";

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
    QWidget* m_info;
};
