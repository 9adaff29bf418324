#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

class QTemporaryDir;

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

// What PSPP reads from a .sav: its dictionary, value labels and descriptives (its CSV output,
// tables by position, so that a Russian PSPP reads alike), and the cases as values.
struct PsppRead {
    QString failure;
    QHash<QString, QStringList> variables; // name -> the row of "DISPLAY DICTIONARY"
    QList<QStringList> valueLabels;        // variable label, value, value label
    QHash<QString, int> validN;            // label -> N of "DESCRIPTIVES"
    QList<QStringList> cases;              // the header, then one row per case
};

// Reads the .sav at sav with PSPP (which must be installed), working in dir; described names the
// variables DESCRIPTIVES counts. failure says what went wrong, else is empty.
PsppRead readWithPspp(const QTemporaryDir& dir, const QString& sav, const QStringList& described);

// Whether two cells hold the same number, for comparing two files' values.
bool sameNumber(const QString& mine, const QString& theirs);
