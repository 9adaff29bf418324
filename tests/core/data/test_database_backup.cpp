/*
 * Tests backup and restore of database files through the service calls, on small databases each
 * test builds with isql-fb in its own temporary folder. The fixture creates a two-row source
 * database, and `addManyRows` enlarges it for tests that need a backup too big to survive a cut or
 * to fit a tiny disk. Tests check four things: a backup restores the same rows; restore never
 * replaces an existing file; damaged backups, refused restores and failed backups leave the folder
 * listing unchanged; a full disk is named. `entries` lists every file, hidden ones included, so
 * any leftover temporary file is caught.
 */
#include "data/DatabaseBackup.h"
#include "data/FbService.h"
#include "platform/FileWriting.h"
#include "support/BuiltTools.h"
#include "support/TestDatabase.h"
#include "support/TinyFilesystem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <sys/stat.h>

namespace {

// Runs SQL through isql-fb on an embedded file (the tool opens and closes the file itself).
QString isql(const QString& script, const QString& database = QString())
{
    QProcess process;
    // `-q` keeps the tool quiet; without a database argument the script itself must create or open
    // one.
    QStringList args = {QStringLiteral("-q"), QStringLiteral("-user"), QStringLiteral("SYSDBA")};
    if (!database.isEmpty())
        args << database;
    process.start(QStringLiteral("isql-fb"), args);
    process.write(script.toUtf8());
    // Closing standard input gives the tool end of input, so it exits after the script; output and
    // errors are returned together for the tests to search.
    process.closeWriteChannel();
    process.waitForFinished(60000);
    return QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError());
}

class DatabaseBackupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestDatabase::useProcessLockFolder();
        source = dir.filePath(QStringLiteral("source.fdb"));
        // Made in WIN1251 with two Cyrillic names, so a restore must bring back the same text, not
        // just the row count.
        isql(QStringLiteral("create database '%1' default character set WIN1251;"
                            "create table t (id integer not null primary key, fio varchar(200));"
                            "insert into t values (1, 'Иванов Иван');"
                            "insert into t values (2, 'Петрова Анна');"
                            "commit;")
                 .arg(source));
        ASSERT_TRUE(QFileInfo::exists(source));
    }

    // Enough rows (about 1 MB of backup) for a backup cut anywhere to lose some of them.
    void addManyRows()
    {
        // Rows 3 to 5000 of 190 characters each: 4998 × 190 is about 950 KB, added to the two rows
        // from `SetUp`.
        isql(QStringLiteral("set term ^; execute block as declare i int = 3; begin "
                            "while (i <= 5000) do begin insert into t values (:i, rpad('x', 190, 'abc')); "
                            "i = i + 1; end end^ set term ;^ commit;"),
             source);
    }

    QStringList entries() const { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name); }

    QTemporaryDir dir;
    QString source;
    const ServiceConnection embedded{QString(), QStringLiteral("SYSDBA"), QStringLiteral("unused")};
};

TEST_F(DatabaseBackupTest, BackupRestoresToADatabaseWithTheSameRows)
{
    const QString backup = dir.filePath(QStringLiteral("copy.fbk"));
    const QString restored = dir.filePath(QStringLiteral("restored.fdb"));
    QString error;
    ASSERT_TRUE(backupDatabase(embedded, source, backup, &error)) << error.toStdString();
    ASSERT_GT(QFileInfo(backup).size(), 0);

    ASSERT_TRUE(restoreDatabase(embedded, backup, restored, &error)) << error.toStdString();
    const QString rows = isql(QStringLiteral("set names UTF8; select id, fio from t order by id;"), restored);
    EXPECT_TRUE(rows.contains(QStringLiteral("Иванов Иван"))) << rows.toStdString();
    EXPECT_TRUE(rows.contains(QStringLiteral("Петрова Анна"))) << rows.toStdString();
}

TEST_F(DatabaseBackupTest, RestoreNeverReplacesAnExistingFileAndFailuresAreReported)
{
    QString error;
    // The target is the existing source file, so restore must refuse on the target alone, even
    // though the backup does not exist.
    EXPECT_FALSE(restoreDatabase(embedded, dir.filePath(QStringLiteral("none.fbk")), source, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("уже существует")));

    error.clear();
    EXPECT_FALSE(backupDatabase(embedded, dir.filePath(QStringLiteral("missing.fdb")),
                                dir.filePath(QStringLiteral("x.fbk")), &error));
    EXPECT_FALSE(error.isEmpty());
    // A failed backup leaves no target file behind.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("x.fbk"))));
}

