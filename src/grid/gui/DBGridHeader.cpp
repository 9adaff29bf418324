#include "grid/gui/DBGridHeader.h"

#include "grid/gui/DBGrid.h"
#include "grid/gui/GridFunctions.h"

#include <QMouseEvent>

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
