#pragma once

#include "results/TesterDynamics.h"

#include <QColor>
#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVector>

// The line charts of a tester's results over time, one point per test in date order, drawn
// with a painter on a picture: no chart widget and no window is needed.

struct TChartLine {
    QString Name;
    QColor Color;
    bool Dashed = false;    // told apart on a black-and-white page too
    QVector<double> Values; // one per test; NoValue() leaves a gap
};

struct TLineChart {
    QString Title;
    QString AxisTitle;     // of the value axis
    QStringList Labels;    // one per test: its date (and time where two share a day)
    QVector<bool> Refused; // one per test: marked "нет расчёта", no point
    QVector<TChartLine> Lines;
};

// Mean reaction time of the right and the left hand across the tests.
TLineChart meanReactionChart(const QVector<TDynamicsRow>& rows);
// UR of the right and the left hand across the tests.
TLineChart stabilityChart(const QVector<TDynamicsRow>& rows);

// The size of one chart in the document, in pixels at 96 per inch.
inline constexpr int DynamicsChartWidth = 620, DynamicsChartHeight = 230;

// Draws the chart into a picture of size × scale pixels (white background), laid out for
// size: a scale of 2 gives a sharper picture for paper. Needs the application's fonts (a
// QGuiApplication), not a window.
QImage drawLineChart(const TLineChart& chart, QSize size = {DynamicsChartWidth, DynamicsChartHeight}, int scale = 2);

// The value-axis ticks for values from low to high: about five round steps (1, 2 or 5 times a
// power of ten) covering the range. Empty range (one value) gets a step around it.
QVector<double> axisTicks(double low, double high);
