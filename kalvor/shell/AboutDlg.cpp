#include "kalvor/shell/AboutDlg.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

namespace {
// The box's usual size; a larger picture widens it.
constexpr int kWidth = 300;
constexpr int kHeight = 200;
}  // namespace

CAboutDlg::CAboutDlg(QWidget* parent, const QPixmap& picture)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
    , m_picture(new QLabel(this))
{
    setObjectName("AboutDlg");
    setWindowTitle(QStringLiteral("Info über Kalvor"));
    m_picture->setObjectName("picture");
    m_picture->move(1, 1);
    SetPicture(picture);
}

void CAboutDlg::SetPicture(const QPixmap& picture)
{
    m_picture->setPixmap(picture);
    m_picture->resize(picture.isNull() ? QSize(0, 0) : picture.size());
    setFixedSize(qMax(kWidth, picture.width() + 2), qMax(kHeight, picture.height() + 2));
}

void CAboutDlg::mouseReleaseEvent(QMouseEvent* event)
{
    // The picture label passes its clicks on to the box, so this covers its whole surface.
    if (event->button() == Qt::LeftButton)
        accept();
    else
        QDialog::mouseReleaseEvent(event);
}

void CAboutDlg::paintEvent(QPaintEvent* event)
{
    QDialog::paintEvent(event);
    // The thin frame of a popup: a frameless window has none of its own.
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::Dark));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}
