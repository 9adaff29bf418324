/*
 * Turns a group's loaded testers and tests into summary rows and renders each row's result as
 * text. summaryRow runs one test through the scorer and copies the per-hand values, the mean UR
 * and the conclusion key into a row. It stops early with a reason when there is no test or the
 * scorer refuses. computeSummary maps summaryRow over the items in their order. summaryResultText
 * checks the fields summaryRow set in a fixed order: missing test, refused calculation, too few
 * pairs, no conclusion, then the level in words.
 */
#include "groupwork/GroupSummary.h"

#include "results/ResultLabels.h"
#include "results/TestScore.h"
#include "results/TesterDynamics.h"

namespace {

THandValues handValues(const HandScore& h, int count)
{
    // Both hands get the same count, the test's stimulus count, passed in by the caller rather
    // than taken from the hand.
    return {count, h.Distrib, h.Avg, h.Dev, h.Moda, h.Pmax, h.DeltaT, h.T, h.FUS, h.UR, h.UFV};
}

} // namespace

TSummaryRow summaryRow(const TGroupTest& item, int minPairs)
{
    TSummaryRow row;
    row.User = item.User;
    row.Test = item.Test;
    if (!item.Test) {
        row.Reason = NoTestsText;
        return row;
    }
    const ScoreResult scored = scoreTest(item.Test->Result_RightHand, item.Test->Result_LeftHand,
                                         testDateTimeLabel(item.Test->DateTest), minPairs);
    row.Calculated = scored.ok();
    if (!scored.ok()) {
        row.Reason = scored.Refusal.Text;
        return row;
    }
    const TestScore& score = *scored.Score;
    row.Right = handValues(score.Right, score.CountStim);
    row.Left = handValues(score.Left, score.CountStim);
    row.MeanUR = score.meanUR();
    row.ConclusionKey = score.conclusionKey();
    row.TooFewPairs = score.tooFewPairs();
    // The reason is filled only when there is no conclusion key.
    if (row.ConclusionKey == 0)
        row.Reason = score.noConclusionReason();
    return row;
}

QVector<TSummaryRow> computeSummary(const QVector<TGroupTest>& items, int minPairs)
{
    QVector<TSummaryRow> rows;
    rows.reserve(items.size());
    for (const TGroupTest& item : items)
        rows.append(summaryRow(item, minPairs));
    return rows;
}

QString conclusionLevelText(int key)
{
    return stabilityLevelText(key); // the same words wherever a level is shown
}

QString summaryResultText(const TSummaryRow& row)
{
    if (!row.Test)
        return NoTestsText;
    if (!row.Calculated)
        return QStringLiteral("Расчёт не выполнен: ") + row.Reason;
    // Too few pairs is checked before a zero key, so such a row shows the scorer's reason without
    // the "Не определена" prefix.
    if (row.TooFewPairs)
        return row.Reason; // "Мало ответов для заключения: ..."
    if (row.ConclusionKey == 0)
        return QStringLiteral("Не определена: ") + row.Reason;
    return conclusionLevelText(row.ConclusionKey);
}
