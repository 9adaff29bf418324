// A connection that goes away under the program (server restarted, attachments ended by an
// administrator or by the client library): every operation opens a fresh attachment once and
// goes on; when that fails too it reports once in Russian and nothing is stored half. A finished
// test run is stored or kept in a file, never dropped.

#include "DataModuleFixture.h"

#include "data/FinishedTests.h"
#include "data/MainDataModuleConnections.h"
#include "data/PendingTests.h"
#include "support/LostConnection.h"
#include "support/TinyFilesystem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <ibase.h>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <sys/stat.h>

namespace {

// Sets an environment variable while alive and puts the old value back.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const QString& value)
        : m_name(name)
        , m_had(qEnvironmentVariableIsSet(name))
        , m_old(qgetenv(name))
    {
        qputenv(name, QFile::encodeName(value));
    }
    ~ScopedEnvironment()
    {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

private:
    const char* m_name;
    bool m_had;
    QByteArray m_old;
};

class LostConnectionTest : public DataModuleTest {
protected:
    void SetUp() override
    {
        DataModuleTest::SetUp();
        dbId = db.addDatabase(QStringLiteral("Школа"));
        userId = db.addUser(dbId, QStringLiteral("Петров Пётр"));
        ASSERT_GT(userId, 0);
    }

    TTestData finishedRun() const
    {
        TTestData test;
        test.User_ID = userId;
        test.DateTest = QDateTime(QDate(2026, 12, 15), QTime(10, 45, 12, 345));
        test.Result_RightHand = QStringLiteral("301/288/275");
        test.Result_LeftHand = QStringLiteral("310/296/281");
        test.StimuliShown = 5;
        test.Misses_RightHand = 2;
        test.Misses_LeftHand = 1;
        test.Anticipations_RightHand = 0;
        test.Anticipations_LeftHand = 3;
        test.BeginInterval = 3;
        test.EndInterval = 5;
        test.TimeStimMs = 1000;
        return test;
    }

    qlonglong storedTests() const
    {
        return db.mainValue(QStringLiteral("select count(*) from TESTEDUSERS")).toLongLong();
    }

    QString pendingFolder() const { return PendingTests::folderFor(db.dbFolder()); }

