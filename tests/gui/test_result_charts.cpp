// The three chart pictures, rendered without ever showing a chart.
#include "results/ChartPainter.h"
#include "results/gui/ResultCharts.h"

#include <QBarSet>
#include <QDir>
#include <QImage>
#include <QLocale>
#include <QTemporaryDir>
#include <QWidget>
#include <QtTest>
#include <cmath>

namespace {

// Columns of the picture that hold at least one pixel of the colour.
QList<int> columnsWithColor(const QImage& image, QColor color)
{
    QList<int> columns;
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y)
            if (image.pixelColor(x, y) == color) {
                columns.append(x);
                break;
            }
    return columns;
}

// Runs of adjacent columns: one per bar.
int runs(const QList<int>& columns)
{
    int count = 0;
    for (int i = 0; i < columns.size(); ++i)
        if (i == 0 || columns[i] != columns[i - 1] + 1)
            ++count;
    return count;
}

// Per bar (run of columns), its highest and lowest row in the colour.
QList<QPair<int, int>> barExtents(const QImage& image, QColor color)
{
    QList<QPair<int, int>> extents;
    int previous = -2;
    for (int x = 0; x < image.width(); ++x) {
        int top = -1, bottom = -1;
        for (int y = 0; y < image.height(); ++y)
            if (image.pixelColor(x, y) == color) {
                if (top < 0)
                    top = y;
                bottom = y + 1;
            }
        if (top < 0)
            continue;
        if (x != previous + 1)
            extents.append({top, bottom});
        else
            extents.last() = {std::min(extents.last().first, top), std::max(extents.last().second, bottom)};
        previous = x;
    }
    return extents;
}

TTestBar bar(int id, double value, bool selected = false, bool refused = false)
{
    TTestBar b;
    b.Test_ID = id;
    b.Label = QStringLiteral("0%1.03.2026 10:00:00").arg(id);
    b.Value = value;
    b.Selected = selected;
    b.Refused = refused;
    return b;
}

} // namespace

