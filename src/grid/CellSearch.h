#pragma once

#include <QString>
#include <QStringList>

// The tester search over cell texts. Both texts are upper-cased for the user's locale first
// (Cyrillic letters fold too), and Ё counts as Е (Russian users type е for ё, and the other way
// round). Whole word: the texts are equal. Otherwise the cell text begins
// with the search text; an empty search text then matches nothing.
bool cellMatches(const QString& cellText, const QString& searchText, bool wholeWord);

// The first row from startRow on (display order) whose cell matches; -1 when none. No wrap.
int findMatchingRow(const QStringList& cellTexts, int startRow, const QString& searchText, bool wholeWord);

// Where a search that goes round the list stopped: the row found (-1 when no row of the whole
// list matches) and whether it lies before the starting row, found after going on from the top.
struct SearchHit {
    int Row = -1;
    bool Wrapped = false;
};

// The first matching row from startRow to the end; when there is none, the first from the top
// up to the row before startRow. startRow 0 (or below) searches the list once from the top.
SearchHit findMatchingRowAround(const QStringList& cellTexts, int startRow, const QString& searchText, bool wholeWord);
