// The testers grid on rows held in memory: sorting by header clicks, the header menu, the stored
// layout, row colours and the tester search.
#include "program/ApplicationOptions.h"
#include "data/Dataset.h"
#include "grid/ColumnSets.h"
#include "grid/gui/DBGrid.h"
#include "grid/gui/DBGridModel.h"
#include "grid/gui/GridFunctions.h"
#include "platform/SettingsStore.h"
#include "platform/gui/SystemColors.h"
#include "support/RecordingReporter.h"
#include "support/SettingsSandbox.h"
#include "program/ProgramInfo.h"
#include "ui/AboutForm.h"
#include "ui/SearchForm.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>
#include <memory>

namespace {

// Program name under which the grid layout is saved and read back; init gives each test a fresh
// SettingsSandbox.
const QString Program = QStringLiteral("telva-grid-test");

// Column names in the order of the values in every row below. dataset.open pairs them by position.
const QStringList Fields{"USER_ID", "DB_ID", "FIO", "SEX", "AGE", "GROUP_ID", "GROUP_NAME", "TEST_COUNT", "LAST_TEST"};

// Every value falls in one fixed month, so the last-test sort depends only on day, hour and
// minute.
QDateTime at(int day, int hour, int minute = 0)
{
    return QDateTime(QDate(2024, 5, day), QTime(hour, minute));
}

// Testers in the order the database returns them.
QVector<QVector<QVariant>> testers()
{
    // Row 2 has a lower-case name and no group, count or last test. Row 4 has no sex or age. These
    // nulls are what sort first in every column. Counts 10 and 9 are there to catch a text sort.
    const QVariant none;
    return {
        {1, 1, "Петров Пётр", "М", 35, 1, "Студенты", qlonglong(2), at(3, 10)},
        {2, 1, "иванова Анна", "Ж", 42, none, none, none, none},
        {3, 1, "Иванов Иван", "М", 30, 2, "Спортсмены", qlonglong(10), at(3, 9)},
        {4, 1, "Абрамов Олег", none, none, 1, "Студенты", qlonglong(9), at(1, 12)},
        {5, 1, "Иваненко Юрий", "М", 7, 2, "Спортсмены", qlonglong(1), at(3, 9, 30)},
    };
}

// Reads the model's display text row by row in the grid's current order. A null value reads as "".
QStringList columnTexts(const TDBGrid& grid, int column)
{
    QStringList texts;
    for (int row = 0; row < grid.rowCount(); ++row)
        texts.append(grid.model()->data(grid.model()->index(row, column)).toString());
    return texts;
}

// Column 1 holds the name; column 0 is the row indicator.
QStringList names(const TDBGrid& grid)
{
    return columnTexts(grid, 1);
}

// Takes the section's position in the viewport, so the point follows sections that were moved or
// resized.
QPoint sectionCentre(QHeaderView* header, int column)
{
    return {header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2};
}

// Each character is sent as a key event with Key_unknown and the character as its text. This types
// Cyrillic letters, which have no Qt key code, as text input.
void typeText(QWidget* widget, const QString& text)
{
    for (const QChar ch : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(ch), Qt::NoModifier);
}

} // namespace

