#include "gui/MarkPicture.h"

#include <QPainter>
#include <QPen>

QPixmap MarkPicture()
{
    QPixmap picture(12, 11);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0, 0, 128), 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const QPointF tick[] = {{1.5, 5.5}, {4.5, 8.5}, {10.5, 1.5}};
    painter.drawPolyline(tick, 3);
    return picture;
}
