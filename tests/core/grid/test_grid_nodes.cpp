/*
 * These tests cover how rows become grid records and how those records show and sort. VTInitNode
 * copies the dataset's current row into a TRecord, one value per data column, then advances the
 * dataset. VTGetText turns a record value into cell text, and VTCompareNodes orders two records by
 * one column. VTAddHeaderPopupItem decides which columns the header menu offers, and
 * TVTDBColumns::GetColumn reads a column by index. The fixture fixes the default locale, so number
 * and date text is predictable.
 */
#include "data/Dataset.h"
#include "grid/ColumnSets.h"
#include "grid/GridNodes.h"

#include <QDateTime>
#include <QLocale>
#include <gtest/gtest.h>

namespace {

// Builds a fresh column set from Users_Columns_Def for each caller, so no test sees columns
// another test added.
TVTDBColumns usersColumns()
{
    TVTDBColumns columns;
    addColumnSet(columns, Users_Columns_Def);
    return columns;
}

// Dataset field names in the order userRow fills its values. The column set uses only some of
// them: a record built from these nine fields holds six values.
const QStringList UserFields{"USER_ID",  "DB_ID",      "FIO",        "SEX",      "AGE",
                             "GROUP_ID", "GROUP_NAME", "TEST_COUNT", "LAST_TEST"};

// DB_ID is always 1, the sex value is fixed and GROUP_ID is always null; only the key, name, age,
// group name, count and last test vary.
QVector<QVariant> userRow(int id, const QString& name, const QVariant& age, const QVariant& group,
                          const QVariant& count, const QVariant& last)
{
    return {id, 1, name, QStringLiteral("М"), age, QVariant(), group, count, last};
}

// A record with values only and no key value, enough for VTCompareNodes, which reads nothing else
// here.
TRecord recordOf(QVector<QVariant> values)
{
    TRecord record;
    record.Values = std::move(values);
    return record;
}

class GridNodesTest : public ::testing::Test {
protected:
    // The Russian locale gives the "dd.MM.yyyy" dates expected below. TearDown puts back the C
    // locale so later tests do not inherit it.
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia)); }
    void TearDown() override { QLocale::setDefault(QLocale::c()); }
};

TEST_F(GridNodesTest, InitNodeBindsRowsInDatasetOrderAndReportsTheSoughtKey)
{
    TDataset dataset;
    const QDateTime last(QDate(2024, 3, 5), QTime(14, 7, 9));
    dataset.open(UserFields,
                 {userRow(7, "Иванов", 35, "Студенты", qlonglong(2), last),
                  userRow(9, "Петров", QVariant(), QVariant(), QVariant(), QVariant())});
    const TVTDBColumns columns = usersColumns();

    TRecord first, second;
    // Each call reads the current row and moves on. The result is true only when that row's key
    // equals the sought key 9: row 7 gives false, row 9 gives true, and two calls reach Eof.
    EXPECT_FALSE(VTInitNode(dataset, columns, 9, first, Users_PK_Def));
    EXPECT_TRUE(VTInitNode(dataset, columns, 9, second, Users_PK_Def));
    EXPECT_TRUE(dataset.Eof());

    EXPECT_EQ(first.PK_Value, QVariant(7));
    // One value per data column of the set, not one per dataset field (nine).
    ASSERT_EQ(first.Values.size(), 6);
    // Grid column n reads Values[n - 1] because column 0 is the indicator: 1 is the name, 3 the
    // age and 5 the count.
    EXPECT_EQ(VTGetText(first, 1), QStringLiteral("Иванов"));
    EXPECT_EQ(VTGetText(first, 3), QStringLiteral("35"));
    // A 64-bit count shows as its plain number, with no group separator.
    EXPECT_EQ(VTGetText(first, 5), QStringLiteral("2"));
    // A date-time column keeps its time of day; the indicator column has no text.
    EXPECT_EQ(VTGetText(first, 6), QStringLiteral("05.03.2024 14:07:09"));
    EXPECT_EQ(VTGetText(first, 0), QString());
    // Nulls show as empty text.
    for (int column : {3, 4, 5, 6})
        EXPECT_EQ(VTGetText(second, column), QString()) << column;
}

// For a Date column VTInitNode keeps only the QDate: 23:59:59 is dropped, and a null stays null.
TEST_F(GridNodesTest, DateColumnKeepsOnlyTheDate)
{
    TVTDBColumns columns;
    columns.Add({"WHEN", "Дата", TFieldType::Date, true, 80, TColumnAlignment::Center, true});
    TDataset dataset;
    dataset.open({"ID", "WHEN"}, {{1, QDateTime(QDate(2024, 3, 5), QTime(23, 59, 59))}, {2, QVariant()}});
    // The key column is not part of the column set. Sought key -1 matches no row, so the return
    // values below are ignored.
    const TDataColumn key{"ID", {}, TFieldType::Integer, false, 0, TColumnAlignment::Center, true};

    TRecord late, empty;
    VTInitNode(dataset, columns, -1, late, key);
    VTInitNode(dataset, columns, -1, empty, key);
    EXPECT_EQ(late.Values.at(0), QVariant(QDate(2024, 3, 5)));
    EXPECT_EQ(VTGetText(late, 1), QStringLiteral("05.03.2024"));
    EXPECT_TRUE(empty.Values.at(0).isNull());

    // Compared by date only: the same day at another time is equal.
    const TRecord morning = recordOf({QDate(2024, 3, 5)});
    // Column 1 reads Values[0], the only value in both records.
    EXPECT_EQ(VTCompareNodes(columns, late, morning, 1), 0);
}

