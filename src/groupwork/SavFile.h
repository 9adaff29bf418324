#pragma once

#include "groupwork/ResearchColumns.h"

#include <QString>
#include <QVector>
#include <functional>
#include <utility>

class JobContext;

// A table written as an SPSS data file (.sav), which SPSS, PSPP, jamovi and R (haven) open with
// its variable labels, value labels and measurement levels, whatever the reader's locale.

enum class SavMeasure { Nominal, Ordinal, Scale };

struct SavVariable {
    QString Name;  // a Latin letter, then Latin letters, digits or "_"; at most 64 characters
    QString Label; // what the variable is, in Russian (cut at 255 bytes of UTF-8)
    SavMeasure Measure = SavMeasure::Scale;
    // The display format of a number: width and decimals (the value itself is stored whole).
    // A text variable is as wide as its longest value; a date and time shows as DATETIME20.
    int Width = 8;
    int Decimals = 0;
    // Labels of numeric values (each cut at 120 bytes of UTF-8, as the format allows).
    QVector<std::pair<double, QString>> ValueLabels;
};

// A table of any kind: its variables, and its rows one at a time (each row's values in the
// variables' order). A variable holds texts when any of its values is a text, a date and time
// when its values are dates, numbers otherwise. An empty value, a non-finite number or an
// invalid date is system-missing (a blank for a text): never 0.
struct SavTable {
    QVector<SavVariable> Variables;
    qint64 RowCount = 0;
    std::function<QVector<TResearchValue>(qint64 row)> Row;
};

// An SPSS date and time: seconds since 1582-10-14 00:00, the wall-clock time as it stands.
double savDateTime(const QDateTime& moment);

// The reason a table cannot be written as it is (a variable name SPSS would refuse, two names
// that differ only in case), or an empty text.
QString savTableProblem(const SavTable& table);

// Writes the table at fileName (UTF-8, rows compressed) through a private temporary file that
// replaces fileName only when complete; false with a Russian reason in *error. The rows are read
// twice (text widths first). With a job: its progress counts both passes, and a cancel stops at
// the next row and throws JobCancelled, leaving no file behind.
bool writeSavFile(const QString& fileName, const SavTable& table, QString* error, JobContext* job = nullptr);
// The same at a path the caller's batch provides; the reason it failed, or an empty text.
QString writeSav(const QString& path, const SavTable& table, JobContext* job = nullptr);
