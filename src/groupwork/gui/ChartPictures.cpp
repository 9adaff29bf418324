/*
 * Fills the results window's charts with one conclusion's data and saves them as picture files.
 * The charts are built once, on the object's two hidden pages, and each write refills them.
 */
#include "groupwork/gui/ChartPictures.h"

#include "results/ChartData.h"
#include "results/TestList.h"
#include "results/TestResult.h"
#include "results/gui/ResultCharts.h"

TChartPictures::TChartPictures()
    : m_charts(std::make_unique<TResultCharts>(&m_histogramPage, &m_allResPage))
{
}

TChartPictures::~TChartPictures() = default;

bool TChartPictures::write(const QString& dir, const TTestResult& result, const QVector<TTestData>& tests,
                           int selectedTestId, QString* error)
{
    // The counts are value-initialised, so any count the result does not supply stays zero.
    THistogramCounts left{}, right{};
    std::copy(result.LeftHandDistribTime.begin(), result.LeftHandDistribTime.end(), left.begin());
    std::copy(result.RightHandDistribTime.begin(), result.RightHandDistribTime.end(), right.begin());
    m_charts->FillHistograms(left, right);
    // Each test's bar value comes from meanUROfTest, and selectedTestId is passed on to
    // allResultBars.
    m_charts->FillAllResChart(
        allResultBars(tests, selectedTestId, [](const TTestData& test) { return meanUROfTest(test); }));
    // Returns SaveChartFiles' success flag; its message goes into error.
    return m_charts->SaveChartFiles(dir, error);
}
