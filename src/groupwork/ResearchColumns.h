#pragma once

#include "groupwork/GroupSummary.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QVector>
#include <functional>
#include <variant>

class ReferenceData;

// The columns of the research export (CSV and XLSX), in one table: a column is a name (the
// header, the same in both formats, usable as a variable name in R, SPSS or Python) and the
// value it takes from a summary row. Adding a column is one entry in researchColumns().

// A cell: empty, a whole number, a real number (not-a-number is written as empty), text, or a
// date and time.
using TResearchValue = std::variant<std::monostate, qint64, double, QString, QDateTime>;

// The plain text of the conclusion texts 1-5, read once per export.
struct TConclusionTexts {
    QHash<int, QString> Texts;

    static TConclusionTexts read(ReferenceData& data);
    QString of(int key) const { return Texts.value(key); }
};

struct TResearchColumn {
    QString Name;
    std::function<TResearchValue(const TSummaryRow&, const TConclusionTexts&)> Value;
    QString Caption{}; // the header a person reads ("CSV для Excel"): in Russian, as the summary names it
};

// Tester key, test key, name, group, sex, age, test date and time, note; per hand (right, then
// left) N, mean, SD, Mo, Pmax, dT, T, FUS, UR, UFV and the 19 bin counts; the mean UR, the
// conclusion key and text, the reason for missing values; what the run counted and ran with
// (stimuli shown, misses and premature presses per hand, the interval range in seconds, the
// display time in ms), and the two stored reaction strings. A row without values (no test, a refused
// test) leaves every calculated column empty; the run's counts and settings are empty only for
// tests stored before they were kept.
const QVector<TResearchColumn>& researchColumns();

// The text of an HTML fragment (a conclusion text): tags dropped, entities decoded, one line per
// paragraph, line break or heading.
QString plainTextOfHtml(const QString& html);

// The header names in order.
QStringList researchColumnNames();
// The Russian headers in order.
QStringList researchColumnCaptions();
