/*
 * Checks the database backup and restore functions end to end on real embedded files. Each test
 * gets a fresh temporary folder, in which SetUp builds a small WIN1251 table through the isql-fb
 * command-line tool. The tests then call backupDatabase and restoreDatabase with one fixed
 * connection and read the result back through isql-fb. Errors come back through the QString
 * pointer, and the assertions print it when they fail.
 */
#include "data/DatabaseBackup.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <firebird/Interface.h>
#include <gtest/gtest.h>

using namespace Firebird;

namespace {

// Runs SQL through isql-fb on an embedded file (the tool opens and closes the file itself).
QString isql(const QString& script, const QString& database = QString())
{
    QProcess process;
    QStringList args = {QStringLiteral("-q"), QStringLiteral("-user"), QStringLiteral("SYSDBA")};
    if (!database.isEmpty())
        args << database;
    process.start(QStringLiteral("isql-fb"), args);
    process.write(script.toUtf8());
    process.closeWriteChannel();
    process.waitForFinished(60000);
    // Standard output and standard error are joined, so a failed script's messages still reach the
    // assertions that print this text.
    return QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError());
}

class DatabaseBackupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // This is set before any isql-fb run because each child process inherits the environment;
        // it puts the engine's lock files inside the temporary folder, which is removed with the
        // fixture.
        qputenv("FIREBIRD_LOCK", QDir(dir.path()).filePath(QStringLiteral("lock")).toLocal8Bit());
        QDir(dir.path()).mkdir(QStringLiteral("lock"));
        source = dir.filePath(QStringLiteral("source.fdb"));
        isql(QStringLiteral("create database '%1' default character set WIN1251;"
                            "create table t (id integer not null primary key, fio varchar(200));"
                            "insert into t values (1, 'Иванов Иван');"
                            "insert into t values (2, 'Петрова Анна');"
                            "commit;").arg(source));
        ASSERT_TRUE(QFileInfo::exists(source));
    }

    QTemporaryDir dir;
    QString source;
    const ServiceConnection embedded {QString(), QStringLiteral("SYSDBA"), QStringLiteral("unused")};
};

TEST_F(DatabaseBackupTest, BackupRestoresToADatabaseWithTheSameRows)
{
    const QString backup = dir.filePath(QStringLiteral("copy.fbk"));
    const QString restored = dir.filePath(QStringLiteral("restored.fdb"));
    QString error;
    ASSERT_TRUE(backupDatabase(embedded, source, backup, &error)) << error.toStdString();
    ASSERT_GT(QFileInfo(backup).size(), 0);

    ASSERT_TRUE(restoreDatabase(embedded, backup, restored, &error)) << error.toStdString();
    // set names UTF8 makes isql-fb print the WIN1251 rows as UTF-8, which matches the fromUtf8
    // decoding in isql.
    const QString rows = isql(QStringLiteral("set names UTF8; select id, fio from t order by id;"), restored);
    EXPECT_TRUE(rows.contains(QStringLiteral("Иванов Иван"))) << rows.toStdString();
    EXPECT_TRUE(rows.contains(QStringLiteral("Петрова Анна"))) << rows.toStdString();
}

TEST_F(DatabaseBackupTest, RestoreNeverReplacesAnExistingFileAndFailuresAreReported)
{
    QString error;
    // The target is the existing source file, so the call must refuse to restore over it; the
    // message checked is the one saying the file already exists.
    EXPECT_FALSE(restoreDatabase(embedded, dir.filePath(QStringLiteral("none.fbk")), source, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("уже существует")));

    error.clear();
    EXPECT_FALSE(backupDatabase(embedded, dir.filePath(QStringLiteral("missing.fdb")),
                                dir.filePath(QStringLiteral("x.fbk")), &error));
    EXPECT_FALSE(error.isEmpty());
}

} // namespace
