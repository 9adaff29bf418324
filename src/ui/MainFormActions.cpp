// The main window's actions, menu, tool bar and grid pop-up menu.
#include "ui/MainForm.h"

#include "grid/gui/DBGrid.h"
#include "groupwork/gui/GroupIcons.h"
#include "platform/SlotGuard.h"
#include "ui/ActionIcons.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>

namespace {

// One row of the table createActions walks; a row holds everything that differs between actions,
// so adding an action means adding a field to the class and a row here.
struct ActionDefinition {
    // Pointer to the TMain_Form field that receives the new action; the loop writes through it
    // with this->*member, so a field with no row here stays nullptr.
    QAction* TMain_Form::*member;
    const char* name;
    const char* category;
    const char* caption;
    const char* hint;
    // An empty QKeySequence() gives the action no shortcut.
    QKeySequence shortcut;
    // std::nullopt leaves the action without a themed icon; the two group actions get theirs after
    // the loop instead.
    std::optional<TActionIcon> icon;
};

} // namespace

// Must run before createMenus, createToolBar and createGridPopupMenu, which place these same
// action pointers and would add nulls otherwise.
void TMain_Form::createActions()
{
    using enum TActionIcon;
    // The order of rows sets no menu or tool bar order; those are laid out separately. Each field
    // appears once, so each action is made once.
    const ActionDefinition definitions[] = {
        {&TMain_Form::NewDB_SmallAction, "NewDB_SmallAction", "База данных", "&Создать...", "Создать новую базу данных",
         QKeySequence(Qt::CTRL | Qt::Key_N), NewDB},
        {&TMain_Form::OpenDB_SmallAction, "OpenDB_SmallAction", "База данных", "&Открыть...", "Открыть базу данных",
         QKeySequence(Qt::CTRL | Qt::Key_O), OpenDB},
        {&TMain_Form::BackupDB_SmallAction, "BackupDB_SmallAction", "База данных", "&Резервная копия...",
         "Сохранить резервную копию базы данных", QKeySequence(), std::nullopt},
        {&TMain_Form::RestoreDB_SmallAction, "RestoreDB_SmallAction", "База данных", "Восстановить из &копии...",
         "Заменить базу данных данными резервной копии", QKeySequence(), std::nullopt},
        {&TMain_Form::Exit_SmallAction, "Exit_SmallAction", "База данных", "&Выход", "Выход", QKeySequence(),
         std::nullopt},
        {&TMain_Form::NewUser_SmallAction, "NewUser_SmallAction", "Тестирование", "&Добавить...", "Добавить",
         QKeySequence(Qt::Key_Insert), NewUser},
        {&TMain_Form::EditUser_SmallAction, "EditUser_SmallAction", "Тестирование", "&Изменить...", "Изменить",
         QKeySequence(Qt::CTRL | Qt::Key_Insert), EditUser},
        {&TMain_Form::DelUser_SmallAction, "DelUser_SmallAction", "Тестирование", "&Удалить...", "Удалить",
         QKeySequence(Qt::Key_Delete), DelUser},
        {&TMain_Form::ImportUsers_SmallAction, "ImportUsers_SmallAction", "Тестирование", "Импорт &списка...",
         "Добавить тестируемых списком: из таблицы или файла CSV, XLSX", QKeySequence(), std::nullopt},
        {&TMain_Form::FindUser_SmallAction, "FindUser_SmallAction", "Тестирование", "&Найти...", "Найти",
         QKeySequence(Qt::CTRL | Qt::Key_F), FindUser},
        {&TMain_Form::StartTest_SmallAction, "StartTest_SmallAction", "Тестирование", "&Новое тестирование...",
         "Начать тестирование", QKeySequence(Qt::CTRL | Qt::Key_T), StartTest},
        {&TMain_Form::ResultTest_SmallAction, "ResultTest_SmallAction", "Тестирование", "&Результаты...",
         "Результаты тестирования", QKeySequence(Qt::CTRL | Qt::Key_R), ResultTest},
        {&TMain_Form::GroupSummary_SmallAction, "GroupSummary_SmallAction", "Тестирование", "&Сводка по группе...",
         "Сводка результатов группы", QKeySequence(), std::nullopt},
        {&TMain_Form::GroupConclusions_SmallAction, "GroupConclusions_SmallAction", "Тестирование",
         "&Заключения группы...", "Сохранить заключения группы или выбранных тестируемых", QKeySequence(),
         std::nullopt},
        {&TMain_Form::Options_SmallAction, "Options_SmallAction", "Сервис", "&Настройка...", "Настройка программы",
         QKeySequence(), Options},
        {&TMain_Form::Help_SmallAction, "Help_SmallAction", "Помощь", "&Содержание", "Помощь по программе",
         QKeySequence(Qt::Key_F1), Help},
        {&TMain_Form::Internet_SmallAction, "Internet_SmallAction", "Помощь", "\"Севрин\" в &Интернете",
         "Открыть сайт \"Севрин\"", QKeySequence(), Internet},
        {&TMain_Form::About_SmallAction, "About_SmallAction", "Помощь", "&О программе...", "О программе...",
         QKeySequence(), std::nullopt},
    };
    for (const ActionDefinition& item : definitions) {
        // Captions, categories and hints are Cyrillic UTF-8 literals, hence fromUtf8; object names
        // are ASCII, hence fromLatin1.
        auto* action = new QAction(QString::fromUtf8(item.caption), this);
        action->setObjectName(QString::fromLatin1(item.name));
        // Kept as a dynamic Qt property, read back with property("category").
        action->setProperty("category", QString::fromUtf8(item.category));
        action->setToolTip(QString::fromUtf8(item.hint));
        action->setShortcut(item.shortcut);
        // The shortcut fires while any widget of this window has focus, not only the one showing
        // the action.
        action->setShortcutContext(Qt::WindowShortcut);
        if (item.icon)
            action->setIcon(actionIcon(*item.icon));
        // Adding the action to the window itself keeps its shortcut live even when no visible menu
        // or tool bar shows it.
        addAction(action);
        // Until this assignment the field is nullptr; the connects and layouts below rely on every
        // row having filled its field.
        this->*item.member = action;
    }

    // These two rows carry no icon, so the group icons are set here, after the loop has created
    // both actions.
    GroupSummary_SmallAction->setIcon(groupSummaryIcon());
    GroupConclusions_SmallAction->setIcon(groupConclusionsIcon());

    // Made outside the table: it has no category, tooltip or shortcut and is not added to the
    // window, so it is reached only through the Service menu.
    Groups_MenuItem = new QAction(QStringLiteral("&Группы..."), this);
    Groups_MenuItem->setObjectName(QStringLiteral("Groups_MenuItem"));
    Groups_MenuItem->setIcon(actionIcon(Groups));

    // The form is the context object of each connection, so Qt drops the connection when the
    // window is destroyed; every handler passes through guardedSlot.
    connect(NewDB_SmallAction, &QAction::triggered, this, guardedSlot(this, &TMain_Form::NewDBExecute));
    connect(OpenDB_SmallAction, &QAction::triggered, this, guardedSlot(this, &TMain_Form::OpenDBExecute));
    connect(BackupDB_SmallAction, &QAction::triggered, this, guardedSlot(this, &TMain_Form::BackupDBExecute));
    connect(RestoreDB_SmallAction, &QAction::triggered, this, guardedSlot(this, &TMain_Form::RestoreDBExecute));
    connect(Exit_SmallAction, &QAction::triggered, this, guardedSlot(this, &TMain_Form::Exit_SmallActionExecute));
    connect(NewUser_SmallAction, &QAction::triggered, this, guardedSlot(this, &TMain_Form::AddTestExecute));
    connect(EditUser_SmallAction, &QAction::triggered, this, guardedSlot(this, &TMain_Form::EditTestExecute));
    connect(DelUser_SmallAction, &QAction::triggered, this, guardedSlot(this, &TMain_Form::DelTestExecute));
    connect(ImportUsers_SmallAction, &QAction::triggered, this, guardedSlot(this, &TMain_Form::ImportUsersExecute));
    connect(FindUser_SmallAction, &QAction::triggered, this, guardedSlot(this, &TMain_Form::SeekTestExecute));
    connect(StartTest_SmallAction, &QAction::triggered, this, guardedSlot(this, &TMain_Form::BeginTestExecute));
    connect(ResultTest_SmallAction, &QAction::triggered, this, guardedSlot(this, &TMain_Form::ResultTestExecute));
    connect(Options_SmallAction, &QAction::triggered, this, guardedSlot(this, &TMain_Form::OptionExecute));
    connect(Help_SmallAction, &QAction::triggered, this, guardedSlot(this, &TMain_Form::HelpExecute));
    connect(Internet_SmallAction, &QAction::triggered, this, guardedSlot(this, &TMain_Form::InternetHelpExecute));
    connect(About_SmallAction, &QAction::triggered, this, guardedSlot(this, &TMain_Form::AboutExecute));
    connect(Groups_MenuItem, &QAction::triggered, this, guardedSlot(this, &TMain_Form::GroupExecute));
    connect(GroupSummary_SmallAction, &QAction::triggered, this, guardedSlot(this, &TMain_Form::GroupSummaryExecute));
    connect(GroupConclusions_SmallAction, &QAction::triggered, this,
            guardedSlot(this, &TMain_Form::GroupConclusionsExecute));
    // After each dialog the keyboard is back in the list of testers, whatever the dialog did.
    for (QAction* opensDialog :
         {NewDB_SmallAction, OpenDB_SmallAction, BackupDB_SmallAction, RestoreDB_SmallAction, NewUser_SmallAction,
          EditUser_SmallAction, DelUser_SmallAction, ImportUsers_SmallAction, FindUser_SmallAction,
          StartTest_SmallAction, ResultTest_SmallAction, GroupSummary_SmallAction, GroupConclusions_SmallAction,
          Options_SmallAction, About_SmallAction, Groups_MenuItem})
        connect(opensDialog, &QAction::triggered, this, [this] { Users_Grid->setFocus(Qt::OtherFocusReason); });
}

