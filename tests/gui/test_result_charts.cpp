// The three chart pictures, rendered without ever showing a chart.
#include "results/gui/ResultCharts.h"

#include <QBarSet>
#include <QDir>
#include <QImage>
#include <QLocale>
#include <QTemporaryDir>
#include <QWidget>
#include <QtTest>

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

    void barsRiseFromMinusOneAndRefusedTestHasNoBar()
    {
        QWidget pages;
        TResultCharts charts(&pages, &pages);
        // A value of -1 and a refused test: neither draws a bar; 0 draws one (from -1 to 0).
        charts.FillAllResChart({bar(3, 0.0), bar(2, -1.0), bar(1, 0.0, false, true)});
        QCOMPARE(charts.HorizBarSeries1->at(0), 1.0);
        QCOMPARE(charts.HorizBarSeries1->at(2), 0.0);
        const QImage image = charts.renderAllRes();
        QCOMPARE(runs(columnsWithColor(image, QColor(255, 0, 0))), 1);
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
