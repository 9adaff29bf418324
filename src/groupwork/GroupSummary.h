#pragma once

#include "data/GroupTests.h"
#include "results/ReactionMeasures.h"
#include "results/TestScore.h"

#include <QString>
#include <QVector>
#include <optional>

// The values of one hand as the scorer (scoreTest) works them out; NoValue() where a value has
// no finite result.
struct THandValues {
    int N = 0;
    TDistribTime Bins{};
    double Mean = NoValue(); // ms, unrounded
    double SD = NoValue();   // ms, unrounded
    double Mo = NoValue();   // s
    double Pmax = NoValue();
    double DeltaT = NoValue(); // s
    double T = NoValue();      // s
    double FUS = NoValue();
    double UR = NoValue();
    double UFV = NoValue();
};

// One row of a group's summary: a tester and one of their tests, worked out by the scorer.
struct TSummaryRow {
    TUser User;
    std::optional<TTestData> Test; // none: the tester has no stored test
    bool Calculated = false;       // the scorer accepted the test's reaction strings
    // Why the row shows no values (no test, the scorer's refusal) or no conclusion (the
    // values give none); empty otherwise.
    QString Reason;
    THandValues Right, Left;
    double MeanUR = NoValue(); // (UR right + UR left) / 2, as the results window's chart
    int ConclusionKey = 0;     // 1-5; 0 when there is no conclusion
    bool TooFewPairs = false;  // values shown, no level: fewer answered pairs than the minimum

    bool hasValues() const { return Test.has_value() && Calculated; }
};

inline const QString NoTestsText = QStringLiteral("Нет тестирований");

// Works a tester's test out with the scorer; a refusal becomes the row's reason. Shows nothing
// and touches no global, so rows can be worked out on any thread. minPairs is the fewest
// answered pairs a conclusion is drawn from: a test with fewer has its values, no level, and
// says so in its reason.
TSummaryRow summaryRow(const TGroupTest& item, int minPairs = DefaultConclusionMinPairs);

// Every row of a group, in the given order.
QVector<TSummaryRow> computeSummary(const QVector<TGroupTest>& items, int minPairs = DefaultConclusionMinPairs);

// The conclusion level in words for keys 1-5 ("очень низкая" ... "очень высокая" reaction
// stability); empty for any other key.
QString conclusionLevelText(int key);

// What the summary shows as the row's result: the level in words, or why there is none
// ("Нет тестирований", "Расчёт не выполнен: <reason>", "Не определена: <reason>", "Мало ответов
// для заключения: N (нужно не меньше M)").
QString summaryResultText(const TSummaryRow& row);
