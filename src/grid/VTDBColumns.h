#pragma once

#include "grid/DataColumn.h"

#include <QVector>

// The ordered column definitions of one grid. Header column 0 is the indicator column the grid
// adds in front; header column c >= 1 shows definition c - 1.
class TVTDBColumns {
public:
    TVTDBColumns() = default;
    virtual ~TVTDBColumns() = default;

    int Count() const { return FColumns.size(); }

    // Appends a copy; returns its index (the new Count() - 1).
    int Add(const TDataColumn& ADataColumn);

    // Copies definition Index into Column; an index out of range leaves Column unchanged.
    void GetColumn(int Index, TDataColumn& Column) const;

    QVector<TDataColumn> FColumns;
};
