// Restoring the main database while the program runs: the backup is restored and checked beside
// the live file, which is moved aside only when a complete main database is ready to take its
// place.
#include "data/DataStartup.h"
#include "data/DatabaseFileMode.h"
#include "data/DatabaseRestore.h"
#include "data/DatabaseCreator.h"
#include "data/FinishedTests.h"
#include "data/MainBackup.h"
#include "data/MainDataModule.h"
#include "data/PendingTests.h"
#include "data/RestoreJournal.h"
#include "support/BuiltTools.h"
#include "support/RecordingReporter.h"
#include "support/TestDatabase.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// SHA-256 of the whole file, so comparing digests shows whether any byte of the live main file
// changed.
QByteArray fileHash(const QString& path)
{
    return QCryptographicHash::hash(readWholeFile(path), QCryptographicHash::Sha256);
}

// Counts are equal only when all three fields match, which lets the tests compare whole snapshots
// of a main file.
bool operator==(const MainDatabaseCounts& a, const MainDatabaseCounts& b)
{
    return a.databases == b.databases && a.testers == b.testers && a.tests == b.tests;
}

class DatabaseRestoreTest : public ::testing::Test {
protected:
    // Builds two logical databases (one with a password) and two testers in "Школа". The first
    // tester gets 40 tests one minute apart, which gives the counts 2/2/40 that the tests start
    // from.
    void SetUp() override
    {
        // Restore here renames files in a local folder, so server mode has nothing to test.
        if (TestDatabase::usesServer())
            GTEST_SKIP() << "a server's files are restored by its administrator";
        ASSERT_TRUE(db.isValid()) << qPrintable(db.errorString());
        const int school = db.addDatabase(QStringLiteral("Школа"));
        db.addDatabase(QStringLiteral("Лицей"), QStringLiteral("пароль"));
        const int pupil = db.addUser(school, QStringLiteral("Иванов Иван"));
        db.addUser(school, QStringLiteral("Петрова Анна"));
        // 49 copies of "250/" followed by "260" make a result string of 50 values, used for both
        // hands.
        const QString reactions = QStringLiteral("250/").repeated(49) + QStringLiteral("260");
        for (int i = 0; i < 40; ++i)
            db.addTest(pupil, QDateTime(QDate(2026, 1, 1), QTime(9, 0)).addSecs(i * 60), reactions, reactions);
    }

    // Counts are read from the main file at db.mainFile().
    MainDatabaseCounts liveCounts() const { return countMainDatabaseFile(db.mainFile(), {}); }

    // A failed backup is only an EXPECT, so the test goes on and still gets the path back.
    QString backupNow(const QString& name)
    {
        const QString file = work.filePath(name);
        const MainBackupOutcome outcome = runMainBackup(planOpenedMainBackup(), file);
        EXPECT_TRUE(outcome.ok) << qPrintable(outcome.message);
        return file;
    }

