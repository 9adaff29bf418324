/*
 * Paints a fixed-height caption band. The constructor sets a bold label at the left of a row, and
 * paintEvent fills the widget top to bottom with a gradient from the palette's Dark colour to its
 * Button colour.
 */
#include "ui/GradientBand.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>

TGradientBand::TGradientBand(const QString& caption, QWidget* parent)
    : QWidget(parent)
    , m_label(new QLabel(caption, this))
{
    setFixedHeight(22);
    QFont font = m_label->font();
    font.setBold(true);
    m_label->setFont(font);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 0, 6, 0);
    layout->addWidget(m_label);
    layout->addStretch();
}

void TGradientBand::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QLinearGradient gradient(0, 0, 0, height());
    gradient.setColorAt(0, palette().color(QPalette::Dark));
    gradient.setColorAt(1, palette().color(QPalette::Button));
    painter.fillRect(rect(), gradient);
}
