#pragma once

#include "groupwork/GroupSummary.h"

#include <QString>
#include <QVector>
#include <array>

// The class at a glance: figures over the rows of a group's summary (the listed tests), for the
// "Итоги" tab, the printed summary and the second sheet of the XLSX export.

// The mean and sample SD of one measure across the tests that have a value for it (a test with
// one reaction has no SD, a hand without reactions in 121-500 ms no UR). Mean needs one value,
// SD two; NoValue() otherwise.
struct TMeasureSpread {
    int Count = 0;
    double Mean = NoValue();
    double SD = NoValue();
};

// The six measures of one hand, in the summary's order.
struct THandGlance {
    TMeasureSpread MeanRT, SD, Mo, FUS, UR, UFV;
};

// A measure of a hand as the glance lists it.
struct TGlanceMeasure {
    QString Caption; // "Среднее время реакции, мс" ...
    TMeasureSpread THandGlance::*Field;
    bool Whole; // times in whole ms, the others with two decimals
};
const QVector<TGlanceMeasure>& glanceMeasures();

inline constexpr int LevelCount = 5;

// What the run counted, over the listed tests that kept it (tests stored before it was kept have
// none; a refused test has its counts too).
struct TRunCountGlance {
    int Tests = 0; // tests with counts
    int Total = 0;
    double perTest() const { return Tests > 0 ? double(Total) / Tests : NoValue(); }
};

// A listed row without values or without a level, named.
struct TGlanceName {
    QString Name;
    QString Date; // the test's date and time; empty for a tester without tests
    QString Reason;
};

struct TClassGlance {
    int Testers = 0;    // distinct testers listed
    int Tested = 0;     // of them with a listed test
    int NotTested = 0;  // of them without any stored test
    int Tests = 0;      // listed tests (one per tester, or all of them)
    int Calculated = 0; // with a level or without one for want of a distribution
    THandGlance Right, Left;
    std::array<int, LevelCount> Levels{}; // tests at keys 1-5
    int NoConclusion = 0;                 // calculated, but without a level
    int Refused = 0;                      // the calculator refused the reaction strings
    // Fewer answered pairs than a conclusion needs: counted apart, like refused tests, and left
    // out of the class's measures (a share taken from one or three reactions would skew them).
    int TooFewPairs = 0;
    TRunCountGlance MissesRight, MissesLeft, PrematureRight, PrematureLeft;
    QVector<double> MeanURs; // (UR right + UR left) / 2 of each test with a level, in the rows' order
    QVector<TGlanceName> RefusedTests, TooFewPairsTests, UndeterminedTests, NotTestedNames;

    // Share of the listed tests, 0-1; NoValue() when none is listed.
    double share(int count) const { return Tests > 0 ? double(count) / Tests : NoValue(); }
    int levelCount(int key) const { return key >= 1 && key <= LevelCount ? Levels[key - 1] : 0; }
};

TClassGlance computeClassGlance(const QVector<TSummaryRow>& rows);

// The histogram of the class's mean UR: bins 0.5 wide between -0.5 and 3.5, the first holding
// everything up to -0.5 and the last everything above 3.5; upper edges included, as the
// conclusion's levels include theirs.
inline constexpr int MeanURBinCount = 10;
inline constexpr double MeanURBinStart = -1;
inline constexpr double MeanURBinWidth = 0.5;
std::array<int, MeanURBinCount> meanURHistogram(const QVector<double>& meanURs);
// The bins' upper edges: "≤ −0,5", "0", "0,5", ..., "3,5", then "> 3,5"; the locale's decimal sign.
QStringList meanURBinLabels();
