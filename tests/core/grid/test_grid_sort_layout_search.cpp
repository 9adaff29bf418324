/*
 * These tests cover three grid helpers: header-click sorting, saving the grid layout to settings
 * and reading it back, and searching cells for typed text. applyHeaderClick changes a TSortState
 * in place and reports whether it changed. writeGridLayout and readGridLayout store a TGridLayout
 * through SettingsStore under a program name and a grid group, with one subgroup per column.
 * cellMatches tests one cell, findMatchingRow scans down a list, and findMatchingRowAround scans
 * and then continues from the top.
 */
#include "grid/CellSearch.h"
#include "grid/GridLayout.h"
#include "grid/SortState.h"
#include "platform/SettingsStore.h"
#include "support/SettingsSandbox.h"

#include <gtest/gtest.h>

namespace {

TEST(HeaderClickTest, LeftClicksSortAndReverseOtherButtonsDoNothing)
{
    // Only a left click changes the state, and true is returned only then. Clicking the sorted
    // column flips its order, while a new column starts ascending.
    TSortState state; // column 1 ascending
    EXPECT_FALSE(applyHeaderClick(state, 3, Qt::RightButton));
    EXPECT_FALSE(applyHeaderClick(state, 3, Qt::MiddleButton));
    EXPECT_EQ(state, (TSortState{1, Qt::AscendingOrder}));

    EXPECT_TRUE(applyHeaderClick(state, 1, Qt::LeftButton));
    EXPECT_EQ(state, (TSortState{1, Qt::DescendingOrder}));
    EXPECT_TRUE(applyHeaderClick(state, 3, Qt::LeftButton));
    EXPECT_EQ(state, (TSortState{3, Qt::AscendingOrder}));
    EXPECT_TRUE(applyHeaderClick(state, 3, Qt::LeftButton));
    EXPECT_EQ(state, (TSortState{3, Qt::DescendingOrder}));

    // Column 0 is refused even on a left click, and the state is left as it was.
    EXPECT_FALSE(applyHeaderClick(state, 0, Qt::LeftButton)); // the indicator column
    EXPECT_EQ(state, (TSortState{3, Qt::DescendingOrder}));
}

class GridLayoutTest : public ::testing::Test {
protected:
    // The sandbox is a fixture member, so it is built before each layout test and destroyed after
    // it.
    SettingsSandbox sandbox;
    const QString program = QStringLiteral("Telva");
};

TEST_F(GridLayoutTest, WrittenLayoutReadsBackUnderColumnKeys)
{
    TGridLayout layout;
    // SortColumn holds an optional value, so -1 is a set value and not "no sort".
    layout.SortColumn = -1;
    layout.SortDescending = true;
    for (int i = 0; i < 7; ++i)
        layout.Columns.append({10 * (i + 1), 6 - i, i % 2 == 0});
    writeGridLayout(program, "Users_Grid", layout);

    EXPECT_EQ(readGridLayout(program, "Users_Grid", 7), layout);

    SettingsStore store(program);
    store.beginGroup("Users_Grid");
    // A descending sort is stored as SortDirection 1.
    EXPECT_EQ(store.readDword("SortDirection"), 1u);
    // Each column gets its own "Col<i>" subgroup, numbered by the column's index and not by its
    // position.
    QStringList keys = store.subKeys();
    keys.sort();
    EXPECT_EQ(keys, QStringList({"Col0", "Col1", "Col2", "Col3", "Col4", "Col5", "Col6"}));
    store.beginGroup("Col3");
    EXPECT_EQ(store.readDword("Width"), 40u);
    EXPECT_EQ(store.readDword("Position"), 3u);
    EXPECT_EQ(store.readDword("IsVisible"), 0u);
}

TEST_F(GridLayoutTest, MissingValuesStayEmptyAndExtraColumnsAreNotRead)
{
    SettingsStore store(program);
    store.beginGroup("Users_Grid\\Col2");
    store.writeDword("Width", 99);
    store.endGroup();
    // Col9 lies beyond the three columns asked for, so readGridLayout never reads it.
    store.beginGroup("Users_Grid\\Col9");
    store.writeDword("Width", 1);
    store.endGroup();
    store.sync();

    const TGridLayout layout = readGridLayout(program, "Users_Grid", 3);
    // Nothing stored the sort, so both optional values stay empty.
    EXPECT_FALSE(layout.SortColumn);
    EXPECT_FALSE(layout.SortDescending);
    ASSERT_EQ(layout.Columns.size(), 3);
    // Only the stored Width is set; position and visibility stay empty rather than taking
    // defaults.
    EXPECT_EQ(layout.Columns.at(2), (TColumnLayout{99, std::nullopt, std::nullopt}));
    EXPECT_EQ(layout.Columns.at(0), TColumnLayout());
}

TEST(CellSearchTest, MatchesAfterUpperCasing)
{
    struct Case {
        const char* cell;
        const char* search;
        bool wholeWord;
        bool expected;
    };
    // Both texts are upper-cased, with Ё read as Е (also an Е followed by a combining diaeresis).
    // Without wholeWord the search must be a prefix of the cell; with it the two must be equal.
    const Case cases[] = {
        {"Иванов Иван", "ив", false, true},
        {"Сиваков", "ив", false, false}, // contains it, but not at the start
        {"ёлкин", "ЁЛ", false, true},
        {"35", "3", false, true},
        {"35", "3", true, false},
        {"35", "35", true, true},
        {"Иванов", "иванов", true, true},
        {"Иванов", "", false, false}, // an empty text is found nowhere
        {"", "", true, true},         // but equals an empty cell
        {"", "а", false, false},
        // Russian users type е for ё, and the other way round: the same letter for the search.
        {"Семёнов", "семенов", true, true},
        {"Семёнов", "СЕМЕН", false, true},
        {"Семенов", "Семён", false, true},
        {"Ёлкин", "ел", false, true},
        {"Елкин", "Ёлкин", true, true},
        {"Фёдоров-Щёкин", "федоров-щекин", true, true},
        {"Семе\u0308нов", "семенов", true, true}, // ё written as е and a combining diaeresis
        {"Семёнов", "семинов", false, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cellMatches(QString::fromUtf8(c.cell), QString::fromUtf8(c.search), c.wholeWord), c.expected)
            << c.cell << " / " << c.search;
}

TEST(CellSearchTest, FindsFromTheStartRowWithoutWrapping)
{
    const QStringList names{"Абрамов", "Иванов", "Петров", "Ивлев"};
    // The search starts at startRow itself and never returns to the top. A start past the end or
    // below 0 finds nothing, even though row 0 matches "аб".
    EXPECT_EQ(findMatchingRow(names, 0, "ив", false), 1);
    EXPECT_EQ(findMatchingRow(names, 2, "ив", false), 3);
    EXPECT_EQ(findMatchingRow(names, 4, "ив", false), -1);
    EXPECT_EQ(findMatchingRow(names, 2, "аб", false), -1);
    EXPECT_EQ(findMatchingRow(names, -1, "аб", false), -1);
}

TEST(CellSearchTest, GoesOnFromTheTopWhenNothingFollows)
{
    const QStringList names{"Абрамов", "Иванов", "Петров", "Ивлев"};
    struct Case {
        int startRow;
        const char* text;
        int row;
        bool wrapped;
    };
    // The list is scanned from the start row to the end, then from the top to the row before the
    // start. Wrapped is true only for a hit in that second pass. A start of 0 or -1 makes one pass
    // from the top, and a miss gives -1 with Wrapped false.
    const Case cases[] = {
        {0, "ив", 1, false},                         // from the top: once through the list
        {2, "ив", 3, false},                         // a match below the start
        {2, "аб", 0, true},                          // only above the start: from the top
        {4, "ив", 1, true},                          // started after the last row
        {2, "пет", 2, false},                        // the start row itself
        {3, "пет", 2, true},                         // the row before the start is the last one looked at
        {2, "сид", -1, false}, {-1, "ив", 1, false}, // no start row: from the top
    };
    for (const Case& c : cases) {
        const SearchHit hit = findMatchingRowAround(names, c.startRow, QString::fromUtf8(c.text), false);
        EXPECT_EQ(hit.Row, c.row) << c.startRow << " " << c.text;
        EXPECT_EQ(hit.Wrapped, c.wrapped) << c.startRow << " " << c.text;
    }
}

} // namespace
