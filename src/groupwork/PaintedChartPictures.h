#pragma once

#include "groupwork/BatchConclusions.h"

// The chart pictures of a conclusion drawn on images (ChartPainter), without widgets: usable
// on the worker thread that writes a batch of conclusions.
class PaintedChartPictures final : public TConclusionPictures {
public:
    bool write(const QString& dir, const TTestResult& result, const QVector<TTestData>& tests, int selectedTestId,
               QString* error) override;
};