// Menus hold the same QAction objects as the tool bar and the grid pop-up, so enabling, disabling
// or hiding an action changes it in every place at once.
void TMain_Form::createMenus()
{
    // QMainWindow::menuBar creates the bar on its first call.
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("Main_MenuBar"));

    QMenu* database = bar->addMenu(QStringLiteral("&База данных"));
    // Separators split the Database menu into three blocks: create or open, backup or restore, and
    // exit.
    database->addActions({NewDB_SmallAction, OpenDB_SmallAction});
    database->addSeparator();
    database->addActions({BackupDB_SmallAction, RestoreDB_SmallAction});
    database->addSeparator();
    database->addAction(Exit_SmallAction);

    QMenu* testers = bar->addMenu(QStringLiteral("&Тестируемые"));
    testers->addActions({NewUser_SmallAction, EditUser_SmallAction, DelUser_SmallAction});
    testers->addSeparator();
    testers->addAction(ImportUsers_SmallAction);
    testers->addSeparator();
    testers->addAction(FindUser_SmallAction);

    QMenu* testing = bar->addMenu(QStringLiteral("Тести&рование"));
    testing->addAction(StartTest_SmallAction);
    testing->addSeparator();
    testing->addAction(ResultTest_SmallAction);
    testing->addSeparator();
    testing->addActions({GroupSummary_SmallAction, GroupConclusions_SmallAction});

    QMenu* service = bar->addMenu(QStringLiteral("&Сервис"));
    // Groups_MenuItem appears only in this menu; it is neither on the tool bar nor in the pop-up.
    service->addActions({Options_SmallAction, Groups_MenuItem});

    QMenu* help = bar->addMenu(QStringLiteral("&Помощь"));
    help->addActions({Help_SmallAction, Internet_SmallAction});
    help->addSeparator();
    help->addAction(About_SmallAction);
    // The address lives in the settings file and may be set while the program runs.
    showInternetActionWhenSet();
    // Rechecked each time the Help menu opens, so an address set while the program runs shows the
    // item without a restart; the call just above sets it before the first opening.
    connect(help, &QMenu::aboutToShow, this, &TMain_Form::showInternetActionWhenSet);
}

