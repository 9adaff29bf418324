/*
 * Free functions that drive a TDBGrid through its model and horizontal header: building the
 * columns, turning header clicks into sorting, reading the focused record's key, saving and
 * restoring the layout, and painting indicator cells. They keep no state of their own, and sort
 * and layout state stay in the grid.
 */
#include "grid/gui/GridFunctions.h"

#include "grid/SortState.h"
#include "grid/gui/DBGrid.h"
#include "grid/gui/DBGridHeader.h"
#include "grid/gui/DBGridModel.h"

#include <QPainter>
#include <QPalette>
#include <qdrawutil.h>

void VTCreateColumns(TDBGrid* Grid, const TVTDBColumns& Columns)
{
    Grid->dbModel()->setColumns(Columns);
    QHeaderView* header = Grid->horizontalHeader();
    // The indicator section is narrower than a header's usual minimum, so the minimum is lowered
    // to at most IndicatorWidth before that section is sized.
    header->setMinimumSectionSize(qMin(header->minimumSectionSize(), TDBGrid::IndicatorWidth));
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setSectionResizeMode(0, QHeaderView::Fixed);
    header->resizeSection(0, TDBGrid::IndicatorWidth);
    header->setFirstSectionMovable(false);
    for (int i = 0; i < Columns.Count(); ++i) {
        const TDataColumn& column = Columns.FColumns.at(i);
        // Definition i is shown in section i + 1 because section 0 is the indicator.
        header->resizeSection(i + 1, column.Width);
        Grid->setColumnVisible(i + 1, column.IsVisible);
    }
    header->setStretchLastSection(true);
}

void VTHeaderClick(TDBGrid* Grid, int Column, Qt::MouseButton Button)
{
    TSortState state = Grid->sortState();
    // The copied sort state is stored and the rows re-sorted only when click sorting is on and
    // applyHeaderClick accepts the click, but headerClicked is emitted for every click.
    if (Grid->headerClickSorting() && applyHeaderClick(state, Column, Button)) {
        Grid->setSortState(state);
        Grid->sortByHeader();
    }
    Q_EMIT Grid->headerClicked(Column, Button);
}

QVariant VTGetFocusedKey(const TDBGrid* Grid)
{
    if (Grid->rowCount() == 0)
        return {};
    const int row = Grid->focusedRow();
    if (row < 0)
        return {};
    // The model holds rows in display order, so the focused row indexes the record shown there
    // even after a sort.
    return Grid->dbModel()->record(row).PK_Value;
}

bool VTSaveLayout(TDBGrid* Grid, const QString& ProgramName)
{
    writeGridLayout(ProgramName, Grid->objectName(), Grid->currentLayout());
    return true;
}

bool VTRestoreLayout(TDBGrid* Grid, const QString& ProgramName)
{
    TGridLayout layout = readGridLayout(ProgramName, Grid->objectName(), Grid->dbModel()->columnCount());
    if (!layout.SortColumn)
        layout.SortColumn = 1;
    if (!layout.SortDescending)
        layout.SortDescending = false;
    Grid->applyLayout(layout);
    return true;
}

void VTDrawIndicator(QPainter* Painter, const QPalette& Palette, const QRect& Rect, bool IsFocused,
                     const QPixmap& Image)
{
    const QBrush face = Palette.button();
    qDrawWinButton(Painter, Rect, Palette, false, &face);
    if (IsFocused && !Image.isNull())
        Painter->drawPixmap(Rect.left() - 3, Rect.top(), Image);
}
