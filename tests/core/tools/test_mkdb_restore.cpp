// telva-mkdb --restore puts a file in place only when the backup restored to its end and the
// result is a main database of the program; --check checks the folder it is given.
#include "data/DatabaseBackup.h"
#include "support/BuiltTools.h"
#include "support/TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Fixture that fills a new main database with enough rows that a backup cut to two thirds of its
// length really loses data, then backs it up into the temporary folder work for the tool run by
// runMkdb; every backup and every restore target lives in that folder.
class MkdbRestoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The whole fixture is skipped against a server, because the restore under test uses the
        // embedded engine on local files.
        if (TestDatabase::usesServer())
            GTEST_SKIP() << "telva-mkdb restores with the embedded engine; a server's files are restored on the server";
        // Created without a connection; rows are added only inside the explicit connect() and
        // disconnect() below, so the fixture holds no connection when the backups are taken.
        db = std::make_unique<TestDatabase>(TestDatabase::Connect::No);
        ASSERT_TRUE(db->isValid()) << qPrintable(db->errorString());
        // Enough tests that a backup cut short loses some of them.
        db->connect();
        const int dbId = db->addDatabase(QStringLiteral("Школа"));
        const int user = db->addUser(dbId, QStringLiteral("Иванов Иван"));
        // Ninety-nine "250/" and a closing "250" make one hundred answers; the same string goes to
        // both hands, so the two counts match and the test is a normal one.
        const QString reactions = QStringLiteral("250/").repeated(99) + QStringLiteral("250");
        // 300 tests one minute apart, each with the 11-character word repeated 20 times as its
        // note (220 characters), so the backup grows past the 100000 bytes the test requires.
        for (int i = 0; i < 300; ++i)
            db->addTest(user, QDateTime(QDate(2026, 1, 1), QTime(9, 0)).addSecs(i * 60), reactions, reactions,
                        QStringLiteral("примечание ").repeated(20));
        db->disconnect();
    }

    // Writes a backup of file under name in work and returns its path; a failed backup is recorded
    // as a test failure with the error text, but the path is still returned and the caller goes
    // on.
    QString backupOf(const QString& file, const QString& name)
    {
        const QString backup = work.filePath(name);
        QString error;
        EXPECT_TRUE(backupDatabase({QString(), QStringLiteral("SYSDBA"), QString()}, file, backup, &error))
            << error.toStdString();
        return backup;
    }

    // A pointer, so a skipped SetUp never creates a database at all.
    std::unique_ptr<TestDatabase> db;
    QTemporaryDir work;
};

TEST_F(MkdbRestoreTest, OnlyAWholeMainDatabaseIsRestored)
{
    // Taken before the password row is deleted below, so this backup stays a whole, valid main
    // database for the final restore.
    const QString mainBackup = backupOf(db->mainFile(), QStringLiteral("main.fbk"));
    const QByteArray whole = readWholeFile(mainBackup);
    ASSERT_GT(whole.size(), 100000);
    const QString cut = work.filePath(QStringLiteral("cut.fbk"));
    // Keeps the first two thirds: for 150000 bytes, 150000 * 2 / 3 = 100000 bytes are written, and
    // the tail of the backup is lost.
    writeWholeFile(cut, whole.left(whole.size() * 2 / 3));
    // A complete backup, but of the wrong database: it lacks the main database's tables.
    const QString reference = backupOf(db->referenceFile(), QStringLiteral("reference.fbk"));
    // Removes the required password row from the live main file, so the next backup is whole yet
    // not acceptable as a main database.
    db->executeOnMain(QStringLiteral("delete from adminspassword"));
    const QString withoutPasswordRow = backupOf(db->mainFile(), QStringLiteral("no-password-row.fbk"));

    // Each refused case pairs a backup with a fragment its error output must contain.
    const struct {
        const char* name;
        QString backup;
        QString says;
    } refused[] = {
        {"a backup cut short", cut, QStringLiteral("не дойдя до конца")},
        {"a backup of the reference file", reference,
         QStringLiteral("failed: это не резервная копия основной базы данных программы (нет таблиц DATABASES")},
        {"a main file without the password row", withoutPasswordRow,
         QStringLiteral("(нет строки ADMINSPASSWORD с ID = 1)")},
    };
    for (const auto& c : refused) {
        // One target folder per case, named from the case text with spaces turned into hyphens, so
        // "a backup cut short" gives target-a-backup-cut-short and no case sees another's
        // leftovers.
        const QString target = work.filePath(
            QStringLiteral("target-%1").arg(QString::fromLatin1(c.name).simplified().replace(u' ', u'-')));
        const ToolRun run = runMkdb({target, QStringLiteral("--restore"), c.backup});
        // Exit code 1 marks the refusal; the output is printed on failure to show why.
        EXPECT_EQ(run.exitCode, 1) << c.name << "\n" << run.output.toStdString();
        EXPECT_TRUE(run.output.contains(c.says)) << c.name << "\n" << run.output.toStdString();
        EXPECT_FALSE(run.output.contains(QStringLiteral("Press return"))) << "the engine's console prompt stays hidden";
        // Nothing restored is left, under its name or another (connection.conf is the tool's own).
        EXPECT_EQ(QDir(target).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("connection.conf")})
            << c.name;
    }

    // The whole backup, restored with --check added, must both restore and open both databases.
    const QString target = work.filePath(QStringLiteral("target-whole"));
    const ToolRun run = runMkdb({target, QStringLiteral("--restore"), mainBackup, QStringLiteral("--check")});
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
    EXPECT_TRUE(run.output.contains(QStringLiteral("Both databases open."))) << run.output.toStdString();
}

// Points --check at a folder whose main file is random bytes, then at the real database folder;
// only the first may fail, so the check must read the folder it is given.
TEST(MkdbCheckTest, CheckOpensTheFolderItIsGiven)
{
    if (TestDatabase::usesServer())
        GTEST_SKIP() << "the check of local files";
    // <data>/DB holds good files; the folder given beside it holds a main file of random bytes.
    TestDatabase db(TestDatabase::Connect::No);
    ASSERT_TRUE(db.isValid()) << qPrintable(db.errorString());
    const QString given = QDir(db.dataFolder()).filePath(QStringLiteral("given"));
    QDir().mkpath(given);
    // The good reference file is copied in as the second file, so the given folder fails only
    // through its main file.
    QFile::copy(db.referenceFile(), QDir(given).filePath(QStringLiteral("Telva_Data.FDB")));
    // 65536 copies of one byte: a file of plausible size that is not a database.
    writeWholeFile(QDir(given).filePath(QStringLiteral("Telva.FDB")), QByteArray(65536, '\x13'));

    const ToolRun broken = runMkdb({given, QStringLiteral("--check")});
    EXPECT_EQ(broken.exitCode, 1) << broken.output.toStdString();
    // The failure must name the broken file by its full path inside the given folder.
    EXPECT_TRUE(broken.output.contains(QDir(given).filePath(QStringLiteral("Telva.FDB"))))
        << broken.output.toStdString();

    // The real database folder beside it passes, so the failure above comes from the folder named
    // on the command line.
    const ToolRun good = runMkdb({db.dbFolder(), QStringLiteral("--check")});
    EXPECT_EQ(good.exitCode, 0) << good.output.toStdString();
}

} // namespace
