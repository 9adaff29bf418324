#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

// The cells of the first worksheet of an XLSX file, as text: row by row, each row as wide as its
// last filled cell (cells between are empty text). Shared strings and inline strings are
// resolved; numbers keep the text the file holds for them. Throws std::runtime_error with a
// Russian message when the file cannot be opened or is not a readable workbook.
QVector<QStringList> readFirstSheet(const QString& path);
