/*
 * Turns a tester's stored tests into date-ordered rows of scored values and compares any two of
 * them measure by measure. testerDynamics sorts a copy of the tests and passes each one to
 * dynamicsRow, which calls scoreTest and keeps either the refusal text or the hand measures, the
 * conclusion key and the reason for no conclusion. compareTests reads those rows, turns each value
 * into the form the table prints (shownValue) and subtracts in that form (measure), so each
 * difference matches the two printed numbers. stabilityLevelText, dynamicsLevelText and
 * signedDifferenceText turn keys, rows and differences into the words and signed numbers shown.
 */
#include "results/TesterDynamics.h"

#include "results/ConclusionDocument.h"
#include "results/ResultLabels.h"
#include "results/Rounding.h"
#include "results/TestScore.h"

#include <QLocale>
#include <algorithm>

namespace {

// Whole measures are rounded here; hundredths measures pass through unrounded. NoValue stays
// NoValue, so a missing value is never rounded into a number.
double shownValue(double value, bool whole)
{
    if (!HasValue(value))
        return NoValue();
    return whole ? double(RoundToWhole(value)) : value;
}

// For hundredths the difference is taken between values scaled to whole hundredths. For example,
// 0.3 and 0.1 give RoundToWhole(30) - RoundToWhole(10) = 20, and 20 / 100 is 0.2 rather than
// 0.19999999999999998. A value with more places, such as 1.614, counts as 161 hundredths.
TComparedMeasure measure(const QString& name, double earlier, double later, bool whole)
{
    TComparedMeasure m;
    m.Name = name;
    m.Whole = whole;
    // For whole measures, Earlier and Later already hold whole numbers, so the whole-case
    // difference is a plain subtraction of the shown values.
    m.Earlier = shownValue(earlier, whole);
    m.Later = shownValue(later, whole);
    // Hundredths are subtracted in whole hundredths: 1.61 - 1.50 is 0.11, not 0.1100000001.
    if (!HasValue(m.Earlier) || !HasValue(m.Later))
        m.Difference = NoValue();
    else if (whole)
        m.Difference = m.Later - m.Earlier;
    else
        m.Difference = double(RoundToWhole(m.Later * 100.0L) - RoundToWhole(m.Earlier * 100.0L)) / 100.0;
    return m;
}

} // namespace

// The test's date-and-time label is the test name inside any refusal text, so a damaged test's
// message says which test it is. On a refusal only Test, Scored and Refusal are set. N, the hands
// and the key keep their zero defaults, and compareTests hides those through its value lambda.
TDynamicsRow dynamicsRow(const TTestData& test, int minPairs)
{
    TDynamicsRow row;
    row.Test = test;
    const ScoreResult result = scoreTest(test.Result_RightHand, test.Result_LeftHand, testDateTimeLabel(test.DateTest),
                                         minPairs);
    row.Scored = result.ok();
    if (!row.Scored) {
        row.Refusal = result.Refusal.Text;
        return row;
    }
    const TestScore& score = *result.Score;
    row.N = score.CountStim;
    // Only mean, SD, FUS, UR and UFV of each hand are kept. The distribution and the other
    // HandScore values are not carried into the row.
    const auto hand = [](const HandScore& h) { return TDynamicsHand{h.Avg, h.Dev, h.FUS, h.UR, h.UFV}; };
    row.Right = hand(score.Right);
    row.Left = hand(score.Left);
    row.ConclusionKey = score.conclusionKey();
    row.TooFewPairs = score.tooFewPairs();
    // The reason is filled only for key 0, so a row that has a level carries an empty
    // NoConclusionReason.
    if (row.ConclusionKey == 0)
        row.NoConclusionReason = score.noConclusionReason();
    return row;
}

// The tests are taken by value, so the sort leaves the caller's list unchanged. Equal dates fall
// back to Test_ID, which means stable_sort keeps input order only for tests equal in both date and
// Test_ID.
QVector<TDynamicsRow> testerDynamics(QVector<TTestData> tests, int minPairs)
{
    std::stable_sort(tests.begin(), tests.end(), [](const TTestData& a, const TTestData& b) {
        if (a.DateTest != b.DateTest)
            return a.DateTest < b.DateTest;
        return a.Test_ID < b.Test_ID;
    });
    QVector<TDynamicsRow> rows;
    rows.reserve(tests.size());
    for (const TTestData& test : tests)
        rows.append(dynamicsRow(test, minPairs));
    return rows;
}

