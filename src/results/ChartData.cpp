#include "results/ChartData.h"

#include "results/ResultLabels.h"

#include <QFile>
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

void DeleteChartFiles(const QString& dir)
{
    for (const QString& name : {RightHandPictureName, LeftHandPictureName, AllResPictureName, CoursePictureName}) {
        const QString path = dir + name;
        if (QFile::exists(path))
            QFile::remove(path);
    }
}
