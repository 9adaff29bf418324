#pragma once

#include <QString>
#include <QStringList>

// Splits CSV text into rows of fields: the separator is a comma (or a semicolon when the first
// line has semicolons and no commas), fields may be quoted with "" for a quote inside, and
// blank lines are skipped. Each row remembers the line it started on.
struct CsvRow {
    int line = 0;
    QStringList fields;
};

QList<CsvRow> ReadCsv(const QString& text);
