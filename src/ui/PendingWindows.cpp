// Stand-ins for windows that have not landed yet; each one is removed when the real one lands.
#include "ui/PendingWindows.h"

bool ShowAddTesterForm(TSevrinApplication*, TUser&, bool& IsGroupsChanged)
{
    IsGroupsChanged = false;
    return false;
}

bool ShowGroupForm(TSevrinApplication*, bool& IsGroupsChanged)
{
    IsGroupsChanged = false;
    return false;
}

bool EditDatabase(TDatabase&, bool& AKeepStoredPassword)
{
    AKeepStoredPassword = false;
    return false;
}

bool ShowOptions(TSevrinApplication*)
{
    return false;
}

void ShowInstruction(TSevrinApplication*) {}

void ShowBeginTest(TSevrinApplication*) {}

bool RunTest(TSevrinApplication*, TTestData&)
{
    return false;
}

bool ShowTestResults(TSevrinApplication*, const TUser&)
{
    return false;
}
