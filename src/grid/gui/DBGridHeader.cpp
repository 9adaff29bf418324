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
    connect(this, &QHeaderView::sectionClicked, this, [this](int section) { m_clicked = section; });
}

void TDBGridHeader::mouseReleaseEvent(QMouseEvent* event)
{
    const int savedSection = sortIndicatorSection();
    const Qt::SortOrder savedOrder = sortIndicatorOrder();
    m_clicked = -1;
    QHeaderView::mouseReleaseEvent(event);
    if (m_clicked < 0)
        return;
    // Put back the indicator Qt flipped on its own, then sort the way the grid sorts.
    blockSignals(true);
    setSortIndicator(savedSection, savedOrder);
    blockSignals(false);
    const int column = m_clicked;
    m_clicked = -1;
    VTHeaderClick(m_grid, column, event->button());
}

void TDBGridHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    if (!rect.isValid())
        return;
    QStyleOptionHeader option;
    initStyleOption(&option);
    initStyleOptionForIndex(&option, logicalIndex);
    option.rect = rect;
    int room = rect.width() - 2 * style()->pixelMetric(QStyle::PM_HeaderMargin, &option, this);
    if (option.sortIndicator != QStyleOptionHeader::None)
        room -= style()->pixelMetric(QStyle::PM_HeaderMarkSize, &option, this);
    option.text = option.fontMetrics.elidedText(option.text, Qt::ElideRight, qMax(0, room));
    const QPointF origin = painter->brushOrigin();
    painter->setBrushOrigin(rect.topLeft());
    style()->drawControl(QStyle::CE_Header, &option, painter, this);
    painter->setBrushOrigin(origin);
}
