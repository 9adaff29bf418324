#include "ui/MainForm.h"

#include "program/ProgramInfo.h"
#include "data/DataStartup.h"
#include "ui/DBForm.h"
#include "program/SevrinApplication.h"
#include "data/FinishedTests.h"
#include "data/ListDatabases.h"
#include "data/DataStartup.h"
#include "data/DatabaseRestore.h"
#include "data/MainBackup.h"
#include "data/AdminsSecurity.h"
#include "data/MainDataModule.h"
#include "data/WorkerAttachment.h"
#include "grid/ColumnSets.h"
#include "grid/gui/DBGrid.h"
#include "grid/gui/DBGridModel.h"
#include "grid/gui/GridFunctions.h"
#include "platform/FormPlacement.h"
#include "platform/MessageReporter.h"
#include "platform/SettingsStore.h"
#include "platform/SlotGuard.h"
#include "platform/gui/ScreenPlacement.h"
#include "platform/gui/SystemColors.h"
#include "platform/gui/ExportFileDialog.h"
#include "platform/gui/JobRunner.h"
#include "reaction/RunEndText.h"
#include "reaction/gui/InstrForm.h"
#include "results/ExportPlace.h"
#include "ui/ActionIcons.h"
#include "ui/GradientBand.h"
#include "ui/HelpForm.h"
#include "ui/InputPasswordForm.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QTimer>
#include <QMouseEvent>
#include <QStatusBar>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace {

const QString PlacementPath = QStringLiteral("MainForm");
const QString StatusPrefix = QStringLiteral("Количество тестируемых - ");
const QString Information = QStringLiteral("Информация");
// Positions of the name and the test count among the testers grid's column definitions.
constexpr int NameColumn = 0;
constexpr int TestCountColumn = 4;

// Runs the given step when the scope is left, however it is left.
template <typename F>
struct ScopeExit {
    F step;
    ~ScopeExit() { step(); }
};
template <typename F>
ScopeExit(F) -> ScopeExit<F>;

// The engine's steps of a backup or restore shown in the job's progress window; the job's cancel
// stops the engine at its next step.
ServiceProgress serviceJobProgress(JobContext& context)
{
    return [&context](const QString& line) {
        const QString step = serviceStepText(line);
        if (!step.isEmpty()) {
            context.setStep(step);
            context.advance();
        }
        return !context.isCancelled();
    };
}

} // namespace

TMain_Form::TMain_Form(TSevrinApplication* App_, const TDatabase& ADatabase, QWidget* parent, bool loadTesters)
    : QMainWindow(parent)
    , Windows(TMainFormWindows::programWindows())
    , App(App_)
{
    setObjectName(QStringLiteral("Main_Form"));

    Users_Grid = new TDBGrid;
    Users_Grid->setObjectName(QStringLiteral("Users_Grid"));
    Users_Grid->setIndicatorImage(focusMarkerImage());
    auto* central = new QWidget;
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* band = new TGradientBand(QStringLiteral("Тестируемые"));
    band->setObjectName(QStringLiteral("Users_Band"));
    layout->addWidget(band);
    layout->addWidget(createGroupFilter());
    layout->addWidget(Users_Grid, 1);
    setCentralWidget(central);

    Main_StatusBar = new QStatusBar;
    Main_StatusBar->setObjectName(QStringLiteral("Main_StatusBar"));
    StatusPanel = new QLabel;
    StatusPanel->setObjectName(QStringLiteral("Main_StatusPanel"));
    Main_StatusBar->addWidget(StatusPanel, 1);
    setStatusBar(Main_StatusBar);

    createActions();
    createMenus();
    createToolBar();
    createGridPopupMenu();

    Users_Grid->viewport()->installEventFilter(this);
    connect(Users_Grid->selectionModel(), &QItemSelectionModel::selectionChanged, this, &TMain_Form::Users_GridChange);
    connect(Users_Grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &TMain_Form::Users_GridChange);
    connect(Users_Grid, &QAbstractItemView::doubleClicked, this, &TMain_Form::Users_GridDblClick);

    InitUsersGrid();
    VTRestoreLayout(Users_Grid, programName());
    restorePlacement();
    applyRowColors();
    CurrentDatabase = ADatabase;
    if (loadTesters) {
        RefreshUsersGrid(0);
    } else {
        // Nothing to act on until the testers are in.
        Main_DataModule->TakeUsers(TDataset(), NoKey);
        syncGroupFilter(NoKey);
        showUsers(NoKey);
    }
    SetWindowCaption();
}

