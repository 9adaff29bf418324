#pragma once

#include "results/TestScore.h"

#include <QList>
#include <QString>
#include <QStringList>

// One scored test as the command prints it: JSON (one object per line) or CSV rows. A refused
// test prints its refusal's text.
QString JsonLine(const QString& name, const ScoreResult& result);
QString CsvHeader();
QString CsvLine(const QString& name, const ScoreResult& result);
