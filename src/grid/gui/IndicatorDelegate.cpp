/*
 * Paints indicator cells from the grid's focused row and marker image rather than model data; the
 * painter is saved and restored around VTDrawIndicator so its changes stay out of later cells.
 */
#include "grid/gui/IndicatorDelegate.h"

#include "grid/gui/DBGrid.h"
#include "grid/gui/GridFunctions.h"

#include <QPainter>

TIndicatorDelegate::TIndicatorDelegate(TDBGrid* grid)
    : QStyledItemDelegate(grid)
    , m_grid(grid)
{
}

void TIndicatorDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const bool focused = m_grid->focusedRow() == index.row();
    painter->save();
    VTDrawIndicator(painter, option.palette, option.rect, focused, m_grid->indicatorImage());
    painter->restore();
}
