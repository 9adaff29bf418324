/*
 * Draws the program's pictures in code rather than loading image files. Each picture is a function
 * that paints on a 16 by 16 unit grid. drawerOf picks the function for a TActionIcon, and render
 * scales a painter so that one function fills a square pixmap of any size. actionIcon bundles
 * renders at three sizes into one QIcon, emblemImage reuses the start-test picture at the size
 * asked for, and focusMarkerImage paints its triangle directly at 16 pixels. The shared helpers
 * for a person, a corner badge and a cylinder keep several pictures alike.
 */
#include "ui/ActionIcons.h"

#include <QPainter>
#include <QPainterPath>

namespace {

// Every picture is drawn on a 16-unit grid and scaled.
using Drawer = void (*)(QPainter&);

const QColor Outline(60, 60, 60);

// Draws a figure 10 units wide and 12 high whose top centre is at. A 5-unit head circle sits on
// top of a body closed by a curve rising from the bottom corners to shoulder height at at.y + 5.5.
// Its outline is the fill colour darkened.
void person(QPainter& p, QPointF at, const QColor& colour)
{
    p.setPen(QPen(colour.darker(150), 0.8));
    p.setBrush(colour);
    p.drawEllipse(QRectF(at.x() - 2.5, at.y(), 5, 5));
    QPainterPath body;
    body.moveTo(at.x() - 5, at.y() + 12);
    body.cubicTo(at.x() - 5, at.y() + 5.5, at.x() + 5, at.y() + 5.5, at.x() + 5, at.y() + 12);
    body.closeSubpath();
    p.drawPath(body);
}

// Fills the bottom-right square from 9 to 16 with a round badge and always draws a white
// horizontal bar. When plus is true a vertical bar is added, so false gives a minus sign.
void badge(QPainter& p, const QColor& colour, bool plus)
{
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawEllipse(QRectF(9, 9, 7, 7));
    p.setPen(QPen(Qt::white, 1.4));
    p.drawLine(QPointF(10.6, 12.5), QPointF(14.4, 12.5));
    if (plus)
        p.drawLine(QPointF(12.5, 10.6), QPointF(12.5, 14.4));
}

void cylinder(QPainter& p)
{
    p.setPen(QPen(QColor(40, 70, 120), 0.8));
    p.setBrush(QColor(110, 150, 210));
    p.drawRect(QRectF(2, 3.5, 10, 9));
    p.drawEllipse(QRectF(2, 10, 10, 4));
    p.setBrush(QColor(170, 200, 240));
    p.drawEllipse(QRectF(2, 1.5, 10, 4));
}

void drawNewDB(QPainter& p)
{
    cylinder(p);
    badge(p, QColor(40, 150, 60), true);
}

void drawOpenDB(QPainter& p)
{
    p.setPen(QPen(QColor(150, 110, 20), 0.8));
    p.setBrush(QColor(240, 200, 90));
    p.drawRect(QRectF(1, 4, 13, 10));
    p.setBrush(QColor(250, 225, 130));
    QPolygonF flap({QPointF(3, 7), QPointF(15.5, 7), QPointF(13, 14), QPointF(1, 14)});
    p.drawPolygon(flap);
}

void drawNewUser(QPainter& p)
{
    person(p, QPointF(6.5, 1.5), QColor(90, 140, 210));
    badge(p, QColor(40, 150, 60), true);
}

void drawEditUser(QPainter& p)
{
    person(p, QPointF(6, 1.5), QColor(90, 140, 210));
    p.setPen(QPen(QColor(120, 70, 20), 0.8));
    p.setBrush(QColor(240, 180, 60));
    QPolygonF pencil({QPointF(15, 8), QPointF(16, 9), QPointF(10, 15), QPointF(8.5, 15.5), QPointF(9, 14)});
    p.drawPolygon(pencil);
}

void drawDelUser(QPainter& p)
{
    person(p, QPointF(6, 1.5), QColor(90, 140, 210));
    p.setPen(QPen(QColor(200, 30, 30), 2.0, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(10, 9), QPointF(15, 14));
    p.drawLine(QPointF(15, 9), QPointF(10, 14));
}

void drawFindUser(QPainter& p)
{
    p.setPen(QPen(Outline, 1.6));
    p.setBrush(QColor(200, 230, 255));
    p.drawEllipse(QRectF(1.5, 1.5, 9, 9));
    p.setPen(QPen(QColor(120, 80, 40), 2.6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(10, 10), QPointF(14.5, 14.5));
}

void drawStartTest(QPainter& p)
{
    p.setPen(QPen(QColor(20, 20, 20), 0.8));
    p.setBrush(QColor(20, 20, 20));
    p.drawRoundedRect(QRectF(0.5, 1.5, 15, 13), 1.5, 1.5);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawRect(QRectF(3, 5, 5, 5));
    p.setBrush(QColor(60, 200, 80));
    p.drawPolygon(QPolygonF({QPointF(9.5, 4.5), QPointF(14.5, 8), QPointF(9.5, 11.5)}));
}

void drawResultTest(QPainter& p)
{
    p.setPen(QPen(Outline, 0.8));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(1, 1, 14, 14));
    p.setPen(Qt::NoPen);
    const QColor bars[] = {QColor(70, 130, 210), QColor(210, 70, 70), QColor(70, 170, 90)};
    const double heights[] = {6, 10, 4};
    // The bars share a baseline at 13.5 and rise by their heights. Their left edges are at 3, 6.7
    // and 10.4, so bar 1 spans y 3.5 to 13.5.
    for (int i = 0; i < 3; ++i) {
        p.setBrush(bars[i]);
        p.drawRect(QRectF(3 + i * 3.7, 13.5 - heights[i], 2.8, heights[i]));
    }
}

void drawOptions(QPainter& p)
{
    p.setPen(QPen(Outline, 1.0));
    for (int i = 0; i < 3; ++i) {
        const double y = 3.5 + i * 4.5;
        p.drawLine(QPointF(1.5, y), QPointF(14.5, y));
    }
    p.setBrush(QColor(230, 160, 50));
    const double knobs[] = {10, 5, 8.5};
    // Each knob is a 3.6 by 4 block centred on its slider line. The knobs sit at x 10, 5 and 8.5
    // on the lines at y 3.5, 8 and 12.5.
    for (int i = 0; i < 3; ++i)
        p.drawRect(QRectF(knobs[i] - 1.8, 3.5 + i * 4.5 - 2, 3.6, 4));
}

void drawGroups(QPainter& p)
{
    person(p, QPointF(10.5, 2.5), QColor(150, 170, 200));
    person(p, QPointF(5.5, 3.5), QColor(90, 140, 210));
}

void drawHelp(QPainter& p)
{
    p.setPen(QPen(QColor(30, 70, 150), 0.8));
    p.setBrush(QColor(60, 120, 220));
    p.drawEllipse(QRectF(0.5, 0.5, 15, 15));
    QFont font = p.font();
    font.setBold(true);
    // The pixel size is in grid units. The painter's scale enlarges the text along with the
    // circle, so a 32-pixel render uses a 24-pixel font.
    font.setPixelSize(12);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRectF(0, 0, 16, 16), Qt::AlignCenter, QStringLiteral("?"));
}

void drawInternet(QPainter& p)
{
    p.setPen(QPen(QColor(30, 100, 60), 0.9));
    p.setBrush(QColor(120, 190, 230));
    p.drawEllipse(QRectF(1, 1, 14, 14));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(5, 1, 6, 14));
    p.drawLine(QPointF(1, 8), QPointF(15, 8));
    p.drawLine(QPointF(2.5, 4.5), QPointF(13.5, 4.5));
    p.drawLine(QPointF(2.5, 11.5), QPointF(13.5, 11.5));
}

