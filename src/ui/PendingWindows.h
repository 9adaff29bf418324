#pragma once

// Windows of other parts of the program that the main window opens. Each declaration here
// goes when the window's own header lands; PendingWindows.cpp holds their stand-ins.

#include "app/gui/StartupSteps.h" // SelectDatabase
#include "data/Records.h"

class TSevrinApplication;

bool ShowAddTesterForm(TSevrinApplication* App, TUser& User, bool& IsGroupsChanged);
bool ShowGroupForm(TSevrinApplication* App, bool& IsGroupsChanged);
bool EditDatabase(TDatabase& ADatabase, bool& AKeepStoredPassword);
bool ShowOptions(TSevrinApplication* App);
void ShowInstruction(TSevrinApplication* App);
void ShowBeginTest(TSevrinApplication* App);
bool RunTest(TSevrinApplication* App, TTestData& TestData);
bool ShowTestResults(TSevrinApplication* App, const TUser& User);
