/*
 * Draws the small marks for list rows and cells in code, each call painting a new pixmap. The two
 * green check marks share one helper and differ only in their ground colour.
 */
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

QPixmap DuePicture()
{
    QPixmap picture(13, 13);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(160, 120, 0), 1.0));
    painter.setBrush(QColor(255, 255, 255));
    // Half a pixel in, the one-pixel outline is centred on 0.5 and 12.5 and so covers 0 to 13, the
    // full picture, uncut.
    painter.drawEllipse(QRectF(0.5, 0.5, 12.0, 12.0));
    painter.setPen(QPen(QColor(192, 0, 0), 2.0, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(6.5, 3.0), QPointF(6.5, 7.5));
    // The two-pixel round pen makes this a dot from 9 to 11; the stroke above ends at 8.5 with its
    // cap.
    painter.drawPoint(QPointF(6.5, 10.0));
    return picture;
}

namespace {

QPixmap GreenCheckMark(const QColor& ground)
{
    QPixmap picture(13, 10);
    picture.fill(ground);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0, 128, 0), 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const QPointF tick[] = {{2.0, 5.0}, {5.0, 8.0}, {11.0, 2.0}};
    painter.drawPolyline(tick, 3);
    return picture;
}

} // namespace

QPixmap CheckMarkPicture()
{
    return GreenCheckMark(QColor(255, 255, 255));
}

QPixmap CreatorCheckMarkPicture()
{
    return GreenCheckMark(QColor(192, 192, 192));
}
