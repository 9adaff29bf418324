#include "ui/MainFormWindows.h"

#include "ui/AboutForm.h"
#include "ui/PendingWindows.h"
#include "ui/SearchForm.h"

TMainFormWindows TMainFormWindows::programWindows()
{
    TMainFormWindows windows;
    windows.AddTester = ShowAddTesterForm;
    windows.Groups = ShowGroupForm;
    windows.SelectDatabase = ::SelectDatabase;
    windows.EditDatabase = ::EditDatabase;
    windows.Options = ShowOptions;
    windows.Instruction = ShowInstruction;
    windows.BeginTest = ShowBeginTest;
    windows.RunTest = ::RunTest;
    windows.TestResults = ShowTestResults;
    windows.Search = ShowSearchForm;
    windows.About = ShowAboutForm;
    return windows;
}