    int dbId = -1;
    int userId = -1;
};

struct Action {
    const char* name;
    std::function<void(TMain_DataModule&, int dbId, int userId)> run;
};

TEST_F(LostConnectionTest, everyKindOfCallReconnectsOnceAndGoesOn)
{
    const Action actions[] = {
        {"tester list",
         [](TMain_DataModule& dm, int dbId, int userId) { EXPECT_TRUE(dm.RefreshUsers(userId, dbId, {})); }},
        {"test list",
         [](TMain_DataModule& dm, int, int userId) { EXPECT_FALSE(dm.RefreshTestedUsers(userId, NoKey, {})); }},
        {"group insert",
         [](TMain_DataModule& dm, int, int) {
             EXPECT_GT(dm.UpdateGroup(TypeActionInsert, TGroup{NoKey, QStringLiteral("5 «Б»")}), 0);
         }},
        {"tester update",
         [](TMain_DataModule& dm, int dbId, int userId) {
             TUser user;
             user.User_ID = userId;
             user.DB_ID = dbId;
             user.Name = QStringLiteral("Петров Пётр Петрович");
             EXPECT_EQ(dm.UpdateUser(TypeActionUpdate, user), userId);
         }},
        {"psychologist password",
         [](TMain_DataModule& dm, int, int) { EXPECT_TRUE(dm.UpdateAdminPasswords(QStringLiteral("$x"))); }},
        {"conclusion text (reference data)",
         [](TMain_DataModule& dm, int, int) { EXPECT_FALSE(dm.GetConlText(1).isEmpty()); }},
        {"templates (reference data)",
         [](TMain_DataModule& dm, int, int) {
             dm.m_connections->templatesLoaded = false;
             EXPECT_FALSE(dm.GetHTMLTemplates(QStringLiteral("concl")).isEmpty());
         }},
    };
    for (const Action& action : actions) {
        SCOPED_TRACE(action.name);
        // Every read and change below first finds its connection gone.
        dm().RefreshUsers(userId, dbId, {});
        dm().GetConlText(1);
        const int before = dm().ReconnectCount();
        endDataModuleConnections(db);
        EXPECT_NO_THROW(action.run(dm(), dbId, userId));
        EXPECT_EQ(dm().ReconnectCount(), before + 1);
    }
    EXPECT_TRUE(reporter->messages.isEmpty()) << qPrintable(reporter->messages.value(0).text);
    EXPECT_EQ(db.mainValue(QStringLiteral("select FIO from USERS where USER_ID = %1").arg(userId)).toString(),
              QStringLiteral("Петров Пётр Петрович"));
}

TEST_F(LostConnectionTest, attachmentsShutByTheClientLibraryAreNoticedAndTheRunIsKept)
{
    // What the client library does on SIGTERM or SIGINT when the program does not catch them. It
    // then refuses every new attachment of the process, so this runs in a process of its own.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            fb_shutdown(0, fb_shutrsn_signal);
            const auto outcome = FinishedTests::store(dm(), finishedRun(), QStringLiteral("Петров Пётр"),
                                                      pendingFolder(), 0);
            const bool kept = outcome.kind == FinishedTests::Outcome::Kind::Kept
                && PendingTests::read(pendingFolder()).entries.size() == 1;
            const bool refused = dm().UpdateGroup(TypeActionInsert, TGroup{NoKey, QStringLiteral("Новая")}) == -1;
            for (const auto& message : reporter->messages)
                std::fprintf(stderr, "%s: %s\n", qPrintable(message.caption), qPrintable(message.text));
            // The store says nothing itself: its notice is for the window; the refused change is shown.
            const bool told = outcome.notice.text.contains(QStringLiteral("перезапустите программу"))
                && reporter->messages.size() == 1
                && reporter->messages.last().text.contains(QStringLiteral("перезапустите программу"));
            std::_Exit(kept && refused && told ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(LostConnectionTest, connectionGoneForGoodIsReportedOnceInRussianAndNothingIsStoredHalf)
{
    {
        BrokenConnection broken(db);
        EXPECT_EQ(dm().UpdateGroup(TypeActionInsert, TGroup{NoKey, QStringLiteral("Не сохранится")}), -1);
        ASSERT_EQ(reporter->messages.size(), 1);
        const auto& message = reporter->messages.first();
        EXPECT_EQ(message.caption, QStringLiteral("Ошибка"));
        EXPECT_TRUE(message.text.contains(QStringLiteral("потеряно, восстановить его не удалось")))
            << qPrintable(message.text);
        EXPECT_TRUE(message.text.contains(QStringLiteral("Изменения не сохранены"))) << qPrintable(message.text);

        // A read lets the same Russian error through to its caller (the window reports it).
        try {
            dm().RefreshUsers(NoKey, dbId, {});
            ADD_FAILURE() << "the read did not fail";
        } catch (const DatabaseError& error) {
            EXPECT_TRUE(error.isConnectionLost());
            EXPECT_TRUE(error.text().startsWith(QStringLiteral("Соединение с базой данных")))
                << qPrintable(error.text());
        }
    }
    // The server is back: the next call reconnects by itself; nothing of the failed insert is there.
    EXPECT_FALSE(dm().RefreshGroup(NoKey));
    EXPECT_EQ(
        db.mainValue(QStringLiteral("select count(*) from GROUPS where GROUP_NAME = 'Не сохранится'")).toLongLong(), 0);
    EXPECT_GT(dm().UpdateGroup(TypeActionInsert, TGroup{NoKey, QStringLiteral("Сохранится")}), 0);
}

TEST_F(LostConnectionTest, finishedRunIsStoredAfterAReconnectWithEveryField)
{
    endDataModuleConnections(db);
    const FinishedTests::Outcome outcome = FinishedTests::store(dm(), finishedRun(), QStringLiteral("Петров Пётр"),
                                                                pendingFolder(), 0);
    ASSERT_EQ(outcome.kind, FinishedTests::Outcome::Kind::Stored);
    EXPECT_TRUE(reporter->messages.isEmpty()) << "the store shows nothing itself";
    EXPECT_EQ(outcome.notice.icon, MessageIcon::Information);
    EXPECT_TRUE(outcome.notice.text.contains(QStringLiteral("восстановлено"))) << qPrintable(outcome.notice.text);
    EXPECT_TRUE(outcome.notice.text.contains(QStringLiteral("сохранён")));

    ASSERT_TRUE(dm().RefreshTestedUsers(userId, outcome.testId, {}));
    TTestData stored;
    stored.Test_ID = outcome.testId;
    ASSERT_TRUE(dm().GetTestData(stored));
    TTestData expected = finishedRun();
    expected.Test_ID = outcome.testId;
    EXPECT_EQ(stored, expected);
    EXPECT_FALSE(QFileInfo::exists(pendingFolder()));
}

TEST_F(LostConnectionTest, runThatCannotBeStoredIsKeptInAFileAndStoredOnceAtTheNextStart)
{
    FinishedTests::Outcome outcome;
    {
        BrokenConnection broken(db);
        outcome = FinishedTests::store(dm(), finishedRun(), QStringLiteral("Петров Пётр"), pendingFolder(), 0);
    }
    ASSERT_EQ(outcome.kind, FinishedTests::Outcome::Kind::Kept);
    EXPECT_TRUE(reporter->messages.isEmpty()) << "the store shows nothing itself";
    EXPECT_TRUE(outcome.notice.text.contains(QStringLiteral("не удалось сохранить в базе данных")));
    EXPECT_TRUE(outcome.notice.text.contains(QDir::toNativeSeparators(outcome.file)));
    EXPECT_EQ(storedTests(), 0);

    // One private file in the data folder, holding the whole record.
    EXPECT_EQ(QFileInfo(outcome.file).absolutePath(),
              QDir::cleanPath(db.dataFolder() + QStringLiteral("/PendingTests")));
    struct stat info { };
    ASSERT_EQ(::stat(QFile::encodeName(outcome.file).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0077, 0u);
    const PendingTests::Folder waiting = PendingTests::read(pendingFolder());
    ASSERT_EQ(waiting.entries.size(), 1);
    EXPECT_EQ(waiting.entries.first().test, finishedRun());
    EXPECT_EQ(waiting.entries.first().testerName, QStringLiteral("Петров Пётр"));

    // The next start: the list is offered; "No" keeps the file for the start after.
    reporter->messages.clear();
    EXPECT_EQ(FinishedTests::offerPending(dm(), pendingFolder()), 0);
    ASSERT_EQ(reporter->messages.size(), 1);
    EXPECT_TRUE(reporter->messages.first().question);
    EXPECT_TRUE(reporter->messages.first().text.contains(QStringLiteral("Петров Пётр — 15.12.2026 10:45:12")))
        << qPrintable(reporter->messages.first().text);
    EXPECT_TRUE(QFileInfo::exists(outcome.file));

    reporter->answers = {MessageAnswer::Yes};
    EXPECT_EQ(FinishedTests::offerPending(dm(), pendingFolder()), 1);
    EXPECT_EQ(storedTests(), 1);
    EXPECT_FALSE(QFileInfo::exists(outcome.file));
    dm().RefreshTestedUsers(userId, NoKey, {});
    ASSERT_EQ(dm().TestedUsers_IBQuery.RecordCount(), 1);
    TTestData stored;
    dm().GetTestData(stored);
    TTestData expected = finishedRun();
    expected.Test_ID = stored.Test_ID;
    EXPECT_EQ(stored, expected);

    // Nothing waits any more: no question at the start after.
    reporter->messages.clear();
    EXPECT_EQ(FinishedTests::offerPending(dm(), pendingFolder()), 0);
    EXPECT_TRUE(reporter->messages.isEmpty());
}

TEST_F(LostConnectionTest, waitingTestStoredBeforeItsFileWasRemovedIsNotStoredTwice)
{
    // The program ended between the commit and the removal of the file.
    ASSERT_GT(dm().StoreNewTest(finishedRun()), 0);
    QString file, error;
    ASSERT_TRUE(PendingTests::write(pendingFolder(), finishedRun(), QStringLiteral("Петров Пётр"), &file, &error))
        << qPrintable(error);
    reporter->answers = {MessageAnswer::Yes};
    EXPECT_EQ(FinishedTests::offerPending(dm(), pendingFolder()), 1);
    EXPECT_EQ(storedTests(), 1);
    EXPECT_FALSE(QFileInfo::exists(file));
}

// A kept test whose tester was deleted meanwhile is said so in Russian and offered to be set
// aside into "discarded" (never deleted); "No" keeps it where it was, for the next start.
TEST_F(LostConnectionTest, waitingTestOfADeletedTesterIsOfferedToBeSetAside)
{
    TTestData orphan = finishedRun();
    orphan.User_ID = userId + 1000;
    QString file, error;
    ASSERT_TRUE(PendingTests::write(pendingFolder(), orphan, QStringLiteral("Удалённый"), &file, &error));
    const QString discarded = QDir(pendingFolder()).filePath(QStringLiteral("discarded"));
    for (MessageAnswer answer : {MessageAnswer::No, MessageAnswer::Yes}) {
        reporter->messages.clear();
        reporter->answers = {answer};
        EXPECT_EQ(FinishedTests::offerPending(dm(), pendingFolder()), 0);
        ASSERT_EQ(reporter->messages.size(), 1); // the one question; nothing offered to store
        const auto& question = reporter->messages.first();
        EXPECT_TRUE(question.question);
        EXPECT_TRUE(question.text.contains(QStringLiteral("у которого они получены, в базе данных нет (он удалён")))
            << qPrintable(question.text);
        EXPECT_TRUE(question.text.contains(QStringLiteral("15.12.2026 10:45:12")));
        EXPECT_TRUE(question.text.contains(QDir::toNativeSeparators(discarded)));
        EXPECT_FALSE(question.text.contains(QStringLiteral("FOREIGN KEY"), Qt::CaseInsensitive));
        const bool setAside = answer == MessageAnswer::Yes;
        EXPECT_EQ(QFileInfo::exists(file), !setAside);
        EXPECT_EQ(QFileInfo::exists(QDir(discarded).filePath(QFileInfo(file).fileName())), setAside);
    }
    EXPECT_EQ(storedTests(), 0);
    // Set aside, it is asked about no more.
    reporter->messages.clear();
    EXPECT_EQ(FinishedTests::offerPending(dm(), pendingFolder()), 0);
    EXPECT_TRUE(reporter->messages.isEmpty());
}

// Anyone who starts the program reads the offer: a password-protected logical database's tests
// are named by the database and the date only, an open one's with the tester.
TEST_F(LostConnectionTest, offerNamesTestersOnlyOfDatabasesWithoutAPassword)
{
    const int protectedDb = db.addDatabase(QStringLiteral("Кадры"), QStringLiteral("секрет"));
    TTestData secret = finishedRun();
    secret.User_ID = db.addUser(protectedDb, QStringLiteral("Секретов Сергей"));
    ASSERT_GT(secret.User_ID, 0);
    QString file, error;
    ASSERT_TRUE(PendingTests::write(pendingFolder(), secret, QStringLiteral("Секретов Сергей"), &file, &error));
    ASSERT_TRUE(PendingTests::write(pendingFolder(), finishedRun(), QStringLiteral("Петров Пётр"), &file, &error));
    reporter->answers = {MessageAnswer::Yes};
    EXPECT_EQ(FinishedTests::offerPending(dm(), pendingFolder()), 2);
    ASSERT_EQ(reporter->messages.size(), 2);
    for (const auto& message : reporter->messages) {
        EXPECT_FALSE(message.text.contains(QStringLiteral("Секретов"))) << qPrintable(message.text);
    }
    const QString offer = reporter->messages.first().text;
    EXPECT_TRUE(offer.contains(QStringLiteral("«Кадры» (защищена паролем) — 15.12.2026 10:45:12")))
        << qPrintable(offer);
    EXPECT_TRUE(offer.contains(QStringLiteral("«Школа»: Петров Пётр — 15.12.2026 10:45:12"))) << qPrintable(offer);
    EXPECT_EQ(storedTests(), 2);
}

TEST_F(LostConnectionTest, unreadableWaitingFileIsNamedAtStartAndKept)
{
    QString file, error;
    ASSERT_TRUE(PendingTests::write(pendingFolder(), finishedRun(), QStringLiteral("Петров Пётр"), &file, &error));
    QFile damaged(QDir(pendingFolder()).filePath(QStringLiteral("test_damaged.json")));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write("{\"kind\": \"telva-pending-test\", \"version\": 1, \"user_id\"");
    damaged.close();
    reporter->answers = {MessageAnswer::Yes};
    EXPECT_EQ(FinishedTests::offerPending(dm(), pendingFolder()), 1);
    ASSERT_GE(reporter->messages.size(), 1);
    const auto& first = reporter->messages.first();
    EXPECT_FALSE(first.question);
    EXPECT_TRUE(first.text.contains(QDir::toNativeSeparators(damaged.fileName()))) << qPrintable(first.text);
    EXPECT_TRUE(first.text.contains(QStringLiteral("оставлены на месте")));
    EXPECT_TRUE(QFileInfo::exists(damaged.fileName()));
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_EQ(storedTests(), 1);
}

// The data folder's disk is full to the last byte: the run goes into the user's own folder, the
// message says where, and the next start offers it from there.
TEST_F(LostConnectionTest, runKeptInTheUsersOwnFolderWhenTheDataDiskIsFull)
{
    TinyFilesystem disk(256);
    if (!disk.isMounted())
        GTEST_SKIP() << qPrintable(disk.skipReason());
    const QString dataPending = disk.filePath(QStringLiteral("PendingTests"));
    ASSERT_TRUE(QDir().mkpath(dataPending));
    disk.fillLeaving(0);
    QTemporaryDir home;
    const ScopedEnvironment dataHome("XDG_DATA_HOME", home.path());
    const QString ownFolder = home.filePath(QStringLiteral("Sevrin/telva/PendingTests"));
    ASSERT_EQ(FinishedTests::userPendingFolder(), ownFolder);

    FinishedTests::Outcome outcome;
    {
        BrokenConnection broken(db);
        outcome = FinishedTests::store(dm(), finishedRun(), QStringLiteral("Петров Пётр"), dataPending, 0);
    }
    ASSERT_EQ(outcome.kind, FinishedTests::Outcome::Kind::Kept) << qPrintable(outcome.notice.text);
    EXPECT_EQ(QFileInfo(outcome.file).absolutePath(), ownFolder);
    EXPECT_TRUE(outcome.notice.text.contains(QStringLiteral("записан в вашу личную папку, в файл\n")
                                             + QDir::toNativeSeparators(outcome.file)))
        << qPrintable(outcome.notice.text);
    EXPECT_TRUE(outcome.notice.text.contains(QStringLiteral("Папка данных: "))) << qPrintable(outcome.notice.text);
    EXPECT_TRUE(PendingTests::read(dataPending).entries.isEmpty());
    struct stat info { };
    ASSERT_EQ(::stat(QFile::encodeName(outcome.file).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0077, 0u);

    reporter->answers = {MessageAnswer::Yes};
    EXPECT_EQ(FinishedTests::offerPending(dm(), FinishedTests::userPendingFolder()), 1);
    EXPECT_EQ(storedTests(), 1);
    EXPECT_FALSE(QFileInfo::exists(outcome.file));
}

TEST_F(LostConnectionTest, runKeptNowhereShowsItsValuesToWriteDown)
{
    // Neither the database, nor the data folder, nor the user's own folder takes it (the folders'
    // places are a file).
    QTemporaryDir dir;
    const QString blocked = dir.filePath(QStringLiteral("blocked"));
    QFile(blocked).open(QIODevice::WriteOnly);
    const ScopedEnvironment dataHome("XDG_DATA_HOME", blocked);
    BrokenConnection broken(db);
    const auto outcome = FinishedTests::store(dm(), finishedRun(), QStringLiteral("Петров Пётр"),
                                              blocked + QStringLiteral("/PendingTests"), 0);
    EXPECT_EQ(outcome.kind, FinishedTests::Outcome::Kind::Lost);
    EXPECT_TRUE(reporter->messages.isEmpty()) << "the store shows nothing itself";
    const QString text = outcome.notice.text;
    EXPECT_EQ(outcome.notice.icon, MessageIcon::Error);
    for (const QString& part : {QStringLiteral("301/288/275"), QStringLiteral("310/296/281"),
                                QStringLiteral("15.12.2026 10:45:12"), QStringLiteral("Петров Пётр")})
        EXPECT_TRUE(text.contains(part)) << qPrintable(part);
}

} // namespace
