#pragma once

#include "data/Records.h"
#include "grid/DataColumn.h"
#include "grid/VTDBColumns.h"
#include "groupwork/GroupFilter.h"
#include "ui/MainFormWindows.h"

#include <optional>
#include <QMainWindow>

struct MainRestorePlan;
struct PreparedRestore;
class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QStatusBar;
class QToolBar;
class TDBGrid;
class THelp_Form;
class TSevrinApplication;

// The main window: the testers of one logical database in a data-bound grid and every action
// of the program. Its controls carry the object names tests look for: Users_Grid,
// Main_StatusBar, Grid_PopupMenu and the actions *_SmallAction.
class TMain_Form final : public QMainWindow {
    Q_OBJECT

public:
    // Sets the window up for App and ADatabase: grid columns, stored layout and placement,
    // the testers list with the first row focused, and the caption.
    // The testers are read at once, before the window shows, unless loadTesters is false: the
    // program's start shows the window first and reads them with RefreshUsersGrid, the window live.
    TMain_Form(TSevrinApplication* App, const TDatabase& ADatabase, QWidget* parent = nullptr, bool loadTesters = true);
    ~TMain_Form() override;

    void SetWindowCaption();

    const TDatabase& currentDatabase() const { return CurrentDatabase; }
    TDBGrid* usersGrid() const { return Users_Grid; }
    QString statusText() const;
    // The group selector above the grid and the group it shows.
    QComboBox* groupFilterBox() const { return Users_GroupFilter; }
    const TGroupFilter& groupFilter() const { return m_groupFilter; }

    // The windows this one opens; tests may replace entries.
    TMainFormWindows Windows;

    // Action handlers.
    void NewDBExecute();
    void OpenDBExecute();
    void BackupDBExecute();
    void RestoreDBExecute();
    void Exit_SmallActionExecute();
    void AddTestExecute();
    void EditTestExecute();
    void DelTestExecute();
    void ImportUsersExecute();
    void SeekTestExecute();
    void BeginTestExecute();
    void ResultTestExecute();
    void GroupExecute();
    void OptionExecute();
    void HelpExecute();
    void InternetHelpExecute();
    void AboutExecute();
    void GroupSummaryExecute();
    void GroupConclusionsExecute();

    // Reloads the testers and focuses the one with key AUser_ID (the first row when none). The
    // read runs on a worker while the window's event loop goes on (the user's input held); the
    // grid changes only once every row is in.
    void RefreshUsersGrid(int AUser_ID);
    // The first reading of a window made without it.
    void loadFirstTesters();

Q_SIGNALS:
    // The window was closed: the program ends.
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createActions();
    void createMenus();
    void createToolBar();
    void createGridPopupMenu();
    QWidget* createGroupFilter();
    void syncGroupFilter(int AUser_ID);
    void showUsers(int AUser_ID);
    void Users_GroupFilterChange(int index);
    // The group the grid shows, when it shows one group: its key and name.
    bool shownGroup(int& groupId, QString& groupName) const;
    // After a restore is prepared: the files swapped, the data reopened and shown, the user told.
    void swapInRestoredDatabase(const MainRestorePlan& plan, const PreparedRestore& prepared, const QString& backupFile,
                                const QString& keptAside);
    void showRestoredData();
    void InitUsersGrid();
    void SetActionsState();
    bool GetFocusedUser(TUser& AUser);
    void applyRowColors();
    void restorePlacement();
    void savePlacement();
    QString programName() const;
    // "«Севрин» в Интернете" is offered only when the address is set.
    void showInternetActionWhenSet();
    // After a run: what it gave, and the offer to open the results of a stored test.
    void TellRunEnd(const TUser& user, const TTestData& test, bool finished, bool stored);

    void Users_GridChange();
    void Users_GridDblClick();

    TSevrinApplication* App = nullptr;
    TDatabase CurrentDatabase;
    TVTDBColumns Users_VTDBColumns;
    TDataColumn Users_PK;
    int ActiveUser_ID = NoKey;
    int ActiveUsersGridNode = -1;
    bool IsUsersGrid_LoseFocus = false;

    TDBGrid* Users_Grid = nullptr;
    QLabel* StatusPanel = nullptr;
    QStatusBar* Main_StatusBar = nullptr;
    QToolBar* Main_ToolBar = nullptr;
    QMenu* Grid_PopupMenu = nullptr;
    THelp_Form* Help_Form = nullptr; // made at the first F1, kept for the window's life

    QAction* NewDB_SmallAction = nullptr;
    QAction* OpenDB_SmallAction = nullptr;
    QAction* BackupDB_SmallAction = nullptr;
    QAction* RestoreDB_SmallAction = nullptr;
    QAction* Exit_SmallAction = nullptr;
    QAction* NewUser_SmallAction = nullptr;
    QAction* EditUser_SmallAction = nullptr;
    QAction* DelUser_SmallAction = nullptr;
    QAction* ImportUsers_SmallAction = nullptr;
    QAction* FindUser_SmallAction = nullptr;
    QAction* StartTest_SmallAction = nullptr;
    QAction* ResultTest_SmallAction = nullptr;
    QAction* Options_SmallAction = nullptr;
    QAction* Help_SmallAction = nullptr;
    QAction* Internet_SmallAction = nullptr;
    QAction* About_SmallAction = nullptr;
    QAction* Groups_MenuItem = nullptr;
    QAction* GroupSummary_SmallAction = nullptr;
    QAction* GroupConclusions_SmallAction = nullptr;

    QComboBox* Users_GroupFilter = nullptr;
    QVector<TGroupChoice> m_groupChoices;
    TGroupFilter m_groupFilter;
    int m_groupFilterDbId = NoKey; // the logical database m_groupFilter was read for

    // A reload asked for while one reads (by a timer or a queued call) runs after it.
    bool m_reloading = false;
    std::optional<int> m_pendingReload;
    void readUsers(int AUser_ID);
};

// Creates the main window for the chosen logical database and runs the message loop until it
// closes.
void ShowMainForm(TSevrinApplication* App, const TDatabase& ADatabase);
