#pragma once

#include "data/Records.h"
#include "results/TestScore.h"

#include <QString>
#include <QVector>

// A tester's results over time: every stored test in date order, each scored by the
// calculator, and two of them compared measure by measure.

// The measures of one hand shown for each test; NoValue() where a value has no finite result.
struct TDynamicsHand {
    double Mean = 0; // ms, unrounded
    double SD = 0;   // ms, unrounded
    double FUS = 0;
    double UR = 0;
    double UFV = 0;
};

// One test of the tester.
struct TDynamicsRow {
    TTestData Test;
    // False when the calculator refused the reaction strings: the row then has no numbers at
    // all, only Refusal.
    bool Scored = false;
    QString Refusal;
    int N = 0;
    TDynamicsHand Right, Left;
    int ConclusionKey = 0;      // 1-5; 0 when the values give no conclusion
    bool TooFewPairs = false;   // fewer answered pairs than the minimum for a conclusion
    QString NoConclusionReason; // why ConclusionKey is 0 for a scored test
};

// The tests in date order (oldest first; tests of the same moment in the order they were
// stored), each scored (scoreTest). Nothing is shown: a refusal goes into its row. minPairs is
// the fewest answered pairs a conclusion is drawn from.
QVector<TDynamicsRow> testerDynamics(QVector<TTestData> tests, int minPairs = DefaultConclusionMinPairs);
TDynamicsRow dynamicsRow(const TTestData& test, int minPairs = DefaultConclusionMinPairs);

// The stability of the reaction in words for the conclusion keys 1-5 ("очень низкая" ...
// "очень высокая"); empty for any other key.
QString stabilityLevelText(int key);

// What a row shows as its level: "3 — средняя", "не определена", "нет расчёта", or for a test
// with too few answered pairs "Мало ответов для заключения: N (нужно не меньше M)".
QString dynamicsLevelText(const TDynamicsRow& row);

// One measure of two tests side by side. Values are as the table shows them (whole ms for the
// mean and SD, hundredths for the indices, the key for the level), and the difference is the
// later value minus the earlier one, so the page's own numbers add up. NoValue() where either
// test has none.
struct TComparedMeasure {
    QString Name;
    double Earlier = 0;
    double Later = 0;
    double Difference = 0;
    bool Whole = false; // whole numbers (N, ms, the key), else hundredths
    bool Level = false; // the level: its key compared, its words shown
};

// The two tests of rows at indices a and b ordered by date (the earlier first) and compared:
// N, then per hand (right, then left) mean, SD, FUS, UR, UFV, then the level.
struct TDynamicsComparison {
    int Earlier = -1; // index into the rows
    int Later = -1;
    QVector<TComparedMeasure> Measures;
};
TDynamicsComparison compareTests(const QVector<TDynamicsRow>& rows, int a, int b);

// A difference with its sign: "+12", "-3", "0"; "+0,15", "-0,02", "0,00" (the locale's decimal
// separator); "—" for no value.
QString signedDifferenceText(double value, bool whole);
