#pragma once

#include "data/RunRecord.h"
#include "results/ChartData.h"

#include <QImage>
#include <QString>
#include <QVector>

// The three chart pictures of a conclusion drawn with QPainter on an image, without chart
// widgets, so that any thread can make them (the batch of conclusions draws them on a worker).
// They look like the results window's charts: the same titles, bars, labels and colours.
namespace ChartPainter {

// A hand's histogram (title "Левая рука" or "Правая рука"): 19 bars labelled by their bins'
// upper edges, the count above each bar, whole-number steps on the count axis, "мс" below.
QImage histogram(const QString& title, const THistogramCounts& counts, int width = HistogramPictureWidth,
                 int height = HistogramPictureHeight);

// The per-test chart: a bar of mean UR per test (the selected one blue, the others red) on an
// axis from -1 to 4 in whole steps, widened to show every value (allResAxisRange), the value above each bar, "нет
// расчёта" upwards in a refused test's slot, the dates written upwards below.
QImage allResults(const QVector<TTestBar>& bars, int width = AllResPictureWidth, int height = AllResPictureHeight);

// The course of a test ("Ход теста"): each hand's reaction time by square number (the right hand a
// solid line with filled dots, the left a dashed line with open squares, so that it reads in
// black and white), each hand's mean over the first and the second half as a level line with its
// value, and under the plot two rows of marks: the squares each hand missed and the premature
// presses between squares, as "П" (right) and "Л" (left).
QImage course(const RunRecord& record, int width = CoursePictureWidth, int height = CoursePictureHeight);

// Writes the course picture of the test into dir (ending with a separator) when the test has a
// record the documents show (SquareRecord.h); removes an older one otherwise. False with the
// Russian reason in *error.
bool writeCourseFile(const QString& dir, const TTestData& test, QString* error);

// Writes the three pictures (BMP, the names of ChartData.h) into dir (ending with a separator),
// each complete or not at all. False with the Russian reason in *error.
bool writeChartFiles(const QString& dir, const THistogramCounts& left, const THistogramCounts& right,
                     const QVector<TTestBar>& bars, QString* error);

} // namespace ChartPainter
