// The reads that hand back records: on the data module's connection and on an attachment of
// their own (as a worker thread reads), with the same rows as the data module's Get family.

#include "DataModuleFixture.h"

#include "data/DatabaseError.h"
#include "data/GroupTests.h"
#include "data/FbStatement.h"
#include "data/QueryRunner.h"
#include "data/RecordQueries.h"
#include "data/TestNote.h"
#include "platform/JobContext.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QThread>
#include <future>
#include <iostream>
#include <thread>

namespace {

QDateTime at(int day, int hour)
{
    return QDateTime(QDate(2026, 11, day), QTime(hour, 0));
}

QList<int> testIds(const QVector<TTestData>& tests)
{
    QList<int> ids;
    for (const TTestData& test : tests)
        ids.append(test.Test_ID);
    return ids;
}

class RecordQueriesTest : public DataModuleTest {
protected:
    void SetUp() override
    {
        DataModuleTest::SetUp();
        dbId = db.addDatabase(QStringLiteral("Школа"));
        emptyDbId = db.addDatabase(QStringLiteral("Пустая"));
        groupId = db.addGroup(QStringLiteral("7 «Б»"));
        tested = db.addUser(dbId, QStringLiteral("Ёлкина Вера"), SexFemale, 13, groupId);
        untested = db.addUser(dbId, QStringLiteral("Петров Пётр"));
        // Stored out of date order: keys rise, dates do not.
        middle = db.addTest(tested, at(10, 9), QStringLiteral("250/260"), QStringLiteral("270/280"),
                            QStringLiteral("н"));
        oldest = db.addTest(tested, at(2, 9), QStringLiteral("251/261"), QStringLiteral("271/281"));
        newest = db.addTest(tested, at(20, 9), QStringLiteral("252/262"), QStringLiteral("272/282"));
        ASSERT_GT(newest, 0);
    }

    int dbId = -1, emptyDbId = -1, groupId = -1, tested = -1, untested = -1;
    int middle = -1, oldest = -1, newest = -1;
};

} // namespace

// The tests of a tester come newest first by date, on either connection, each as the data
// module's Get family reads it.
TEST_F(RecordQueriesTest, testerTestsComeInDateOrderAsTheGetFamilyReadsThem)
{
    fb::Attachment own = db.openMain();
    const QVector<TTestData> viaOwn = loadTesterTests(own, tested);
    const QVector<TTestData> viaModule = loadTesterTests(dm(), tested);
    EXPECT_EQ(testIds(viaOwn), QList<int>({newest, middle, oldest}));
    EXPECT_EQ(viaOwn, viaModule);

    dm().RefreshTestedUsers(tested, NoKey, QString());
    for (const TTestData& read : viaOwn) {
        TTestData got;
        got.Test_ID = read.Test_ID;
        ASSERT_TRUE(dm().GetTestData(got));
        EXPECT_EQ(got, read);
    }
    EXPECT_EQ(viaOwn[1].Comments, QStringLiteral("н"));
    EXPECT_EQ(viaOwn[1].DateTest, at(10, 9));
    EXPECT_TRUE(loadTesterTests(own, untested).isEmpty());
}

// Testers in key order with their group and whether they were tested, as GetUser reads them.
TEST_F(RecordQueriesTest, testersOfALogicalDatabaseAsGetUserReadsThem)
{
    fb::Attachment own = db.openMain();
    const QVector<TUser> users = loadTesters(own, dbId);
    ASSERT_EQ(users.size(), 2);
    EXPECT_EQ(users[0].User_ID, tested);
    EXPECT_TRUE(users[0].IsTested);
    EXPECT_EQ(users[0].Group_Name, QStringLiteral("7 «Б»"));
    EXPECT_FALSE(users[1].IsTested);
    EXPECT_EQ(users[1].Age, NoAge);
    EXPECT_EQ(loadTesters(dm(), dbId), users);

    dm().RefreshUsers(NoKey, dbId, QString());
    for (const TUser& read : users) {
        TUser got;
        got.User_ID = read.User_ID;
        ASSERT_TRUE(dm().GetUser(got));
        EXPECT_EQ(got, read);
    }
}

// A logical database without testers, and a main database without any row: empty lists.
TEST_F(RecordQueriesTest, emptyDatabasesGiveEmptyLists)
{
    fb::Attachment own = db.openMain();
    EXPECT_TRUE(loadTesters(own, emptyDbId).isEmpty());
    EXPECT_TRUE(loadGroupTests(own, emptyDbId, TGroupFilter::allGroups(), TTestsChoice::All).isEmpty());

    TestDatabase fresh(TestDatabase::Connect::No);
    ASSERT_TRUE(fresh.isValid()) << qPrintable(fresh.errorString());
    fb::Attachment bare = fresh.openMain();
    EXPECT_TRUE(loadTesters(bare, 1).isEmpty());
    EXPECT_TRUE(loadTesterTests(bare, 1).isEmpty());
    EXPECT_TRUE(loadGroupTests(bare, 1, TGroupFilter::allGroups(), TTestsChoice::Latest).isEmpty());
}

// A worker thread reads a group's tests on an attachment it opened itself, while the data
// module's connection stays with this thread; the rows are those the data module reads.
TEST_F(RecordQueriesTest, groupTestsReadOnAnotherThreadsOwnAttachment)
{
    auto worker = std::async(std::launch::async, [this] {
        fb::Attachment own = db.openMain();
        return loadGroupTests(own, dbId, TGroupFilter::allGroups(), TTestsChoice::Latest);
    });
    const QVector<TGroupTest> rows = worker.get();
    ASSERT_EQ(rows.size(), 2);
    ASSERT_TRUE(rows[0].Test.has_value());
    EXPECT_EQ(rows[0].Test->Test_ID, newest);
    EXPECT_FALSE(rows[1].Test.has_value());

    const QVector<TGroupTest> viaModule = loadGroupTests(dm(), dbId, TGroupFilter::allGroups(), TTestsChoice::Latest);
    ASSERT_EQ(viaModule.size(), rows.size());
    for (int i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(viaModule[i].User, rows[i].User);
        EXPECT_EQ(viaModule[i].Test, rows[i].Test);
    }
    // The test row is the whole stored test, as the results window reads it.
    EXPECT_EQ(*rows[0].Test, loadTesterTests(dm(), tested).first());
}