// Each test builds its own grid through makeGrid, and cleanup destroys it along with its model
// checker and the settings sandbox.
class UsersGridTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<SettingsSandbox> sandbox;
    std::unique_ptr<TDBGrid> grid;
    // Checks the grid model's answers and signals on every fill, sort and colour change.
    std::unique_ptr<QAbstractItemModelTester> modelTester;
    // A member so tests can reopen it, empty or with other rows, and refill the same grid.
    TDataset dataset;

    // A testers grid as the main window sets it up, filled from the rows above.
    void makeGrid(const QVector<QVector<QVariant>>& rows = testers())
    {
        // The model checker is attached before any column or row exists, so it sees every change.
        // The stored layout is restored before the data, so the first fill already uses the
        // restored sort. The window is shown and exposed before filling, so header geometry is
        // real for later clicks. A negative row from the fill falls back to row 0.
        grid = std::make_unique<TDBGrid>();
        grid->setObjectName("Users_Grid");
        modelTester = std::make_unique<QAbstractItemModelTester>(
            grid->dbModel(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        TVTDBColumns columns;
        addColumnSet(columns, Users_Columns_Def);
        VTCreateColumns(grid.get(), columns);
        VTRestoreLayout(grid.get(), Program);
        grid->resize(900, 300);
        grid->show();
        QVERIFY(QTest::qWaitForWindowExposed(grid.get()));
        dataset.open(Fields, rows);
        const int row = grid->fillFromDataset(dataset, 0, Users_PK_Def);
        grid->focusRow(row >= 0 ? row : 0);
    }

    // A click can open a popup, such as the header menu on a right click. Closing it keeps later
    // steps from running into it.
    void clickHeader(int column, Qt::MouseButton button = Qt::LeftButton)
    {
        QHeaderView* header = grid->horizontalHeader();
        QTest::mouseClick(header->viewport(), button, {}, sectionCentre(header, column));
        if (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
    }

private Q_SLOTS:
    void init()
    {
        // The date-time texts compared in the sort tests use the format of this locale.
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        sandbox = std::make_unique<SettingsSandbox>();
    }

    void cleanup()
    {
        // The model checker watches the grid's model, so it is destroyed before the grid. The
        // sandbox goes last, after the grid no longer uses the settings.
        modelTester.reset();
        grid.reset();
        sandbox.reset();
    }

    // With nothing stored, the grid sorts by the name column ascending. It opens with the
    // indicator at its fixed width and the name column 210 wide.
    void firstStartSortsByNameAscending()
    {
        makeGrid();
        QCOMPARE(grid->sortState(), (TSortState{1, Qt::AscendingOrder}));
        // As a Russian reader looks names up: letter case ignored.
        QCOMPARE(names(*grid),
                 QStringList({"Абрамов Олег", "Иваненко Юрий", "Иванов Иван", "иванова Анна", "Петров Пётр"}));
        QCOMPARE(grid->horizontalHeader()->sectionSize(0), TDBGrid::IndicatorWidth);
        QCOMPARE(grid->horizontalHeader()->sectionSize(1), 210);
        QCOMPARE(grid->focusedRow(), 0);
    }

    void headerClicksSortEachColumnKindWithNullsFirst_data()
    {
        // column: the clicked column. ascending: its texts after one click, with the null as ""
        // first. A second click must give exactly the reverse, with the null last.
        QTest::addColumn<int>("column");
        QTest::addColumn<QStringList>("ascending");
        // clang-format off
        QTest::newRow("sex, text with a null") << 2 << QStringList({"", "Ж", "М", "М", "М"});
        QTest::newRow("age, integers with a null") << 3 << QStringList({"", "7", "30", "35", "42"});
        QTest::newRow("group, text with a null") << 4 << QStringList({"", "Спортсмены", "Спортсмены", "Студенты", "Студенты"});
        // Counts compare as numbers: 9 before 10, where a text sort would put "10" before "9".
        QTest::newRow("test count, 9 before 10") << 5 << QStringList({"", "1", "2", "9", "10"});
        QTest::newRow("last test, by date and time")
            << 6 << QStringList({"", "01.05.2024 12:00:00", "03.05.2024 09:00:00", "03.05.2024 09:30:00", "03.05.2024 10:00:00"});
        // clang-format on
    }

    // The focused key is taken before the sort and must be the same after it, so the focus follows
    // the tester and not the row position.
    void headerClicksSortEachColumnKindWithNullsFirst()
    {
        QFETCH(int, column);
        QFETCH(QStringList, ascending);
        makeGrid();
        const QVariant focusedKey = VTGetFocusedKey(grid.get());

        clickHeader(column);
        QCOMPARE(grid->sortState(), (TSortState{column, Qt::AscendingOrder}));
        QCOMPARE(columnTexts(*grid, column), ascending);
        // The focused tester stays focused through the sort.
        QCOMPARE(VTGetFocusedKey(grid.get()), focusedKey);

        clickHeader(column);
        QCOMPARE(grid->sortState(), (TSortState{column, Qt::DescendingOrder}));
        QStringList descending = ascending;
        std::reverse(descending.begin(), descending.end());
        QCOMPARE(columnTexts(*grid, column), descending);
    }

    // Names and group names through real header clicks, in the order of the Russian alphabet with
    // Ё among the Е names (never before А, where its character code would put it), case ignored,
    // numbers in group names by value. The expected orders are written out by hand.
    void namesAndGroupsSortInRussianOrderByHeaderClicks()
    {
        const QVariant none;
        QVector<QVector<QVariant>> rows;
        // A braced list evaluates left to right, so each group id is the row id plus one. Equal
        // group names therefore carry different ids, which does not matter since the column sorts
        // by the shown name.
        const char* const table[][2] = {
            {"Ёлкин Пётр", "10А"}, {"Елисеев Иван", "5Б"}, {"Андреев Олег", "5А"},    {"ёжиков Юрий", "11"},
            {"Яковлев Ян", "10А"}, {"Ежов Олег", nullptr}, {"Елкин Пётр", "1 класс"}, {"борисов Борис", "5А"},
        };
        int id = 1;
        for (const auto& row : table)
            rows.append({id++, 1, QString::fromUtf8(row[0]), "М", 30, row[1] ? QVariant(id) : none,
                         row[1] ? QVariant(QString::fromUtf8(row[1])) : none, qlonglong(1), at(1, 10)});
        makeGrid(rows);
        const QStringList byName{"Андреев Олег", "борисов Борис", "ёжиков Юрий", "Ежов Олег",
                                 "Елисеев Иван", "Елкин Пётр",    "Ёлкин Пётр",  "Яковлев Ян"};
        QCOMPARE(names(*grid), byName);

        clickHeader(4);
        // Example: "1 класс" < "5А" < "10А" < "11", compared by number before the letters, with
        // the null first.
        QCOMPARE(columnTexts(*grid, 4), QStringList({"", "1 класс", "5А", "5А", "5Б", "10А", "10А", "11"}));
        // Equal groups keep the order they had: by name.
        QCOMPARE(names(*grid).mid(2, 2), QStringList({"Андреев Олег", "борисов Борис"}));

        // Going back to the name column starts ascending again, whatever order the other column
        // was in.
        clickHeader(1);
        QCOMPARE(grid->sortState(), (TSortState{1, Qt::AscendingOrder}));
        QCOMPARE(names(*grid), byName);
        clickHeader(1);
        QStringList descending = byName;
        std::reverse(descending.begin(), descending.end());
        QCOMPARE(names(*grid), descending);
    }

    void rightClickAndIndicatorClickDoNotSort()
    {
        makeGrid();
        const QStringList before = names(*grid);
        // The right click opens the header menu, which clickHeader closes. Neither it nor the
        // click on the indicator may change the sort.
        clickHeader(3, Qt::RightButton);
        clickHeader(0);
        QCOMPARE(grid->sortState(), (TSortState{1, Qt::AscendingOrder}));
        QCOMPARE(names(*grid), before);
    }

    void headerMenuOffersHideableColumnsOnly()
    {
        makeGrid();
        QHeaderView* header = grid->horizontalHeader();
        // Moves the group column to the third visual place, so the menu order can be checked
        // against display order.
        header->moveSection(header->visualIndex(4), 2); // "Группа" in front of "Пол"
        QContextMenuEvent rightClick(QContextMenuEvent::Mouse, sectionCentre(header, 3),
                                     header->viewport()->mapToGlobal(sectionCentre(header, 3)));
        QApplication::sendEvent(header->viewport(), &rightClick);
        QTRY_VERIFY(QApplication::activePopupWidget() != nullptr);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QVERIFY(menu);
        // The menu lists only columns that can be hidden, in display order: the indicator and the
        // name are left out. All entries are checked because every column is visible.
        QCOMPARE(menu->objectName(), QStringLiteral("VTHeaderPopupMenu1"));
        QStringList offered;
        for (QAction* action : menu->actions()) {
            offered.append(action->text());
            QVERIFY(action->isChecked());
        }
        QCOMPARE(offered,
                 QStringList({"Группа", "Пол", "Возраст", "Количество тестирований", "Последнее тестирование"}));

        // Entry 1 is "Пол" after the move, so logical column 2 is hidden. A newly built menu must
        // show it unchecked.
        menu->actions().at(1)->trigger(); // hide "Пол"
        menu->close();
        QVERIFY(!grid->isColumnVisible(2));
        QScopedPointer<QMenu> again(grid->createHeaderPopupMenu(nullptr));
        QVERIFY(!again->actions().at(1)->isChecked());
    }

    void layoutIsStoredAndRestored()
    {
        makeGrid();
        QHeaderView* header = grid->horizontalHeader();
        // Column 4 is widened and moved, sex is hidden, and two clicks on age sort it descending.
        // All of this must survive a save and a new grid.
        header->resizeSection(4, 170);
        header->moveSection(header->visualIndex(4), 2);
        grid->setColumnVisible(2, false);
        clickHeader(3);
        clickHeader(3);
        VTSaveLayout(grid.get(), Program);

        SettingsStore store(Program);
        store.beginGroup("Users_Grid");
        QCOMPARE(store.readDword("SortColumn"), std::optional<uint32_t>(3));
        // 1 is what the descending sort saved, the second click on age.
        QCOMPARE(store.readDword("SortDirection"), std::optional<uint32_t>(1));
        QStringList keys = store.subKeys();
        keys.sort();
        // One subkey per column, the indicator included: seven in all.
        QCOMPARE(keys, QStringList({"Col0", "Col1", "Col2", "Col3", "Col4", "Col5", "Col6"}));
        store.beginGroup("Col2");
        QCOMPARE(store.readDword("IsVisible"), std::optional<uint32_t>(0));
        QCOMPARE(store.readDword("Width"), std::optional<uint32_t>(50)); // a hidden column keeps its width
        store.endGroup();
        store.endGroup();

        const TGridLayout saved = grid->currentLayout();
        makeGrid(); // a new window reads the layout back
        // The grid rebuilt by makeGrid reads the stored layout. Ages come back descending with the
        // null last.
        QCOMPARE(grid->currentLayout(), saved);
        QCOMPARE(grid->horizontalHeader()->sectionSize(4), 170);
        QCOMPARE(grid->horizontalHeader()->visualIndex(4), 2);
        QVERIFY(!grid->isColumnVisible(2));
        QCOMPARE(columnTexts(*grid, 3), QStringList({"42", "35", "30", "7", ""}));
    }

    void storedLayoutCannotHideTheNameOrMoveTheIndicator()
    {
        // Writes raw settings that try to hide the name column and put column 3 in front. sync
        // makes them readable by the grid built next.
        SettingsStore store(Program);
        store.beginGroup("Users_Grid\\Col1");
        store.writeDword("IsVisible", 0);
        store.endGroup();
        store.beginGroup("Users_Grid\\Col3");
        store.writeDword("Position", 0);
        store.endGroup();
        store.sync();
        makeGrid();
        // Both values are overridden: the name stays visible and the indicator stays at visual
        // position 0.
        QVERIFY(grid->isColumnVisible(1));
        QCOMPARE(grid->horizontalHeader()->logicalIndex(0), 0);
    }

    void rowsAlternateColoursByDisplayedPosition()
    {
        makeGrid();
        // Pure red and blue, so pixel colours can be compared exactly.
        const QColor first(255, 0, 0), second(0, 0, 255);
        grid->setRowColors(first, second);
        const auto colourAt = [this](int row) {
            // Samples 3 pixels inside the cell of column 2 in each row, scaled by devicePixelRatio
            // for high-DPI grabs.
            const QImage image = grid->viewport()->grab().toImage();
            const int x = grid->columnViewportPosition(2) + 3;
            const int y = grid->rowViewportPosition(row) + 3;
            return QColor(image.pixel(x * image.devicePixelRatio(), y * image.devicePixelRatio()));
        };
        // Row 0 is focused and skipped because it is drawn highlighted. Even positions get the
        // first colour and odd the second. The second pass, after a re-sort by age, must give the
        // same colours by position.
        for (int pass = 0; pass < 2; ++pass) {
            grid->focusRow(0);
            for (int row = 1; row < grid->rowCount(); ++row)
                QCOMPARE(colourAt(row), row % 2 == 0 ? first : second);
            clickHeader(3); // re-sort: the colours follow the positions, not the testers
        }
    }

    void systemColourResolvesToThePalette()
    {
        // A system colour constant resolves to the current palette. A plain value has red in its
        // lowest byte: 0x00FF8000 gives (0, 128, 255).
        QCOMPARE(resolveColor(clInfoBk), QApplication::palette().color(QPalette::ToolTipBase));
        QCOMPARE(resolveColor(0x000000FF), QColor(255, 0, 0));
        QCOMPARE(resolveColor(0x00FF8000), QColor(0, 128, 255));
    }

    // With no current index, the key of the lowest-numbered selected row is returned, row 2, even
    // though row 3 was selected first. With no selection, or no rows at all, the key is null.
    void focusedKeyFallsBackToTheFirstSelectedRow()
    {
        makeGrid();
        // With no current row nothing keeps a row highlighted.
        grid->selectionModel()->clearCurrentIndex();
        grid->clearSelection();
        grid->selectionModel()->select(grid->model()->index(3, 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
        grid->selectionModel()->select(grid->model()->index(2, 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
        QCOMPARE(VTGetFocusedKey(grid.get()), grid->dbModel()->record(2).PK_Value);
        grid->clearSelection();
        QVERIFY(VTGetFocusedKey(grid.get()).isNull());

        dataset.open(Fields, {});
        grid->fillFromDataset(dataset, 0, Users_PK_Def);
        QVERIFY(VTGetFocusedKey(grid.get()).isNull());
    }

    void groupsGridKeepsItsOrderOnHeaderClicks()
    {
        // A groups grid with indicator width 0, which hides column 0, and with header-click
        // sorting off. Its records keep the order they came in even after a header click.
        TDBGrid groups;
        QAbstractItemModelTester groupsModelTester(groups.dbModel(),
                                                   QAbstractItemModelTester::FailureReportingMode::QtTest);
        TVTDBColumns columns;
        addColumnSet(columns, Groups_Columns_Def);
        VTCreateColumns(&groups, columns);
        groups.setIndicatorWidth(0);
        groups.setHeaderClickSorting(false);
        groups.resize(300, 200);
        groups.show();
        QVERIFY(QTest::qWaitForWindowExposed(&groups));
        TDataset rows;
        rows.open({"GROUP_ID", "GROUP_NAME"}, {{1, "Студенты"}, {2, "Спортсмены"}});
        // Returns 1: the record whose GROUP_ID equals the 2 passed in stands in row 1.
        QCOMPARE(groups.fillFromDataset(rows, 2, Groups_PK_Def), 1);
        QHeaderView* header = groups.horizontalHeader();
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, sectionCentre(header, 1));
        QCOMPARE(columnTexts(groups, 1), QStringList({"Студенты", "Спортсмены"}));
        QVERIFY(header->isSectionHidden(0));
    }

    void aboutBoxShowsNameAndVersionAndCloses()
    {
        // A fresh form for each key: both Escape and Return must close the box.
        for (int key : {Qt::Key_Escape, Qt::Key_Return}) {
            TAbout_Form about;
            QCOMPARE(about.windowTitle(), QStringLiteral("О программе"));
            QCOMPARE(about.findChild<QLabel*>("AppName_Label")->text(), QStringLiteral("Методика Тельва"));
            QCOMPARE(about.findChild<QLabel*>("Version_Label")->text(), QStringLiteral("Версия ") + programVersion());
            QCOMPARE(programVersion(), QStringLiteral(TELVA_VERSION));
            about.show();
            QVERIFY(QTest::qWaitForWindowExposed(&about));
            QTest::keyClick(&about, Qt::Key(key));
            QVERIFY(!about.isVisible());
        }
    }

    void searchFieldListFollowsVisibleColumnsInDisplayOrder()
    {
        makeGrid();
        {
            // The field list holds the visible columns except the indicator, in display order. The
            // name is chosen on opening.
            TSearch_Form form(grid.get());
            auto* fields = form.findChild<QComboBox*>("SourceField_ComboBox");
            QCOMPARE(fields->currentText(), QStringLiteral("Ф.И.О.")); // chosen when the window opens
            QStringList items;
            for (int i = 0; i < fields->count(); ++i)
                items.append(fields->itemText(i));
            QCOMPARE(items,
                     QStringList(
                         {"Ф.И.О.", "Пол", "Возраст", "Группа", "Количество тестирований", "Последнее тестирование"}));
        }
        // Sex is hidden, group is moved before age and the name is moved further right. The name
        // is still chosen wherever it stands.
        grid->setColumnVisible(2, false);
        QHeaderView* header = grid->horizontalHeader();
        header->moveSection(header->visualIndex(4), header->visualIndex(3));
        header->moveSection(header->visualIndex(1), header->visualIndex(5)); // the name further right
        TSearch_Form form(grid.get());
        auto* fields = form.findChild<QComboBox*>("SourceField_ComboBox");
        QCOMPARE(fields->currentText(), QStringLiteral("Ф.И.О.")); // wherever its column stands
        // Back at place 1, the list reads name, group, age: hidden sex is missing and the moved
        // group comes before age.
        header->moveSection(header->visualIndex(1), 1);
        TSearch_Form again(grid.get());
        fields = again.findChild<QComboBox*>("SourceField_ComboBox");
        QCOMPARE(fields->itemText(0), QStringLiteral("Ф.И.О."));
        QCOMPARE(fields->itemText(1), QStringLiteral("Группа"));
        QCOMPARE(fields->itemText(2), QStringLiteral("Возраст"));
        // Choosing "Группа" searches the group column, passing testers without a group.
        fields->setCurrentIndex(1);
        typeText(again.findChild<QLineEdit*>("Source_Edit"), "сп");
        again.findChild<QPushButton*>("OK_Button")->click();
        QCOMPARE(grid->dbModel()->record(grid->focusedRow()).Values.at(3).toString(), QStringLiteral("Спортсмены"));
    }

    // "ив" matches at the start of a name in any case, so three testers match in display order.
    // Each hit selects only the focused row and leaves "Начала" checked. A search after the last
    // hit starts from the top and shows the wrap note. The next hit hides it again, and clicking
    // "Начала" restarts from the top.
    void searchFindsPrefixesInAnyCaseGoesOnFromTheHitAndFromTheTop()
    {
        makeGrid();
        ScopedRecordingReporter reporter;
        TSearch_Form form(grid.get());
        form.show();
        // The name is the field chosen at opening: typing and Enter search it at once.
        typeText(form.findChild<QLineEdit*>("Source_Edit"), "ив");
        auto* ok = form.findChild<QPushButton*>("OK_Button");

        QStringList found;
        for (int press = 0; press < 3; ++press) {
            if (press == 0)
                QTest::keyClick(form.findChild<QLineEdit*>("Source_Edit"), Qt::Key_Return);
            else
                ok->click();
            found.append(names(*grid).at(grid->focusedRow()));
            QCOMPARE(grid->selectedRowNumbers(), QList<int>{grid->focusedRow()});
            // The user's choice of where a search starts stays as it was.
            QVERIFY(form.findChild<QRadioButton*>("FromBeginning_Radio")->isChecked());
            QVERIFY(!form.findChild<QLabel*>("Wrap_Label")->isVisible());
        }
        QCOMPARE(found, QStringList({"Иваненко Юрий", "Иванов Иван", "иванова Анна"}));
        QVERIFY(reporter->messages.isEmpty());

        // After the last match the search goes on from the top and says so beside the fields.
        ok->click();
        QCOMPARE(names(*grid).at(grid->focusedRow()), QStringLiteral("Иваненко Юрий"));
        QCOMPARE(grid->selectedRowNumbers(), QList<int>{grid->focusedRow()});
        auto* wrap = form.findChild<QLabel*>("Wrap_Label");
        QVERIFY(wrap->isVisible());
        QCOMPARE(wrap->text(), QStringLiteral("Поиск дошёл до конца списка и продолжен с начала."));
        QVERIFY(reporter->messages.isEmpty());
        ok->click();
        QCOMPARE(names(*grid).at(grid->focusedRow()), QStringLiteral("Иванов Иван"));
        QVERIFY(!wrap->isVisible());

        // A click on "Начала" starts the next search from the top again.
        QTest::mouseClick(form.findChild<QRadioButton*>("FromBeginning_Radio"), Qt::LeftButton);
        ok->click();
        QCOMPARE(names(*grid).at(grid->focusedRow()), QStringLiteral("Иваненко Юрий"));
        QVERIFY(!wrap->isVisible());
    }

    // "Курсора": a tester below the focused row and one above it (found by going on from the top)
    // are both found; the choice stays "Курсора"; the only match is found again and said to be the
    // only one; a text nobody has brings the not-found message and moves nothing.
    void searchFromTheCursorFindsBelowAndAbove_data()
    {
        // text: the searched prefix. found: the expected focused name, empty when none matches.
        // note: the expected wrap-label text, empty when the label must stay hidden.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("found");
        QTest::addColumn<QString>("note");
        const QString wrapped = QStringLiteral("Поиск дошёл до конца списка и продолжен с начала.");
        // clang-format off
        QTest::newRow("below the cursor") << "пе" << "Петров Пётр" << "";
        QTest::newRow("above the cursor") << "аб" << "Абрамов Олег" << wrapped;
        // "иванов и" matches only the focused tester, not "иванова Анна", whose next letter is
        // "а". The search wraps back to it and says no other tester matches.
        QTest::newRow("the cursor's own row only") << "иванов и" << "Иванов Иван" << QStringLiteral("Поиск дошёл до конца списка и продолжен с начала: других тестируемых по заданному критерию нет.");
        QTest::newRow("nobody") << "сид" << "" << "";
        // clang-format on
    }

    void searchFromTheCursorFindsBelowAndAbove()
    {
        QFETCH(QString, text);
        QFETCH(QString, found);
        QFETCH(QString, note);
        makeGrid();
        // The focus is set by finding the name in the sorted list, so the cursor sits at row 2 of
        // the five.
        grid->focusRow(names(*grid).indexOf(QStringLiteral("Иванов Иван")));
        ScopedRecordingReporter reporter;
        TSearch_Form form(grid.get());
        form.show();
        QTest::mouseClick(form.findChild<QRadioButton*>("FromCursor_Radio"), Qt::LeftButton);
        typeText(form.findChild<QLineEdit*>("Source_Edit"), text);
        form.findChild<QPushButton*>("OK_Button")->click();
        QVERIFY(form.findChild<QRadioButton*>("FromCursor_Radio")->isChecked());
        auto* wrap = form.findChild<QLabel*>("Wrap_Label");
        if (found.isEmpty()) {
            QCOMPARE(reporter->messages.size(), 1);
            QCOMPARE(reporter->messages.at(0).text, QStringLiteral("Тестируемый по заданному критерию не найден!"));
            QCOMPARE(reporter->messages.at(0).caption, QStringLiteral("Информация"));
            QCOMPARE(reporter->messages.at(0).icon, MessageIcon::Information);
            QCOMPARE(names(*grid).at(grid->focusedRow()), QStringLiteral("Иванов Иван"));
            QVERIFY(!wrap->isVisible());
            return;
        }
        QVERIFY(reporter->messages.isEmpty());
        QCOMPARE(names(*grid).at(grid->focusedRow()), found);
        QCOMPARE(wrap->isVisible(), !note.isEmpty());
        if (!note.isEmpty())
            QCOMPARE(wrap->text(), note);
    }

    void searchAgeByPrefixOrWholeWord_data()
    {
        // The age column after sorting reads "", 7, 30, 35, 42, with the focus on row 4.
        // expectedAge "" means not found; "(empty)" means the empty cell is found.
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("wholeWord");
        QTest::addColumn<QString>("expectedAge");
        // clang-format off
        QTest::newRow("3 as a prefix finds the thirties") << "3" << false << "30";
        QTest::newRow("3 as a whole word finds none") << "3" << true << "";
        QTest::newRow("35 as a whole word") << "35" << true << "35";
        QTest::newRow("empty prefix finds nothing") << "" << false << "";
        QTest::newRow("empty whole word finds the empty cell") << "" << true << "(empty)";
        // clang-format on
    }

    void searchAgeByPrefixOrWholeWord()
    {
        QFETCH(QString, text);
        QFETCH(bool, wholeWord);
        QFETCH(QString, expectedAge);
        makeGrid();
        clickHeader(3); // by age: "", 7, 30, 35, 42
        grid->focusRow(4);
        ScopedRecordingReporter reporter;
        TSearch_Form form(grid.get());
        // Index 2 is the age, as the next check confirms.
        form.findChild<QComboBox*>("SourceField_ComboBox")->setCurrentIndex(2);
        QCOMPARE(form.findChild<QComboBox*>("SourceField_ComboBox")->currentText(), QStringLiteral("Возраст"));
        typeText(form.findChild<QLineEdit*>("Source_Edit"), text);
        form.findChild<QCheckBox*>("WordFull_CheckBox")->setChecked(wholeWord);
        form.findChild<QPushButton*>("OK_Button")->click();
        if (expectedAge.isEmpty()) {
            QCOMPARE(reporter->messages.size(), 1);
            // A failed search leaves the focus on row 4.
            QCOMPARE(grid->focusedRow(), 4);
        } else {
            QVERIFY(reporter->messages.isEmpty());
            QCOMPARE(columnTexts(*grid, 3).at(grid->focusedRow()), expectedAge == "(empty)" ? QString() : expectedAge);
        }
    }

    void searchFromTheCursorOnTheLastRowGoesOnFromTheTop()
    {
        makeGrid();
        // The cursor is on the last row, "Петров Пётр". A search from the cursor for "и" must go
        // on from the top to the first match and fill the wrap label.
        grid->focusRow(grid->rowCount() - 1);
        ScopedRecordingReporter reporter;
        TSearch_Form form(grid.get());
        form.findChild<QComboBox*>("SourceField_ComboBox")->setCurrentIndex(0);
        form.findChild<QRadioButton*>("FromCursor_Radio")->setChecked(true);
        typeText(form.findChild<QLineEdit*>("Source_Edit"), "и");
        form.findChild<QPushButton*>("OK_Button")->click();
        QVERIFY(reporter->messages.isEmpty());
        QCOMPARE(names(*grid).at(grid->focusedRow()), QStringLiteral("Иваненко Юрий"));
        QVERIFY(!form.findChild<QLabel*>("Wrap_Label")->text().isEmpty());
        grid->focusRow(grid->rowCount() - 1);

        // Without a chosen field (a grid without the name column) Enter says so and moves nothing.
        TSearch_Form unchosen(grid.get());
        unchosen.show();
        // With no field chosen, Enter shows one message and leaves the focus on the last row. The
        // earlier search showed none, so this is the only message.
        unchosen.findChild<QComboBox*>("SourceField_ComboBox")->setCurrentIndex(-1);
        typeText(unchosen.findChild<QLineEdit*>("Source_Edit"), "и");
        QTest::keyClick(unchosen.findChild<QLineEdit*>("Source_Edit"), Qt::Key_Return);
        QCOMPARE(reporter->messages.size(), 1);
        QCOMPARE(reporter->messages.at(0).text, QStringLiteral("Выберите поле для поиска."));
        QCOMPARE(grid->focusedRow(), grid->rowCount() - 1);
    }
};

// Builds main() with a QApplication, since the grid, the menus and the forms are real widgets.
QTEST_MAIN(UsersGridTest)
#include "test_users_grid.moc"