TMain_Form::~TMain_Form() = default;

QString TMain_Form::programName() const
{
    return App ? App->Options->programName() : SettingsStore::currentProgramName();
}

QString TMain_Form::statusText() const
{
    return StatusPanel->text();
}

void TMain_Form::SetWindowCaption()
{
    setWindowTitle(ProductName + QStringLiteral(" - ") + CurrentDatabase.DB_Name);
}

void TMain_Form::InitUsersGrid()
{
    Users_PK = Users_PK_Def;
    Users_VTDBColumns = TVTDBColumns();
    addColumnSet(Users_VTDBColumns, Users_Columns_Def);
    VTCreateColumns(Users_Grid, Users_VTDBColumns);
}

void TMain_Form::RefreshUsersGrid(int AUser_ID)
{
    if (m_reloading) {
        m_pendingReload = AUser_ID;
        return;
    }
    m_reloading = true;
    ScopeExit endReload{[this] {
        m_reloading = false;
        m_pendingReload.reset();
    }};
    for (std::optional<int> next = AUser_ID; next; next = std::exchange(m_pendingReload, std::nullopt)) {
        readUsers(*next);
        syncGroupFilter(*next);
        showUsers(*next);
    }
}

void TMain_Form::loadFirstTesters()
{
    RefreshUsersGrid(0);
}

void TMain_Form::readUsers(int AUser_ID)
{
    // Ten thousand testers take longer to read than the window may stand still: the read runs on
    // a worker with attachments of its own, and the rows replace the data module's at once.
    const WorkerTarget target = workerTargetOf(*Main_DataModule);
    const int dbId = CurrentDatabase.DB_ID;
    std::optional<TDataset> users = JobRunner::run(
        this, QStringLiteral("Загрузка списка тестируемых"), [target, dbId](JobContext&) {
            const std::unique_ptr<TMain_DataModule> own = openWorkerDataModule(target);
            own->RefreshUsers(NoKey, dbId, QString());
            return std::move(own->Users_IBQuery);
        });
    // The read does not stop halfway. Should it bring nothing, the list is left empty rather than
    // showing the testers of the logical database open before.
    Main_DataModule->TakeUsers(users ? std::move(*users) : TDataset(), AUser_ID);
}

void TMain_Form::showUsers(int AUser_ID)
{
    // The grid shows the testers of the chosen group only.
    TDataset shown = filteredUsers(Main_DataModule->Users_IBQuery, m_groupFilter);
    Users_Grid->setUpdatesEnabled(false);
    {
        ScopeExit endUpdate{[this] {
            ActiveUser_ID = NoKey;
            Users_Grid->setUpdatesEnabled(true);
            StatusPanel->setText(StatusPrefix + QString::number(Users_Grid->rowCount()));
            SetActionsState();
        }};
        ActiveUsersGridNode = -1;
        ActiveUser_ID = AUser_ID;
        ActiveUsersGridNode = Users_Grid->fillFromDataset(shown, ActiveUser_ID, Users_PK);
        Users_Grid->clearSelection();
        Users_Grid->focusRow(ActiveUsersGridNode >= 0 ? ActiveUsersGridNode : 0);
    }
}

void TMain_Form::SetActionsState()
{
    const bool hasRows = Users_Grid->rowCount() > 0;
    for (QAction* action : {EditUser_SmallAction, DelUser_SmallAction, StartTest_SmallAction, FindUser_SmallAction})
        action->setEnabled(hasRows);
    const bool anyTester = Main_DataModule->Users_IBQuery.RecordCount() > 0;
    GroupSummary_SmallAction->setEnabled(anyTester);
    GroupConclusions_SmallAction->setEnabled(anyTester);
    TUser user;
    if (hasRows && GetFocusedUser(user))
        ResultTest_SmallAction->setEnabled(user.IsTested);
    else if (!hasRows)
        ResultTest_SmallAction->setEnabled(false);
}

