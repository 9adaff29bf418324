// At start the program removes what a run ended by a kill left behind: its chart folders in the
// temporary folder and cut-off upgrade backups beside the database, once they are stale; nothing
// else.
#include "app/StaleLeftovers.h"

#include <QDir>
#include <QFile>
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
