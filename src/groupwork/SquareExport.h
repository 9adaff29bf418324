#pragma once

#include "groupwork/GroupSummary.h"
#include "groupwork/ResearchColumns.h"
#include "groupwork/SavFile.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>

class JobContext;

// The research export by square: one row per counted square of every test (of the summary's
// rows) that has the run's record, so that the course of a test can be analysed in R, PSPP or
// a spreadsheet. Tests stored before the record was kept have no rows here.

struct SquareRow {
    int TestId = 0;
    int UserId = 0;
    QString Name;
    QString Group;
    QDateTime Date;
    int Square = 0;                            // 1 ... the squares shown
    qint64 OnsetMs = 0;                        // from the first square's onset
    std::optional<qint64> IntervalMs;          // onset to onset; none for the first square
    std::optional<int> RightMs, LeftMs;        // none: a miss of that hand
    int PrematureRight = 0, PrematureLeft = 0; // premature presses after the square before, before this one
};

// The rows of every test of the summary rows with a record the documents show, in the rows'
// order, squares in the order shown. With a job: progress counts the summary rows, a cancel
// throws JobCancelled.
QVector<SquareRow> squareRows(const QVector<TSummaryRow>& rows, JobContext* job = nullptr);

// The columns: test_id, user_id, fio, group, test_datetime (named as in the export by test, so
// that the two tables join), square, onset_ms, interval_ms, right_ms, left_ms, right_miss,
// left_miss (1 for a miss, else 0), right_premature_before, left_premature_before.
struct SquareColumn {
    QString Name;
    TResearchValue (*Value)(const SquareRow&);
};
const QVector<SquareColumn>& squareColumns();

enum class SquareFormat { Xlsx, Csv, Sav };

// The three choices of the export's file dialog, apart from the export by test.
QStringList squareFilterTexts();
// The format of a chosen filter text, nothing when it is not one of these.
std::optional<SquareFormat> squareFormatOf(const QString& filterText);
// The format of an export by square: nothing when filterText is not one of its choices; else the
// format a typed ".xlsx", ".csv" or ".sav" names, else the chosen one.
std::optional<SquareFormat> squareFormatFor(const QString& filterText, const QString& fileName);
// fileName with the format's suffix (kept when it has it).
QString withSquareSuffix(const QString& fileName, SquareFormat format);

// CSV: a header row, then a row per square, comma separators, dot decimals, UTF-8, CRLF.
QByteArray squareCsv(const QVector<SquareRow>& rows, JobContext* job = nullptr);

// The rows as an SPSS table: the CSV's columns as variables of the same names with Russian
// labels; right_miss and left_miss labelled 0 "ответ", 1 "пропуск"; the test date an SPSS date
// and time; a miss's time and the first square's interval system-missing. The table reads the
// rows while it is written: they must outlive it.
SavTable squareSavTable(const QVector<SquareRow>& rows);

// Writes the file (XLSX: one sheet "Квадраты", bold frozen header with a filter, numbers as
// numbers, the date as a date) whole or not at all; false with a Russian reason in *error.
bool writeSquareFile(const QString& fileName, SquareFormat format, const QVector<SquareRow>& rows, QString* error,
                     JobContext* job = nullptr);
