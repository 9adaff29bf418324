// "The latest test" is the newest test date everywhere (the main list, the group summary, the
// batch conclusions, the results window's first test), the higher key only between equal dates;
// lists of tests are in date order. Tests reach the database out of date order when a kept
// pending test is stored later, or when a test's date is changed.
#include "data/MainDataModule.h"
#include "data/GroupTests.h"
#include "results/TestList.h"
#include "support/RecordingReporter.h"
#include "support/SettingsSandbox.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>
#include <optional>

namespace {

struct LatestCase {
    const char* name;
    QList<QDateTime> stored;                           // in the order they are stored (rising keys)
    std::optional<std::pair<int, QDateTime>> editDate; // a stored test (by index) given another date
    QList<int> newestFirst;                            // indices into stored
};

QDateTime at(int day, int hour, int minute = 0)
{
    return QDateTime(QDate(2026, 12, day), QTime(hour, minute));
}

QList<int> testIds(const QVector<TTestData>& tests)
{
    QList<int> ids;
    for (const TTestData& test : tests)
        ids.append(test.Test_ID);
    return ids;
}

} // namespace

TEST(LatestTest, IsTheNewestDateAndListsAreInDateOrder)
{
    // clang-format off
    const QList<LatestCase> cases = {
        {"a kept test of an earlier day stored later", {at(15, 16, 30), at(10, 9)}, std::nullopt, {0, 1}},
        {"three out of order",                         {at(12, 8), at(14, 8), at(13, 8)}, std::nullopt, {1, 2, 0}},
        {"the newer key's date moved back",            {at(10, 9), at(11, 9)}, std::pair{1, at(9, 9)}, {0, 1}},
        {"the older key's date moved forward",         {at(10, 9), at(11, 9)}, std::pair{0, at(12, 9)}, {0, 1}},
        {"equal dates: the higher key",                {at(15, 16, 30), at(15, 16, 30), at(14, 10)}, std::nullopt, {1, 0, 2}},
    };
    // clang-format on

    SettingsSandbox sandbox;
    ScopedRecordingReporter reporter;
    TestDatabase db;
    ASSERT_TRUE(db.isValid()) << qPrintable(db.errorString());
    const int dbId = db.addDatabase(QStringLiteral("Школа"));

    struct Stored {
        int userId;
        QList<int> newestFirst; // test keys
        QDateTime newestDate;
    };
    QList<Stored> stored;
    for (const LatestCase& c : cases) {
        const int userId = db.addUser(dbId, QString::fromUtf8(c.name));
        ASSERT_GT(userId, 0);
        QList<int> keys;
        QList<QDateTime> dates = c.stored;
        for (const QDateTime& date : c.stored)
            keys.append(db.addTest(userId, date, QStringLiteral("250/260"), QStringLiteral("255/265")));
        if (c.editDate) {
            const auto& [index, date] = *c.editDate;
            ASSERT_TRUE(Main_DataModule->RefreshTestedUsers(userId, keys[index], QString()));
            TTestData test;
            test.Test_ID = keys[index];
            ASSERT_TRUE(Main_DataModule->GetTestData(test));
            test.DateTest = date;
            ASSERT_EQ(Main_DataModule->UpdateTestData(TypeActionUpdate, test), keys[index]);
            dates[index] = date;
        }
        Stored s{userId, {}, dates[c.newestFirst.first()]};
        for (int index : c.newestFirst)
            s.newestFirst.append(keys[index]);
        stored.append(s);
    }

    const QVector<TGroupTest> latest = loadGroupTests(*Main_DataModule, dbId, TGroupFilter::allGroups(),
                                                      TTestsChoice::Latest);
    const QVector<TGroupTest> all = loadGroupTests(*Main_DataModule, dbId, TGroupFilter::allGroups(),
                                                   TTestsChoice::All);
    for (qsizetype i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        const Stored& s = stored[i];

        // The main list's "Последнее".
        ASSERT_TRUE(Main_DataModule->RefreshUsers(s.userId, dbId, QString()));
        EXPECT_EQ(Main_DataModule->Users_IBQuery.FieldByName(QStringLiteral("last_test")).toDateTime(), s.newestDate);

        // The results window lists the tests newest first and opens on the first.
        EXPECT_EQ(testIds(loadTestList(*Main_DataModule, s.userId)), s.newestFirst);
        TUser user;
        user.User_ID = s.userId;
        TTestData last;
        ASSERT_TRUE(Main_DataModule->GetLastTestData(user, last));
        EXPECT_EQ(last.Test_ID, s.newestFirst.first());

        // The group summary and the batch conclusions take the tester's latest test; "all tests"
        // lists them newest first.
        QList<int> latestIds, allIds;
        for (const TGroupTest& row : latest)
            if (row.User.User_ID == s.userId && row.Test)
                latestIds.append(row.Test->Test_ID);
        for (const TGroupTest& row : all)
            if (row.User.User_ID == s.userId && row.Test)
                allIds.append(row.Test->Test_ID);
        EXPECT_EQ(latestIds, QList<int>{s.newestFirst.first()});
        EXPECT_EQ(allIds, s.newestFirst);
    }
}
