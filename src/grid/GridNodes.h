#pragma once

#include "grid/DataColumn.h"
#include "grid/Record.h"
#include "grid/VTDBColumns.h"

#include <QString>
#include <QVariant>

class TDataset;

// Row binding, cell texts and row comparison of the data-bound grids. Header column 0 is the
// indicator column; header column c >= 1 shows Values[c - 1].

// Binds Node to the dataset's current row and moves the dataset on. Date-kind columns keep
// only the date. True when the row's key equals Key.
bool VTInitNode(TDataset& Dataset, const TVTDBColumns& Columns, const QVariant& Key, TRecord& Node,
                const TDataColumn& KeyColumn);

// The text of one cell: empty for column 0 and for a null value; numbers in decimal, dates in
// the user's short date format, date-times with the time of day added.
QString VTGetText(const TRecord& Node, int Column);

// The text form of one value, as VTGetText shows it.
QString cellText(const QVariant& value);

// Ascending order of two rows by one header column: negative, 0 or positive. Nulls come first;
// date-times less than 1 ms apart are equal; integers and other numbers compare by value;
// anything else by its text in the Russian reader's order (compareNames: Ё beside Е, letter case
// ignored). Column 0 compares equal.
int VTCompareNodes(const TVTDBColumns& Columns, const TRecord& Node1, const TRecord& Node2, int Column);

// How a header column appears in the header pop-up menu.
enum class TAddPopupItemKind { Normal, Disabled, Hidden };

// The indicator column and every column that may not be hidden are left out of the menu.
void VTAddHeaderPopupItem(int Column, const TVTDBColumns& Columns, TAddPopupItemKind& Kind);
