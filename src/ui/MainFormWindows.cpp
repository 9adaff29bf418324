/*
 * Builds the table through which the main window opens its dialogs, putting the program's own
 * window function into each of its slots. A slot that needs no adapting takes the function
 * directly. A lambda is used where an argument list has to be chosen or the call has to be
 * wrapped.
 */
#include "ui/MainFormWindows.h"

#include "ui/DBForm.h"
#include "groupwork/gui/BatchConclusionsForm.h"
#include "groupwork/gui/ClassImportForm.h"
#include "groupwork/gui/GroupSummaryForm.h"
#include "reaction/gui/BeginForm.h"
#include "reaction/gui/InstrForm.h"
#include "reaction/gui/TestForm.h"
#include "results/gui/ResultForm.h"
#include "ui/AboutForm.h"
#include "ui/AddTesterForm.h"
#include "ui/DBEditForm.h"
#include "ui/GroupForm.h"
#include "ui/OptionsForm.h"
#include "ui/SearchForm.h"

TMainFormWindows TMainFormWindows::programWindows()
{
    TMainFormWindows windows;
    windows.AddTester = ShowAddTesterForm;
    windows.Groups = ShowGroupForm;
    // The :: prefix reaches the free function, because inside this struct the bare name
    // SelectDatabase means the member. The same holds for ::EditDatabase and ::RunTest. The two
    // database slots differ only in whether the reason text is passed on.
    windows.SelectDatabase = [](TSevrinApplication* app, TDatabase& database) {
        return ::SelectDatabase(app, database);
    };
    windows.ChooseDatabaseAgain = [](TSevrinApplication* app, TDatabase& database, const QString& why) {
        return ::SelectDatabase(app, database, why);
    };
    windows.EditDatabase = ::EditDatabase;
    windows.Options = ShowOptions;
    windows.Instruction = ShowInstruction;
    windows.BeginTest = ShowBeginTest;
    windows.RunTest = ::RunTest;
    windows.TestResults = ShowTestResults;
    // Wrapped so that the slot keeps its void signature with only the grid and the shown group
    // passed through.
    windows.Search = [](TDBGrid* grid, const QString& shownGroup) { ShowSearchForm(grid, shownGroup); };
    windows.About = ShowAboutForm;
    windows.GroupSummary = ShowGroupSummary;
    windows.GroupConclusions = ShowBatchConclusions;
    windows.ImportList = [](TSevrinApplication* App, const TDatabase& Database, const QString& shownGroup) {
        return ShowClassImport(App, Database, shownGroup);
    };
    return windows;
}
