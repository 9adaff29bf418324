/*
 * Paints a 16 by 16 padlock at run time onto a transparent pixmap: a grey arc shackle with two
 * short legs, an amber rounded body, and a dark keyhole made of a circle above a slot.
 */
#include "ui/LockPicture.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

QIcon lockPicture()
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // Shackle.
    painter.setPen(QPen(QColor(90, 90, 90), 2));
    painter.setBrush(Qt::NoBrush);
    // Arc angles are in sixteenths of a degree: 0 to 180*16 draws the upper half.
    painter.drawArc(QRectF(4, 1.5, 8, 9), 0, 180 * 16);
    painter.drawLine(QPointF(4, 6), QPointF(4, 8));
    painter.drawLine(QPointF(12, 6), QPointF(12, 8));
    // Body with a key hole.
    painter.setPen(QPen(QColor(120, 85, 10), 1));
    painter.setBrush(QColor(230, 180, 40));
    painter.drawRoundedRect(QRectF(2.5, 7.5, 11, 8), 1.5, 1.5);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(70, 50, 10));
    painter.drawEllipse(QPointF(8, 10.5), 1.3, 1.3);
    painter.drawRect(QRectF(7.5, 11, 1, 2.5));
    // Painting is ended before the pixmap is turned into the icon.
    painter.end();
    return QIcon(pixmap);
}
