/*
 * Holds a grid's column definitions in order, appending copies and reading them by index.
 */
#include "grid/VTDBColumns.h"

int TVTDBColumns::Add(const TDataColumn& ADataColumn)
{
    FColumns.append(ADataColumn);
    return FColumns.size() - 1;
}

void TVTDBColumns::GetColumn(int Index, TDataColumn& Column) const
{
    if (Index >= 0 && Index < FColumns.size())
        Column = FColumns.at(Index);
}
