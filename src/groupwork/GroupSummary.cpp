#include "groupwork/GroupSummary.h"

#include "groupwork/CapturedMessages.h"
#include "results/ResultLabels.h"
#include "results/TestResult.h"
#include "results/TesterDynamics.h"

namespace {

THandValues rightHand(const TTestResult& r)
{
    return {r.countStim(), r.RightHandDistribTime, r.AvgRight, r.DevRight, r.ModaRight,
            r.PmaxRight,   r.DeltaTRight,          r.TRigth,   r.FUSRight, r.URRight,
            r.UFVRight};
}

THandValues leftHand(const TTestResult& r)
{
    return {r.countStim(), r.LeftHandDistribTime, r.AvgLeft, r.DevLeft, r.ModaLeft,
            r.PmaxLeft,    r.DeltaTLeft,          r.TLeft,   r.FUSLeft, r.URLeft,
            r.UFVLeft};
}

} // namespace

TSummaryRow summaryRow(const TGroupTest& item, TCapturedMessages& messages)
{
    TSummaryRow row;
    row.User = item.User;
    row.Test = item.Test;
    if (!item.Test) {
        row.Reason = NoTestsText;
        return row;
    }
    TTestResult calculator;
    messages.take();
    row.Calculated = calculator.DoCalculation(item.Test->Result_RightHand, item.Test->Result_LeftHand,
                                              testDateTimeLabel(item.Test->DateTest));
    const QStringList shown = messages.take();
    if (!row.Calculated) {
        row.Reason = shown.isEmpty() ? calculator.noConclusionReason() : shown.last();
        return row;
    }
    row.Right = rightHand(calculator);
    row.Left = leftHand(calculator);
    row.MeanUR = (calculator.URRight + calculator.URLeft) / 2;
    row.ConclusionKey = calculator.conclusionKey();
    if (row.ConclusionKey == 0)
        row.Reason = calculator.noConclusionReason();
    return row;
}

QVector<TSummaryRow> computeSummary(const QVector<TGroupTest>& items)
{
    TCapturedMessages messages;
    QVector<TSummaryRow> rows;
    rows.reserve(items.size());
    for (const TGroupTest& item : items)
        rows.append(summaryRow(item, messages));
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
    if (row.ConclusionKey == 0)
        return QStringLiteral("Не определена: ") + row.Reason;
    return conclusionLevelText(row.ConclusionKey);
}
