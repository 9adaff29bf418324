// Reading and changing testers, tests, groups and logical databases through the data module.

#include "DataModuleFixture.h"

#include "data/DatabaseError.h"

#include <QDateTime>

namespace {

// Both times fall on the same day and carry milliseconds, so round trips show whether stored
// timestamps keep sub-second precision and which test is newer.
const QDateTime Morning(QDate(2024, 3, 5), QTime(9, 15, 30, 123));
const QDateTime Noon(QDate(2024, 3, 5), QTime(12, 0, 1, 5));

// Fixture that adds two logical databases and one group before each test. otherDbId shows that
// queries and deletes stay within one database.
class OperationsTest : public DataModuleTest {
protected:
    void SetUp() override
    {
        // The base SetUp runs before any rows are added.
        DataModuleTest::SetUp();
        dbId = db.addDatabase(QStringLiteral("Школа №1"));
        otherDbId = db.addDatabase(QStringLiteral("Вторая"));
        groupId = db.addGroup(QStringLiteral("10 «А»"));
        // A non-positive key stops the test here, so no test runs against rows that were not
        // created.
        ASSERT_GT(dbId, 0);
        ASSERT_GT(groupId, 0);
    }

    // Turns the single value a query returns into a number, for count(*) checks.
    qlonglong count(const QString& sql) { return db.mainValue(sql).toLongLong(); }

