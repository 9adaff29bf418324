#pragma once

#include "data/Records.h"
#include "groupwork/GroupFilter.h"

#include <functional>

class TSevrinApplication;
class TDBGrid;

// The windows the main window opens, reached through this table so that tests can stand in
// for a window they do not drive. The defaults are the program's real windows.
struct TMainFormWindows {
    std::function<bool(TSevrinApplication*, TUser&, bool&)> AddTester;
    std::function<bool(TSevrinApplication*, bool&)> Groups;
    std::function<bool(TSevrinApplication*, TDatabase&)> SelectDatabase;
    // The chooser with why it is shown written above the list.
    std::function<bool(TSevrinApplication*, TDatabase&, const QString& why)> ChooseDatabaseAgain;
    std::function<bool(TDatabase&, bool&)> EditDatabase;
    std::function<bool(TSevrinApplication*)> Options;
    // Both name the tester with the line given (testerLineText); false: the test was called off.
    std::function<bool(TSevrinApplication*, const QString&)> Instruction;
    std::function<void(TSevrinApplication*, const QString&)> BeginTest;
    std::function<bool(TSevrinApplication*, TTestData&)> RunTest;
    std::function<bool(TSevrinApplication*, const TUser&)> TestResults;
    std::function<void(TDBGrid*, const QString& shownGroup)> Search;
    std::function<void()> About;
    // The group summary and the group's conclusions: the logical database, the group
    // selector's entries and the group chosen in the main window (and its selected testers).
    std::function<void(TSevrinApplication*, const TDatabase&, const QVector<TGroupChoice>&, const TGroupFilter&)>
        GroupSummary;
    std::function<void(TSevrinApplication*, const TDatabase&, const QVector<TGroupChoice>&, const TGroupFilter&,
                       const QVector<int>&)>
        GroupConclusions;

    // The class list import: the logical database and the group the grid shows (its name, or
    // empty text); the keys of the testers added.
    std::function<QVector<int>(TSevrinApplication*, const TDatabase&, const QString&)> ImportList;

    static TMainFormWindows programWindows();
};