bool TMain_Form::GetFocusedUser(TUser& AUser)
{
    const QVariant key = VTGetFocusedKey(Users_Grid);
    if (key.isNull())
        return false;
    AUser.User_ID = key.toInt();
    return Main_DataModule->GetUser(AUser);
}

void TMain_Form::applyRowColors()
{
    if (App)
        Users_Grid->setRowColors(resolveColor(App->Options->FirstLineColor),
                                 resolveColor(App->Options->SecondLineColor));
}

void TMain_Form::restorePlacement()
{
    const std::optional<TFormPlacement> placement = readFormPlacement(programName(), PlacementPath);
    if (!placement) {
        move(49, 110);
        resize(731, 442);
        return;
    }
    // A place stored on a screen that is gone (or written by hand) is brought onto a screen.
    const QRect placed = placedOnAvailableScreens(QPoint(placement->Left, placement->Top),
                                                  QSize(placement->Width, placement->Height));
    move(placed.topLeft());
    resize(placed.size());
    placeFrameOnScreensWhenShown(this);
    if (placement->WindowState == StoredWindowState::Maximised)
        setWindowState(windowState() | Qt::WindowMaximized);
}

void TMain_Form::savePlacement()
{
    const QRect normal = isMaximized() || isMinimized() ? normalGeometry() : geometry();
    const QPoint frame = isMaximized() || isMinimized() ? normal.topLeft() : pos();
    const int state = isMaximized() ? StoredWindowState::Maximised
        : isMinimized()             ? StoredWindowState::Minimised
                                    : StoredWindowState::Normal;
    writeFormPlacement(programName(), PlacementPath, {frame.x(), frame.y(), normal.width(), normal.height(), state});
}

void TMain_Form::closeEvent(QCloseEvent* event)
{
    VTSaveLayout(Users_Grid, programName());
    savePlacement();
    event->accept();
    Q_EMIT closed();
}

