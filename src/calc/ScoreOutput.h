#pragma once

#include "results/TestResult.h"

#include <QString>

// One scored test as the command prints it: JSON (one object per line) or CSV rows.
struct ScoredTest {
    QString name;
    bool ok = false;
    QString error; // the refusal text when !ok
};

QString JsonLine(const ScoredTest& test, const TTestResult& result);
QString CsvHeader();
QString CsvLine(const ScoredTest& test, const TTestResult& result);
