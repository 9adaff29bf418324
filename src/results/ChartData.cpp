/*
 * Turns histogram counts and stored tests into the bars the charts draw, works out the per-test
 * chart's value axis from those bars, and removes the chart pictures from a folder.
 */
#include "results/ChartData.h"

#include "results/ResultLabels.h"

#include <QFile>
#include <algorithm>
#include <cmath>

QVector<THistogramBar> histogramBars(const THistogramCounts& counts)
{
    QVector<THistogramBar> bars;
    bars.reserve(HistogramBinCount);
    for (int i = 0; i < HistogramBinCount; ++i)
        bars.append({QString::number(140 + 20 * i), counts[i]});
    return bars;
}

QVector<TTestBar> allResultBars(const QVector<TTestData>& tests, int selectedTestId, const TMeanURFunction& meanUR)
{
    QVector<TTestBar> bars;
    for (const TTestData& test : tests) {
        // Stops at AllResMaxBars, so with tests given newest first only the newest 15 get a bar.
        if (bars.size() == AllResMaxBars)
            break;
        TTestBar bar;
        bar.Test_ID = test.Test_ID;
        bar.Label = testDateTimeLabel(test.DateTest);
        bar.Selected = test.Test_ID == selectedTestId;
        const std::optional<double> value = meanUR(test);
        // A value with no finite result cannot be drawn either: it shows as not calculated.
        bar.Refused = !value.has_value() || !std::isfinite(*value);
        bar.Value = bar.Refused ? AllResAxisMin : *value;
        bars.append(bar);
    }
    return bars;
}

TAxisRange allResAxisRange(const QVector<TTestBar>& bars)
{
    TAxisRange range;
    for (const TTestBar& bar : bars) {
        if (bar.Refused || !std::isfinite(bar.Value))
            continue;
        // Mean UR lies within about -5 and 5; the bounds only keep a damaged value from
        // asking for millions of steps.
        const double value = std::clamp(bar.Value, -1000.0, 1000.0);
        // Min drops to one below the value's ceiling: -1.2 gives -2, -1.0 gives -2, -3 gives -4,
        // so every bar rises at least part of a step; values above -1 leave Min at -1.
        range.Min = std::min(range.Min, int(std::ceil(value)) - 1);
        // Max grows only for values at or above 4: 4.0 and 4.7 both give 5, leaving room above the
        // bar for its value mark.
        if (value >= AllResAxisMax)
            range.Max = std::max(range.Max, int(std::floor(value)) + 1);
    }
    return range;
}

void DeleteChartFiles(const QString& dir)
{
    for (const QString& name : {RightHandPictureName, LeftHandPictureName, AllResPictureName, CoursePictureName}) {
        const QString path = dir + name;
        if (QFile::exists(path))
            QFile::remove(path);
    }
}