bool TMain_Form::eventFilter(QObject* watched, QEvent* event)
{
    // Users_GridMouseDown: a press where there is no row.
    if (watched == Users_Grid->viewport() && event->type() == QEvent::MouseButtonPress) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (!Users_Grid->indexAt(mouse->position().toPoint()).isValid())
            IsUsersGrid_LoseFocus = true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void TMain_Form::Users_GridChange()
{
    if (IsUsersGrid_LoseFocus) {
        IsUsersGrid_LoseFocus = false;
        const int focused = Users_Grid->currentIndex().isValid() ? Users_Grid->currentIndex().row()
                                                                 : Users_Grid->rowCount() - 1;
        if (focused >= 0)
            Users_Grid->selectionModel()->select(Users_Grid->dbModel()->index(focused, 0),
                                                 QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    TUser user;
    if (EditUser_SmallAction->isEnabled() && GetFocusedUser(user))
        ResultTest_SmallAction->setEnabled(user.IsTested);
}

void TMain_Form::Users_GridDblClick()
{
    if (ResultTest_SmallAction->isEnabled())
        ResultTest_SmallAction->trigger();
}

void TMain_Form::NewDBExecute()
{
    TDatabase database;
    bool keepStoredPassword = false;
    if (!Windows.EditDatabase(database, keepStoredPassword))
        return;
    TListDatabases list;
    const int newId = list.Insert(database);
    // A failed insert has been reported; the open logical database stays as it was.
    if (newId == NoKey)
        return;
    list.Refresh(newId);
    CurrentDatabase = list.GetDatabase(newId);
    SetWindowCaption();
    RefreshUsersGrid(NoKey);
}

void TMain_Form::OpenDBExecute()
{
    if (!Windows.SelectDatabase(App, CurrentDatabase))
        return;
    SetWindowCaption();
    RefreshUsersGrid(NoKey);
}

void TMain_Form::BackupDBExecute()
{
    const MainBackupPlan plan = planOpenedMainBackup();
    if (!plan.refusal.isEmpty()) {
        messageReporter().showMessage(plan.refusal, Information, MessageIcon::Warning);
        return;
    }
    // The documents folder when there is one; a missing folder must not become the file's name.
    const QString folder = exportStartFolder(QString());
    const QString fileName = withBackupSuffix(
        TExportFileDialog::getSaveFileName(
            this, QStringLiteral("Резервная копия базы данных"),
            QDir(folder).filePath(defaultBackupFileName(QDate::currentDate())),
            {QStringLiteral("Резервная копия базы данных (*.fbk)"), QStringLiteral("Все файлы (*)")})
            .FileName);
    if (fileName.isEmpty())
        return;
    const std::optional<MainBackupOutcome> outcome = JobRunner::run(
        this, QStringLiteral("Резервная копия базы данных"), [&](JobContext& context) {
            const MainBackupOutcome done = runMainBackup(plan, fileName, serviceJobProgress(context));
            if (!done.ok)
                context.checkCancelled(); // a stopped backup has left no file and needs no message
            return done;
        });
    if (!outcome)
        return;
    if (outcome->ok)
        messageReporter().showSavedFile(outcome->message, Information, outcome->file);
    else
        messageReporter().showMessage(outcome->message, QStringLiteral("Ошибка"), MessageIcon::Error);
}

void TMain_Form::RestoreDBExecute()
{
    const MainRestorePlan plan = planOpenedMainRestore();
    if (!plan.refusal.isEmpty()) {
        messageReporter().showMessage(plan.refusal, Information, MessageIcon::Warning);
        return;
    }
    // Everything stored is replaced, the psychologist password with it.
    if (App && !AskPsychologistPassword(App, QStringLiteral("восстановить базу данных из резервной копии")))
        return;
    QFileDialog chooser(this, QStringLiteral("Восстановить базу данных из копии"), exportStartFolder(QString()),
                        QStringLiteral("Резервная копия базы данных (*.fbk);;Все файлы (*)"));
    chooser.setObjectName(QStringLiteral("RestoreFile_Dialog"));
    chooser.setAcceptMode(QFileDialog::AcceptOpen);
    chooser.setFileMode(QFileDialog::ExistingFile);
    if (chooser.exec() != QDialog::Accepted || chooser.selectedFiles().isEmpty())
        return;
    const QString backupFile = chooser.selectedFiles().first();

    // The copy is restored beside the live file and counted first, so that the question can say
    // what the copy holds against what is replaced; a refused copy asks nothing.
    struct Prepared {
        PreparedRestore restore;
        MainDatabaseCounts current;
        QList<LogicalDatabaseCount> currentDatabases;
        QList<LogicalDatabaseCount> restoredDatabases;
    };
    const std::optional<Prepared> prepared = JobRunner::run(
        this, QStringLiteral("Восстановление базы данных"), [&](JobContext& context) {
            Prepared done;
            done.restore = prepareMainRestore(plan, backupFile, serviceJobProgress(context));
            if (!done.restore.ok) {
                context.checkCancelled(); // a stopped restore has left nothing and needs no message
                return done;
            }
            const fb::ConnectionParams params{plan.connection.user, plan.connection.password};
            try {
                done.current = countMainDatabaseFile(plan.liveFile, params);
                done.currentDatabases = countLogicalDatabasesFile(plan.liveFile, params);
                done.restoredDatabases = countLogicalDatabasesFile(done.restore.restoredFile, params);
            } catch (...) {
                discardPreparedRestore(done.restore);
                throw;
            }
            return done;
        });
    if (!prepared)
        return;
    if (!prepared->restore.ok) {
        messageReporter().showMessage(prepared->restore.message, QStringLiteral("Ошибка"), MessageIcon::Error);
        return;
    }
    bool goingOn = false; // the restored file is removed unless the user goes on with it
    ScopeExit discard{[&] {
        if (!goingOn)
            discardPreparedRestore(prepared->restore);
    }};
    // The name said is the name kept: chosen once here, and the swap refuses should a file of
    // that name appear meanwhile.
    const QString keptAside = keptAsideFileName(plan.dbFolder, QDateTime::currentDateTime());
    const QString question = restoreQuestion(plan.liveFile, prepared->current, prepared->currentDatabases, backupFile,
                                             prepared->restore.counts, prepared->restoredDatabases, keptAside);
    if (messageReporter().askYesNo(question, QStringLiteral("Восстановление базы данных"), MessageIcon::Question)
        != MessageAnswer::Yes)
        return;
    goingOn = true;
    swapInRestoredDatabase(plan, prepared->restore, backupFile, keptAside);
}

void TMain_Form::swapInRestoredDatabase(const MainRestorePlan& plan, const PreparedRestore& prepared,
                                        const QString& backupFile, const QString& keptAside)
{
    const QString error = QStringLiteral("Ошибка");
    // The rows of the file about to be replaced leave the window with its attachments.
    Main_DataModule->TakeUsers(TDataset(), NoKey);
    showUsers(NoKey);
    DestroyDataModule();
    // Off the window's thread: the swap checks the file and moves the keys of a large database.
    // Its outcome is kept even if "Отмена" is pressed meanwhile, since the swap runs to its end.
    RestoreSwap swap;
    swap.message = QStringLiteral("База данных не восстановлена: замена файла не выполнена.");
    JobRunner::run(this, QStringLiteral("Восстановление базы данных"), [&](JobContext&) {
        swap = swapInRestoredMainDatabase(plan, prepared, keptAside);
        return swap.ok;
    });
    if (!swap.ok) {
        discardPreparedRestore(prepared);
        if (ConnectDatabaseFolder(plan.dbFolder)) {
            RefreshUsersGrid(NoKey);
            messageReporter().showMessage(swap.message, error, MessageIcon::Error);
        } else {
            close(); // the message of the failed opening is shown; nothing can go on without data
        }
        return;
    }
    if (!ConnectDatabaseFolder(plan.dbFolder)) {
        QString undoError;
        const bool undone = undoRestoreSwap(plan, swap, &undoError);
        if (undone && ConnectDatabaseFolder(plan.dbFolder)) {
            RefreshUsersGrid(NoKey);
            messageReporter().showMessage(
                QStringLiteral("Восстановленная база данных не открылась; прежний файл возвращён на место."), error,
                MessageIcon::Error);
        } else {
            if (!undone)
                messageReporter().showMessage(undoError, error, MessageIcon::Error);
            close();
            return;
        }
        return;
    }
    if (App)
        App->AdminsPassword->GetFromDB(); // the password the restored file carries
    // Said on screen before anything else is asked.
    messageReporter().showMessage(restoredText(backupFile, prepared.counts, swap.keptAside), Information,
                                  MessageIcon::Information);
    showRestoredData();
}

void TMain_Form::showRestoredData()
{
    // The logical database chosen before goes on only when the restored file has it as it was
    // (same name, same password); otherwise the user chooses again, as at the start.
    TListDatabases list;
    list.Refresh(CurrentDatabase.DB_ID);
    if (list.GetDatabase(CurrentDatabase.DB_ID) != CurrentDatabase) {
        TDatabase chosen;
        const QString why = QStringLiteral(
                                "База данных восстановлена из копии. Логической базы данных «%1», открытой до этого, в "
                                "копии нет (или у неё другое имя или пароль): выберите, с какой работать дальше.\n"
                                "«Отмена» закрывает программу.")
                                .arg(CurrentDatabase.DB_Name);
        if (!Windows.ChooseDatabaseAgain(App, chosen, why)) {
            close();
            return;
        }
        CurrentDatabase = chosen;
    }
    m_groupFilterDbId = NoKey; // the groups are read again from the restored file
    SetWindowCaption();
    RefreshUsersGrid(NoKey);
}

void TMain_Form::Exit_SmallActionExecute()
{
    close();
}

void TMain_Form::AddTestExecute()
{
    TUser user;
    user.User_ID = NoKey;
    user.Group_ID = NoKey;
    // While the grid shows one group, a new tester is offered that group.
    shownGroup(user.Group_ID, user.Group_Name);
    bool isGroupsChanged = false;
    if (Windows.AddTester(App, user, isGroupsChanged)) {
        user.DB_ID = CurrentDatabase.DB_ID;
        const int newId = Main_DataModule->UpdateUser(TypeActionInsert, user);
        if (newId != NoKey || isGroupsChanged)
            RefreshUsersGrid(newId);
    } else if (isGroupsChanged) {
        TUser focused;
        GetFocusedUser(focused);
        RefreshUsersGrid(focused.User_ID);
    }
}

void TMain_Form::EditTestExecute()
{
    if (Users_Grid->rowCount() == 0)
        return;
    TUser user;
    if (!GetFocusedUser(user))
        return;
    bool isGroupsChanged = false;
    if (Windows.AddTester(App, user, isGroupsChanged)) {
        if (Main_DataModule->UpdateUser(TypeActionUpdate, user) != NoKey)
            RefreshUsersGrid(user.User_ID);
    } else if (isGroupsChanged) {
        RefreshUsersGrid(user.User_ID);
    }
}

void TMain_Form::DelTestExecute()
{
    if (Users_Grid->rowCount() == 0)
        return;
    QList<int> rows = Users_Grid->selectedRowNumbers();
    if (rows.isEmpty() && Users_Grid->focusedRow() >= 0)
        rows.append(Users_Grid->focusedRow());
    if (rows.isEmpty())
        return;
    // Named and counted, with the tests that go with them: Ctrl+A, Delete must not take a whole
    // class on an answer to a question that did not say how much it was about.
    int tests = 0;
    for (int row : rows)
        tests += Users_Grid->dbModel()->record(row).Values.value(TestCountColumn).toInt();
    QString text;
    if (rows.size() >= 2)
        text = QStringLiteral("Вы действительно желаете удалить тестируемых (%1)?").arg(rows.size());
    else
        text = QStringLiteral("Вы действительно желаете удалить тестируемого «%1»?")
                   .arg(Users_Grid->dbModel()->record(rows.value(0)).Values.value(NameColumn).toString());
    if (tests > 0)
        text += QStringLiteral("\n\nВместе с %1 будут удалены сохранённые тестирования: %2.")
                    .arg(rows.size() >= 2 ? QStringLiteral("ними") : QStringLiteral("ним"))
                    .arg(tests);
    if (messageReporter().askYesNo(text, QStringLiteral("Подтверждение удаления тестируемого"), MessageIcon::Question)
        != MessageAnswer::Yes)
        return;
    QList<QVariant> keys;
    for (int row : rows)
        keys.append(Users_Grid->dbModel()->record(row).PK_Value);
    for (const QVariant& key : keys) {
        if (key.isNull())
            continue;
        TUser user;
        user.User_ID = key.toInt();
        Main_DataModule->UpdateUser(TypeActionDelete, user);
    }
    RefreshUsersGrid(NoKey);
}

void TMain_Form::SeekTestExecute()
{
    // A search in a narrowed list says so when it finds nothing: the tester may be in another group.
    const QString shownGroup = m_groupFilter.kind == TGroupFilter::Kind::AllGroups
        ? QString()
        : groupFilterCaption(m_groupChoices, m_groupFilter);
    Windows.Search(Users_Grid, shownGroup);
}

void TMain_Form::BeginTestExecute()
{
    TUser user;
    if (!GetFocusedUser(user))
        return;
    TTestData test;
    test.User_ID = user.User_ID;
    bool finished = false;
    bool stored = false;
    {
        hide();
        ScopeExit showAgain{[this] { show(); }};
        // Called off on the instruction: nothing was run, nothing is stored or said.
        // The tester's name on both windows: a wrong row is seen before the run, not after.
        const QString testerLine = testerLineText(user);
        if (!Windows.Instruction(App, testerLine))
            return;
        Windows.BeginTest(App, testerLine);
        finished = Windows.RunTest(App, test);
        if (finished) {
            // Stored, or kept in a file for the next start when the database cannot take it.
            // Whose test it is goes with it, so that a waiting file is never stored to someone else.
            const FinishedTests::Outcome outcome = FinishedTests::store(
                *Main_DataModule, test, PendingTests::Owner(user.Name, CurrentDatabase.DB_ID, CurrentDatabase.DB_Name),
                FinishedTests::openedPendingFolder());
            stored = outcome.kind == FinishedTests::Outcome::Kind::Stored;
            if (!outcome.notice.text.isEmpty())
                messageReporter().showMessage(outcome.notice.text, outcome.notice.caption, outcome.notice.icon);
            if (stored)
                RefreshUsersGrid(user.User_ID);
        }
    }
    TellRunEnd(user, test, finished, stored);
}

void TMain_Form::TellRunEnd(const TUser& user, const TTestData& test, bool finished, bool stored)
{
    if (!finished) {
        messageReporter().showMessage(abortedRunText(test), AbortedRunCaption, MessageIcon::Information);
        return;
    }
    if (!stored)
        return; // the store has said why, and where the run was kept
    if (messageReporter().askYesNo(finishedRunText(test), FinishedRunCaption, MessageIcon::Information)
            == MessageAnswer::Yes
        && Windows.TestResults(App, user))
        RefreshUsersGrid(user.User_ID);
}

void TMain_Form::ResultTestExecute()
{
    if (Users_Grid->rowCount() == 0)
        return;
    TUser user;
    if (!GetFocusedUser(user))
        return;
    if (Windows.TestResults(App, user))
        RefreshUsersGrid(user.User_ID);
}

void TMain_Form::GroupExecute()
{
    TUser user;
    GetFocusedUser(user);
    bool isGroupsChanged = false;
    const bool changed = Windows.Groups(App, isGroupsChanged);
    if (changed || isGroupsChanged)
        RefreshUsersGrid(user.User_ID);
}

void TMain_Form::OptionExecute()
{
    if (Windows.Options(App)) {
        applyRowColors();
        Users_Grid->viewport()->update();
    }
}

void TMain_Form::HelpExecute()
{
    const QString appFolder = App ? App->AppFolder() : QCoreApplication::applicationDirPath();
    const QString helpFile = findHelpFile(appFolder);
    if (helpFile.isEmpty()) {
        messageReporter().showMessage(QStringLiteral("Файл справки не найден:\n")
                                          + QDir::toNativeSeparators(helpFileBesideProgram(appFolder)),
                                      Information, MessageIcon::Warning);
        return;
    }
    const auto cannotOpen = [&helpFile] {
        messageReporter().showMessage(QStringLiteral("Не удалось открыть файл справки:\n")
                                          + QDir::toNativeSeparators(helpFile),
                                      Information, MessageIcon::Warning);
    };
    // A compiled Windows help file needs the system's viewer; the HTML help has a window here.
    if (helpFile.endsWith(QStringLiteral(".chm"), Qt::CaseInsensitive)) {
        if (!QDesktopServices::openUrl(QUrl::fromLocalFile(helpFile)))
            cannotOpen();
        return;
    }
    if (!Help_Form)
        Help_Form = new THelp_Form(this);
    if (Help_Form->browser()->source() != QUrl::fromLocalFile(helpFile) && !Help_Form->openFile(helpFile)) {
        cannotOpen();
        return;
    }
    Help_Form->show();
    Help_Form->raise();
    Help_Form->activateWindow();
}

void TMain_Form::InternetHelpExecute()
{
    const QString address = makerWebSiteAddress(programName());
    if (address.isEmpty())
        return; // the action is hidden then
    if (!QDesktopServices::openUrl(QUrl::fromUserInput(address)))
        messageReporter().showMessage(QStringLiteral("Не удалось открыть адрес ") + address, Information,
                                      MessageIcon::Warning);
}

void TMain_Form::showInternetActionWhenSet()
{
    Internet_SmallAction->setVisible(!makerWebSiteAddress(programName()).isEmpty());
}

void TMain_Form::AboutExecute()
{
    Windows.About();
}

void ShowMainForm(TSevrinApplication* App, const TDatabase& ADatabase)
{
    // Only the main window's closing ends the loop: while a test runs the main window is hidden,
    // and the closing of the test windows must not count as the last window closing.
    const bool quitOnLastWindow = QApplication::quitOnLastWindowClosed();
    QApplication::setQuitOnLastWindowClosed(false);
    ScopeExit restore{[quitOnLastWindow] { QApplication::setQuitOnLastWindowClosed(quitOnLastWindow); }};
    TMain_Form form(App, ADatabase, nullptr, false);
    QObject::connect(&form, &TMain_Form::closed, qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    form.show();
    // Read once the loop runs, the window shown and live (a close meanwhile still ends the loop).
    QTimer::singleShot(0, &form, guardedSlot(&form, &TMain_Form::loadFirstTesters));
    QApplication::exec();
}