TEST_F(GridNodesTest, CompareNodesOrdersByValueKind)
{
    // Column 1 is compared in every case below, yet the cases put integers, date-times and text
    // into it. Each kind is ordered by its own rules, and these cases give -1, 0 or 1.
    const TVTDBColumns columns = usersColumns(); // column 1 is text, 3 small integer, 6 date-time
    const QDateTime moment(QDate(2024, 3, 5), QTime(10, 0));
    struct Case {
        const char* name;
        QVariant a, b;
        int expected;
    };
    // Null sorts before any value. Text is compared ignoring letter case, in Russian alphabet
    // order with Ё among the Е names, and a prefix comes before the longer text.
    const Case cases[] = {
        {"both null", QVariant(), QVariant(), 0},
        {"null first", QVariant(), QVariant(5), -1},
        {"null first, reversed", QStringLiteral("x"), QVariant(), 1},
        {"32-bit integers by value", 9, 10, -1},
        {"64-bit counts by value", qlonglong(10), qlonglong(9), 1},
        {"equal integers", 35, 35, 0},
        {"same instant", moment, moment, 0},
        {"a millisecond apart", moment, moment.addMSecs(1), -1},
        {"later date-time", moment.addDays(1), moment, 1},
        {"Б after А", QStringLiteral("Б"), QStringLiteral("А"), 1},
        {"letter case ignored", QStringLiteral("а"), QStringLiteral("Я"), -1},
        {"same name in another case", QStringLiteral("иванов"), QStringLiteral("Иванов"), 0},
        {"Ё with Е, not before А", QStringLiteral("Ёлкин"), QStringLiteral("Андреев"), 1},
        {"Ё within the Е names", QStringLiteral("Ёлкин"), QStringLiteral("Елисеев"), 1},
        {"text prefix first", QStringLiteral("Иван"), QStringLiteral("Иванов"), -1},
    };
    for (const Case& c : cases) {
        // All six values hold the same value, so whatever Values slot column 1 reads sees that
        // case's value.
        const TRecord a = recordOf({c.a, c.a, c.a, c.a, c.a, c.a});
        const TRecord b = recordOf({c.b, c.b, c.b, c.b, c.b, c.b});
        EXPECT_EQ(VTCompareNodes(columns, a, b, 1), c.expected) << c.name;
    }
    // The indicator column never orders rows.
    EXPECT_EQ(VTCompareNodes(columns, recordOf({1, 1, 1, 1, 1, 1}), recordOf({2, 2, 2, 2, 2, 2}), 0), 0);
}

TEST_F(GridNodesTest, HeaderMenuLeavesOutIndicatorAndUnhideableColumns)
{
    const TVTDBColumns columns = usersColumns();
    QStringList offered;
    // The loop runs from 0 to Count inclusive, and column n maps to FColumns[n - 1]. Column 0 must
    // come back Hidden, or at(-1) would run off the list. The first data column ("Пол" is only the
    // second) is also left out.
    for (int column = 0; column <= columns.Count(); ++column) {
        TAddPopupItemKind kind = TAddPopupItemKind::Normal;
        VTAddHeaderPopupItem(column, columns, kind);
        if (kind != TAddPopupItemKind::Hidden)
            offered.append(columns.FColumns.at(column - 1).Caption);
    }
    EXPECT_EQ(offered, QStringList({"Пол", "Возраст", "Группа", "Количество тестирований", "Последнее тестирование"}));

    TVTDBColumns groups;
    addColumnSet(groups, Groups_Columns_Def);
    TAddPopupItemKind kind = TAddPopupItemKind::Normal;
    // In the groups column set, grid column 1 cannot be hidden either, so the menu leaves it out.
    VTAddHeaderPopupItem(1, groups, kind);
    EXPECT_EQ(kind, TAddPopupItemKind::Hidden);
}

TEST(VTDBColumnsTest, GetColumnOutOfRangeLeavesTheOutputAlone)
{
    TVTDBColumns columns;
    // Add returns the new column's index, counted from 0.
    EXPECT_EQ(columns.Add(Users_Columns_Def[0]), 0);
    EXPECT_EQ(columns.Add(Users_Columns_Def[1]), 1);
    TDataColumn column;
    // GetColumn indexes FColumns directly, with no indicator shift: index 1 is the second column
    // added.
    columns.GetColumn(1, column);
    EXPECT_EQ(column.Caption, QStringLiteral("Пол"));
    TDataColumn untouched;
    // Index 2 (equal to the count) and -1 are both out of range, and the output keeps its default
    // value.
    columns.GetColumn(2, untouched);
    columns.GetColumn(-1, untouched);
    EXPECT_EQ(untouched, TDataColumn());
}

} // namespace
