// One workstation of a shared database: opens the files through ConnectDatabases exactly like the
// program (its data folder's DB/connection.conf names the server) and works through the data
// module. tests/scripts/test_shared_server.sh runs two of these at once against one server.
//
//   bench_shared_client <data folder> setup
//       adds the logical database "Общая" and the group "Общая группа"
//   bench_shared_client <data folder> work <tag> <other tag> <sync folder> <testers>
//       adds <testers> testers named "<tag> N", two tests each, then waits for the other client
//       and counts the other's testers and tests as this data module reads them. Then the row
//       conflict: tag "A" keeps the group row changed in an open transaction, tag "B" tries to
//       change the same row, must be refused at once, and succeeds after A has committed.
//   bench_shared_client <data folder> check <testers> <tag>...
//       the final rows: every tester of every tag with its two tests, the group name B gave.
//
// Every message the data module shows is printed to stderr ("caption: text"). Exit code 0 when
// everything seen is as expected.

#include "data/ConnectionSettings.h"
#include "data/DataStartup.h"
#include "data/DatabaseCreator.h"
#include "data/FbStatement.h"
#include "data/MainDataModule.h"
#include "platform/CNumericLocale.h"
#include "platform/MessageReporter.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <cstdio>
#include <memory>

namespace {

// A command-line client that connects through the data module and runs one of three modes chosen
// by its second argument, each returning 0 only while the file-wide failure count stays zero. Two
// instances run in parallel and order their steps through empty marker files in a shared sync
// folder: one writes a marker, the other polls for it. In work, each stores its own rows, signals,
// waits for the other's signal, and then counts the other's rows. Instance A then holds the group
// row in an uncommitted transaction on a second attachment, while B tries to change that row. The
// reporter keeps every message text so B can check the refusal wording.
const QString SharedDatabase = QStringLiteral("Общая");
const QString SharedGroup = QStringLiteral("Общая группа");
// Names the group row takes later in the run; sharedGroupId looks for these as well, so the row is
// found in every phase.
const QString ChangedByB = QStringLiteral("Группа от B");
const QString HeldByA = QStringLiteral("Группа от A");

// Never blocks on a question: askYesNo prints it and declines. The texts in shown let
// changeHeldRow count exactly the messages produced by one update.
class PrintingReporter final : public MessageReporter {
public:
    QStringList shown;
    void showMessage(const QString& text, const QString& caption, MessageIcon) override
    {
        shown.append(text);
        std::fprintf(stderr, "%s: %s\n", qPrintable(caption), qPrintable(text));
    }
    MessageAnswer askYesNo(const QString& text, const QString& caption, MessageIcon icon) override
    {
        showMessage(text, caption, icon);
        return MessageAnswer::No;
    }
};

// Incremented by each failed expect and each timed-out waitFor; every mode turns it into the exit
// code.
int failures = 0;

void expect(bool condition, const QString& what)
{
    if (!condition) {
        ++failures;
        std::printf("FAILED: %s\n", qPrintable(what));
    }
}

// Puts the tag, the tester number and the test index into the string, so seenOf can tell each test
// apart; tag "A", tester 3, test 1 gives "A;3;1;250;260;270".
QString rightHand(const QString& tag, int tester, int test)
{
    return QStringLiteral("%1;%2;%3;250;260;270").arg(tag).arg(tester).arg(test);
}

// Opening for writing creates an empty file, and only its existence carries the signal; the QFile
// destructor closes it.
void touch(const QString& folder, const QString& name)
{
    QFile file(QDir(folder).filePath(name));
    file.open(QIODevice::WriteOnly);
}

bool waitFor(const QString& folder, const QString& name)
{
    // 600 polls 50 ms apart give the other client about 30 seconds.
    for (int i = 0; i < 600; ++i) {
        if (QFileInfo::exists(QDir(folder).filePath(name)))
            return true;
        QThread::msleep(50);
    }
    std::printf("FAILED: no sign %s from the other client\n", qPrintable(name));
    ++failures;
    return false;
}

int sharedDatabaseId()
{
    // Reloads the databases list before locating, so rows committed by the other client are seen;
    // returns NoKey when no row has the shared name.
    Main_DataModule->RefreshDatabases(NoKey);
    TDataset& list = Main_DataModule->DB_IBQuery;
    return list.Locate(QStringLiteral("DB_NAME"), SharedDatabase) ? list.FieldByName(QStringLiteral("DB_ID")).toInt()
                                                                  : NoKey;
}

int sharedGroupId()
{
    Main_DataModule->RefreshGroup(NoKey);
    TDataset& list = Main_DataModule->Groups_IBQuery;
    // Tried in order: setup's name, then A's, then B's, since the same row is renamed during work.
    for (const QString& name : {SharedGroup, HeldByA, ChangedByB})
        if (list.Locate(QStringLiteral("GROUP_NAME"), name))
            return list.FieldByName(QStringLiteral("GROUP_ID")).toInt();
    return NoKey;
}

// Testers named "<tag> N" as the tester list reads them, with the tests the test list reads.
struct Seen {
    int testers = 0;
    int tests = 0;
    int testsWithTheirStrings = 0;
};

// Keeps only testers whose FIO starts with the tag and a space. For each of them it reloads the
// test list, counts every test, and separately counts tests whose right-hand string matches test 0
// or 1 of that tester.
Seen seenOf(int dbId, const QString& tag)
{
    Seen seen;
    Main_DataModule->RefreshUsers(NoKey, dbId, QStringLiteral(" order by u.user_id"));
    QList<QPair<int, QString>> testers;
    TDataset& users = Main_DataModule->Users_IBQuery;
    for (users.First(); !users.Eof(); users.Next()) {
        const QString name = users.FieldByName(QStringLiteral("FIO")).toString();
        if (name.startsWith(tag + u' '))
            testers.append({users.FieldByName(QStringLiteral("USER_ID")).toInt(), name});
    }
    seen.testers = testers.size();
    for (const auto& [userId, name] : testers) {
        // The number is the second space-separated part of the name: "B 12" gives 12, the value
        // that rightHand used when storing.
        const int number = name.section(u' ', 1).toInt();
        Main_DataModule->RefreshTestedUsers(userId, NoKey, QString());
        TDataset& tests = Main_DataModule->TestedUsers_IBQuery;
        for (tests.First(); !tests.Eof(); tests.Next()) {
            ++seen.tests;
            const QString right = tests.FieldByName(QStringLiteral("RESULT_RIGTHHAND")).toString();
            // A stored string matches at most one of the two indices, so each test adds at most
            // one.
            for (int test = 0; test < 2; ++test)
                if (right == rightHand(tag, number, test))
                    ++seen.testsWithTheirStrings;
        }
    }
    return seen;
}

int setup()
{
    // Both rows are inserted with new keys; a non-positive id from either means the insert did not
    // succeed.
    const int dbId = Main_DataModule->UpdateDatabase(TypeActionInsert, NoKey, SharedDatabase, QString());
    TGroup group;
    group.Group_Name = SharedGroup;
    const int groupId = Main_DataModule->UpdateGroup(TypeActionInsert, group);
    expect(dbId > 0 && groupId > 0, QStringLiteral("the shared logical database and group are stored"));
    std::printf("setup: database %d, group %d\n", dbId, groupId);
    return failures == 0 ? 0 : 1;
}

// The other workstation in the middle of changing the group: its own connection to the same
// server database, the row changed and not yet committed.
void holdGroupRow(const QString& dataFolder, int groupId, const QString& sync)
{
    const QString dbFolder = DatabaseFolder(dataFolder);
    const ConnectionSettings settings = ConnectionSettings::load(dbFolder);
    // This attachment is separate from the data module's own connection in this process, so its
    // uncommitted change is a lock that other connections run into.
    fb::Attachment attachment = fb::Attachment::open(settings.databaseName(dbFolder, DatabaseCreator::MainFileName),
                                                     settings.params());
    // Kept open while waiting for B.refused, so B's update meets a row changed but not committed.
    fb::Transaction change(attachment, fb::Transaction::Mode::ReadWrite);
    {
        // The statement's scope ends before the commit.
        fb::Statement rename(change, QStringLiteral("execute procedure groups_update (:id, :name)"));
        rename.bind(QStringLiteral("id"), groupId);
        rename.bind(QStringLiteral("name"), HeldByA);
        rename.execute();
    }
    // The order is fixed: signal the hold, wait for B's refusal, commit, then signal the commit.
    touch(sync, QStringLiteral("A.holds"));
    waitFor(sync, QStringLiteral("B.refused"));
    change.commit();
    std::printf("A: committed its change of the group\n");
    touch(sync, QStringLiteral("A.committed"));
}

void changeHeldRow(int groupId, const QString& sync, PrintingReporter& reporter)
{
    // Without A's hold there is no conflict to test, so B gives up after waitFor has counted the
    // failure.
    if (!waitFor(sync, QStringLiteral("A.holds")))
        return;
    TGroup group;
    group.Group_ID = groupId;
    group.Group_Name = ChangedByB;
    // Cleared so the check below counts only messages from this one update.
    reporter.shown.clear();
    QElapsedTimer clock;
    clock.start();
    // A refusal is expected as -1, within 2 seconds and with exactly one message containing both
    // phrases.
    const int refused = Main_DataModule->UpdateGroup(TypeActionUpdate, group);
    const qint64 elapsed = clock.elapsed();
    std::printf("B: change of a row held by A refused after %lld ms\n", static_cast<long long>(elapsed));
    expect(refused == -1, QStringLiteral("the change of a held row is refused"));
    expect(elapsed < 2000, QStringLiteral("the refusal comes at once, without waiting for A"));
    expect(reporter.shown.size() == 1 && reporter.shown.first().contains(QStringLiteral("изменяется в другом месте"))
               && reporter.shown.first().contains(QStringLiteral("не сохранены")),
           QStringLiteral("the refusal says the row is being changed elsewhere and nothing was saved"));
    touch(sync, QStringLiteral("B.refused"));
    if (!waitFor(sync, QStringLiteral("A.committed")))
        return;
    // After A's commit, B must read A's name, and then the same update must return the group's id.
    expect(Main_DataModule->RefreshGroup(groupId)
               && Main_DataModule->Groups_IBQuery.FieldByName(QStringLiteral("GROUP_NAME")).toString() == HeldByA,
           QStringLiteral("B reads A's committed change"));
    expect(Main_DataModule->UpdateGroup(TypeActionUpdate, group) == groupId,
           QStringLiteral("B's change goes through once A has committed"));
    std::printf("B: changed the group after A's commit\n");
}

int work(const QString& dataFolder, const QString& tag, const QString& other, const QString& sync, int count,
         PrintingReporter& reporter)
{
    const int dbId = sharedDatabaseId();
    const int groupId = sharedGroupId();
    // Without setup's rows there is nothing to attach testers to, so work stops here.
    expect(dbId > 0 && groupId > 0, QStringLiteral("the shared logical database and group are seen"));
    if (failures)
        return 1;
    const QDateTime start = QDateTime::currentDateTime();
    for (int tester = 0; tester < count; ++tester) {
        TUser user;
        user.DB_ID = dbId;
        user.Name = QStringLiteral("%1 %2").arg(tag).arg(tester);
        user.Group_ID = groupId;
        const int userId = Main_DataModule->UpdateUser(TypeActionInsert, user);
        expect(userId > 0, QStringLiteral("tester %1 is stored").arg(user.Name));
        for (int test = 0; test < 2; ++test) {
            TTestData data;
            data.User_ID = userId;
            // Spaces the tests 10 s per tester plus the test index, so every test of one run has
            // its own time; tester 2, test 1 gives start + 21 s.
            data.DateTest = start.addSecs(tester * 10 + test);
            data.Result_RightHand = rightHand(tag, tester, test);
            data.Result_LeftHand = QStringLiteral("300;310");
            expect(Main_DataModule->UpdateTestData(TypeActionInsert, data) > 0,
                   QStringLiteral("a test of %1 is stored").arg(user.Name));
        }
    }
    std::printf("%s: stored %d testers with %d tests\n", qPrintable(tag), count, 2 * count);
    // Each side counts the other's rows only after the other has committed them all.
    touch(sync, tag + QStringLiteral(".stored"));
    if (!waitFor(sync, other + QStringLiteral(".stored")))
        return 1;

    const Seen seen = seenOf(dbId, other);
    std::printf("%s: sees %d testers and %d tests of %s\n", qPrintable(tag), seen.testers, seen.tests,
                qPrintable(other));
    expect(seen.testers == count && seen.tests == 2 * count && seen.testsWithTheirStrings == 2 * count,
           QStringLiteral("%1 sees every committed row of %2").arg(tag, other));

    // Only tag "A" holds the row; any other tag takes B's part.
    if (tag == QLatin1String("A"))
        holdGroupRow(dataFolder, groupId, sync);
    else
        changeHeldRow(groupId, sync, reporter);
    return failures == 0 ? 0 : 1;
}

int check(int count, const QStringList& tags)
{
    const int dbId = sharedDatabaseId();
    for (const QString& tag : tags) {
        const Seen seen = seenOf(dbId, tag);
        // The tests printed are those with their own strings, not every test read.
        std::printf("final: %s has %d testers and %d tests\n", qPrintable(tag), seen.testers,
                    seen.testsWithTheirStrings);
        expect(seen.testers == count && seen.tests == 2 * count && seen.testsWithTheirStrings == 2 * count,
               QStringLiteral("every row of %1 is kept").arg(tag));
    }
    Main_DataModule->RefreshGroup(sharedGroupId());
    const QString name = Main_DataModule->Groups_IBQuery.FieldByName(QStringLiteral("GROUP_NAME")).toString();
    std::printf("final: group name \"%s\"\n", qPrintable(name));
    // B's update after A's commit is the last change, so its name must stand.
    expect(name == ChangedByB, QStringLiteral("the group carries the change made last"));
    return failures == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    restoreCNumericLocale();
    const QStringList arguments = application.arguments().mid(1);
    if (arguments.size() < 2) {
        std::fprintf(stderr, "Usage: bench_shared_client <data folder> setup|work|check ...\n");
        return 2;
    }
    auto reporter = std::make_shared<PrintingReporter>();
    setMessageReporter(reporter);
    // Without a connection no mode can run; the data module is still destroyed before exiting with
    // 1.
    if (!ConnectDatabases(arguments.at(0))) {
        DestroyDataModule();
        return 1;
    }
    // Stays 2, the usage code, for an unknown mode or a wrong argument count.
    int result = 2;
    try {
        const QString mode = arguments.at(1);
        if (mode == QLatin1String("setup"))
            result = setup();
        else if (mode == QLatin1String("work") && arguments.size() == 6)
            result = work(arguments.at(0), arguments.at(2), arguments.at(3), arguments.at(4), arguments.at(5).toInt(),
                          *reporter);
        else if (mode == QLatin1String("check") && arguments.size() >= 4)
            result = check(arguments.at(2).toInt(), arguments.mid(3));
    } catch (const std::exception& error) {
        // Any exception is counted as a failed run with code 1, and the data module is still
        // destroyed.
        std::printf("FAILED: %s\n", error.what());
        result = 1;
    }
    DestroyDataModule();
    return result;
}
