#include "ui/ColorButton.h"

#include <QApplication>
#include <QColorDialog>
#include <QMenu>
#include <QPainter>
#include <QPalette>
#include <QPixmap>

namespace {

struct NamedColor {
    TColor value;
    const char* name;
};

const NamedColor StandardColors[] = {
    {clInfoBk, "Фон подсказки"}, {0x00FFFFFF, "Белый"},      {0x00C0C0C0, "Серебристый"},
    {0x00808080, "Серый"},        {0x00000000, "Черный"},     {0x000000FF, "Красный"},
    {0x00000080, "Темно-красный"}, {0x0000FFFF, "Желтый"},    {0x00008080, "Оливковый"},
    {0x0000FF00, "Зеленый"},      {0x00008000, "Темно-зеленый"}, {0x00FFFF00, "Голубой"},
    {0x00808000, "Сине-зеленый"}, {0x00FF0000, "Синий"},      {0x00800000, "Темно-синий"},
    {0x00FF00FF, "Розовый"},      {0x00800080, "Фиолетовый"}, {0x00F0FBFF, "Кремовый"},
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
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    setIconSize(QSize(48, 14));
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
    return QColor(int(value & 0xFFu), int((value >> 8) & 0xFFu), int((value >> 16) & 0xFFu));
}

TColor TColorButton::fromQColor(const QColor& color)
{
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
    if (!m_customColors.isEmpty()) {
        m_menu->addSeparator();
        for (TColor value : m_customColors)
            addColor(value, QString::number(value));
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
    for (TColor value : m_customColors) {
        if (slot >= QColorDialog::customCount())
            break;
        QColorDialog::setCustomColor(slot++, toQColor(value));
    }
    if (dialog.exec() != QDialog::Accepted)
        return;
    const TColor picked = fromQColor(dialog.currentColor());
    addCustomColor(picked);
    setColorValue(picked);
}

void TColorButton::updateFace()
{
    QPixmap pixmap(48, 14);
    pixmap.fill(toQColor(m_value));
    QPainter painter(&pixmap);
    painter.setPen(Qt::darkGray);
    painter.drawRect(0, 0, 47, 13);
    painter.end();
    setIcon(QIcon(pixmap));
}
