/*
 * Updates a grid's sort column and direction from a header click, reversing the direction on a
 * repeated click.
 */
#include "grid/SortState.h"

bool applyHeaderClick(TSortState& State, int Column, Qt::MouseButton Button)
{
    if (Button != Qt::LeftButton || Column <= 0)
        return false;
    if (Column == State.Column) {
        State.Direction = State.Direction == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    } else {
        State.Column = Column;
        State.Direction = Qt::AscendingOrder;
    }
    return true;
}
