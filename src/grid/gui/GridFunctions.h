#pragma once

#include "grid/VTDBColumns.h"

#include <QPixmap>
#include <QRect>
#include <QString>
#include <QVariant>

class QPainter;
class QPalette;
class TDBGrid;

// The operations the windows call on their data-bound grids.

// Sets up the header: the indicator column (12 px, fixed, not clickable or movable), then one
// column per definition with its caption, visibility, alignment and width; the last column
// takes the width the others leave.
void VTCreateColumns(TDBGrid* Grid, const TVTDBColumns& Columns);

// Header click: left button only (see applyHeaderClick), then the rows are sorted.
void VTHeaderClick(TDBGrid* Grid, int Column, Qt::MouseButton Button);

// Key of the focused row, or of the first selected row when none is focused; null when the
// grid is empty or no row qualifies.
QVariant VTGetFocusedKey(const TDBGrid* Grid);

// Layout under "Software\Sevrin\<program>\<grid object name>". Both return true.
bool VTSaveLayout(TDBGrid* Grid, const QString& ProgramName);
// Sort column from the store, else 1; descending only when stored non-zero; widths, positions
// and visibility where stored.
bool VTRestoreLayout(TDBGrid* Grid, const QString& ProgramName);

// Paints an indicator cell: a raised button face, and the marker image at (left - 3, top) on
// the focused row.
void VTDrawIndicator(QPainter* Painter, const QPalette& Palette, const QRect& Rect, bool IsFocused,
                     const QPixmap& Image);
