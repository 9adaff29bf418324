/*
 * Turns a stored colour value into a QColor, looking system colours up in the application palette
 * by index.
 */
#include "platform/gui/SystemColors.h"

#include <QApplication>
#include <QPalette>

namespace {

QPalette::ColorRole systemRole(int index)
{
    switch (index) {
    case 1:
    case 2:
    case 3:
    case 10:
    case 11:
    case 16:
    case 21:
    case 27:
    case 28: return QPalette::Dark;
    case 5:
    case 12: return QPalette::Base;
    case 6:
    case 8:
    case 18: return QPalette::WindowText;
    case 7:
    case 23: return QPalette::ToolTipText;
    case 9:
    case 14: return QPalette::HighlightedText;
    case 13:
    case 26:
    case 29: return QPalette::Highlight;
    case 17:
    case 19: return QPalette::PlaceholderText;
    case 20:
    case 22: return QPalette::Light;
    case 24: return QPalette::ToolTipBase;
    default: return QPalette::Button; // 0, 4, 15, 25, 30 and anything unknown
    }
}

} // namespace

QColor resolveColor(TColor color)
{
    // A top byte of 0xFF marks a system colour, whose index is the low byte.
    if ((color >> 24) == 0xFF)
        return QApplication::palette().color(systemRole(static_cast<int>(color & 0xFF)));
    // Red is stored in the low byte. Example: $000080FF gives QColor(255, 128, 0).
    return QColor(static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF),
                  static_cast<int>((color >> 16) & 0xFF));
}