Drawer drawerOf(TActionIcon icon)
{
    switch (icon) {
    case TActionIcon::NewDB: return drawNewDB;
    case TActionIcon::OpenDB: return drawOpenDB;
    case TActionIcon::NewUser: return drawNewUser;
    case TActionIcon::EditUser: return drawEditUser;
    case TActionIcon::DelUser: return drawDelUser;
    case TActionIcon::FindUser: return drawFindUser;
    case TActionIcon::StartTest: return drawStartTest;
    case TActionIcon::ResultTest: return drawResultTest;
    case TActionIcon::Options: return drawOptions;
    case TActionIcon::Groups: return drawGroups;
    case TActionIcon::Help: return drawHelp;
    case TActionIcon::Internet: return drawInternet;
    }
    // Reached only for a value that none of the cases lists; the help picture is drawn then.
    return drawHelp;
}

QPixmap render(Drawer drawer, int size)
{
    QPixmap pixmap(size, size);
    // A new QPixmap has undefined contents. The transparent fill keeps every pixel the drawer does
    // not touch see-through.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // The factor maps the 16-unit grid onto the pixmap. At size 24 it is 1.5, so the grid corner
    // (16, 16) lands on pixel (24, 24).
    painter.scale(size / 16.0, size / 16.0);
    drawer(painter);
    return pixmap;
}

} // namespace

QIcon actionIcon(TActionIcon icon)
{
    QIcon result;
    // The icon keeps the 16, 24 and 32 pixel renders and uses the nearest one wherever it is
    // shown. Each size is drawn at that size rather than stretched.
    for (int size : {16, 24, 32})
        result.addPixmap(render(drawerOf(icon), size));
    return result;
}

QPixmap focusMarkerImage()
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    painter.drawPolygon(QPolygonF({QPointF(6, 4), QPointF(11, 8.5), QPointF(6, 13)}));
    return pixmap;
}

QPixmap emblemImage(int size)
{
    return render(drawStartTest, size);
}