class TestResultCharts : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia)); }

    void picturesHaveTheirSizesAndNames()
    {
        QWidget pages;
        TResultCharts charts(&pages, &pages);
        THistogramCounts left{}, right{};
        left[7] = 6;
        right[3] = 4;
        charts.FillHistograms(left, right);
        charts.FillAllResChart({bar(3, 1.61, true), bar(2, 0.5), bar(1, -0.5)});
        QTemporaryDir dir;
        const QString folder = dir.path() + QDir::separator();
        QString error;
        QVERIFY2(charts.SaveChartFiles(folder, &error), qPrintable(error));
        QCOMPARE(QImage(folder + "TmpTelvaLHand.bmp").size(), QSize(620, 200));
        QCOMPARE(QImage(folder + "TmpTelvaRHand.bmp").size(), QSize(620, 200));
        QCOMPARE(QImage(folder + "TmpTelvaAllRes.bmp").size(), QSize(620, 380));
        QVERIFY(!charts.SaveChartFiles("/nonexistent-folder/", &error));
        QVERIFY(!error.isEmpty());
    }

    void histogramShowsOneBarPerFilledBin()
    {
        QWidget pages;
        TResultCharts charts(&pages, &pages);
        THistogramCounts left{}, right{};
        left[0] = 2;
        left[9] = 5;
        left[18] = 1;
        charts.FillHistograms(left, right);
        QCOMPARE(charts.Series1->count(), 19);
        QCOMPARE(charts.Series1->at(9), 5.0);
        const QImage image = charts.renderLeftHand();
        QCOMPARE(runs(columnsWithColor(image, charts.Series1->color())), 3);
        // An empty hand: 19 bars of height 0, nothing drawn.
        QCOMPARE(runs(columnsWithColor(charts.renderRightHand(), charts.Series2->color())), 0);
    }

    void allResBarsColouredBySelection()
    {
        QWidget pages;
        TResultCharts charts(&pages, &pages);
        charts.FillAllResChart({bar(3, 1.0), bar(2, 2.5, true), bar(1, 0.2)});
        QImage image = charts.renderAllRes();
        const QList<int> blue = columnsWithColor(image, QColor(0, 0, 255));
        const QList<int> red = columnsWithColor(image, QColor(255, 0, 0));
        QCOMPARE(runs(blue), 1);
        QCOMPARE(runs(red), 2);
        // The selected (second) bar stands between the two red ones, newest at the left.
        QVERIFY(red.first() < blue.first() && blue.last() < red.last());

        // Selecting another test moves the blue bar.
        charts.FillAllResChart({bar(3, 1.0, true), bar(2, 2.5), bar(1, 0.2)});
        image = charts.renderAllRes();
        QVERIFY(columnsWithColor(image, QColor(0, 0, 255)).first()
                < columnsWithColor(image, QColor(255, 0, 0)).first());
    }

    void barsRiseFromTheAxisBottomAndRefusedTestHasNoBar()
    {
        QWidget pages;
        TResultCharts charts(&pages, &pages);
        // Within -1..4 the bars rise from -1: 0 draws a bar one step high.
        charts.FillAllResChart({bar(3, 0.0), bar(2, 1.5), bar(1, 0.0, false, true)});
        QCOMPARE(charts.HorizBarSeries1->at(0), 1.0);
        QCOMPARE(charts.HorizBarSeries1->at(2), 0.0);
        QCOMPARE(runs(columnsWithColor(charts.renderAllRes(), QColor(255, 0, 0))), 2);
        // A value of -1 is a bar too: the axis starts a step lower. A refused test draws none.
        charts.FillAllResChart({bar(3, 0.0), bar(2, -1.0), bar(1, 0.0, false, true)});
        QCOMPARE(charts.HorizBarSeries1->at(0), 2.0);
        QCOMPARE(charts.HorizBarSeries1->at(1), 1.0);
        QCOMPARE(charts.HorizBarSeries1->at(2), 0.0);
        QCOMPARE(runs(columnsWithColor(charts.renderAllRes(), QColor(255, 0, 0))), 2);
    }

    // Values beyond -1..4 widen the axis in whole steps: every bar shows, by its height, and none
    // is cut at an edge. The chart drawn for the results window and the one drawn for the batch
    // of conclusions alike.
    void axisReachesEveryValueShown()
    {
        const QList<double> values{-3, -1, 0, 4, 6};
        QVector<TTestBar> bars;
        for (int i = 0; i < values.size(); ++i)
            bars.append(bar(i + 1, values[i]));
        const TAxisRange range = allResAxisRange(bars);
        QCOMPARE(range.Min, -4);
        QCOMPARE(range.Max, 7);
        QCOMPARE(allResAxisRange({bar(1, 1.61), bar(2, -0.5)}).Min, -1); // the usual chart stays
        QCOMPARE(allResAxisRange({bar(1, 1.61), bar(2, 3.99)}).Max, 4);
        QCOMPARE(allResAxisRange({bar(1, -1.2)}).Min, -2);
        QCOMPARE(allResAxisRange({bar(1, -3.0)}).Min, -4); // -1.2 and -3 differ

        QWidget pages;
        TResultCharts charts(&pages, &pages);
        charts.FillAllResChart(bars);
        const QImage windowChart = charts.renderAllRes();
        const QImage batchChart = ChartPainter::allResults(bars);
        for (const auto& [name, image] :
             {std::pair{QStringLiteral("window"), windowChart}, std::pair{QStringLiteral("batch"), batchChart}}) {
            if (!qEnvironmentVariableIsEmpty("TELVA_KEEP_PICTURES"))
                image.save(QDir(qEnvironmentVariable("TELVA_KEEP_PICTURES")).filePath(name + ".png"));
            const QList<QPair<int, int>> extents = barExtents(image, QColor(255, 0, 0));
            QCOMPARE(extents.size(), values.size());
            // Heights in proportion to value minus the axis bottom (-4): 1, 3, 4, 8, 10 steps.
            const double step = double(extents.last().second - extents.last().first) / (values.last() - range.Min);
            QVERIFY(step > 5);
            for (int i = 0; i < values.size(); ++i) {
                const double height = extents[i].second - extents[i].first;
                QVERIFY2(
                    std::abs(height / step - (values[i] - range.Min)) < 0.5, // a step is measured to a pixel or two
                    qPrintable(
                        QStringLiteral("%1: bar %2 is %3 steps high").arg(name).arg(values[i]).arg(height / step)));
                QVERIFY(extents[i].first > 10); // the top bar is below the picture's edge, its value above it
            }
        }
    }

    void onlyFifteenNewestTestsAreDrawn()
    {
        QWidget pages;
        TResultCharts charts(&pages, &pages);
        QVector<TTestData> tests;
        for (int id = 20; id >= 1; --id) {
            TTestData t;
            t.Test_ID = id;
            t.DateTest = QDateTime(QDate(2026, 1, id), QTime(9, 30));
            tests.append(t);
        }
        charts.FillAllResChart(allResultBars(tests, 20, [](const TTestData&) { return 1.0; }));
        const QImage image = charts.renderAllRes();
        QCOMPARE(runs(columnsWithColor(image, QColor(0, 0, 255))), 1);
        QCOMPARE(runs(columnsWithColor(image, QColor(255, 0, 0))), 14);
    }
};

QTEST_MAIN(TestResultCharts)
#include "test_result_charts.moc"
