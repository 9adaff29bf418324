// The group filter of the testers list and the group's tests read in one statement.
#include "GroupFixture.h"

#include "groupwork/GroupFilter.h"
#include "data/GroupTests.h"
#include "platform/SettingsStore.h"

namespace {

QStringList names(const TDataset& users)
{
    QStringList result;
    const int column = users.FieldIndex(QStringLiteral("FIO"));
    for (int row = 0; row < users.RecordCount(); ++row)
        result.append(users.value(row, column).toString());
    result.sort();
    return result;
}

QStringList captions(const QVector<TGroupChoice>& choices)
{
    QStringList result;
    for (const TGroupChoice& choice : choices)
        result.append(choice.Caption);
    return result;
}

} // namespace

// With NoKey, RefreshUsers loads the testers of dbId, and groupChoices builds the choices from
// that dataset: "Все группы" first, then the groups that have testers, then "Без группы" last.
TEST_F(GroupFixture, ChoicesAreTheGroupsOfTheLogicalDatabaseBetweenAllAndNone)
{
    Main_DataModule->RefreshUsers(NoKey, dbId, QString());
    const QVector<TGroupChoice> choices = groupChoices(Main_DataModule->Users_IBQuery);
    // "Пустая" has no tester here and is not offered.
    EXPECT_EQ(captions(choices),
              (QStringList{QStringLiteral("Все группы"), QStringLiteral("5А"), QStringLiteral("5Б"),
                           QStringLiteral("Без группы")}));
    // Index 1 is the first real group, right after the all-groups entry.
    EXPECT_EQ(choices[1].Filter, TGroupFilter::group(groupA));
    EXPECT_EQ(groupFilterCaption(choices, TGroupFilter::noGroup()), QStringLiteral("Без группы"));
    // A filter for a group that is not among the choices gets an empty caption, not a made-up one.
    EXPECT_TRUE(groupFilterCaption(choices, TGroupFilter::group(emptyGroup)).isEmpty());
}

// filteredUsers must return a new dataset holding only the chosen rows, with the same columns as
// its source.
TEST_F(GroupFixture, FilteredUsersKeepOnlyTheChosenGroup)
{
    Main_DataModule->RefreshUsers(NoKey, dbId, QString());
    const TDataset& users = Main_DataModule->Users_IBQuery;
    struct Case {
        TGroupFilter filter;
        QStringList expected;
    };
    // The names hold quotes, commas, semicolons and line breaks, so each case also checks that
    // such text comes through filtering unchanged. The all-groups case expects every name of the
    // source.
    const Case cases[] = {
        {TGroupFilter::allGroups(), names(users)},
        {TGroupFilter::group(groupA),
         {QStringLiteral("Иванов \"Ваня\", мл."), QStringLiteral("Петрова; Анна"), QStringLiteral("Сидоров\nПётр")}},
        {TGroupFilter::group(groupB), {QStringLiteral("Кузнецов Олег")}},
        {TGroupFilter::noGroup(), {QStringLiteral("Одинокий,\n\"без группы\"; 3-й")}},
        {TGroupFilter::group(emptyGroup), {}},
    };
    for (const Case& c : cases) {
        const TDataset shown = filteredUsers(users, c.filter);
        // Sorted because names() sorts its result, so the check ignores row order.
        QStringList expected = c.expected;
        expected.sort();
        EXPECT_EQ(names(shown), expected) << qPrintable(c.filter.toSetting());
        // The filtered dataset keeps every field of the source, in the same order.
        EXPECT_EQ(shown.FieldNames(), users.FieldNames());
    }
    EXPECT_EQ(users.RecordCount(), 5); // the source stays whole
}

TEST_F(GroupFixture, TheChoiceIsKeptPerUserAndLogicalDatabase)
{
    // The program name picks the settings store that readGroupFilter and writeGroupFilter use.
    const QString program = QStringLiteral("telva");
    // With nothing stored, the filter reads back as all groups.
    EXPECT_EQ(readGroupFilter(program, dbId), TGroupFilter::allGroups());
    writeGroupFilter(program, dbId, TGroupFilter::group(groupB));
    // A second logical database gets its own value, and writing it must not overwrite the first.
    writeGroupFilter(program, otherDbId, TGroupFilter::noGroup());
    EXPECT_EQ(readGroupFilter(program, dbId), TGroupFilter::group(groupB));
    EXPECT_EQ(readGroupFilter(program, otherDbId), TGroupFilter::noGroup());
    // Unreadable stored text falls back to all groups.
    SettingsStore store(program);
    store.beginGroup(QStringLiteral("Users_GroupFilter"));
    store.writeString(QStringLiteral("DB%1").arg(dbId), QStringLiteral("??"));
    // Synced so the bad value is written before readGroupFilter opens the store on its own.
    store.sync();
    EXPECT_EQ(readGroupFilter(program, dbId), TGroupFilter::allGroups());
}

