/*
 * Implements a colour-choosing tool button whose face shows a swatch and the name of the current
 * colour. Its menu lists the named colours, then the custom colours added so far, then an entry
 * that opens a colour dialog. Choosing any entry calls setColorValue, which stores the value and
 * repaints the face. A colour picked in the dialog joins the custom list, and the menu is rebuilt
 * whenever that list changes. Colours are TColor numbers with red in the low byte, converted to
 * and from QColor by the static helpers.
 */
#include "ui/ColorButton.h"

#include <QApplication>
#include <QColorDialog>
#include <QMenu>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <algorithm>

namespace {

struct NamedColor {
    TColor value;
    const char* name;
};

// The order here is the menu's order. colorName uses the first entry whose value matches.
const NamedColor StandardColors[] = {
    {clInfoBk, "Фон подсказки"},  {0x00FFFFFF, "Белый"},    {0x00C0C0C0, "Серебристый"},   {0x00808080, "Серый"},
    {0x00000000, "Черный"},       {0x000000FF, "Красный"},  {0x00000080, "Темно-красный"}, {0x0000FFFF, "Желтый"},
    {0x00008080, "Оливковый"},    {0x0000FF00, "Зеленый"},  {0x00008000, "Темно-зеленый"}, {0x00FFFF00, "Голубой"},
    {0x00808000, "Сине-зеленый"}, {0x00FF0000, "Синий"},    {0x00800000, "Темно-синий"},   {0x00FF00FF, "Розовый"},
    {0x00800080, "Фиолетовый"},   {0x00F0FBFF, "Кремовый"},
};

QIcon swatch(const QColor& color)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(color);
    QPainter painter(&pixmap);
    painter.setPen(Qt::darkGray);
    painter.drawRect(0, 0, 15, 15);
    return QIcon(pixmap);
}

} // namespace

TColorButton::TColorButton(QWidget* parent)
    : QToolButton(parent)
    , m_menu(new QMenu(this))
{
    setPopupMode(QToolButton::InstantPopup);
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setIconSize(QSize(32, 14));
    setMenu(m_menu);
    rebuildMenu();
    updateFace();
}

void TColorButton::setColorValue(TColor value)
{
    m_value = value;
    updateFace();
}

void TColorButton::addCustomColor(TColor value)
{
    if (!m_customColors.contains(value))
        m_customColors.append(value);
    rebuildMenu();
}

QColor TColorButton::toQColor(TColor value)
{
    // A value whose top byte is 0xFF is not an RGB triple. Its low byte picks a role of the
    // application palette, so the colour follows the current palette; an unlisted byte gives the
    // window colour.
    if ((value & 0xFF000000u) == 0xFF000000u) {
        const QPalette palette = QApplication::palette();
        switch (value & 0xFFu) {
        case 5: return palette.color(QPalette::Base);
        case 8: return palette.color(QPalette::Text);
        case 13: return palette.color(QPalette::Highlight);
        case 14: return palette.color(QPalette::HighlightedText);
        case 15: return palette.color(QPalette::Button);
        case 23: return palette.color(QPalette::ToolTipText);
        case 24: return palette.color(QPalette::ToolTipBase);
        default: return palette.color(QPalette::Window);
        }
    }
    // Red is the lowest byte and blue the third. For example, 0x00800000 gives red 0, green 0 and
    // blue 128.
    return QColor(int(value & 0xFFu), int((value >> 8) & 0xFFu), int((value >> 16) & 0xFFu));
}

TColor TColorButton::fromQColor(const QColor& color)
{
    // This is the inverse of the RGB case above. Alpha is dropped and the top byte stays 0, so the
    // result is never read as a palette colour.
    return TColor(color.red()) | (TColor(color.green()) << 8) | (TColor(color.blue()) << 16);
}

void TColorButton::rebuildMenu()
{
    m_menu->clear();
    auto addColor = [this](TColor value, const QString& text) {
        QAction* action = m_menu->addAction(swatch(toQColor(value)), text);
        action->setData(QVariant::fromValue(value));
        connect(action, &QAction::triggered, this, [this, value] { setColorValue(value); });
    };
    for (const NamedColor& entry : StandardColors)
        addColor(entry.value, QString::fromUtf8(entry.name));
    // A custom colour that is one of the named ones above is not offered twice.
    bool separated = false;
    // Custom colours are listed in the order they were added. The separator goes in only before
    // the first colour actually listed, so a custom list made only of named colours adds none.
    for (TColor value : m_customColors) {
        if (std::any_of(std::begin(StandardColors), std::end(StandardColors),
                        [value](const NamedColor& entry) { return entry.value == value; }))
            continue;
        if (!separated)
            m_menu->addSeparator();
        separated = true;
        addColor(value, colorName(value));
    }
    m_menu->addSeparator();
    QAction* other = m_menu->addAction(QStringLiteral("&Другой..."));
    other->setObjectName(QStringLiteral("OtherColor_Action"));
    connect(other, &QAction::triggered, this, [this] { pickOther(); });
}

void TColorButton::pickOther()
{
    QColorDialog dialog(toQColor(m_value), window());
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    int slot = 0;
    // The dialog's custom slots are filled from the start of the list, up to the number of slots
    // it offers. These slots are shared by every QColorDialog in the application.
    for (TColor value : m_customColors) {
        if (slot >= QColorDialog::customCount())
            break;
        QColorDialog::setCustomColor(slot++, toQColor(value));
    }
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Cancel has already returned, leaving the value and the list as they were. An accepted colour
    // is added to the list before it becomes the value, so it appears in the rebuilt menu.
    const TColor picked = fromQColor(dialog.currentColor());
    addCustomColor(picked);
    setColorValue(picked);
}

void TColorButton::updateFace()
{
    QPixmap pixmap(32, 14);
    pixmap.fill(toQColor(m_value));
    QPainter painter(&pixmap);
    painter.setPen(Qt::darkGray);
    painter.drawRect(0, 0, 31, 13);
    // Painting is finished before the pixmap is handed to the icon.
    painter.end();
    setIcon(QIcon(pixmap));
    setText(colorName(m_value));
}

QString TColorButton::colorName(TColor value)
{
    for (const NamedColor& entry : StandardColors)
        if (entry.value == value)
            return QString::fromUtf8(entry.name);
    if ((value & 0xFF000000u) == 0xFF000000u) {
        switch (value & 0xFFu) {
        case 5: return QStringLiteral("Фон окна");
        case 8: return QStringLiteral("Цвет текста");
        case 13: return QStringLiteral("Цвет выделения");
        case 14: return QStringLiteral("Текст выделения");
        case 15: return QStringLiteral("Цвет кнопки");
        case 23: return QStringLiteral("Текст подсказки");
        default: return QStringLiteral("Системный цвет");
        }
    }
    // For 0x00123456 this gives "Другой (#563412)", because the low byte holds red.
    return QStringLiteral("Другой (%1)").arg(toQColor(value).name(QColor::HexRgb).toUpper());
}
