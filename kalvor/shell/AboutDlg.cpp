#include "kalvor/shell/AboutDlg.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace {
// The box's usual size; a larger picture widens it.
constexpr int kWidth = 300;
constexpr int kHeight = 200;
}  // namespace

CAboutDlg::CAboutDlg(QWidget* parent, const QPixmap& picture)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
    , m_picture(new QLabel(this))
    , m_info(new QWidget(this))
{
    setObjectName("AboutDlg");
    setWindowTitle(QStringLiteral("Info über Kalvor"));
    m_picture->setObjectName("picture");
    m_picture->move(1, 1);

    // Without the resource file's picture the box still says what it is about.
    m_info->setObjectName("info");
    auto* name = new QLabel(QStringLiteral("Kalvor"), m_info);
    name->setObjectName("programName");
    QFont nameFont = name->font();
    nameFont.setBold(true);
    nameFont.setPointSizeF(nameFont.pointSizeF() * 1.5);
    name->setFont(nameFont);
    auto* version = new QLabel(QStringLiteral("Version %1").arg(QLatin1String(kKalvorVersion)), m_info);
    version->setObjectName("version");
    auto* text = new QLabel(QStringLiteral("Das Büroprogramm für Versicherungsmakler:\nKunden, Adressen, Verträge "
                                           "und Schriftverkehr."),
                            m_info);
    text->setObjectName("text");
    text->setWordWrap(true);
    auto* layout = new QVBoxLayout(m_info);
    layout->setContentsMargins(16, 16, 16, 16);
    for (QLabel* label : {name, version, text}) {
        label->setAlignment(Qt::AlignHCenter);
        layout->addWidget(label);
    }
    layout->addStretch();
    SetPicture(picture);
}

void CAboutDlg::SetPicture(const QPixmap& picture)
{
    m_picture->setPixmap(picture);
    m_picture->resize(picture.isNull() ? QSize(0, 0) : picture.size());
    setFixedSize(qMax(kWidth, picture.width() + 2), qMax(kHeight, picture.height() + 2));
    m_info->setGeometry(rect().adjusted(1, 1, -1, -1));
    m_info->setVisible(picture.isNull());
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