void TMain_Form::createToolBar()
{
    // The object name lets QMainWindow::saveState and restoreState tell this tool bar apart.
    Main_ToolBar = addToolBar(QStringLiteral("Панель инструментов"));
    Main_ToolBar->setObjectName(QStringLiteral("Main_ToolBar"));
    // A fixed bar cannot be dragged off or docked elsewhere by the user.
    Main_ToolBar->setMovable(false);
    // Captions under the icons: the whole bar, help included, fits the window's first size.
    Main_ToolBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // Small 16×16 icons keep the text-under-icon buttons short enough for the whole bar to fit.
    Main_ToolBar->setIconSize(QSize(16, 16));
    Main_ToolBar->addActions({NewDB_SmallAction, OpenDB_SmallAction});
    Main_ToolBar->addSeparator();
    Main_ToolBar->addActions({NewUser_SmallAction, EditUser_SmallAction, DelUser_SmallAction});
    Main_ToolBar->addSeparator();
    Main_ToolBar->addAction(FindUser_SmallAction);
    Main_ToolBar->addSeparator();
    // Only the summary of the two group actions goes on the bar; the conclusions stay in the
    // Testing menu.
    Main_ToolBar->addActions({StartTest_SmallAction, ResultTest_SmallAction, GroupSummary_SmallAction});
    Main_ToolBar->addSeparator();
    Main_ToolBar->addAction(Help_SmallAction);
    // The group summary shows its icon only, like the other additions to the first bar.
    for (QAction* iconOnly : {NewDB_SmallAction, DelUser_SmallAction, GroupSummary_SmallAction, Help_SmallAction}) {
        // widgetForAction gives the button made for an action already on the bar and null
        // otherwise; the cast check skips anything that is not a QToolButton. The per-button style
        // overrides the bar's text-under-icon style.
        if (auto* button = qobject_cast<QToolButton*>(Main_ToolBar->widgetForAction(iconOnly)))
            button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    }
}

