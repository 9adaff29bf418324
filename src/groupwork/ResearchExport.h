#pragma once

#include "groupwork/ResearchColumns.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

class JobContext;

// The research export of a group's summary: one row per stored test with the columns of
// researchColumns(), as an XLSX workbook or as CSV. Testers without a test have no row.

// Csv is for R, Python and SPSS (comma, dot decimals); ExcelCsv opens as a table in a
// spreadsheet program set to Russian (semicolon, decimal comma, a byte order mark); Sav is an SPSS
// data file with Russian labels (ResearchSav.h), read alike by SPSS and PSPP in any locale.
enum class TResearchFormat { Xlsx, Csv, ExcelCsv, Sav };

struct TResearchFilter {
    TResearchFormat Format;
    QString Filter; // file dialog filter text
    QString Suffix; // without the dot
};

// XLSX, CSV, CSV for Excel, SPSS. The comma CSV's filter says how PSPP reads it under a Russian
// locale.
const QVector<TResearchFilter>& researchFilters();
QStringList researchFilterTexts();

// The format to write: a typed ".csv", ".xlsx" or ".sav" chooses it (".csv" keeps a CSV kind
// that was chosen, else the research CSV); otherwise the chosen filter; XLSX when neither tells.
TResearchFormat researchFormatFor(const QString& filterText, const QString& fileName);
// Whether the format writes a CSV file.
bool isCsvFormat(TResearchFormat format);
// fileName ending in the format's suffix: kept when it does, the suffix added when it does not
// ("Сводка_5.А" gives "Сводка_5.А.xlsx").
QString withResearchSuffix(const QString& fileName, TResearchFormat format);
// The filter text of a format.
QString researchFilterOf(TResearchFormat format);

// A real number as the shortest text that reads back as the same double, with a dot
// ("286.4", "0.27", "41.64064..."), as telva-calc prints it; empty for no value.
QString researchNumberText(double value);

// The CSV text: a header row, then one line per test, CRLF line ends; fields holding a comma,
// semicolon, quote or edge blank are quoted with doubled quotes inside (RFC 4180). Dates as
// "yyyy-MM-dd HH:mm:ss". Text cells are written on one line (a line break becomes a space), so
// that tools reading row by row (PSPP, SPSS) see one case per test, and a text cell that a
// spreadsheet would take for a formula (it starts with =, +, -, @, a tab or a carriage return)
// gets a leading apostrophe; numbers are written as numbers.
// Csv: UTF-8 without a byte order mark, comma separators, dot decimals.
// ExcelCsv: UTF-8 with a byte order mark, semicolon separators, decimal comma.
// With a job: its progress counts the rows, and a cancel stops at the next row (JobCancelled).
QByteArray researchCsv(const QVector<TSummaryRow>& rows, const TConclusionTexts& texts,
                       TResearchFormat format = TResearchFormat::Csv, JobContext* job = nullptr);

// A text cell as the CSV variants write it: on one line, neutralised against formulas.
QString researchCsvText(const QString& text);

// Writes the file through a private temporary file (mode 0600) that replaces fileName only
// when complete; false with a Russian reason in *error. The XLSX workbook's first sheet has
// a bold frozen header row with a filter, numbers as numbers, the date as a date, and column
// widths fitted to the contents; its second, "Итоги", the class at a glance (ClassGlanceXlsx.h).
// The SPSS file holds the same rows and values (ResearchSav.h).
// With a job: its progress counts the rows, and a cancel stops at the next row and throws
// JobCancelled, leaving no file behind (an older file of the name stays as it was).
bool writeResearchFile(const QString& fileName, TResearchFormat format, const QVector<TSummaryRow>& rows,
                       const TConclusionTexts& texts, QString* error, JobContext* job = nullptr);

// The number of rows the export of these summary rows has (tests, not testers).
int researchRowCount(const QVector<TSummaryRow>& rows);
