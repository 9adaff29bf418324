/*
 * Draws the group actions' icons in code instead of loading image files. Each public function
 * passes drawnIcon a lambda that paints on a 16-unit grid, and drawnIcon runs that lambda once for
 * each of the three pixel sizes it builds into one QIcon.
 */
#include "groupwork/gui/GroupIcons.h"

#include <QPainter>
#include <QPixmap>

namespace {

template <typename Draw>
QIcon drawnIcon(Draw draw)
{
    QIcon icon;
    for (int size : {16, 24, 32}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        // The scale maps the 16-unit design grid onto the pixmap, so at 24 px one unit is 1.5 px
        // and the same drawing fits each size.
        painter.scale(size / 16.0, size / 16.0);
        draw(painter);
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

void sheet(QPainter& p, const QRectF& r)
{
    p.setPen(QPen(QColor(60, 60, 60), 0.8));
    p.setBrush(Qt::white);
    p.drawRect(r);
}

} // namespace

QIcon groupSummaryIcon()
{
    return drawnIcon([](QPainter& p) {
        sheet(p, QRectF(1.5, 2.5, 13, 11));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(110, 150, 210));
        p.drawRect(QRectF(2, 3, 12, 2.5));
        p.setPen(QPen(QColor(120, 120, 120), 0.6));
        for (double y : {8.0, 10.5})
            p.drawLine(QPointF(2, y), QPointF(14, y));
        for (double x : {6.0, 10.0})
            p.drawLine(QPointF(x, 5.5), QPointF(x, 13));
    });
}

QIcon groupConclusionsIcon()
{
    return drawnIcon([](QPainter& p) {
        // The three sheets overlap and are drawn back to front, so the last, lowest and leftmost
        // one lies on top and carries the text lines.
        sheet(p, QRectF(5.5, 1.5, 9, 11));
        sheet(p, QRectF(3.5, 2.5, 9, 11));
        sheet(p, QRectF(1.5, 3.5, 9, 11));
        p.setPen(QPen(QColor(0, 0, 128), 0.8));
        for (double y : {6.5, 8.5, 10.5, 12.5})
            p.drawLine(QPointF(3, y), QPointF(9, y));
    });
}