// A read on a closed attachment throws DatabaseError; nothing is shown.
TEST_F(RecordQueriesTest, aFailedReadThrowsAndShowsNothing)
{
    fb::Attachment closed;
    EXPECT_THROW(loadTesters(closed, dbId), DatabaseError);
    EXPECT_TRUE(reporter->messages.isEmpty());
}

// A note far longer than a note may be, stored by SQL past the program's limit: every read takes
// only what is shown, with the note's whole length beside it; editing the test's date keeps the
// stored note whole, and a note of its own replaces it.
TEST_F(RecordQueriesTest, aHugeNoteIsReadOnlyAsFarAsItIsShown)
{
    constexpr qint64 Length = 50'000'000;
    {
        fb::Attachment own = db.openMain();
        fb::Transaction transaction(own, fb::Transaction::Mode::ReadWrite);
        fb::Statement update(transaction, QStringLiteral("update TESTEDUSERS set COMMENTS = :c where TEST_ID = :id"));
        update.bind(QStringLiteral("c"), QString(Length, u'ж'));
        update.bind(QStringLiteral("id"), newest);
        update.execute();
        transaction.commit();
    }
    const QString start = QString(TestNote::ReadLength, u'ж');
    const auto expectCut = [&](const TTestData& test, const char* where) {
        EXPECT_EQ(test.Comments, start) << where;
        EXPECT_EQ(test.CommentsLength, Length) << where;
    };
    QElapsedTimer timer;
    timer.start();
    fb::Attachment own = db.openMain();
    expectCut(loadTesterTests(own, tested).first(), "tester's tests");
    expectCut(*loadGroupTests(own, dbId, TGroupFilter::allGroups(), TTestsChoice::All).first().Test, "group");
    dm().RefreshTestedUsers(tested, NoKey, QString());
    TTestData shown;
    shown.Test_ID = newest;
    ASSERT_TRUE(dm().GetTestData(shown));
    expectCut(shown, "data module");
    std::cout << "three reads of a test with a note of 50 000 000 characters: " << timer.elapsed() << " ms\n";
    EXPECT_TRUE(TestNote::shown(shown.Comments, shown.CommentsLength)
                    .endsWith(QStringLiteral("показаны 10\u00A0000 знаков из 50\u00A0000\u00A0000]")));
    // Short notes are read whole, as before.
    EXPECT_EQ(loadTesterTests(own, tested)[1].CommentsLength, -1);

    // A new date, the note kept: the stored note stays whole.
    TTestData edited = shown;
    edited.DateTest = at(21, 9);
    EXPECT_EQ(dm().UpdateTestData(TypeActionUpdate, edited), newest);
    EXPECT_TRUE(reporter->messages.isEmpty());
    const QString lengthSql = QStringLiteral("select char_length(COMMENTS) from TESTEDUSERS where TEST_ID = %1")
                                  .arg(newest);
    EXPECT_EQ(db.mainValue(lengthSql).toLongLong(), Length);
    EXPECT_EQ(loadTesterTests(own, tested).first().DateTest, at(21, 9));
    // A note of its own replaces it.
    edited.Comments = QStringLiteral("короче");
    edited.CommentsLength = -1;
    EXPECT_EQ(dm().UpdateTestData(TypeActionUpdate, edited), newest);
    EXPECT_EQ(db.mainValue(lengthSql).toLongLong(), 6);
}

// A cancel stops a statement that is running on the server (one long fetch that never returns
// to the program between rows), from the cancelling thread; the attachment stays usable.
TEST_F(RecordQueriesTest, aCancelInterruptsARunningRead)
{
    fb::Attachment own = db.openMain();
    // Billions of rows to count: minutes of work unless interrupted.
    const QString slow = QStringLiteral("select count(*) from RDB$TYPES a, RDB$TYPES b, RDB$TYPES c, RDB$TYPES d");
    JobContext job;
    QString outcome;
    std::thread worker([&] {
        try {
            QueryRunner::select(own, slow, {}, job);
            outcome = QStringLiteral("finished");
        } catch (const JobCancelled&) {
            outcome = QStringLiteral("cancelled");
        } catch (const std::exception& error) {
            outcome = QString::fromUtf8(error.what());
        }
    });
    QThread::msleep(700);
    QElapsedTimer timer;
    timer.start();
    job.cancel();
    worker.join();
    std::cout << "from the cancel to the end of the read: " << timer.elapsed() << " ms\n";
    EXPECT_EQ(outcome, QStringLiteral("cancelled"));
    EXPECT_EQ(QueryRunner::select(own, QStringLiteral("select 1 from RDB$DATABASE")).RecordCount(), 1);

    // Cancelled before it starts: nothing runs; a job's read that runs through gives its rows.
    JobContext cancelled;
    cancelled.cancel();
    EXPECT_THROW(loadGroupTests(own, dbId, TGroupFilter::allGroups(), TTestsChoice::All, cancelled), JobCancelled);
    JobContext running;
    EXPECT_EQ(loadGroupTests(own, dbId, TGroupFilter::allGroups(), TTestsChoice::All, running).size(), 4);
}
