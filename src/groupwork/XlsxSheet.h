#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

class JobContext;

// The cells of the first worksheet of an XLSX file, as text: row by row, each row as wide as its
// last filled cell (cells between are empty text). Shared strings and inline strings are
// resolved; numbers keep the text the file holds for them. Throws std::runtime_error with a
// Russian message when the file cannot be opened or is not a readable workbook. The workbook is
// read by the program telva-xlsx-cells (QuaZip), beside this one, which refuses a workbook larger
// than a list of testers can be; what it writes back is held to ListLimits here as well. With a
// job, a cancel stops the reader at once (JobCancelled).
QVector<QStringList> readXlsxFirstSheet(const QString& path, JobContext* job = nullptr);
