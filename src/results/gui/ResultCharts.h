#pragma once

#include "results/ChartData.h"

#include <QImage>
#include <QString>
#include <QVector>

class QWidget;

class QChart;
class QChartView;
class QBarSeries;
class QBarSet;
class QGraphicsSimpleTextItem;
class QCategoryAxis;

// The three charts of the results window: a histogram of each hand's reaction times and the
// per-test chart of the mean UR. They are never shown: they exist to be rendered into the
// pictures the conclusion document embeds.
class TResultCharts {
public:
    // The chart views are made children of the given pages (the window's hidden pages).
    TResultCharts(QWidget* histogramPage, QWidget* allResPage);
    ~TResultCharts();

    TResultCharts(const TResultCharts&) = delete;
    TResultCharts& operator=(const TResultCharts&) = delete;

    void FillHistograms(const THistogramCounts& left, const THistogramCounts& right);
    void FillAllResChart(const QVector<TTestBar>& bars);

    // Renders the three charts into "TmpTelvaLHand.bmp", "TmpTelvaRHand.bmp" (620 × 200) and
    // "TmpTelvaAllRes.bmp" (620 × 380) in dir (ending with a separator), overwriting them.
    // False with the reason in *error when a picture could not be written.
    bool SaveChartFiles(const QString& dir, QString* error);

    QImage renderLeftHand();
    QImage renderRightHand();
    QImage renderAllRes();

    QChartView* LeftHand_Chart = nullptr;
    QChartView* RigthHand_Chart = nullptr;
    QChartView* AllRes_Chart = nullptr;

    QBarSet* Series1 = nullptr;         // left hand
    QBarSet* Series2 = nullptr;         // right hand
    QBarSet* HorizBarSeries1 = nullptr; // per-test chart
    const QVector<TTestBar>& allResBars() const { return m_bars; }

private:
    QImage render(QChartView* view, int width, int height);
    void placeAllResMarks();
    void setValueAxis(const TAxisRange& range);

    QBarSeries* m_allResSeries = nullptr;
    QCategoryAxis* m_values = nullptr;
    TAxisRange m_axis;
    QVector<TTestBar> m_bars;
    QVector<QGraphicsSimpleTextItem*> m_marks;
};
