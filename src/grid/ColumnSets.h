#pragma once

#include "grid/DataColumn.h"
#include "grid/VTDBColumns.h"

#include <array>

// Key and column definitions of the testers grid (main window) and the groups grid (groups
// dialog). The field names are those of the testers and groups queries.
extern const TDataColumn Users_PK_Def;
extern const std::array<TDataColumn, 6> Users_Columns_Def;

extern const TDataColumn Groups_PK_Def;
extern const std::array<TDataColumn, 1> Groups_Columns_Def;

// Appends every definition of a column set to a column list, in order.
template <std::size_t N>
void addColumnSet(TVTDBColumns& columns, const std::array<TDataColumn, N>& set)
{
    for (const TDataColumn& column : set)
        columns.Add(column);
}
