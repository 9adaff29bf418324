#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Reads the research export back as a statistics program would.

// RFC 4180 CSV: records end with CRLF (or LF when crlf is false), fields separated by commas
// (or the separator given), quoted fields with doubled quotes and line breaks inside. error is
// set for text that breaks the rules. A byte order mark is not skipped: it is the first field's.
QList<QStringList> parseCsv(const QByteArray& utf8, QString* error, bool crlf = true, QChar separator = u',');

// One sheet of an XLSX workbook, unpacked with unzip and read as XML. Strict as a spreadsheet
// library is: a number cell or a column width that is not a number as the format writes it
// ("305,2") makes the read fail with the cell named in error.
struct XlsxSheet {
    bool read = false;
    QString error;
    QList<QStringList> cells;    // row by row from A1; numbers as their stored text
    QList<QList<bool>> isNumber; // the cell holds a number (no string type)
    QList<QList<int>> style;     // the cell's style index (0 when none)
    QString sheetXml;            // the worksheet's XML, for layout checks
    QString stylesXml;
};

// The sheet at position number (1: the first) in the workbook.
XlsxSheet readXlsxSheet(const QString& path, int number = 1);

// Whether unzip is installed.
bool haveUnzip();
