#include "grid/CellSearch.h"

#include <QLocale>

bool cellMatches(const QString& cellText, const QString& searchText, bool wholeWord)
{
    const QLocale locale;
    const QString cell = locale.toUpper(cellText);
    const QString sought = locale.toUpper(searchText);
    if (wholeWord)
        return cell == sought;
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
