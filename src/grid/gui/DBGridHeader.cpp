/*
 * Draws and sizes the grid's header so that captions fit on up to two lines, and routes header
 * clicks to VTHeaderClick. textRoom gives the room a section leaves for text and twoLines picks
 * where to split a caption; fittedCaption combines them for painting and captionFits. A click is
 * recorded by the sectionClicked slot during the base release handler and acted on after it
 * returns.
 */
#include "grid/gui/DBGridHeader.h"

#include "grid/gui/DBGrid.h"
#include "grid/gui/GridFunctions.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionHeader>

TDBGridHeader::TDBGridHeader(TDBGrid* grid)
    : QHeaderView(Qt::Horizontal, grid)
    , m_grid(grid)
{
    // Qt emits sectionClicked from inside the base release handler; the slot only records the
    // section for mouseReleaseEvent.
    connect(this, &QHeaderView::sectionClicked, this, [this](int section) { m_clicked = section; });
}

void TDBGridHeader::mouseReleaseEvent(QMouseEvent* event)
{
    const int savedSection = sortIndicatorSection();
    const Qt::SortOrder savedOrder = sortIndicatorOrder();
    // Reset first, so a release that is not a click, such as the end of a drag or a resize, leaves
    // it at -1.
    m_clicked = -1;
    QHeaderView::mouseReleaseEvent(event);
    if (m_clicked < 0)
        return;
    // Put back the indicator Qt flipped on its own, then sort the way the grid sorts.
    blockSignals(true);
    // Signals are blocked so that restoring the indicator emits no sortIndicatorChanged.
    setSortIndicator(savedSection, savedOrder);
    blockSignals(false);
    const int column = m_clicked;
    m_clicked = -1;
    VTHeaderClick(m_grid, column, event->button());
}

int TDBGridHeader::textRoom(int width, int logicalIndex) const
{
    QStyleOptionHeader option;
    initStyleOption(&option);
    // Example: width 100, margin 4 and mark size 16 on the sort column give 100 - 8 - 16 = 76.
    int room = width - 2 * style()->pixelMetric(QStyle::PM_HeaderMargin, &option, this);
    if (isSortIndicatorShown() && sortIndicatorSection() == logicalIndex)
        room -= style()->pixelMetric(QStyle::PM_HeaderMarkSize, &option, this);
    return qMax(0, room);
}

namespace {

QString captionOf(const QHeaderView& header, int logicalIndex)
{
    return header.model() ? header.model()->headerData(logicalIndex, header.orientation(), Qt::DisplayRole).toString()
                          : QString();
}

// The text broken into two lines at the blank that makes the wider line narrowest.
QStringList twoLines(const QString& text, const QFontMetrics& metrics)
{
    QStringList best{text};
    int bestWidth = metrics.horizontalAdvance(text);
    // Tries every blank and keeps the split with the narrowest wider line; strict < keeps the
    // earliest of equal splits, and a text without a blank stays on one line.
    for (int i = text.indexOf(u' '); i >= 0; i = text.indexOf(u' ', i + 1)) {
        const QStringList lines{text.left(i).trimmed(), text.mid(i + 1).trimmed()};
        const int width = qMax(metrics.horizontalAdvance(lines[0]), metrics.horizontalAdvance(lines[1]));
        if (width < bestWidth) {
            best = lines;
            bestWidth = width;
        }
    }
    return best;
}

} // namespace

QString TDBGridHeader::fittedCaption(int logicalIndex, int width) const
{
    const QString text = captionOf(*this, logicalIndex);
    const QFontMetrics metrics = fontMetrics();
    const int room = textRoom(width, logicalIndex);
    if (metrics.horizontalAdvance(text) <= room)
        return text;
    QStringList lines = twoLines(text, metrics);
    for (QString& line : lines)
        line = metrics.elidedText(line, Qt::ElideRight, room);
    return lines.join(u'\n');
}

bool TDBGridHeader::captionFits(int logicalIndex) const
{
    // Looks for the ellipsis character that elidedText inserts when it cuts a line.
    return !fittedCaption(logicalIndex, sectionSize(logicalIndex)).contains(QChar(0x2026));
}

QSize TDBGridHeader::sizeHint() const
{
    QSize size = QHeaderView::sizeHint();
    QStyleOptionHeader option;
    initStyleOption(&option);
    const int margin = style()->pixelMetric(QStyle::PM_HeaderMargin, &option, this);
    // Tall enough for two text lines plus the margins above and below.
    size.setHeight(qMax(size.height(), 2 * fontMetrics().lineSpacing() + 2 * margin + 2));
    return size;
}

QSize TDBGridHeader::sectionSizeFromContents(int logicalIndex) const
{
    QSize size = QHeaderView::sectionSizeFromContents(logicalIndex);
    const QString text = captionOf(*this, logicalIndex);
    if (text.isEmpty())
        return size;
    const QFontMetrics metrics = fontMetrics();
    int widest = 0;
    for (const QString& line : twoLines(text, metrics))
        widest = qMax(widest, metrics.horizontalAdvance(line));
    // extra is the space around the text: both margins, plus the mark when this is the sort
    // column.
    const int extra = size.width() - textRoom(size.width(), logicalIndex);
    // Never wider than Qt's one-line size; e.g. lines of 60 and 45 pixels with 8 pixels extra give
    // 70.
    size.setWidth(qMin(size.width(), widest + extra + 2));
    return size;
}

void TDBGridHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    if (!rect.isValid())
        return;
    QStyleOptionHeader option;
    initStyleOption(&option);
    initStyleOptionForIndex(&option, logicalIndex);
    option.rect = rect;
    option.text = fittedCaption(logicalIndex, rect.width());
    const QPointF origin = painter->brushOrigin();
    // Anchors brush patterns at the section's corner so they line up within each section; the old
    // origin is put back after drawing.
    painter->setBrushOrigin(rect.topLeft());
    style()->drawControl(QStyle::CE_Header, &option, painter, this);
    painter->setBrushOrigin(origin);
}
