// Restoring the main database while the program runs: the backup is restored and checked beside
// the live file, which is moved aside only when a complete main database is ready to take its
// place.
#include "data/DataStartup.h"
#include "data/DatabaseFileMode.h"
#include "data/DatabaseRestore.h"
#include "data/MainBackup.h"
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

QByteArray fileHash(const QString& path)
{
    return QCryptographicHash::hash(readWholeFile(path), QCryptographicHash::Sha256);
}

bool operator==(const MainDatabaseCounts& a, const MainDatabaseCounts& b)
{
    return a.databases == b.databases && a.testers == b.testers && a.tests == b.tests;
}

class DatabaseRestoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (TestDatabase::usesServer())
            GTEST_SKIP() << "a server's files are restored by its administrator";
        ASSERT_TRUE(db.isValid()) << qPrintable(db.errorString());
        const int school = db.addDatabase(QStringLiteral("Школа"));
        db.addDatabase(QStringLiteral("Лицей"), QStringLiteral("пароль"));
        const int pupil = db.addUser(school, QStringLiteral("Иванов Иван"));
        db.addUser(school, QStringLiteral("Петрова Анна"));
        const QString reactions = QStringLiteral("250/").repeated(49) + QStringLiteral("260");
        for (int i = 0; i < 40; ++i)
            db.addTest(pupil, QDateTime(QDate(2026, 1, 1), QTime(9, 0)).addSecs(i * 60), reactions, reactions);
    }

    MainDatabaseCounts liveCounts() const { return countMainDatabaseFile(db.mainFile(), {}); }

    QString backupNow(const QString& name)
    {
        const QString file = work.filePath(name);
        const MainBackupOutcome outcome = runMainBackup(planOpenedMainBackup(), file);
        EXPECT_TRUE(outcome.ok) << qPrintable(outcome.message);
        return file;
    }

    QStringList dbFolderEntries() const
    {
        return QDir(db.dbFolder()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }

    ScopedRecordingReporter reporter;
    TestDatabase db;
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
    ASSERT_TRUE(plan.refusal.isEmpty()) << qPrintable(plan.refusal);
    QStringList lines;
    const PreparedRestore prepared = prepareMainRestore(plan, backup, [&lines](const QString& line) {
        lines << line;
        return true;
    });
    ASSERT_TRUE(prepared.ok) << qPrintable(prepared.message);
    EXPECT_TRUE(prepared.counts == before);
    EXPECT_FALSE(lines.isEmpty()) << "the engine's steps reach the progress";
    EXPECT_TRUE(liveCounts() == changed) << "the live file is untouched until the swap";

    db.disconnect();
    const QDateTime now(QDate(2026, 12, 15), QTime(14, 30, 5));
    const RestoreSwap swap = swapInRestoredMainDatabase(plan, prepared, now);
    ASSERT_TRUE(swap.ok) << qPrintable(swap.message);
    EXPECT_EQ(QFileInfo(swap.keptAside).fileName(), QStringLiteral("Telva_before_restore_2026-12-15.FDB"));
    EXPECT_FALSE(QFileInfo::exists(prepared.restoredFile));
    struct stat info { };
    ASSERT_EQ(::stat(QFile::encodeName(db.mainFile()).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, databaseFileMode(db.dbFolder())) << "the mode of a database file of this folder";

    ASSERT_TRUE(db.connect()) << qPrintable(reporter->messages.value(0).text);
    EXPECT_TRUE(liveCounts() == before);
    EXPECT_TRUE(countMainDatabaseFile(swap.keptAside, {}) == changed) << "the replaced data is kept aside";
    EXPECT_EQ(db.mainValue(QStringLiteral("select count(*) from users where fio = 'Сидоров Пётр'")).toInt(), 0);

    const QString told = restoredText(backup, prepared.counts, swap.keptAside);
    EXPECT_TRUE(told.contains(QStringLiteral("баз данных: 2, тестируемых: 2, тестирований: 40"))) << qPrintable(told);
    EXPECT_TRUE(told.contains(swap.keptAside));

    // A second restore the same day keeps both earlier files.
    const PreparedRestore again = prepareMainRestore(plan, backup);
    ASSERT_TRUE(again.ok) << qPrintable(again.message);
    db.disconnect();
    const RestoreSwap second = swapInRestoredMainDatabase(plan, again, now);
    ASSERT_TRUE(second.ok) << qPrintable(second.message);
    EXPECT_EQ(QFileInfo(second.keptAside).fileName(), QStringLiteral("Telva_before_restore_2026-12-15_143005.FDB"));
    EXPECT_TRUE(countMainDatabaseFile(swap.keptAside, {}) == changed);

    // Undone (the reopening failed): the file that was live comes back.
    QString error;
    ASSERT_TRUE(undoRestoreSwap(plan, second, &error)) << qPrintable(error);
    EXPECT_FALSE(QFileInfo::exists(second.keptAside));
    EXPECT_TRUE(liveCounts() == before);
}

TEST_F(DatabaseRestoreTest, ARefusedBackupLeavesTheLiveFileAsItWas)
{
    const QString good = backupNow(QStringLiteral("main.fbk"));
    const QByteArray whole = readWholeFile(good);
    const QString cut = work.filePath(QStringLiteral("cut.fbk"));
    writeWholeFile(cut, whole.left(whole.size() * 2 / 3));
    const QString text = work.filePath(QStringLiteral("notes.fbk"));
    writeWholeFile(text, "Это не резервная копия, а заметки.\n");
    QString error;
    const QString reference = work.filePath(QStringLiteral("reference.fbk"));
    ASSERT_TRUE(backupDatabase({}, db.referenceFile(), reference, &error)) << qPrintable(error);
    db.executeOnMain(QStringLiteral("update schema_version set version = 99"));
    const QString newer = backupNow(QStringLiteral("newer.fbk"));
    db.executeOnMain(QStringLiteral("update schema_version set version = 3"));

    const MainRestorePlan plan = planOpenedMainRestore();
    db.disconnect();
    const QByteArray liveBefore = fileHash(db.mainFile());
    const QStringList entriesBefore = dbFolderEntries();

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
        if (QFileInfo::exists(c.backup)) {
            EXPECT_TRUE(prepared.message.endsWith(QStringLiteral("Текущая база данных не изменена.")))
                << c.name << ": " << qPrintable(prepared.message);
        }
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
        fb::Attachment another = db.openMain(); // as another workstation has it
        const RestoreSwap swap = swapInRestoredMainDatabase(plan, prepared);
        EXPECT_FALSE(swap.ok);
        EXPECT_TRUE(swap.message.contains(QStringLiteral("Закройте программу"))) << qPrintable(swap.message);
    }
    EXPECT_EQ(dbFolderEntries(), entriesBefore) << "nothing moved";
    EXPECT_TRUE(QFileInfo::exists(prepared.restoredFile)) << "still ready for another try";
    discardPreparedRestore(prepared);
    EXPECT_FALSE(QFileInfo::exists(prepared.restoredFile));
}

TEST_F(DatabaseRestoreTest, ServersAndStoppedBackupsLeaveNothing)
{
    ConnectionSettings server;
    server.server = QStringLiteral("dbhost");
    const MainRestorePlan remote = planMainRestore(db.dbFolder(), server);
    EXPECT_TRUE(remote.refusal.contains(QStringLiteral("dbhost")));
    EXPECT_FALSE(prepareMainRestore(remote, QStringLiteral("/tmp/x.fbk")).ok);

    const QString target = work.filePath(QStringLiteral("stopped.fbk"));
    int seen = 0;
    const MainBackupOutcome outcome = runMainBackup(planOpenedMainBackup(), target,
                                                    [&seen](const QString&) { return ++seen < 3; });
    EXPECT_FALSE(outcome.ok);
    EXPECT_TRUE(outcome.message.contains(cancelledText())) << qPrintable(outcome.message);
    EXPECT_EQ(QDir(work.path()).entryList(QDir::Files | QDir::Hidden), QStringList()) << "no file, whole or partial";
}

} // namespace
