// At start the program removes what a run ended by a kill left behind: its chart folders in the
// temporary folder, cut-off backups and restores beside the database and the temporaries of
// exports it noted, once they are stale; nothing else.
#include "app/StaleLeftovers.h"
#include "data/RestoreJournal.h"
#include "platform/FileWriting.h"
#include "platform/TemporaryRegister.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/time.h>

namespace {

void setAge(const QString& path, const QDateTime& now, qint64 seconds)
{
    const timeval when{static_cast<time_t>(now.toSecsSinceEpoch() - seconds), 0};
    const timeval times[2] = {when, when};
    ASSERT_EQ(::utimes(QFile::encodeName(path).constData(), times), 0) << qPrintable(path);
}

} // namespace

TEST(StaleLeftovers, OnlyThisProgramsStaleChartFoldersAndPartialBackupsGo)
{
    QTemporaryDir temp, db;
    const QDateTime now = QDateTime::currentDateTime();
    const qint64 old = StaleAfterSeconds + 60, fresh = 60;
    struct Case {
        const char* name;
        bool inDb;
        bool folder;
        qint64 age;
        bool removed;
    };
    // clang-format off
    const Case cases[] = {
        {"telva-results-a1B2c3",                          false, true,  old,   true},
        {"telva-results-Zz9yX8",                          false, true,  fresh, false}, // a window may be using it
        {"telva-results-short",                           false, true,  old,   false}, // not a name the program makes
        {"other-program-a1B2c3",                          false, true,  old,   false},
        {".Telva_v1_2026-12-15_093000.fbk.Ab12Cd",        true,  false, old,   true},
        {".Telva_v2_2026-12-15_093000_2.fbk.xY34zW",      true,  false, old,   true},
        {".Telva_v1_2026-12-15_093000.fbk.Ab12Cd.keep",   true,  false, old,   false},
        {".Telva_v1_2026-12-15_101500.fbk.Qw12Er",        true,  false, fresh, false}, // may still be written
        {"Telva_v1_2026-12-15_093000.fbk",                true,  false, old,   false}, // a finished backup
        {"Telva.FDB",                                     true,  false, old,   false},
        {"Telva_restoring_a1B2c3.FDB",                    true,  false, old,   true},  // a restore that never swapped
        {"Telva_restoring_d4E5f6.FDB",                    true,  false, fresh, false}, // a restore may be running
        {".Telva_restoring_a1B2c3.FDB.restoring-Ab12Cd",  true,  false, old,   true},  // the engine's half-restored file
        {".Telva.FDB.restoring-Ab12Cd",                   true,  false, old,   true},
        {"Telva_before_restore_2026-12-15.FDB",           true,  false, old,   false}, // the data a restore replaced
        {"Telva_restoring_a1B2c3.FDB.keep",               true,  false, old,   false},
    };
    // clang-format on
    for (const Case& c : cases) {
        const QString path = QDir(c.inDb ? db.path() : temp.path()).filePath(QString::fromLatin1(c.name));
        if (c.folder) {
            ASSERT_TRUE(QDir().mkpath(path));
            QFile picture(path + QStringLiteral("/TmpTelvaRHand.bmp"));
            ASSERT_TRUE(picture.open(QIODevice::WriteOnly));
        } else {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("partial");
        }
        setAge(path, now, c.age);
    }

    const QStringList removed = removeStaleLeftovers(temp.path(), db.path(), now);
    for (const Case& c : cases) {
        const QString path = QDir(c.inDb ? db.path() : temp.path()).filePath(QString::fromLatin1(c.name));
        EXPECT_EQ(!QFileInfo::exists(path), c.removed) << c.name;
        EXPECT_EQ(removed.contains(path), c.removed) << c.name;
    }
}

TEST(StaleLeftovers, ARestoredCopyStaysWhileARestoreJournalIsThere)
{
    QTemporaryDir db;
    const QDateTime now = QDateTime::currentDateTime();
    // After an exchange cut off, the restoring name holds the replaced data until the journal is read.
    const QString copy = QDir(db.path()).filePath(QStringLiteral("Telva_restoring_a1B2c3.FDB"));
    const QString journal = QDir(db.path()).filePath(RestoreJournal::FileName);
    for (const QString& path : {copy, journal}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("data");
        file.close();
        setAge(path, now, 2 * 60 * 60);
    }
    EXPECT_TRUE(removeStaleLeftovers(QString(), db.path(), now).isEmpty());
    EXPECT_TRUE(QFileInfo::exists(copy));
}

// A partial export or backup is written as ".<name>.XXXXXX" in the folder the user chose; a kill
// leaves it there, and only the program's own note of it leads back to it.
TEST(StaleLeftovers, NotedTemporariesOfAKilledExportGoWhereverTheyLie)
{
    QStandardPaths::setTestModeEnabled(true);
    QDir(TemporaryRegister::folder()).removeRecursively();
    QTemporaryDir documents;
    const QDateTime now = QDateTime::currentDateTime();
    const qint64 twoHours = 2 * 60 * 60;
    const auto makeFile = [&](const QString& name, qint64 age, bool noted) {
        const QString path = QDir(documents.path()).filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("partial");
        file.close();
        if (noted)
            TemporaryRegister::note(path);
        setAge(path, now, age);
        return path;
    };
    const QString killedExport = makeFile(QStringLiteral(".killed.xlsx.Ab12Cd"), twoHours, true);
    const QString killedBackup = makeFile(QStringLiteral(".Telva_k.fbk.Qw34Er"), twoHours, true);
    const QString running = makeFile(QStringLiteral(".running.pdf.Zx56Cv"), 60, true);
    const QString notNoted = makeFile(QStringLiteral(".someone.xlsx.Ab12Cd"), twoHours, false);
    for (const QFileInfo& entry : QDir(TemporaryRegister::folder()).entryInfoList(QDir::Files))
        setAge(entry.absoluteFilePath(), now, twoHours);

    const QStringList removed = removeStaleLeftovers(QString(), QString(), now);
    EXPECT_FALSE(QFileInfo::exists(killedExport));
    EXPECT_FALSE(QFileInfo::exists(killedBackup));
    EXPECT_TRUE(QFileInfo::exists(running)) << "a file still being written stays";
    EXPECT_TRUE(QFileInfo::exists(notNoted)) << "a file the program did not note is not its own";
    EXPECT_EQ(removed.size(), 2) << qPrintable(removed.join(u' '));

    // A finished write leaves no note behind; the running one's note stays for the next start.
    QString error;
    ASSERT_TRUE(writeFileChecked(QDir(documents.path()).filePath(QStringLiteral("done.csv")), "a;b\n", &error))
        << qPrintable(error);
    EXPECT_EQ(QDir(TemporaryRegister::folder()).entryList(QDir::Files).size(), 1);
    QDir(TemporaryRegister::folder()).removeRecursively();
}
