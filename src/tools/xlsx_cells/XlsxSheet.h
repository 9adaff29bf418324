#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

// What a list of testers can hold at most; a workbook beyond them is refused before it can take
// the machine's memory (a few kilobytes can unpack to gigabytes, a cell can name column ZZZZZ or
// row 1,048,576). The program checks what it gets against the same figures (ClassList.h).
namespace XlsxLimits {
constexpr qint64 PartBytes = 64 * 1024 * 1024; // unpacked size of a part of the package
constexpr int Rows = 50000;
constexpr int Columns = 100;
constexpr int Cells = 1000000; // filled cells of the sheet; texts of the workbook
} // namespace XlsxLimits

// The cells of the first worksheet of an XLSX file, as text: row by row, each row as wide as its
// last filled cell (cells between are empty text). Shared strings and inline strings are
// resolved; numbers keep the text the file holds for them. Throws std::runtime_error with a
// Russian message when the file cannot be opened, is not a workbook (a DOCX, an ODS: named as
// such) or is larger than a list of testers can be (XlsxLimits).
QVector<QStringList> readFirstSheet(const QString& path);
