/*
 * Searches tester cell texts after folding case and Ё. It works forward from a row, or around the
 * whole list, and reports whether the hit came from going round.
 */
#include "grid/CellSearch.h"

#include <QLocale>

namespace {

// Upper case with Ё as Е, also when written as Е and a combining diaeresis.
QString searchForm(const QString& text)
{
    QString folded = QLocale().toUpper(text);
    // The decomposed Е plus combining diaeresis is replaced before the precomposed Ё, so both
    // spellings end as Е. Both replacements come after upper-casing, so a lower-case ё is folded
    // as well.
    folded.replace(QStringLiteral("\u0415\u0308"), QStringLiteral("\u0415"));
    folded.replace(QChar(0x0401), QChar(0x0415));
    return folded;
}

} // namespace

bool cellMatches(const QString& cellText, const QString& searchText, bool wholeWord)
{
    const QString cell = searchForm(cellText);
    const QString sought = searchForm(searchText);
    if (wholeWord)
        return cell == sought;
    // With an empty search text, whole-word mode matches only empty cells, and prefix mode matches
    // nothing.
    return !sought.isEmpty() && cell.startsWith(sought);
}

int findMatchingRow(const QStringList& cellTexts, int startRow, const QString& searchText, bool wholeWord)
{
    if (startRow < 0)
        return -1;
    for (int row = startRow; row < cellTexts.size(); ++row) {
        if (cellMatches(cellTexts.at(row), searchText, wholeWord))
            return row;
    }
    return -1;
}

SearchHit findMatchingRowAround(const QStringList& cellTexts, int startRow, const QString& searchText, bool wholeWord)
{
    // A startRow below 0 or beyond the end starts from 0. A startRow equal to the size is kept, so
    // the first pass finds nothing. For example, with 5 rows, start 5 and a match at row 2, the
    // result is {2, true}.
    const int start = startRow < 0 || startRow > cellTexts.size() ? 0 : startRow;
    if (const int row = findMatchingRow(cellTexts, start, searchText, wholeWord); row >= 0)
        return {row, false};
    // The second pass covers only rows before start, so no row is tested twice.
    for (int row = 0; row < start; ++row) {
        if (cellMatches(cellTexts.at(row), searchText, wholeWord))
            return {row, true};
    }
    return {};
}
