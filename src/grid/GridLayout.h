#pragma once

#include <QString>
#include <QVector>
#include <optional>

// The stored layout of a grid under "Software\Sevrin\<program>\<grid name>":
// "SortColumn" and "SortDirection" (1 descending, 0 ascending) on the grid key, and per header
// column i (the indicator column is 0) the key "Col<i>" with "Width", "Position" (display
// position) and "IsVisible" (1 or 0). Missing values stay empty when read.
struct TColumnLayout {
    std::optional<int> Width;
    std::optional<int> Position;
    std::optional<bool> IsVisible;

    friend bool operator==(const TColumnLayout&, const TColumnLayout&) = default;
};

struct TGridLayout {
    std::optional<int> SortColumn;
    std::optional<bool> SortDescending;
    QVector<TColumnLayout> Columns;

    friend bool operator==(const TGridLayout&, const TGridLayout&) = default;
};

// Writes every value present in Layout.
void writeGridLayout(const QString& programName, const QString& gridName, const TGridLayout& Layout);

// Reads the sort values and the keys of header columns 0 .. columnCount - 1; keys of columns
// that do not exist are not read.
TGridLayout readGridLayout(const QString& programName, const QString& gridName, int columnCount);

QString columnKey(const QString& gridName, int column);
