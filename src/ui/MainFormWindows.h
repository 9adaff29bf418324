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
    std::function<bool(TDatabase&, bool&)> EditDatabase;
    std::function<bool(TSevrinApplication*)> Options;
    std::function<bool(TSevrinApplication*)> Instruction; // false: the test was called off
    std::function<void(TSevrinApplication*)> BeginTest;
    std::function<bool(TSevrinApplication*, TTestData&)> RunTest;
    std::function<bool(TSevrinApplication*, const TUser&)> TestResults;
    std::function<void(TDBGrid*)> Search;
    std::function<void()> About;
    // The group summary and the group's conclusions: the logical database, the group
    // selector's entries and the group chosen in the main window (and its selected testers).
    std::function<void(TSevrinApplication*, const TDatabase&, const QVector<TGroupChoice>&, const TGroupFilter&)>
        GroupSummary;
    std::function<void(TSevrinApplication*, const TDatabase&, const QVector<TGroupChoice>&, const TGroupFilter&,
                       const QVector<int>&)>
        GroupConclusions;

    static TMainFormWindows programWindows();
};
