#pragma once

#include "data/Records.h"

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
    std::function<void(TSevrinApplication*)> Instruction;
    std::function<void(TSevrinApplication*)> BeginTest;
    std::function<bool(TSevrinApplication*, TTestData&)> RunTest;
    std::function<bool(TSevrinApplication*, const TUser&)> TestResults;
    std::function<void(TDBGrid*)> Search;
    std::function<void()> About;

    static TMainFormWindows programWindows();
};
