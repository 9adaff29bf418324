/*
 * Writes a conclusion's chart pictures into a directory without widgets. It copies both hands'
 * time distributions into histogram counts and builds bars for all tests from each test's mean UR
 * and the selected key. ChartPainter then writes the chart files, and afterwards the course file
 * for the selected test.
 */
#include "groupwork/PaintedChartPictures.h"

#include "results/ChartPainter.h"
#include "results/TestList.h"
#include "results/TestResult.h"

#include <algorithm>

bool PaintedChartPictures::write(const QString& dir, const TTestResult& result, const QVector<TTestData>& tests,
                                 int selectedTestId, QString* error)
{
    THistogramCounts left{}, right{};
    std::copy(result.LeftHandDistribTime.begin(), result.LeftHandDistribTime.end(), left.begin());
    std::copy(result.RightHandDistribTime.begin(), result.RightHandDistribTime.end(), right.begin());
    const QVector<TTestBar> bars = allResultBars(tests, selectedTestId,
                                                 [](const TTestData& test) { return meanUROfTest(test); });
    if (!ChartPainter::writeChartFiles(dir, left, right, bars, error))
        return false;
    const auto selected = std::find_if(
        tests.begin(), tests.end(), [selectedTestId](const TTestData& test) { return test.Test_ID == selectedTestId; });
    // A selected key not found among the tests skips the course file and still counts as success.
    return selected == tests.end() || ChartPainter::writeCourseFile(dir, *selected, error);
}
