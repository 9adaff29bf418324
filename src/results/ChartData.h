#pragma once

#include "data/Records.h"

#include <QDateTime>
#include <QString>
#include <QVector>
#include <array>
#include <functional>
#include <optional>

// What the three result charts show, worked out without any chart object, so that the
// pictures' content can be checked without a window.

inline constexpr int HistogramBinCount = 19;
using THistogramCounts = std::array<int, HistogramBinCount>;

struct THistogramBar {
    QString Label; // the bin's upper edge in ms: "140" ... "500"
    int Count = 0;
};

// Bar i stands for bin i: reactions from 121 + 20·i to 140 + 20·i ms.
QVector<THistogramBar> histogramBars(const THistogramCounts& counts);

// One bar of the per-test chart.
struct TTestBar {
    int Test_ID = NoKey;
    QString Label;    // date and time of the test
    double Value = 0; // mean of the two hands' UR, unrounded; meaningless when Refused
    bool Selected = false;
    bool Refused = false; // the test's reactions could not be calculated
};

// The mean UR of one stored test, or nothing when its calculation is refused.
using TMeanURFunction = std::function<std::optional<double>(const TTestData&)>;

inline constexpr int AllResMaxBars = 15;
// The per-test chart's value axis when every value lies within it.
inline constexpr double AllResAxisMin = -1;
inline constexpr double AllResAxisMax = 4;

// The per-test chart's value axis, in whole steps: -1 to 4, widened so that every bar shows.
// Bars rise from Min, which lies below every value (a test at -1.00 is a bar one step high, and
// -1.2 and -3 differ); Max lies above every value beyond 4, leaving room for its value mark.
struct TAxisRange {
    int Min = int(AllResAxisMin);
    int Max = int(AllResAxisMax);
};
TAxisRange allResAxisRange(const QVector<TTestBar>& bars);

// Bars of the per-test chart: one per test in the given order (newest first), at most the
// first AllResMaxBars, the bar of selectedTestId marked as selected.
QVector<TTestBar> allResultBars(const QVector<TTestData>& tests, int selectedTestId, const TMeanURFunction& meanUR);

// Names of the three chart pictures.
inline const QString LeftHandPictureName = QStringLiteral("TmpTelvaLHand.bmp");
inline const QString RightHandPictureName = QStringLiteral("TmpTelvaRHand.bmp");
inline const QString AllResPictureName = QStringLiteral("TmpTelvaAllRes.bmp");
// The course of a test with the run's record ("Ход теста").
inline const QString CoursePictureName = QStringLiteral("TmpTelvaCourse.bmp");

inline constexpr int HistogramPictureWidth = 620, HistogramPictureHeight = 200;
inline constexpr int AllResPictureWidth = 620, AllResPictureHeight = 380;
inline constexpr int CoursePictureWidth = 620, CoursePictureHeight = 320;

// Removes the chart pictures (the course's too) from dir (a folder path ending with a separator); a picture that
// cannot be removed is left.
void DeleteChartFiles(const QString& dir);