TEST_F(GroupFixture, LatestTestsAreOnePerTesterAsTheResultsWindowListsThem)
{
    // Latest gives one row per tester of dbId, including testers with no test at all.
    const QVector<TGroupTest> rows = loadGroupTests(*Main_DataModule, dbId, TGroupFilter::allGroups(),
                                                    TTestsChoice::Latest);
    ASSERT_EQ(rows.size(), 5); // the other logical database's tester is not here
    for (const TGroupTest& row : rows) {
        TTestData latest;
        // GetLastTestData is the reference: a tester without a test must come with no Test and
        // IsTested false.
        const bool hasTest = Main_DataModule->GetLastTestData(row.User, latest);
        ASSERT_EQ(row.Test.has_value(), hasTest) << qPrintable(row.User.Name);
        EXPECT_EQ(row.User.IsTested, hasTest);
        if (hasTest) {
            EXPECT_EQ(*row.Test, latest) << qPrintable(row.User.Name);
        }
        // Reloads just this tester, so GetUser returns the stored record to compare the row's user
        // against.
        Main_DataModule->RefreshUsers(row.User.User_ID, dbId, QString());
        TUser stored;
        stored.User_ID = row.User.User_ID;
        ASSERT_TRUE(Main_DataModule->GetUser(stored));
        EXPECT_EQ(row.User, stored);
    }
}

// The run's counts travel with the group's tests (batch conclusions show them), NULL as "no data".
TEST_F(GroupFixture, GroupTestsCarryTheRunCounts)
{
    TTestData counted;
    counted.User_ID = kuznetsov;
    counted.DateTest = QDateTime(QDate(2025, 4, 1), QTime(10, 0));
    counted.Result_RightHand = QStringLiteral("280");
    counted.Result_LeftHand = QStringLiteral("301");
    counted.StimuliShown = 20;
    counted.Misses_RightHand = 19;
    counted.Misses_LeftHand = 19;
    counted.Anticipations_RightHand = 2;
    counted.Anticipations_LeftHand = 0;
    counted.BeginInterval = 2;
    counted.EndInterval = 4;
    counted.TimeStimMs = 700;
    // An insert returns the new key; a key above 0 means it was stored.
    counted.Test_ID = Main_DataModule->UpdateTestData(TypeActionInsert, counted);
    ASSERT_GT(counted.Test_ID, 0);
    for (const TGroupTest& row :
         loadGroupTests(*Main_DataModule, dbId, TGroupFilter::group(groupB), TTestsChoice::All)) {
        ASSERT_TRUE(row.Test.has_value());
        // Only the inserted test carries run counts. The fixture's other tests of the group must
        // read back without them, since NULL stands for no data.
        if (row.Test->Test_ID == counted.Test_ID)
            EXPECT_EQ(*row.Test, counted);
        else
            EXPECT_FALSE(row.Test->hasRunCounts());
    }
}

TEST_F(GroupFixture, AllTestsGiveOneRowPerTestAndTestersWithoutTestsOnce)
{
    // All gives one row per test, and a tester without tests still appears once, with no Test.
    const QVector<TGroupTest> rows = loadGroupTests(*Main_DataModule, dbId, TGroupFilter::group(groupA),
                                                    TTestsChoice::All);
    QList<int> testIds;
    int withoutTest = 0;
    for (const TGroupTest& row : rows) {
        EXPECT_EQ(row.User.Group_Name, QStringLiteral("5А"));
        if (row.Test)
            testIds.append(row.Test->Test_ID);
        else
            ++withoutTest;
    }
    EXPECT_EQ(withoutTest, 1);                                                // Сидоров
    EXPECT_EQ(testIds, (QList<int>{tests[1], tests[0], tests[3], tests[2]})); // newest first per tester
    // The stored result text comes back as it was, its non-digit character included.
    const QVector<TGroupTest> none = loadGroupTests(*Main_DataModule, dbId, TGroupFilter::noGroup(), TTestsChoice::All);
    ASSERT_EQ(none.size(), 1);
    EXPECT_EQ(none[0].User.User_ID, loner);
    EXPECT_EQ(none[0].Test->Result_RightHand, QStringLiteral("250/2x0"));
}