// A damaged or cut-off backup restores nothing: not at the target, not under a temporary name.
TEST_F(DatabaseBackupTest, DamagedBackupsRestoreNothing)
{
    addManyRows();
    const QString backup = dir.filePath(QStringLiteral("whole.fbk"));
    QString error;
    ASSERT_TRUE(backupDatabase(embedded, source, backup, &error)) << error.toStdString();
    const QByteArray whole = readWholeFile(backup);
    // Over 600000 bytes, so every cut point below falls inside the data.
    ASSERT_GT(whole.size(), 600000);

    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"cut at a quarter", whole.left(whole.size() / 4)},
        {"cut at half", whole.left(whole.size() / 2)},
        {"cut before the last kilobyte", whole.left(whole.size() - 1024)},
        {"random bytes", QByteArray(50000, '\x5a')},
        {"empty", QByteArray()},
    };
    for (const auto& c : cases) {
        const QString damaged = dir.filePath(QStringLiteral("damaged.fbk"));
        writeWholeFile(damaged, c.bytes);
        // The listing before and after must match: no restored file and no temporary file.
        const QStringList before = entries();
        const QString restored = dir.filePath(QStringLiteral("restored.fdb"));
        error.clear();
        EXPECT_FALSE(restoreDatabase(embedded, damaged, restored, &error)) << c.name;
        EXPECT_FALSE(error.isEmpty()) << c.name;
        EXPECT_EQ(entries(), before) << c.name << ": " << error.toStdString();
    }

    // The whole backup restores, and a check that refuses the result leaves nothing either.
    const QString restored = dir.filePath(QStringLiteral("restored.fdb"));
    QString seen;
    // The check gets the restored file's path before it is moved into place; a non-empty return
    // refuses the result and becomes the error.
    EXPECT_FALSE(restoreDatabase(embedded, backup, restored, &error, [&seen](const QString& path) {
        seen = path;
        return QStringLiteral("не та база данных");
    }));
    EXPECT_EQ(error, QStringLiteral("не та база данных"));
    EXPECT_NE(seen, restored) << "the check looks at the file before it is moved into place";
    EXPECT_FALSE(QFileInfo::exists(seen));
    EXPECT_FALSE(QFileInfo::exists(restored));
    // An empty string from the check accepts the result.
    ASSERT_TRUE(restoreDatabase(embedded, backup, restored, &error, [](const QString&) { return QString(); }))
        << error.toStdString();
    // 2 rows from `SetUp` plus 4998 added gives the 5000 counted.
    EXPECT_TRUE(isql(QStringLiteral("select count(*) from t;"), restored).contains(QStringLiteral("5000")));
}

TEST_F(DatabaseBackupTest, BackupsArePrivateAndAFailedOneLeavesTheOlderCopyWhole)
{
    // Under umask 022 new files would be readable by group and others; the backup must still be
    // owner-only.
    const mode_t previous = ::umask(022);
    const QString backup = dir.filePath(QStringLiteral("Telva_2026-03-07.fbk"));
    QString error;
    ASSERT_TRUE(backupDatabase(embedded, source, backup, &error)) << error.toStdString();
    ::umask(previous);
    EXPECT_EQ(QFileInfo(backup).permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    const QByteArray older = readWholeFile(backup);
    const QStringList before = entries();
    // The hook fails only the final rename onto the existing backup, with `EACCES`; the new copy
    // is written under another name first, so the older copy and the listing stay as they were.
    setFileWriteFault([&backup](FileWriteStep step, const QString& path) {
        return step == FileWriteStep::Rename && path == backup ? EACCES : 0;
    });
    EXPECT_FALSE(backupDatabase(embedded, source, backup, &error));
    setFileWriteFault({});
    EXPECT_EQ(error, QStringLiteral("нет прав на запись в эту папку или этот файл"));
    EXPECT_EQ(entries(), before);
    EXPECT_EQ(readWholeFile(backup), older);
}

TEST_F(DatabaseBackupTest, BackupToAFullDiskSaysSoAndLeavesNothing)
{
    // Too small for the roughly 1 MB backup `addManyRows` makes.
    TinyFilesystem disk(512);
    if (!disk.isMounted())
        GTEST_SKIP() << disk.skipReason().toStdString();
    addManyRows();
    const QString backup = disk.filePath(QStringLiteral("copy.fbk"));
    QString error;
    EXPECT_FALSE(backupDatabase(embedded, source, backup, &error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("на диске нет свободного места"))) << error.toStdString();
    EXPECT_TRUE(disk.entries().isEmpty()) << disk.entries().join(u' ').toStdString();
}

TEST(FbServiceTest, FailuresReachTheCallerAsDatabaseErrors)
{
    try {
        // No server listens on port 9, so the attach fails and must arrive as a `DatabaseError`
        // with text and a non-zero engine code.
        fb::Service::attach(QStringLiteral("127.0.0.1/9"), QStringLiteral("SYSDBA"), QStringLiteral("x"));
        FAIL() << "no server listens on port 9";
    } catch (const DatabaseError& error) {
        EXPECT_FALSE(error.text().isEmpty());
        EXPECT_NE(error.gdscode(), 0);
    }
}

} // namespace