// Needs Users_Grid to exist already, since it attaches the menu's trigger to the grid.
void TMain_Form::createGridPopupMenu()
{
    // Parented to the form, so Qt deletes it with the window.
    Grid_PopupMenu = new QMenu(this);
    Grid_PopupMenu->setObjectName(QStringLiteral("Grid_PopupMenu"));
    Grid_PopupMenu->addActions({NewUser_SmallAction, EditUser_SmallAction});
    Grid_PopupMenu->addSeparator();
    Grid_PopupMenu->addAction(DelUser_SmallAction);
    Grid_PopupMenu->addSeparator();
    Grid_PopupMenu->addAction(ResultTest_SmallAction);
    // The default action is drawn bold in the menu, marking results as the main choice for a row.
    Grid_PopupMenu->setDefaultAction(ResultTest_SmallAction);

    // With CustomContextMenu the grid emits customContextMenuRequested instead of showing a menu
    // of its own.
    Users_Grid->setContextMenuPolicy(Qt::CustomContextMenu);
    // The point is mapped through the grid's viewport to screen coordinates; popup returns at
    // once, so the chosen action runs later through its triggered signal.
    connect(Users_Grid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& position) { Grid_PopupMenu->popup(Users_Grid->viewport()->mapToGlobal(position)); });
}
