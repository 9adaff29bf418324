#pragma once

#include <Qt>

// The sort column and direction a grid header holds. Column -1 means no sorting.
struct TSortState {
    int Column = 1;
    Qt::SortOrder Direction = Qt::AscendingOrder;

    friend bool operator==(const TSortState&, const TSortState&) = default;
};

// A header click: only the left button acts, and never on the indicator column 0. A click on
// the sort column reverses the direction; a click on another column sorts by it ascending.
// True when the state changed.
bool applyHeaderClick(TSortState& State, int Column, Qt::MouseButton Button);
