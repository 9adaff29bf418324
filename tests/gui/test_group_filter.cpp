// The group selector above the testers grid on real database files: the grid, its count, the
// search and the multi-row selection follow it; it is kept per user and logical database; the
// group actions receive it.
#include "program/SevrinApplication.h"
#include "data/MainDataModule.h"
#include "grid/gui/DBGrid.h"
#include "grid/gui/DBGridModel.h"
#include "support/RecordingReporter.h"
#include "support/SettingsSandbox.h"
#include "support/TestDatabase.h"
#include "support/gui/DialogDriver.h"
#include "ui/MainForm.h"
#include "ui/SearchForm.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolBar>
#include <QtTest>
#include <memory>

class TestGroupFilter : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<SettingsSandbox> sandbox;
    std::unique_ptr<QTemporaryDir> programDir;
    std::unique_ptr<TestDatabase> db;
    std::unique_ptr<TSevrinApplication> app;
    std::unique_ptr<ScopedRecordingReporter> reporter;
    // These ids are filled by init() for every test function; -1 only marks that init() has not
    // run yet.
    int dbId = -1, otherDbId = -1, groupA = -1, groupB = -1;

    // asAtStart: as the program's start opens it, the window shown first and the testers read
    // once it is up.
    std::unique_ptr<TMain_Form> openForm(int databaseId = -1, bool asAtStart = false)
    {
        TDatabase database;
        // A negative databaseId means the test's main logical database "Школа".
        database.DB_ID = databaseId < 0 ? dbId : databaseId;
        database.DB_Name = QStringLiteral("Школа");
        auto form = std::make_unique<TMain_Form>(app.get(), database, nullptr, !asAtStart);
        form->show();
        // A window that is not exposed only gives a warning, not a failure; the checks that follow
        // decide the test.
        if (!QTest::qWaitForWindowExposed(form.get()))
            qWarning("window not exposed");
        // When asAtStart is set, the testers are read only after the window has been exposed, as
        // at program start. When it is not set, the constructor is given true as its last argument
        // instead.
        if (asAtStart)
            form->loadFirstTesters();
        return form;
    }

    // Returns the value in the first column of each grid row, in the grid's row order, so it lists
    // the names the group filter leaves visible.
    static QStringList shownNames(TMain_Form& form)
    {
        QStringList names;
        TDBGrid* grid = form.usersGrid();
        for (int row = 0; row < grid->rowCount(); ++row)
            names.append(grid->dbModel()->record(row).Values.at(0).toString());
        return names;
    }

    static QStringList items(QComboBox* box)
    {
        QStringList texts;
        for (int i = 0; i < box->count(); ++i)
            texts.append(box->itemText(i));
        return texts;
    }

    static QAction* action(QWidget* form, const char* name)
    {
        auto* found = form->findChild<QAction*>(QString::fromLatin1(name));
        // qFatal aborts the whole test run, not only the current test, when the action does not
        // exist.
        if (!found)
            qFatal("no action %s", name);
        return found;
    }

