#pragma once

#include "groupwork/ResearchColumns.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

// The research export of a group's summary: one row per stored test with the columns of
// researchColumns(), as an XLSX workbook or as CSV. Testers without a test have no row.

enum class TResearchFormat { Xlsx, Csv };

struct TResearchFilter {
    TResearchFormat Format;
    QString Filter; // file dialog filter text
    QString Suffix; // without the dot
};

// XLSX first.
const QVector<TResearchFilter>& researchFilters();
QStringList researchFilterTexts();

// The format of a chosen filter text; else by the file's suffix; XLSX when neither tells.
TResearchFormat researchFormatFor(const QString& filterText, const QString& fileName);
// fileName with the format's suffix added when it has none.
QString withResearchSuffix(const QString& fileName, TResearchFormat format);

// A real number as the shortest text that reads back as the same double, with a dot
// ("286.4", "0.27", "41.64064..."), as telva-calc prints it; empty for no value.
QString researchNumberText(double value);

// The CSV text: UTF-8 without a byte order mark, a header row, comma separators, dot decimals,
// CRLF line ends; fields holding a comma, semicolon, quote, line break or edge blank are
// quoted with doubled quotes inside (RFC 4180). Dates as "yyyy-MM-dd HH:mm:ss".
QByteArray researchCsv(const QVector<TSummaryRow>& rows, const TConclusionTexts& texts);

// Writes the file through a private temporary file (mode 0600) that replaces fileName only
// when complete; false with a Russian reason in *error. The XLSX workbook has one sheet,
// a bold frozen header row with a filter, numbers as numbers, the date as a date, and column
// widths fitted to the contents.
bool writeResearchFile(const QString& fileName, TResearchFormat format, const QVector<TSummaryRow>& rows,
                       const TConclusionTexts& texts, QString* error);

// The number of rows the export of these summary rows has (tests, not testers).
int researchRowCount(const QVector<TSummaryRow>& rows);
