#pragma once

#include "groupwork/ClassGlance.h"

#include <QImage>
#include <QString>
#include <QStringList>
#include <QVector>

// The two charts of the class at a glance, drawn as the conclusion's histograms are (white
// ground, a bold title, bars with their counts above them, whole-number steps on the count
// axis), with a painter on an image: no window is needed. Text needs a QGuiApplication.

struct TBarChart {
    QString Title;
    QString AxisTitle; // under the category labels
    QStringList Labels;
    QVector<int> Counts; // one per label
};

// Two of them side by side fill the width of a landscape page.
inline constexpr int GlanceChartWidth = 460, GlanceChartHeight = 240;

// Bars of the five stability levels (tests at each level), labelled with the levels' words.
TBarChart levelsChart(const TClassGlance& glance);
// The histogram of the tests' mean UR (meanURHistogram).
TBarChart meanURChart(const TClassGlance& glance);

QImage drawBarChart(const TBarChart& chart, int width = GlanceChartWidth, int height = GlanceChartHeight);