private Q_SLOTS:
    void init()
    {
        sandbox = std::make_unique<SettingsSandbox>();
        // The sandbox and the recording reporter are made before the database and the application,
        // so that both start with isolated settings and every message is captured. cleanup()
        // releases them in roughly the reverse order.
        reporter = std::make_unique<ScopedRecordingReporter>();
        programDir = std::make_unique<QTemporaryDir>();
        db = std::make_unique<TestDatabase>();
        QVERIFY2(db->isValid(), qPrintable(db->errorString()));
        app = std::make_unique<TSevrinApplication>(programDir->filePath("telva"));
        // The fixture has six testers in "Школа": three in 5А, two in 5Б and Сомов with no group.
        // Чужой belongs to the other logical database, so it must never be counted or shown here.
        dbId = db->addDatabase(QStringLiteral("Школа"));
        otherDbId = db->addDatabase(QStringLiteral("Другая"));
        groupA = db->addGroup(QStringLiteral("5А"));
        groupB = db->addGroup(QStringLiteral("5Б"));
        for (const char* name : {"Алексеев", "Борисов", "Иванов"})
            db->addUser(dbId, QString::fromUtf8(name), {}, NoAge, groupA);
        for (const char* name : {"Андреев", "Иванова"})
            db->addUser(dbId, QString::fromUtf8(name), {}, NoAge, groupB);
        db->addUser(dbId, QStringLiteral("Сомов"));
        db->addUser(otherDbId, QStringLiteral("Чужой"), {}, NoAge, groupA);
    }

    void cleanup()
    {
        // Fails the test if DialogDriver reports any missed entries, such as a dialog handler that
        // never fired, before anything is torn down.
        QCOMPARE(DialogDriver::takeMissed(), QStringList());
        // The application is released before the database it uses.
        app.reset();
        db.reset();
        programDir.reset();
        reporter.reset();
        sandbox.reset();
    }

    // "Найти..." in a list narrowed to one group: finding nothing, the message names that group (the
    // tester may be in another one).
    void aSearchThatFindsNothingNamesTheGroupShown()
    {
        auto form = openForm();
        QComboBox* filter = form->groupFilterBox();
        // Index 2 is "5Б", as the item list checked in gridCountSearchAndSelectionFollowTheGroup
        // shows. 5Б holds Андреев and Иванова, so "Ал" matches nobody in the shown list.
        filter->setCurrentIndex(2);
        // Through the main window's "Найти...": the message names the group the list is narrowed to.
        DialogDriver::onDialog(QStringLiteral("Search_Form"), [](QDialog* dialog) {
            dialog->findChild<QComboBox*>("SourceField_ComboBox")->setCurrentIndex(0);
            DialogDriver::typeText(dialog->findChild<QLineEdit*>("Source_Edit"), QStringLiteral("Ал"));
            dialog->findChild<QPushButton*>("OK_Button")->click();
            dialog->reject();
        });
        form->findChild<QAction*>(QStringLiteral("FindUser_SmallAction"))->trigger();
        QCOMPARE((*reporter)->messages.size(), 1);
        QVERIFY2(
            (*reporter)->messages[0].text.startsWith(QStringLiteral("Тестируемый по заданному критерию не найден!")),
            qPrintable((*reporter)->messages[0].text));
        // The group suffix is built from the combo box's current text, so it stays correct
        // whichever group index is chosen.
        QVERIFY2((*reporter)->messages[0].text.contains(QStringLiteral("(группа «%1»)").arg(filter->currentText())),
                 qPrintable((*reporter)->messages[0].text));
    }

    void gridCountSearchAndSelectionFollowTheGroup()
    {
        auto form = openForm();
        QComboBox* filter = form->groupFilterBox();
        // The first item is "all groups", then each group that has testers, and "Без группы" comes
        // last.
        QCOMPARE(items(filter),
                 (QStringList{QStringLiteral("Все группы"), QStringLiteral("5А"), QStringLiteral("5Б"),
                              QStringLiteral("Без группы")}));
        // The count is 6 = 3 + 2 + 1 for this logical database; Чужой is left out.
        QCOMPARE(form->statusText(), QStringLiteral("Количество тестируемых - 6"));

        filter->setCurrentIndex(1);
        QCOMPARE(shownNames(*form),
                 (QStringList{QStringLiteral("Алексеев"), QStringLiteral("Борисов"), QStringLiteral("Иванов")}));
        QCOMPARE(form->statusText(), QStringLiteral("Количество тестируемых - 3"));
        // Index 3, "Без группы", shows only the tester stored without a group.
        filter->setCurrentIndex(3);
        QCOMPARE(shownNames(*form), QStringList{QStringLiteral("Сомов")});

        // The search looks through the testers shown only.
        filter->setCurrentIndex(2);
        // The search form is built directly over the grid and is never shown as a modal dialog, so
        // no DialogDriver handler is needed here.
        const auto search = [&form](const QString& text) {
            TSearch_Form search(form->usersGrid());
            search.findChild<QComboBox*>("SourceField_ComboBox")->setCurrentIndex(0);
            DialogDriver::typeText(search.findChild<QLineEdit*>("Source_Edit"), text);
            search.findChild<QPushButton*>("OK_Button")->click();
        };
        // "Ив" matches Иванов in 5А and Иванова in 5Б. Because only 5Б is shown, the focus lands
        // on Иванова.
        search(QStringLiteral("Ив"));
        QCOMPARE(form->usersGrid()->dbModel()->record(form->usersGrid()->focusedRow()).Values.at(0).toString(),
                 QStringLiteral("Иванова"));
        QVERIFY((*reporter)->messages.isEmpty());
        search(QStringLiteral("Ал"));
        QCOMPARE((*reporter)->messages.size(), 1);
        // The form is used here without the main window's action, and the message is compared
        // exactly, so the group suffix seen in the first test is not expected.
        QCOMPARE((*reporter)->messages[0].text, QStringLiteral("Тестируемый по заданному критерию не найден!"));

        // Selecting every row and deleting removes the group's testers and nobody else.
        filter->setCurrentIndex(1);
        TDBGrid* grid = form->usersGrid();
        grid->setFocus();
        // Ctrl+A selects the three visible 5А rows, which are grid rows 0 to 2.
        QTest::keyClick(grid, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(grid->selectedRowNumbers(), (QList<int>{0, 1, 2}));
        (*reporter)->answers = {MessageAnswer::Yes};
        QTest::keyClick(grid, Qt::Key_Delete);
        // The one 5А tester left is Чужой in the other logical database. In this database, 3
        // testers remain: the two from 5Б and Сомов.
        QCOMPARE(db->mainValue(QStringLiteral("select count(*) from users where group_id = %1").arg(groupA)).toInt(),
                 1);
        QCOMPARE(db->mainValue(QStringLiteral("select count(*) from users where db_id = %1").arg(dbId)).toInt(), 3);
        // The group has no tester here any more: the list falls back to every group.
        QCOMPARE(items(filter),
                 (QStringList{QStringLiteral("Все группы"), QStringLiteral("5Б"), QStringLiteral("Без группы")}));
        QCOMPARE(form->statusText(), QStringLiteral("Количество тестируемых - 3"));
    }

    void theChoiceIsKeptPerLogicalDatabase()
    {
        {
            // Each block destroys its form at the closing brace, after close(). The choice must
            // therefore outlive the window that made it.
            auto form = openForm();
            form->groupFilterBox()->setCurrentIndex(2);
            form->close();
        }
        // A restart: the window opens before its testers are read, and the choice comes back with them.
        {
            auto form = openForm(dbId, true);
            QCOMPARE(form->groupFilterBox()->currentText(), QStringLiteral("5Б"));
            QCOMPARE(form->statusText(), QStringLiteral("Количество тестируемых - 2"));
            // Another logical database's choice is its own; this one's is still there after it.
            form->groupFilterBox()->setCurrentIndex(1);
            form->close();
        }
        {
            // Only 5А has a tester in the other logical database, so index 1 there is "5А", while
            // in "Школа" index 1 is also "5А".
            auto other = openForm(otherDbId, true);
            QCOMPARE(other->groupFilterBox()->currentText(), QStringLiteral("Все группы"));
            other->groupFilterBox()->setCurrentIndex(1);
            QCOMPARE(other->groupFilterBox()->currentText(), QStringLiteral("5А"));
            other->close();
        }
        {
            auto form = openForm(dbId, true);
            QCOMPARE(form->groupFilterBox()->currentText(), QStringLiteral("5А"));
            QCOMPARE(form->statusText(), QStringLiteral("Количество тестируемых - 3"));
            form->groupFilterBox()->setCurrentIndex(2);
            form->close();
        }
        // Opened the normal way, not as at start, the window still brings back 5Б, the last choice
        // stored for "Школа".
        auto form = openForm();
        QCOMPARE(form->groupFilterBox()->currentText(), QStringLiteral("5Б"));
        QCOMPARE(form->statusText(), QStringLiteral("Количество тестируемых - 2"));

        // Replacing the database-selection window with this lambda lets the test pick the other
        // logical database without a dialog; returning true accepts the choice.
        form->Windows.SelectDatabase = [this](TSevrinApplication*, TDatabase& chosen) {
            chosen.DB_ID = otherDbId;
            chosen.DB_Name = QStringLiteral("Другая");
            return true;
        };
        // Opening the other logical database from the window brings its own choice.
        action(form.get(), "OpenDB_SmallAction")->trigger();
        QCOMPARE(form->groupFilterBox()->currentText(), QStringLiteral("5А"));
        // The count is 1 because the other logical database holds only Чужой.
        QCOMPARE(form->statusText(), QStringLiteral("Количество тестируемых - 1"));
    }

    void aNewTesterOfAnotherGroupIsShownWithTheirGroup()
    {
        auto form = openForm();
        form->groupFilterBox()->setCurrentIndex(1);
        // The add-tester window is replaced by a lambda. It creates a tester in 5Б while 5А is
        // shown and reports no change to the group list.
        form->Windows.AddTester = [this](TSevrinApplication*, TUser& user, bool& groupsChanged) {
            user.Name = QStringLiteral("Новиков");
            user.Group_ID = groupB;
            groupsChanged = false;
            return true;
        };
        action(form.get(), "NewUser_SmallAction")->trigger();
        // The selector switches to the new tester's group, so the new row is visible and can take
        // the focus.
        QCOMPARE(form->groupFilterBox()->currentText(), QStringLiteral("5Б"));
        TDBGrid* grid = form->usersGrid();
        QCOMPARE(grid->dbModel()->record(grid->focusedRow()).Values.at(0).toString(), QStringLiteral("Новиков"));
    }

    void groupActionsGetTheGroupAndTheSelection()
    {
        auto form = openForm();
        QMenu* testing = nullptr;
        // The menu is found by its visible text, including the '&' mnemonic marker.
        for (QAction* menu : form->menuBar()->actions())
            if (menu->text() == QStringLiteral("Тести&рование"))
                testing = menu->menu();
        QVERIFY(testing);
        QVERIFY(testing->actions().contains(action(form.get(), "GroupSummary_SmallAction")));
        QVERIFY(testing->actions().contains(action(form.get(), "GroupConclusions_SmallAction")));
        auto* toolBar = form->findChild<QToolBar*>("Main_ToolBar");
        QVERIFY(toolBar->actions().contains(action(form.get(), "GroupSummary_SmallAction")));

        form->groupFilterBox()->setCurrentIndex(1);
        TGroupFilter summaryFilter;
        QStringList summaryChoices;
        form->Windows.GroupSummary = [&](TSevrinApplication*, const TDatabase& database,
                                         const QVector<TGroupChoice>& choices, const TGroupFilter& filter) {
            QCOMPARE(database.DB_ID, dbId);
            summaryFilter = filter;
            for (const TGroupChoice& choice : choices)
                summaryChoices.append(choice.Caption);
        };
        action(form.get(), "GroupSummary_SmallAction")->trigger();
        // Index 1 of the selector reaches the summary window as the filter for groupA.
        QCOMPARE(summaryFilter, TGroupFilter::group(groupA));
        // The summary window receives the same choices, in the same order, as the main window's
        // selector.
        QCOMPARE(summaryChoices, items(form->groupFilterBox()));

        TDBGrid* grid = form->usersGrid();
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_A, Qt::ControlModifier);
        QVector<int> selected;
        form->Windows.GroupConclusions = [&](TSevrinApplication*, const TDatabase&, const QVector<TGroupChoice>&,
                                             const TGroupFilter&, const QVector<int>& ids) { selected = ids; };
        action(form.get(), "GroupConclusions_SmallAction")->trigger();
        // Ctrl+A over the three 5А rows hands over three tester ids.
        QCOMPARE(selected.size(), 3);

        // An empty logical database has no group to sum up.
        const int empty = db->addDatabase(QStringLiteral("Пустая"));
        form->Windows.SelectDatabase = [empty](TSevrinApplication*, TDatabase& chosen) {
            chosen.DB_ID = empty;
            chosen.DB_Name = QStringLiteral("Пустая");
            return true;
        };
        action(form.get(), "OpenDB_SmallAction")->trigger();
        QVERIFY(!action(form.get(), "GroupSummary_SmallAction")->isEnabled());
        QVERIFY(!action(form.get(), "GroupConclusions_SmallAction")->isEnabled());
    }
};

QTEST_MAIN(TestGroupFilter)
#include "test_group_filter.moc"