QString stabilityLevelText(int key)
{
    switch (key) {
    case 1: return QStringLiteral("очень низкая");
    case 2: return QStringLiteral("низкая");
    case 3: return QStringLiteral("средняя");
    case 4: return QStringLiteral("высокая");
    case 5: return QStringLiteral("очень высокая");
    default: return {};
    }
}

// The order of the checks matters. An unscored row and a short test both have key 0. Testing
// Scored and TooFewPairs first stops either of them from reading "не определена".
QString dynamicsLevelText(const TDynamicsRow& row)
{
    if (!row.Scored)
        return QStringLiteral("нет расчёта");
    if (row.TooFewPairs)
        return row.NoConclusionReason;
    if (row.ConclusionKey == 0)
        return QStringLiteral("не определена");
    return QStringLiteral("%1 — %2").arg(row.ConclusionKey).arg(stabilityLevelText(row.ConclusionKey));
}

// Any index out of range, including the -1 of an empty chooser, returns Earlier and Later as -1
// and no measures. Equal indices are allowed and compare a test with itself, so every difference
// that has a value is 0.
TDynamicsComparison compareTests(const QVector<TDynamicsRow>& rows, int a, int b)
{
    TDynamicsComparison comparison;
    if (a < 0 || b < 0 || a >= rows.size() || b >= rows.size())
        return comparison;
    // The rows are in date order: the lower index is the earlier test.
    comparison.Earlier = std::min(a, b);
    comparison.Later = std::max(a, b);
    const TDynamicsRow& earlier = rows[comparison.Earlier];
    const TDynamicsRow& later = rows[comparison.Later];
    // An unscored row still holds zeros in its fields. Replacing them with NoValue keeps such a
    // row from showing a difference against 0.
    const auto value = [](const TDynamicsRow& row, double v) { return row.Scored ? v : NoValue(); };
    auto& m = comparison.Measures;
    m.append(measure(QStringLiteral("Число реакций (N)"), value(earlier, earlier.N), value(later, later.N), true));
    // Member pointers let one loop build the right-hand block and then the left-hand one, with the
    // hand's name appended to each measure, e.g. "ФУС, правая".
    const std::pair<QString, TDynamicsHand TDynamicsRow::*> hands[] = {
        {QStringLiteral("правая"), &TDynamicsRow::Right},
        {QStringLiteral("левая"), &TDynamicsRow::Left},
    };
    for (const auto& [handName, hand] : hands) {
        const TDynamicsHand& e = earlier.*hand;
        const TDynamicsHand& l = later.*hand;
        const auto add = [&](const QString& name, double TDynamicsHand::*field, bool whole) {
            m.append(measure(QStringLiteral("%1, %2").arg(name, handName), value(earlier, e.*field),
                             value(later, l.*field), whole));
        };
        add(QStringLiteral("Среднее время реакции, мс"), &TDynamicsHand::Mean, true);
        add(QStringLiteral("Стандартное отклонение, мс"), &TDynamicsHand::SD, true);
        add(QStringLiteral("ФУС"), &TDynamicsHand::FUS, false);
        add(QStringLiteral("УР"), &TDynamicsHand::UR, false);
        add(QStringLiteral("УФВ"), &TDynamicsHand::UFV, false);
    }
    // Key 0 becomes NoValue, so a test without a level gives no difference. Levels compare as
    // numbers: keys 2 and 4 give a difference of 2, shown as "+2".
    const auto key = [](const TDynamicsRow& row) { return row.ConclusionKey > 0 ? row.ConclusionKey : NoValue(); };
    m.append(measure(QStringLiteral("Уровень устойчивости реакции"), key(earlier), key(later), true));
    m.last().Level = true;
    return comparison;
}

// Only a nonzero value whose text lacks a minus gets "+". The zero test uses the rounded value, so
// 0.004 in hundredths (RoundToWhole(0.4) = 0) is shown without a sign, while 0.15 becomes "+"
// followed by its formatted text.
QString signedDifferenceText(double value, bool whole)
{
    if (!HasValue(value))
        return NoValueText;
    const QString text = whole ? ConclusionDocument::FormatWhole(value) : ConclusionDocument::FormatHundredths(value);
    const bool zero = whole ? RoundToWhole(value) == 0 : RoundToWhole(value * 100.0L) == 0;
    if (zero || text.startsWith(u'-'))
        return text;
    return u'+' + text;
}
