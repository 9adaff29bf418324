#pragma once

#include "groupwork/BatchConclusions.h"

#include <QWidget>
#include <memory>

class TResultCharts;

// The chart pictures of a conclusion drawn by the results window's own charts, kept on hidden
// pages of their own.
class TChartPictures final : public TConclusionPictures {
public:
    TChartPictures();
    ~TChartPictures() override;

    bool write(const QString& dir, const TTestResult& result, const QVector<TTestData>& tests, int selectedTestId,
               QString* error) override;

private:
    QWidget m_histogramPage;
    QWidget m_allResPage;
    std::unique_ptr<TResultCharts> m_charts;
};