    int dbId = -1;
    int otherDbId = -1;
    int groupId = -1;
};

TEST_F(OperationsTest, testerWithoutSexAgeAndGroupStoresNullsAndReadsBackEmpty)
{
    // A tester added with only a name must store NULL for sex, age and group, not empty text or
    // zero. The second tester has all three for comparison.
    const int bare = db.addUser(dbId, QStringLiteral("Петров Пётр"));
    const int full = db.addUser(dbId, QStringLiteral("Сидорова Анна"), SexFemale, 34, groupId);
    ASSERT_GT(bare, 0);

    EXPECT_EQ(count(QStringLiteral("select count(*) from USERS where USER_ID = %1 and SEX is null "
                                   "and AGE is null and GROUP_ID is null")
                        .arg(bare)),
              1);

    // GetUser reads from the users query, so RefreshUsers must first load this database's testers
    // and position on the key.
    ASSERT_TRUE(dm().RefreshUsers(bare, dbId, QString()));
    TUser user;
    user.User_ID = bare;
    ASSERT_TRUE(dm().GetUser(user));
    EXPECT_EQ(user.Name, QStringLiteral("Петров Пётр"));
    EXPECT_EQ(user.DB_ID, dbId);
    // The NULLs read back as the empty string, NoAge and NoKey. A tester with no tests is not
    // marked as tested.
    EXPECT_EQ(user.Sex, QString());
    EXPECT_EQ(user.Age, NoAge);
    EXPECT_EQ(user.Group_ID, NoKey);
    EXPECT_EQ(user.Group_Name, QString());
    EXPECT_FALSE(user.IsTested);

    TUser inGroup;
    inGroup.User_ID = full;
    ASSERT_TRUE(dm().GetUser(inGroup));
    EXPECT_EQ(inGroup.Sex, SexFemale);
    EXPECT_EQ(inGroup.Age, 34);
    EXPECT_EQ(inGroup.Group_ID, groupId);
    EXPECT_EQ(inGroup.Group_Name, QStringLiteral("10 «А»"));
}

TEST_F(OperationsTest, testCountAndLastTestAreNullUntilTheFirstTest)
{
    const int user = db.addUser(dbId, QStringLiteral("Орлов"));
    ASSERT_TRUE(dm().RefreshUsers(user, dbId, QString()));
    // Before any test both aggregate columns are NULL rather than zero. Field names match
    // regardless of case, as the later uppercase and lowercase lookups show.
    EXPECT_TRUE(dm().Users_IBQuery.IsNull(QStringLiteral("test_count")));
    EXPECT_TRUE(dm().Users_IBQuery.IsNull(QStringLiteral("last_test")));

    // After one test the count is 1 and the last test time equals Morning to the millisecond,
    // which also makes IsTested true.
    ASSERT_GT(db.addTest(user, Morning, QStringLiteral("250"), QStringLiteral("260")), 0);
    ASSERT_TRUE(dm().RefreshUsers(user, dbId, QString()));
    EXPECT_EQ(dm().Users_IBQuery.FieldByName(QStringLiteral("TEST_COUNT")).toLongLong(), 1);
    EXPECT_EQ(dm().Users_IBQuery.FieldByName(QStringLiteral("LAST_TEST")).toDateTime(), Morning);
    TUser read;
    read.User_ID = user;
    ASSERT_TRUE(dm().GetUser(read));
    EXPECT_TRUE(read.IsTested);

    // A second, later test raises the count to 2 and moves the last test time to Noon.
    ASSERT_GT(db.addTest(user, Noon, QStringLiteral("240"), QStringLiteral("230")), 0);
    ASSERT_TRUE(dm().RefreshUsers(user, dbId, QString()));
    EXPECT_EQ(dm().Users_IBQuery.FieldByName(QStringLiteral("test_count")).toLongLong(), 2);
    EXPECT_EQ(dm().Users_IBQuery.FieldByName(QStringLiteral("last_test")).toDateTime(), Noon);
}

TEST_F(OperationsTest, testRoundTripKeepsBothReactionStringsDateAndComments)
{
    const int user = db.addUser(dbId, QStringLiteral("Кузнецов"));
    const QString right = QStringLiteral("231/245/198/502/120");
    const QString left = QStringLiteral("260/270/199/480/131");
    const int testId = db.addTest(user, Morning, right, left, QStringLiteral("Утро; «устал»"));
    ASSERT_GT(testId, 0);

    // The right hand lives in the column spelt RESULT_RIGTHHAND.
    EXPECT_EQ(db.mainValue(QStringLiteral("select RESULT_RIGTHHAND from TESTEDUSERS where TEST_ID = %1").arg(testId))
                  .toString(),
              right);

    ASSERT_TRUE(dm().RefreshTestedUsers(user, testId, QString()));
    TTestData test;
    test.Test_ID = testId;
    ASSERT_TRUE(dm().GetTestData(test));
    // Both reaction strings come back unchanged with their slashes, and the note keeps its
    // semicolon and quotes.
    EXPECT_EQ(test.User_ID, user);
    EXPECT_EQ(test.DateTest, Morning);
    EXPECT_EQ(test.Result_RightHand, right);
    EXPECT_EQ(test.Result_LeftHand, left);
    EXPECT_EQ(test.Comments, QStringLiteral("Утро; «устал»"));

    // Updating replaces every field but the tester; empty comments read back empty.
    TTestData changed = test;
    changed.DateTest = Noon;
    changed.Result_RightHand = QStringLiteral("300");
    changed.Result_LeftHand = QStringLiteral("310");
    changed.Comments.clear();
    // The changed User_ID must be ignored: the reread test still belongs to the original tester,
    // so an update cannot move a test to another person.
    changed.User_ID = user + 1000;
    // UpdateTestData returns the key of the row it acted on, for update and delete alike.
    EXPECT_EQ(dm().UpdateTestData(TypeActionUpdate, changed), testId);
    ASSERT_TRUE(dm().RefreshTestedUsers(user, testId, QString()));
    TTestData reread;
    reread.Test_ID = testId;
    ASSERT_TRUE(dm().GetTestData(reread));
    EXPECT_EQ(reread.User_ID, user);
    EXPECT_EQ(reread.DateTest, Noon);
    EXPECT_EQ(reread.Result_RightHand, QStringLiteral("300"));
    EXPECT_EQ(reread.Comments, QString());

    // After the delete, positioning on the key fails and the tests query for this tester is empty.
    EXPECT_EQ(dm().UpdateTestData(TypeActionDelete, reread), testId);
    EXPECT_FALSE(dm().RefreshTestedUsers(user, testId, QString()));
    EXPECT_TRUE(dm().TestedUsers_IBQuery.IsEmpty());
    // No message was reported during any of these steps.
    EXPECT_TRUE(reporter->messages.isEmpty());
}

// What the run counted is stored with the test, 0 as 0; a test without it stores NULL and
// reads back as "no data"; editing the date or note never changes it.
TEST_F(OperationsTest, runCountsAreStoredWithTheTestAndKeptByAnEdit)
{
    const int user = db.addUser(dbId, QStringLiteral("Кузнецов"));
    TTestData counted;
    counted.User_ID = user;
    counted.DateTest = Morning;
    counted.Result_RightHand = QStringLiteral("231");
    counted.Result_LeftHand = QStringLiteral("260");
    // Zero misses on the right and zero anticipations on the left check that 0 is stored as 0, not
    // as NULL. The other values are non-zero so that swapped columns would show.
    counted.StimuliShown = 50;
    counted.Misses_RightHand = 0;
    counted.Misses_LeftHand = 49;
    counted.Anticipations_RightHand = 7;
    counted.Anticipations_LeftHand = 0;
    counted.BeginInterval = 3;
    counted.EndInterval = 5;
    counted.TimeStimMs = 1000;
    // Inserting through the update family stores the counts. The addTest below stores a test
    // without them, which leaves those columns NULL.
    counted.Test_ID = dm().UpdateTestData(TypeActionInsert, counted);
    ASSERT_GT(counted.Test_ID, 0);
    const int plain = db.addTest(user, Noon, QStringLiteral("300"), QStringLiteral("310"));
    EXPECT_EQ(
        db.mainValue(QStringLiteral("select MISSES_RIGHTHAND from TESTEDUSERS where TEST_ID = %1").arg(counted.Test_ID))
            .toInt(),
        0);
    EXPECT_TRUE(db.mainValue(QStringLiteral("select MISSES_RIGHTHAND from TESTEDUSERS where TEST_ID = %1").arg(plain))
                    .isNull());

    TTestData edited = counted;
    edited.DateTest = Noon;
    edited.Comments = QStringLiteral("исправлено");
    edited.StimuliShown = NoData; // whatever the record holds, an edit leaves the counts
    EXPECT_EQ(dm().UpdateTestData(TypeActionUpdate, edited), counted.Test_ID);

    // Positioning on NoKey still loads this tester's tests, so GetTestData can find both of them
    // by key.
    dm().RefreshTestedUsers(user, NoKey, QString());
    TTestData reread;
    reread.Test_ID = counted.Test_ID;
    ASSERT_TRUE(dm().GetTestData(reread));
    counted.DateTest = Noon;
    counted.Comments = edited.Comments;
    // The whole record compares equal once the expected copy takes the new date and note, so every
    // count survived the edit unchanged.
    EXPECT_EQ(reread, counted);
    TTestData old;
    old.Test_ID = plain;
    ASSERT_TRUE(dm().GetTestData(old));
    // A test stored without counts reports none and gives NoData in each count field.
    EXPECT_FALSE(old.hasRunCounts());
    EXPECT_EQ(old.Misses_RightHand, NoData);
    EXPECT_EQ(old.Anticipations_LeftHand, NoData);
    EXPECT_EQ(old.BeginInterval, NoData);
    EXPECT_TRUE(reporter->messages.isEmpty());
}

TEST_F(OperationsTest, refreshUsersPositionsOnlyOnTestersOfThatDatabase)
{
    const int first = db.addUser(dbId, QStringLiteral("Первый"));
    const int second = db.addUser(dbId, QStringLiteral("Второй"));
    const int elsewhere = db.addUser(otherDbId, QStringLiteral("Чужой"));

    // NoKey loads both testers of dbId but matches neither, so the result is false and the cursor
    // stays on the first row.
    EXPECT_FALSE(dm().RefreshUsers(NoKey, dbId, QString()));
    EXPECT_EQ(dm().Users_IBQuery.RecordCount(), 2);
    EXPECT_EQ(dm().Users_IBQuery.RecNo(), 0);

    EXPECT_TRUE(dm().RefreshUsers(second, dbId, QString()));
    EXPECT_EQ(dm().Users_IBQuery.FieldByName(QStringLiteral("USER_ID")).toInt(), second);

    // A tester of the other database is not among the loaded rows, so it is not found and the row
    // count is unchanged.
    EXPECT_FALSE(dm().RefreshUsers(elsewhere, dbId, QString()));
    EXPECT_EQ(dm().Users_IBQuery.RecordCount(), 2);

    // Positioning on a key that is not there leaves the current row where it was.
    dm().Users_IBQuery.setRecNo(1);
    // When GetUser finds no row it leaves the record, name included, as it was and does not move
    // the cursor.
    TUser missing;
    missing.User_ID = elsewhere;
    missing.Name = QStringLiteral("не тронуто");
    EXPECT_FALSE(dm().GetUser(missing));
    EXPECT_EQ(missing.Name, QStringLiteral("не тронуто"));
    EXPECT_EQ(dm().Users_IBQuery.RecNo(), 1);

    TUser current; // User_ID -1: the current row, result false
    EXPECT_FALSE(dm().GetUser(current));
    // With no key the current row is copied, so the check only requires that the result is one of
    // this database's testers.
    EXPECT_NE(current.User_ID, NoKey);
    EXPECT_TRUE(current.User_ID == first || current.User_ID == second);
}

TEST_F(OperationsTest, getTestDataByCurrentRowKnownAndUnknownKey)
{
    const int user = db.addUser(dbId, QStringLiteral("Зайцев"));
    const int older = db.addTest(user, Morning, QStringLiteral("1"), QStringLiteral("2"));
    const int newer = db.addTest(user, Noon, QStringLiteral("3"), QStringLiteral("4"));

    // With NoKey the result is false, but both of this tester's tests are loaded.
    EXPECT_FALSE(dm().RefreshTestedUsers(user, NoKey, QString()));
    ASSERT_EQ(dm().TestedUsers_IBQuery.RecordCount(), 2);

    TTestData current; // newest first
    EXPECT_FALSE(dm().GetTestData(current));
    EXPECT_EQ(current.Test_ID, newer);
    EXPECT_EQ(current.Result_RightHand, QStringLiteral("3"));

    TTestData known;
    known.Test_ID = older;
    EXPECT_TRUE(dm().GetTestData(known));
    EXPECT_EQ(known.Result_LeftHand, QStringLiteral("2"));

    // An unknown key fails, and the record, including its own comment, still equals the copy taken
    // before the call.
    TTestData unknown;
    unknown.Test_ID = newer + 100;
    unknown.Comments = QStringLiteral("как было");
    const TTestData before = unknown;
    EXPECT_FALSE(dm().GetTestData(unknown));
    EXPECT_EQ(unknown, before);
}

TEST_F(OperationsTest, lastTestDataHoldsOnlyTheNewestOrNothing)
{
    TUser user;
    user.User_ID = db.addUser(dbId, QStringLiteral("Лебедев"));
    TTestData test;
    test.Comments = QStringLiteral("не тронуто");
    // With no tests the call fails but still leaves the tests query open and empty, and the record
    // passed in untouched.
    EXPECT_FALSE(dm().GetLastTestData(user, test));
    EXPECT_TRUE(dm().TestedUsers_IBQuery.Active());
    EXPECT_TRUE(dm().TestedUsers_IBQuery.IsEmpty());
    EXPECT_EQ(test.Comments, QStringLiteral("не тронуто"));

    db.addTest(user.User_ID, Morning, QStringLiteral("1"), QStringLiteral("1"));
    const int newest = db.addTest(user.User_ID, Noon, QStringLiteral("2"), QStringLiteral("2"));
    // Only the newest test is loaded, as a single row, and copied into the record.
    EXPECT_TRUE(dm().GetLastTestData(user, test));
    EXPECT_EQ(test.Test_ID, newest);
    EXPECT_EQ(dm().TestedUsers_IBQuery.RecordCount(), 1);
}

TEST_F(OperationsTest, updateUserReturnsKeysAndNeverTouchesTheRecordPassedIn)
{
    TUser user;
    user.DB_ID = dbId;
    user.Name = QStringLiteral("Новиков");
    const TUser before = user;
    // The record is compared with its earlier copy, so UpdateUser must not write the new key back;
    // the caller takes the key from the return value.
    const int id = dm().UpdateUser(TypeActionInsert, user);
    EXPECT_GT(id, 0);
    EXPECT_EQ(user, before);

    user.User_ID = id;
    user.Sex = SexMale;
    user.Age = 41;
    user.Group_ID = groupId;
    EXPECT_EQ(dm().UpdateUser(TypeActionUpdate, user), id);
    // Concatenating the three columns checks sex, age and group in one value.
    EXPECT_EQ(
        db.mainValue(QStringLiteral("select SEX || AGE || GROUP_ID from USERS where USER_ID = %1").arg(id)).toString(),
        SexMale + QStringLiteral("41") + QString::number(groupId));

    // Clearing sex, age and group stores NULL again, not empty text or zero.
    user.Sex.clear();
    user.Age = NoAge;
    user.Group_ID = NoKey;
    EXPECT_EQ(dm().UpdateUser(TypeActionUpdate, user), id);
    EXPECT_EQ(db.mainValue(QStringLiteral("select count(*) from USERS where USER_ID = %1 and SEX is null "
                                          "and AGE is null and GROUP_ID is null")
                               .arg(id))
                  .toLongLong(),
              1);

    // Deleting the only tester leaves USERS empty and reports nothing.
    EXPECT_EQ(dm().UpdateUser(TypeActionDelete, user), id);
    EXPECT_EQ(db.mainValue(QStringLiteral("select count(*) from USERS")).toLongLong(), 0);
    EXPECT_TRUE(reporter->messages.isEmpty());
}

TEST_F(OperationsTest, deletingATesterRemovesItsTestsAndDeletingAGroupKeepsItsTesters)
{
    // Both testers are in the group and each has one test, so the two deletes can show what
    // cascades and what is kept.
    const int user = db.addUser(dbId, QStringLiteral("Смирнов"), SexMale, 20, groupId);
    const int keep = db.addUser(dbId, QStringLiteral("Остаётся"), QString(), NoAge, groupId);
    db.addTest(user, Morning, QStringLiteral("1"), QStringLiteral("1"));
    db.addTest(keep, Morning, QStringLiteral("2"), QStringLiteral("2"));

    TUser doomed;
    doomed.User_ID = user;
    // Deleting a tester needs only its key and removes its tests as well.
    EXPECT_EQ(dm().UpdateUser(TypeActionDelete, doomed), user);
    EXPECT_EQ(
        db.mainValue(QStringLiteral("select count(*) from TESTEDUSERS where USER_ID = %1").arg(user)).toLongLong(), 0);

    TGroup group;
    group.Group_ID = groupId;
    // Deleting the group keeps its member: the tester's group becomes NoKey with no name, and its
    // test remains.
    EXPECT_EQ(dm().UpdateGroup(TypeActionDelete, group), groupId);
    ASSERT_TRUE(dm().RefreshUsers(keep, dbId, QString()));
    TUser kept;
    kept.User_ID = keep;
    ASSERT_TRUE(dm().GetUser(kept));
    EXPECT_EQ(kept.Group_ID, NoKey);
    EXPECT_EQ(kept.Group_Name, QString());
    EXPECT_TRUE(kept.IsTested);
}

TEST_F(OperationsTest, deletingALogicalDatabaseRemovesItsTestersAndTheirTests)
{
    // Three testers with two tests each in dbId, plus one tester with one test elsewhere, give
    // counts that only a cascade limited to dbId leaves at one.
    for (int i = 0; i < 3; ++i) {
        const int user = db.addUser(dbId, QStringLiteral("Тестируемый %1").arg(i));
        db.addTest(user, Morning, QStringLiteral("1"), QStringLiteral("1"));
        db.addTest(user, Noon, QStringLiteral("2"), QStringLiteral("2"));
    }
    const int survivor = db.addUser(otherDbId, QStringLiteral("Из другой базы"));
    db.addTest(survivor, Morning, QStringLiteral("3"), QStringLiteral("3"));

    // UpdateDatabase takes key, name and password separately and returns the key; a delete needs
    // only the key.
    EXPECT_EQ(dm().UpdateDatabase(TypeActionDelete, dbId, QString(), QString()), dbId);
    EXPECT_EQ(db.mainValue(QStringLiteral("select count(*) from DATABASES where DB_ID = %1").arg(dbId)).toLongLong(),
              0);
    EXPECT_EQ(db.mainValue(QStringLiteral("select count(*) from USERS")).toLongLong(), 1);
    EXPECT_EQ(db.mainValue(QStringLiteral("select count(*) from TESTEDUSERS")).toLongLong(), 1);
    EXPECT_EQ(db.mainValue(QStringLiteral("select USER_ID from TESTEDUSERS")).toInt(), survivor);
}

TEST_F(OperationsTest, databaseListMarksProtectionAndStoresEmptyPasswordNotNull)
{
    // The empty password must be stored as '' rather than NULL, which the equality in the count
    // below matches exactly.
    const int plain = dm().UpdateDatabase(TypeActionInsert, NoKey, QStringLiteral("Открытая"), QString());
    const int locked = dm().UpdateDatabase(TypeActionInsert, NoKey, QStringLiteral("Закрытая"),
                                           QStringLiteral("$hash"));
    EXPECT_EQ(
        db.mainValue(QStringLiteral("select count(*) from DATABASES where DB_ID = %1 and DB_PASSWORD = ''").arg(plain))
            .toLongLong(),
        1);

    // The open database shows ISPROTECTDB as NULL, while the protected one shows 1, so NULL rather
    // than 0 marks an open database.
    EXPECT_TRUE(dm().RefreshDatabases(plain));
    EXPECT_TRUE(dm().DB_IBQuery.IsNull(QStringLiteral("IsProtectDB")));
    QString name, password;
    ASSERT_TRUE(dm().GetDatabase(locked, name, password));
    EXPECT_EQ(name, QStringLiteral("Закрытая"));
    EXPECT_EQ(password, QStringLiteral("$hash"));
    EXPECT_EQ(dm().DB_IBQuery.FieldByName(QStringLiteral("ISPROTECTDB")).toInt(), 1);
    // NoKey and a key that does not exist both fail.
    EXPECT_FALSE(dm().GetDatabase(NoKey, name, password));
    EXPECT_FALSE(dm().GetDatabase(locked + 100, name, password));

    int id = 0;
    // GetCurrentDatabase reads the row last positioned on, which is still the locked database
    // after the two failed lookups.
    dm().GetCurrentDatabase(id, name, password);
    EXPECT_EQ(id, locked);
}

TEST_F(OperationsTest, groupsRefreshGetAndUpdate)
{
    const int second = db.addGroup(QStringLiteral("Вторая группа"));
    // NoKey loads both groups but matches neither.
    EXPECT_FALSE(dm().RefreshGroup(NoKey));
    EXPECT_EQ(dm().Groups_IBQuery.RecordCount(), 2);
    TGroup group;
    group.Group_ID = second;
    ASSERT_TRUE(dm().GetGroup(group));
    EXPECT_EQ(group.Group_Name, QStringLiteral("Вторая группа"));

    group.Group_Name = QStringLiteral("Переименована");
    EXPECT_EQ(dm().UpdateGroup(TypeActionUpdate, group), second);
    EXPECT_TRUE(dm().RefreshGroup(second));
    TGroup current;
    // After refreshing on the renamed group it is the current row, so GetCurrentGroup reads the
    // new name.
    dm().GetCurrentGroup(current);
    EXPECT_EQ(current.Group_Name, QStringLiteral("Переименована"));

    TGroup none;
    // A default group, whose key matches no row, is not found.
    EXPECT_FALSE(dm().GetGroup(none));
}

TEST_F(OperationsTest, unknownActionCodeIsReportedRolledBackAndGivesMinusOne)
{
    TGroup group;
    group.Group_ID = groupId;
    group.Group_Name = QStringLiteral("Не должно сохраниться");
    // Action code 3 is none of insert, update or delete. It must report one plain error, with no
    // icon and the code in its text, roll back the change and return -1. Code -1 below is refused
    // the same way.
    EXPECT_EQ(dm().UpdateGroup(3, group), -1);
    ASSERT_EQ(reporter->messages.size(), 1);
    EXPECT_EQ(reporter->messages.first().caption, QStringLiteral("Ошибка"));
    EXPECT_EQ(reporter->messages.first().icon, MessageIcon::None);
    EXPECT_FALSE(reporter->messages.first().question);
    EXPECT_TRUE(reporter->messages.first().text.contains(QStringLiteral("3")));
    EXPECT_EQ(db.mainValue(QStringLiteral("select GROUP_NAME from GROUPS where GROUP_ID = %1").arg(groupId)).toString(),
              QStringLiteral("10 «А»"));
    EXPECT_EQ(dm().UpdateUser(-1, TUser()), -1);
}

TEST_F(OperationsTest, tooLongNameIsRefusedWithNothingStored)
{
    // 201 characters is one over the 200 limit: one message names the limit and nothing is stored,
    // while exactly 200 characters are accepted.
    EXPECT_EQ(db.addUser(dbId, QString(201, QChar(u'Я'))), -1);
    ASSERT_EQ(reporter->messages.size(), 1);
    EXPECT_TRUE(reporter->messages.first().text.contains(QStringLiteral("200")));
    EXPECT_EQ(db.mainValue(QStringLiteral("select count(*) from USERS")).toLongLong(), 0);
    EXPECT_GT(db.addUser(dbId, QString(200, QChar(u'Я'))), 0);
}

TEST_F(OperationsTest, orderingTextCannotCarryAnotherStatement)
{
    // Ordering text that carries a second statement throws DatabaseError, while a plain order by
    // clause is accepted.
    EXPECT_THROW(dm().RefreshUsers(NoKey, dbId, QStringLiteral("; delete from USERS")), DatabaseError);
    EXPECT_NO_THROW(dm().RefreshUsers(NoKey, dbId, QStringLiteral(" order by u.fio desc")));
}

} // namespace

