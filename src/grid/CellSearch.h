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