    // Hidden files are listed and names are sorted, so a leftover journal or a temporary restored
    // file shows up as a difference when two listings are compared.
    QStringList dbFolderEntries() const
    {
        return QDir(db.dbFolder()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }

    // Collects every message shown. Tests read reporter->messages and preset reporter->answers for
    // questions.
    ScopedRecordingReporter reporter;
    TestDatabase db;
    // Backups and damaged copies go here, outside the database folder.
    QTemporaryDir work;
};

TEST_F(DatabaseRestoreTest, RoundTripBringsTheBackupBackAndKeepsTheReplacedFile)
{
    const MainDatabaseCounts before = liveCounts();
    EXPECT_EQ(before.databases, 2);
    EXPECT_EQ(before.testers, 2);
    EXPECT_EQ(before.tests, 40);
    const QString backup = backupNow(QStringLiteral("копия.fbk"));

    // Changed after the backup: a tester with a test more, a logical database less.
    const int later = db.addUser(db.mainValue(QStringLiteral("select min(db_id) from databases")).toInt(),
                                 QStringLiteral("Сидоров Пётр"));
    db.addTest(later, QDateTime::currentDateTime(), QStringLiteral("300"), QStringLiteral("310"));
    db.executeOnMain(QStringLiteral("delete from databases where db_name = 'Лицей'"));
    const MainDatabaseCounts changed = liveCounts();
    ASSERT_FALSE(changed == before);

    // Prepared while the program still has the live file open.
    const MainRestorePlan plan = planOpenedMainRestore();
    // An empty refusal means a restore of this local folder may go ahead.
    ASSERT_TRUE(plan.refusal.isEmpty()) << qPrintable(plan.refusal);
    QStringList lines;
    // The callback gets each progress line; returning true lets the restore continue, while
    // returning false stops it (see the refused-backup test).
    const PreparedRestore prepared = prepareMainRestore(plan, backup, [&lines](const QString& line) {
        lines << line;
        return true;
    });
    ASSERT_TRUE(prepared.ok) << qPrintable(prepared.message);
    // prepared.counts are taken from the restored file and must equal the counts at backup time.
    EXPECT_TRUE(prepared.counts == before);
    EXPECT_FALSE(lines.isEmpty()) << "the engine's steps reach the progress";
    EXPECT_TRUE(liveCounts() == changed) << "the live file is untouched until the swap";

    // The swap refuses while any attachment is open (see the attachment test), including the
    // program's own.
    db.disconnect();
    const QDateTime now(QDate(2026, 12, 15), QTime(14, 30, 5));
    // A fixed time makes the kept-aside name predictable: its day becomes the suffix checked
    // below.
    const RestoreSwap swap = swapInRestoredMainDatabase(plan, prepared, now);
    ASSERT_TRUE(swap.ok) << qPrintable(swap.message);
    EXPECT_EQ(QFileInfo(swap.keptAside).fileName(), QStringLiteral("Telva_before_restore_2026-12-15.FDB"));
    // The restored temporary file has taken the main file's name, so it no longer exists under its
    // own.
    EXPECT_FALSE(QFileInfo::exists(prepared.restoredFile));
    struct stat info { };
    // Masking with 0777 keeps only the permission bits, which must match those used for database
    // files in this folder.
    ASSERT_EQ(::stat(QFile::encodeName(db.mainFile()).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, databaseFileMode(db.dbFolder())) << "the mode of a database file of this folder";

    // If reopening fails, the first reported message says why.
    ASSERT_TRUE(db.connect()) << qPrintable(reporter->messages.value(0).text);
    EXPECT_TRUE(liveCounts() == before);
    EXPECT_TRUE(countMainDatabaseFile(swap.keptAside, {}) == changed) << "the replaced data is kept aside";
    // The tester added after the backup is gone from the restored data.
    EXPECT_EQ(db.mainValue(QStringLiteral("select count(*) from users where fio = 'Сидоров Пётр'")).toInt(), 0);

    // The result text must carry the restored counts and the kept-aside path.
    const QString told = restoredText(backup, prepared.counts, swap.keptAside);
    EXPECT_TRUE(told.contains(QStringLiteral("баз данных: 2, тестируемых: 2, тестирований: 40"))) << qPrintable(told);
    EXPECT_TRUE(told.contains(swap.keptAside));

    // A second restore the same day keeps both earlier files.
    const PreparedRestore again = prepareMainRestore(plan, backup);
    ASSERT_TRUE(again.ok) << qPrintable(again.message);
    db.disconnect();
    const RestoreSwap second = swapInRestoredMainDatabase(plan, again, now);
    ASSERT_TRUE(second.ok) << qPrintable(second.message);
    // Because the day-only name is taken, the hours, minutes and seconds of now (14:30:05 →
    // 143005) are appended.
    EXPECT_EQ(QFileInfo(second.keptAside).fileName(), QStringLiteral("Telva_before_restore_2026-12-15_143005.FDB"));
    // The first kept file is left as it was by the second swap.
    EXPECT_TRUE(countMainDatabaseFile(swap.keptAside, {}) == changed);

    // Undone (the reopening failed): the file that was live comes back.
    QString error;
    // Undo moves the kept file back under the main name, so the kept name disappears. Both
    // restores came from one backup, so the live counts still equal the backup's.
    ASSERT_TRUE(undoRestoreSwap(plan, second, &error)) << qPrintable(error);
    EXPECT_FALSE(QFileInfo::exists(second.keptAside));
    EXPECT_TRUE(liveCounts() == before);
}

TEST_F(DatabaseRestoreTest, ARefusedBackupLeavesTheLiveFileAsItWas)
{
    const QString good = backupNow(QStringLiteral("main.fbk"));
    const QByteArray whole = readWholeFile(good);
    const QString cut = work.filePath(QStringLiteral("cut.fbk"));
    // Keeps the first two thirds of the backup, e.g. 3000 bytes → 2000 bytes.
    writeWholeFile(cut, whole.left(whole.size() * 2 / 3));
    const QString text = work.filePath(QStringLiteral("notes.fbk"));
    writeWholeFile(text, "Это не резервная копия, а заметки.\n");
    QString error;
    const QString reference = work.filePath(QStringLiteral("reference.fbk"));
    // A valid backup, but of the reference database rather than the main one.
    ASSERT_TRUE(backupDatabase({}, db.referenceFile(), reference, &error)) << qPrintable(error);
    // The backup is taken with version 99, then the live version is put back to 3. Only the backup
    // then looks like it was made by a newer program.
    db.executeOnMain(QStringLiteral("update schema_version set version = 99"));
    const QString newer = backupNow(QStringLiteral("newer.fbk"));
    db.executeOnMain(QStringLiteral("update schema_version set version = 3"));

    // The plan is taken while connected; the hash and listing are taken after disconnecting, so
    // they capture the file at rest.
    const MainRestorePlan plan = planOpenedMainRestore();
    db.disconnect();
    const QByteArray liveBefore = fileHash(db.mainFile());
    const QStringList entriesBefore = dbFolderEntries();

    // Each row gives a case name, the file to restore and a phrase its refusal must contain.
    const struct {
        const char* name;
        QString backup;
        QString says;
    } refused[] = {
        {"a backup cut short", cut, QStringLiteral("файл копии неполон или повреждён")},
        {"not a backup at all", text, QStringLiteral("notes.fbk:\n")},
        {"a backup of another database", reference, QStringLiteral("это не резервная копия основной базы данных")},
        {"a backup of a newer program", newer, QStringLiteral("более новой версией программы")},
        {"a missing file", work.filePath(QStringLiteral("none.fbk")), QStringLiteral("файл не найден")},
    };
    for (const auto& c : refused) {
        const PreparedRestore prepared = prepareMainRestore(plan, c.backup);
        EXPECT_FALSE(prepared.ok) << c.name;
        EXPECT_TRUE(prepared.message.startsWith(QStringLiteral("База данных не восстановлена из файла")))
            << c.name << ": " << qPrintable(prepared.message);
        EXPECT_TRUE(prepared.message.contains(c.says)) << c.name << ": " << qPrintable(prepared.message);
        // A missing file has no live-file remark to check, so the ending is checked only for files
        // that exist.
        if (QFileInfo::exists(c.backup)) {
            EXPECT_TRUE(prepared.message.endsWith(QStringLiteral("Текущая база данных не изменена.")))
                << c.name << ": " << qPrintable(prepared.message);
        }
        // The live file is byte-identical and the folder holds no partial restore after each
        // refusal.
        EXPECT_EQ(fileHash(db.mainFile()), liveBefore) << c.name;
        EXPECT_EQ(dbFolderEntries(), entriesBefore) << c.name << ": nothing partial is left";
    }

    // Stopped by the user half way: nothing is left either.
    const PreparedRestore stopped = prepareMainRestore(plan, good, [](const QString&) { return false; });
    EXPECT_FALSE(stopped.ok);
    EXPECT_EQ(stopped.message, cancelledText());
    EXPECT_EQ(dbFolderEntries(), entriesBefore);
    EXPECT_EQ(fileHash(db.mainFile()), liveBefore);
}

TEST_F(DatabaseRestoreTest, TheSwapWaitsForEveryOtherAttachment)
{
    const QString backup = backupNow(QStringLiteral("main.fbk"));
    const MainRestorePlan plan = planOpenedMainRestore();
    const PreparedRestore prepared = prepareMainRestore(plan, backup);
    ASSERT_TRUE(prepared.ok) << qPrintable(prepared.message);
    db.disconnect();
    const QStringList entriesBefore = dbFolderEntries();
    {
        // An extra attachment stands for another workstation. It closes at the end of this block,
        // after the swap has been refused.
        fb::Attachment another = db.openMain(); // as another workstation has it
        const RestoreSwap swap = swapInRestoredMainDatabase(plan, prepared);
        EXPECT_FALSE(swap.ok);
        EXPECT_TRUE(swap.message.contains(QStringLiteral("Закройте программу"))) << qPrintable(swap.message);
    }
    EXPECT_EQ(dbFolderEntries(), entriesBefore) << "nothing moved";
    // A refused swap leaves the prepared file, so it can be swapped later. Only
    // discardPreparedRestore removes it.
    EXPECT_TRUE(QFileInfo::exists(prepared.restoredFile)) << "still ready for another try";
    discardPreparedRestore(prepared);
    EXPECT_FALSE(QFileInfo::exists(prepared.restoredFile));
}

TEST_F(DatabaseRestoreTest, ServersAndStoppedBackupsLeaveNothing)
{
    ConnectionSettings server;
    server.server = QStringLiteral("dbhost");
    // A plan for a server connection is refused with a message naming the host. Preparing with it
    // fails whatever backup path is given.
    const MainRestorePlan remote = planMainRestore(db.dbFolder(), server);
    EXPECT_TRUE(remote.refusal.contains(QStringLiteral("dbhost")));
    EXPECT_FALSE(prepareMainRestore(remote, QStringLiteral("/tmp/x.fbk")).ok);

    const QString target = work.filePath(QStringLiteral("stopped.fbk"));
    int seen = 0;
    // ++seen < 3 is true for the first two progress lines and false on the third, which stops the
    // backup mid-way.
    const MainBackupOutcome outcome = runMainBackup(planOpenedMainBackup(), target,
                                                    [&seen](const QString&) { return ++seen < 3; });
    EXPECT_FALSE(outcome.ok);
    EXPECT_TRUE(outcome.message.contains(cancelledText())) << qPrintable(outcome.message);
    // The work folder must be empty: a stopped backup leaves neither a whole nor a partial file.
    EXPECT_EQ(QDir(work.path()).entryList(QDir::Files | QDir::Hidden), QStringList()) << "no file, whole or partial";
}

// A kill between the steps of the swap, as a test makes it: nothing after the step runs.
struct Killed {
    // The step number at which the hook threw.
    int step;
};

// Each step of the swap cut off, then a start: the folder always holds Telva.FDB, and the start
// completes the swap (once the restored file is in place) or undoes it, and says which.
TEST_F(DatabaseRestoreTest, ASwapKilledBetweenItsStepsIsCompletedOrUndoneAtTheNextStart)
{
    const QString backup = backupNow(QStringLiteral("main.fbk"));
    // Counted right after the backup, so these are the counts a completed swap must show.
    const MainDatabaseCounts inBackup = liveCounts();
    const MainRestorePlan plan = planOpenedMainRestore();
    // completed tells whether the next start is expected to finish the swap (true) or undo it
    // (false).
    struct Case {
        int step;
        bool completed;
    };
    // clang-format off
    const Case cases[] = {
        {1, false}, // journal written, nothing moved
        {2, false}, // the live file has its kept name too
        {3, true},  // the restored file is in place, the journal not yet gone
    };
    // clang-format on
    for (const Case& c : cases) {
        // db.connect() is called only when Main_DataModule tests false; otherwise the connection
        // left by the previous round's start is reused.
        ASSERT_TRUE(Main_DataModule || db.connect());
        // A new tester each round ("Шаг 1", "Шаг 2", …) makes the replaced data differ from the
        // backup.
        db.addUser(db.mainValue(QStringLiteral("select min(db_id) from databases")).toInt(),
                   QStringLiteral("Шаг %1").arg(c.step));
        const MainDatabaseCounts replaced = liveCounts();
        const PreparedRestore prepared = prepareMainRestore(plan, backup);
        ASSERT_TRUE(prepared.ok) << qPrintable(prepared.message);
        db.disconnect();
        // A separate kept name per step keeps the rounds' files from colliding.
        const QString kept = QDir(db.dbFolder())
                                 .filePath(QStringLiteral("Telva_before_restore_step%1.FDB").arg(c.step));
        try {
            // The hook is called with each step number. Throwing Killed at the chosen step ends
            // the swap there with no cleanup, like a killed process.
            swapInRestoredMainDatabase(plan, prepared, kept, [&c](int step) {
                if (step == c.step)
                    throw Killed{step};
            });
            // Reached only if the swap finished without ever calling the hook with this step.
            FAIL() << "the swap was not stopped at step " << c.step;
        } catch (const Killed&) {
        }
        // Whatever the step, a Telva.FDB exists and the journal is still there for the next start.
        EXPECT_TRUE(QFileInfo(db.mainFile()).isFile()) << "step " << c.step << ": never without Telva.FDB";
        EXPECT_TRUE(QFileInfo::exists(QDir(db.dbFolder()).filePath(RestoreJournal::FileName)));

        // Messages are cleared so that the first one after connecting is the start's report on the
        // interrupted swap.
        reporter->messages.clear();
        ASSERT_TRUE(db.connect()) << "step " << c.step << ": " << qPrintable(reporter->messages.value(0).text);
        ASSERT_FALSE(reporter->messages.isEmpty()) << "step " << c.step << ": the start says what it found";
        const QString told = reporter->messages.first().text;
        EXPECT_TRUE(told.contains(QStringLiteral("Восстановление базы данных из копии было прервано")))
            << qPrintable(told);
        EXPECT_TRUE(told.contains(c.completed ? QStringLiteral("Замена завершена") : QStringLiteral("Замена отменена")))
            << qPrintable(told);
        // A completed swap shows the backup's counts; an undone one shows the data that was live.
        EXPECT_TRUE(liveCounts() == (c.completed ? inBackup : replaced)) << "step " << c.step;
        // The kept file remains only when the swap was completed; undoing moves it back under the
        // main name.
        EXPECT_EQ(QFileInfo::exists(kept), c.completed) << "step " << c.step;
        if (c.completed) {
            EXPECT_TRUE(countMainDatabaseFile(kept, {}) == replaced) << "the replaced data is kept";
            EXPECT_TRUE(told.contains(QDir::toNativeSeparators(kept))) << qPrintable(told);
        }
        // Whether completed or undone, the start removes both the restored temporary file and the
        // journal.
        EXPECT_FALSE(QFileInfo::exists(prepared.restoredFile)) << "step " << c.step;
        EXPECT_FALSE(QFileInfo::exists(QDir(db.dbFolder()).filePath(RestoreJournal::FileName)));
    }
}

// What an earlier version's kill between its two renames left: the old data under the kept name,
// the restored copy under its restoring name, no Telva.FDB. Nothing makes an empty main database
// there; the start names the files.
TEST_F(DatabaseRestoreTest, NoEmptyMainDatabaseIsMadeBesideTheFilesOfARestore)
{
    const MainDatabaseCounts before = liveCounts();
    db.disconnect();
    const QDir folder(db.dbFolder());
    // Recreates that state by hand: the data under the kept name, a copy under a restoring name,
    // and no main file.
    ASSERT_TRUE(QFile::rename(db.mainFile(), folder.filePath(QStringLiteral("Telva_before_restore_2026-12-18.FDB"))));
    ASSERT_TRUE(QFile::copy(folder.filePath(QStringLiteral("Telva_before_restore_2026-12-18.FDB")),
                            folder.filePath(QStringLiteral("Telva_restoring_Ab12Cd.FDB"))));

    reporter->messages.clear();
    // Starting fails with exactly one message, which names the kept file so the user can find the
    // data.
    EXPECT_FALSE(db.connect());
    ASSERT_EQ(reporter->messages.size(), 1);
    EXPECT_TRUE(reporter->messages.first().text.contains(QStringLiteral("Telva_before_restore_2026-12-18.FDB")))
        << qPrintable(reporter->messages.first().text);

    // Neither the creator nor the mkdb check makes a new empty main database while these files are
    // present.
    EXPECT_THROW(DatabaseCreator::createMissingDatabases(db.dbFolder(), DatabaseCreator::defaultScriptsFolder()),
                 DatabaseError);
    const ToolRun mkdb = runMkdb({db.dbFolder(), QStringLiteral("--check")});
    EXPECT_NE(mkdb.exitCode, 0) << qPrintable(mkdb.output);
    EXPECT_TRUE(mkdb.output.contains(QStringLiteral("новая пустая база данных не создана"))) << qPrintable(mkdb.output);
    EXPECT_FALSE(QFileInfo::exists(db.mainFile())) << "no empty main database";

    // Put back by hand, the data opens as it was.
    ASSERT_TRUE(QFile::rename(folder.filePath(QStringLiteral("Telva_before_restore_2026-12-18.FDB")), db.mainFile()));
    ASSERT_TRUE(db.connect());
    EXPECT_TRUE(liveCounts() == before);
}

// The trial's sequence: a backup; a tester added and a run of his kept in a waiting file; the
// backup restored; another tester added. The new tester gets a key nobody had, and the waiting
// test goes to nobody else: the start names whose it is and sets it aside, or stores it to the
// one tester of that name.
TEST_F(DatabaseRestoreTest, AfterARestoreAWaitingTestNeverGoesToSomeoneElse)
{
    const int school = db.mainValue(QStringLiteral("select db_id from databases where db_name = 'Школа'")).toInt();
    const int ivanov = db.mainValue(QStringLiteral("select user_id from users where fio = 'Иванов Иван'")).toInt();
    // The backup is taken before Сидоров exists, so his key is unknown to the restored file.
    const QString backup = backupNow(QStringLiteral("B0.fbk"));
    const int sidorov = db.addUser(school, QStringLiteral("Сидоров Сергей"));
    const QString pendingFolder = PendingTests::folderFor(db.dbFolder());
    TTestData run;
    run.User_ID = sidorov;
    run.DateTest = QDateTime(QDate(2026, 12, 18), QTime(10, 45, 12));
    run.Result_RightHand = QStringLiteral("300/310");
    run.Result_LeftHand = QStringLiteral("320/330");
    QString sidorovFile, handEdited, error;
    // The owner carries the tester's name, the logical database's key and its name, which the
    // start uses to match the test later.
    ASSERT_TRUE(PendingTests::write(
        pendingFolder, run, PendingTests::Owner(QStringLiteral("Сидоров Сергей"), school, QStringLiteral("Школа")),
        &sidorovFile, &error))
        << qPrintable(error);
    // A file as an earlier version wrote it (no logical database), edited by hand: Иванов's key
    // under another name.
    TTestData foreign = run;
    // Written with a name only: the file carries Иванов's key but a different name.
    foreign.User_ID = ivanov;
    foreign.DateTest = run.DateTest.addSecs(60);
    ASSERT_TRUE(
        PendingTests::write(pendingFolder, foreign, QStringLiteral("Совсем Другой Человек"), &handEdited, &error));

    const MainRestorePlan plan = planOpenedMainRestore();
    const PreparedRestore prepared = prepareMainRestore(plan, backup);
    ASSERT_TRUE(prepared.ok) << qPrintable(prepared.message);
    db.disconnect();
    const RestoreSwap swap = swapInRestoredMainDatabase(plan, prepared);
    ASSERT_TRUE(swap.ok) << qPrintable(swap.message);
    ASSERT_TRUE(db.connect());
    const int kuznetsova = db.addUser(school, QStringLiteral("Кузнецова Ксения"));
    // The new key must be above Сидоров's even though the restored file never held his row, so the
    // waiting test cannot match a newcomer.
    EXPECT_GT(kuznetsova, sidorov) << "a key the replaced file or a waiting test can name is not handed out again";

    const auto testsOf = [this](int user) {
        return db.mainValue(QStringLiteral("select count(*) from testedusers where user_id = %1").arg(user)).toInt();
    };
    reporter->messages.clear();
    // The one question is the offer to set both files aside. "No" leaves them in place, and
    // nothing is stored.
    reporter->answers = {MessageAnswer::No};
    EXPECT_EQ(FinishedTests::offerPending(*Main_DataModule, pendingFolder), 0);
    ASSERT_EQ(reporter->messages.size(), 1) << "only the offer to set them aside";
    const QString offer = reporter->messages.first().text;
    EXPECT_TRUE(offer.contains(QStringLiteral("«Сидоров Сергей», база данных «Школа»"))) << qPrintable(offer);
    EXPECT_TRUE(offer.contains(QStringLiteral("«Совсем Другой Человек»"))) << qPrintable(offer);
    // The offer says whom the file's key belongs to now, showing that the key and the name
    // disagree.
    EXPECT_TRUE(offer.contains(QStringLiteral("сейчас у «Иванов Иван»"))) << qPrintable(offer);
    EXPECT_EQ(testsOf(kuznetsova), 0);
    EXPECT_EQ(testsOf(ivanov), 40);
    EXPECT_TRUE(QFileInfo::exists(sidorovFile));
    EXPECT_TRUE(QFileInfo::exists(handEdited));

    // Entered again, Сидоров is offered his own test; the stranger's stays out of the database.
    const int sidorovAgain = db.addUser(school, QStringLiteral("Сидоров Сергей"));
    reporter->messages.clear();
    // "Yes" stores Сидоров's test under the new key; "No" declines setting aside the stranger's
    // file, which stays.
    reporter->answers = {MessageAnswer::Yes, MessageAnswer::No};
    EXPECT_EQ(FinishedTests::offerPending(*Main_DataModule, pendingFolder), 1);
    ASSERT_EQ(reporter->messages.size(), 2);
    EXPECT_TRUE(reporter->messages.first().text.contains(
        QStringLiteral("есть тестируемый «Сидоров Сергей» (код %1)").arg(sidorovAgain)))
        << qPrintable(reporter->messages.first().text);
    EXPECT_EQ(testsOf(sidorovAgain), 1);
    EXPECT_EQ(testsOf(ivanov), 40);
    EXPECT_FALSE(QFileInfo::exists(sidorovFile));
    EXPECT_TRUE(QFileInfo::exists(handEdited));
}

// The question names the logical databases that go and come, with their testers; the file it
// says the live one is kept as is the file on disk afterwards, even beside a same-day kept file.
TEST_F(DatabaseRestoreTest, TheQuestionNamesTheLogicalDatabasesAndTheKeptFileThatIsKept)
{
    const QString backup = backupNow(QStringLiteral("две базы.fbk"));
    // After the backup, "Исследование 2026" with two testers is added and "Лицей" removed. The
    // backup holds Школа and Лицей; the live file holds Школа and Исследование.
    const int study = db.addDatabase(QStringLiteral("Исследование 2026"));
    db.addUser(study, QStringLiteral("Участник Первый"));
    db.addUser(study, QStringLiteral("Участник Второй"));
    db.executeOnMain(QStringLiteral("delete from databases where db_name = 'Лицей'"));
    const QDateTime now = QDateTime::currentDateTime();
    // Occupies the day-only kept name with a dummy file, so a free name must be chosen.
    const QString sameDay = QDir(db.dbFolder())
                                .filePath(QStringLiteral("Telva_before_restore_%1.FDB")
                                              .arg(now.toString(QStringLiteral("yyyy-MM-dd"))));
    writeWholeFile(sameDay, "an earlier restore's file");

    const MainRestorePlan plan = planOpenedMainRestore();
    const PreparedRestore prepared = prepareMainRestore(plan, backup);
    ASSERT_TRUE(prepared.ok) << qPrintable(prepared.message);
    // keptAsideFileName skips the taken day-only name and returns the name that the question shows
    // and the swap must use.
    const QString kept = keptAsideFileName(plan.dbFolder, now);
    EXPECT_NE(kept, sameDay);
    // The question compares the logical databases of the live file and the restored file. It lists
    // only those present in one of them, with tester counts.
    const QString question = restoreQuestion(plan.liveFile, liveCounts(), countLogicalDatabasesFile(plan.liveFile, {}),
                                             backup, prepared.counts,
                                             countLogicalDatabasesFile(prepared.restoredFile, {}), kept);
    EXPECT_TRUE(question.contains(QStringLiteral("их не будет):\n  • «Исследование 2026» (тестируемых: 2)\n")))
        << qPrintable(question);
    EXPECT_TRUE(question.contains(QStringLiteral("(появятся):\n  • «Лицей» (тестируемых: 0)\n")))
        << qPrintable(question);
    EXPECT_FALSE(question.contains(QStringLiteral("«Школа»"))) << "a database in both is not listed";
    EXPECT_TRUE(question.contains(QDir::toNativeSeparators(kept)));

    db.disconnect();
    // Passing the name shown in the question makes the swap keep the live file under exactly that
    // name.
    const RestoreSwap swap = swapInRestoredMainDatabase(plan, prepared, kept);
    ASSERT_TRUE(swap.ok) << qPrintable(swap.message);
    EXPECT_EQ(swap.keptAside, kept);
    EXPECT_EQ(countMainDatabaseFile(kept, {}).databases, 2) << "the replaced data, under the name said";
    // The unrelated same-day file is left untouched.
    EXPECT_EQ(readWholeFile(sameDay), QByteArray("an earlier restore's file"));

    // A file of the name said that appears meanwhile is never replaced: the restore is not done.
    ASSERT_TRUE(db.connect());
    const PreparedRestore again = prepareMainRestore(plan, backup);
    ASSERT_TRUE(again.ok) << qPrintable(again.message);
    // The name for one second later is taken by another file before the swap. The swap must refuse
    // rather than overwrite it.
    const QString taken = keptAsideFileName(plan.dbFolder, now.addSecs(1));
    writeWholeFile(taken, "someone else's");
    const MainDatabaseCounts liveBefore = liveCounts();
    db.disconnect();
    const QStringList entriesBefore = dbFolderEntries();
    const RestoreSwap refused = swapInRestoredMainDatabase(plan, again, taken);
    EXPECT_FALSE(refused.ok);
    EXPECT_TRUE(refused.message.contains(QStringLiteral("уже существует"))) << qPrintable(refused.message);
    EXPECT_EQ(readWholeFile(taken), QByteArray("someone else's"));
    // After the refusal, no file was renamed and no journal was left.
    EXPECT_EQ(dbFolderEntries(), entriesBefore) << "nothing moved, no journal left";
    EXPECT_TRUE(liveCounts() == liveBefore);
    // Removes the prepared file that the refused swap left behind.
    discardPreparedRestore(again);
}

} // namespace