// A new test never brings more than a note may hold (10,000 characters), whichever way it comes:
// the update family refuses it with its message, the store of a finished or kept run throws.
TEST_F(OperationsTest, newTestWithANoteLongerThanTheLimitIsRefused)
{
    TTestData test;
    test.User_ID = db.addUser(dbId, QStringLiteral("Иванов"));
    test.DateTest = QDateTime(QDate(2026, 12, 1), QTime(9, 0));
    test.Result_RightHand = QStringLiteral("250/260");
    test.Result_LeftHand = QStringLiteral("255/265");
    // Exactly 10,000 characters is the limit and is accepted with no message; appending one more
    // character below makes 10,001.
    test.Comments = QString(10000, QChar(u'я'));
    EXPECT_GT(dm().UpdateTestData(TypeActionInsert, test), 0);
    EXPECT_TRUE(reporter->messages.isEmpty());

    test.Comments.append(u'!');
    // The update family reports one message naming the limit, written with a non-breaking space as
    // the thousands separator, and returns -1.
    EXPECT_EQ(dm().UpdateTestData(TypeActionInsert, test), -1);
    ASSERT_EQ(reporter->messages.size(), 1);
    EXPECT_TRUE(reporter->messages.first().text.contains(QStringLiteral("примечание длиннее 10\u00a0000 знаков")))
        << qPrintable(reporter->messages.first().text);
    // StoreNewTest throws instead of reporting, and the row count stays at the one test accepted
    // earlier.
    EXPECT_THROW(dm().StoreNewTest(test), DatabaseError);
    EXPECT_EQ(db.mainValue(QStringLiteral("select count(*) from TESTEDUSERS")).toInt(), 1);
}
