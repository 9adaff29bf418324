// The files that keep finished test runs the database could not take: written whole and private,
// read back to the same record, and a file that is not such a test is named and left alone.

#include "data/OnsetMethods.h"
#include "data/PendingTests.h"
#include "support/OrdinaryUser.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

// Builds one finished run; with counts zero the count and timing fields stay as a default
// TTestData has them, so the two calls give a record without the run's counts and one with them.
TTestData run(int counts)
{
    TTestData test;
    test.User_ID = 42;
    // The describe check below expects "01.03.2026 09:05:07" from this moment, so the milliseconds
    // are not part of the description.
    test.DateTest = QDateTime(QDate(2026, 3, 1), QTime(9, 5, 7, 8));
    // The cases in filesThatAreNotWaitingTestsAreNamedAndKept edit the written text by searching
    // for "250/260", so changing this value breaks those cases.
    test.Result_RightHand = QStringLiteral("250/260");
    test.Result_LeftHand = QStringLiteral("270/280");
    // Quotes, guillemets, a semicolon and a newline in the note make the round trip go through the
    // writer's escaping.
    test.Comments = QStringLiteral("после болезни; «кавычки», \"ещё\"\nвторая строка");
    if (counts) {
        test.StimuliShown = 50;
        test.Misses_RightHand = 0;
        // The negative_count case looks for "\"misses_left_hand\": 48" in the written text, so
        // this value and that string must change together.
        test.Misses_LeftHand = 48;
        test.Anticipations_RightHand = 7;
        test.Anticipations_LeftHand = 0;
        test.BeginInterval = 3;
        test.EndInterval = 5;
        test.TimeStimMs = 200;
        test.OnsetMethod = OnsetFromFrames;
        test.KeyTimeMethod = KeyTimeFromEvents;
        test.FrameIntervalUs = 16667;
        test.LateStimuli = 1;
    }
    return test;
}

TEST(PendingTestsTest, roundTripKeepsTheWholeRecordWithAndWithoutCounts)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("PendingTests"));
    QStringList files;
    // Both runs share the tester and the moment, so only the writer's own naming keeps the second
    // file from replacing the first.
    for (int counts : {0, 1}) {
        QString file, error;
        // The PendingTests folder does not exist yet here, so this write must create it; the
        // second pass of the loop writes into the folder the first pass made.
        ASSERT_TRUE(PendingTests::write(folder, run(counts), QStringLiteral("Ёлкина Анна"), &file, &error))
            << qPrintable(error);
        files.append(file);
    }
    // Two runs of the same moment and tester get two files.
    EXPECT_NE(files[0], files[1]);
    const PendingTests::Folder waiting = PendingTests::read(folder);
    EXPECT_TRUE(waiting.unreadable.isEmpty());
    ASSERT_EQ(waiting.entries.size(), 2);
    QList<TTestData> read;
    for (const auto& entry : waiting.entries) {
        EXPECT_EQ(entry.testerName, QStringLiteral("Ёлкина Анна"));
        EXPECT_TRUE(files.contains(entry.file));
        read.append(entry.test);
    }
    // contains compares whole records, so nothing depends on the order in which read lists the
    // entries.
    EXPECT_TRUE(read.contains(run(0)));
    EXPECT_TRUE(read.contains(run(1)));
    EXPECT_EQ(PendingTests::describe(waiting.entries.first()), QStringLiteral("Ёлкина Анна — 01.03.2026 09:05:07"));
    // Group and other read and group write must all be clear on every written file.
    for (const QString& file : files)
        EXPECT_EQ(QFileInfo(file).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup), 0);
}

// A file says whose test it is: the tester's name and the logical database; a file of the earlier
// version (without the database) is still read, with the database unknown.
TEST(PendingTestsTest, theFileNamesTheTesterAndTheLogicalDatabase)
{
    const QByteArray current =
        PendingTests::toBytes(run(1), PendingTests::Owner(QStringLiteral("Иванов Иван"), 7, QStringLiteral("Школа")));
    QByteArray earlier = PendingTests::toBytes(run(1), QStringLiteral("Иванов Иван"));
    // The edits work on the writer's exact text, "key": value with one space; each replacement
    // that finds nothing leaves a database key behind, which the assertion below catches.
    earlier.replace("\"version\": 2", "\"version\": 1");
    earlier.replace("\"database_id\": null,", "");
    earlier.replace("\"database\": \"\",", "");
    ASSERT_FALSE(earlier.contains("database")) << earlier.constData();
    struct Case {
        const char* name;
        QByteArray bytes;
        int databaseId;
        QString databaseName;
    };
    const Case cases[] = {
        {"current", current, 7, QStringLiteral("Школа")},
        {"earlier", earlier, NoKey, QString()},
    };
    // The same checks run on both files: only the database fields differ, NoKey and an empty name
    // for the earlier one.
    for (const Case& c : cases) {
        PendingTests::Entry entry;
        QString reason;
        ASSERT_TRUE(PendingTests::fromBytes(c.bytes, entry, &reason)) << c.name << ": " << qPrintable(reason);
        EXPECT_EQ(entry.test, run(1)) << c.name;
        EXPECT_EQ(entry.testerName, QStringLiteral("Иванов Иван")) << c.name;
        EXPECT_EQ(entry.databaseId, c.databaseId) << c.name;
        EXPECT_EQ(entry.databaseName, c.databaseName) << c.name;
    }
}

// A run whose squares were timed two ways comes back saying so.
TEST(PendingTestsTest, aRunTimedTwoWaysKeepsItsOnsetMethod)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("PendingTests"));
    TTestData mixed = run(1);
    // Only the onset method differs from run(1), so equality after reading shows this value is
    // stored and read back.
    mixed.OnsetMethod = OnsetMixed;
    QString file, error;
    ASSERT_TRUE(PendingTests::write(folder, mixed, QStringLiteral("Иванов"), &file, &error)) << qPrintable(error);
    const PendingTests::Folder waiting = PendingTests::read(folder);
    ASSERT_EQ(waiting.entries.size(), 1);
    EXPECT_EQ(waiting.entries.first().test, mixed);
}

TEST(PendingTestsTest, filesThatAreNotWaitingTestsAreNamedAndKept)
{
    const QByteArray good = PendingTests::toBytes(run(1), QStringLiteral("Иванов"));
    // Each replaced case first checks that the text to replace is there, so a change in the
    // writer's layout fails here instead of leaving a good file that the case expects to be
    // refused.
    auto replaced = [&good](const char* from, const char* to) {
        QByteArray bytes = good;
        EXPECT_TRUE(bytes.contains(from)) << from;
        return bytes.replace(from, to);
    };
    TTestData longNote = run(1);
    // One character over the limit; the expected reason names the limit and the length, grouped
    // with non-breaking spaces.
    longNote.Comments = QString(10001, QChar(u'я'));
    // Returns a preparer that puts a symbolic link at the case's path; the link is refused whether
    // its target is a device or a file that exists.
    const auto makeLink = [](const char* target) {
        return [target](const QString& path) { ASSERT_EQ(::symlink(target, QFile::encodeName(path).constData()), 0); };
    };
    struct Case {
        const char* name;
        QByteArray bytes;
        QString reason;
        std::function<void(const QString& path)> prepare = {}; // instead of writing the bytes
    };
    const Case cases[] = {
        {"cut_off", good.left(good.size() / 2), QStringLiteral("текст повреждён")},
        {"other_json", QByteArray("{\"kind\": \"something else\"}"), QStringLiteral("не файл несохранённого")},
        {"newer_version", replaced("\"version\": 2", "\"version\": 7"), QStringLiteral("другой версией")},
        {"no_tester", replaced("\"user_id\": 42", "\"user_id\": null"), QStringLiteral("нет кода тестируемого")},
        {"bad_date", replaced("2026-03-01T", "2026-13-01T"), QStringLiteral("нет даты")},
        {"bad_reactions", replaced("250/260", "250;260"), QStringLiteral("строки времён реакции")},
        {"unequal_reactions", replaced("250/260", "250/260/270"), QStringLiteral("разное число ответов")},
        {"negative_count", replaced("\"misses_left_hand\": 48", "\"misses_left_hand\": -3"),
         QStringLiteral("misses_left_hand")},
        {"long_note", PendingTests::toBytes(longNote, QStringLiteral("Иванов")),
         QStringLiteral("примечание длиннее 10\u00a0000 знаков (10\u00a0001)")},
        {"oversized", good + QByteArray(1024 * 1024, ' '), QStringLiteral("допускается не больше 1 МБ")},
        {"link_to_zero", {}, QStringLiteral("символьная ссылка"), makeLink("/dev/zero")},
        {"link_to_a_good_one", {}, QStringLiteral("символьная ссылка"), makeLink("cut_off.json")},
        {"device",
         {},
         QStringLiteral("а не файл"),
         [](const QString& path) {
             // Root makes a real device node; an ordinary account gets a pipe, refused alike.
             const QByteArray name = QFile::encodeName(path);
             if (::mknod(name.constData(), S_IFCHR | 0600, makedev(1, 5)) != 0) { // /dev/zero
                 ASSERT_EQ(::mkfifo(name.constData(), 0600), 0);
             }
         }},
        {"folder", {}, QStringLiteral("папка"), [](const QString& path) { QDir().mkpath(path); }},
        {"unreadable", good, QStringLiteral("нет прав на чтение"),
         [&good](const QString& path) {
             QFile file(path);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
             file.write(good);
             file.close();
             ASSERT_TRUE(QFile::setPermissions(path, {}));
         }},
    };
    QTemporaryDir dir;
    // Owner rwx and group and other r-x, so the ordinary account used for the read can enter and
    // list this folder.
    ASSERT_TRUE(QFile::setPermissions(dir.path(), QFileDevice::Permissions(0x7755)));
    for (const Case& c : cases) {
        const QString path = dir.filePath(QString::fromLatin1(c.name) + QStringLiteral(".json"));
        // Prepared cases make their own path and skip the write below; the unreadable case writes
        // its bytes inside its preparer before removing all permissions.
        if (c.prepare) {
            c.prepare(path);
            continue;
        }
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.bytes);
        // Other accounts may read each written file, so its refusal comes from what it holds, not
        // from access.
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
    }
    // A file of other kind beside them is no concern of the program.
    QFile(dir.filePath(QStringLiteral("notes.txt"))).open(QIODevice::WriteOnly);

    PendingTests::Folder waiting;
    {
        ScopedOrdinaryUser user; // root would read a file of mode 000
        waiting = PendingTests::read(dir.path());
    }
    EXPECT_TRUE(waiting.entries.isEmpty());
    // The count equals the cases exactly, so notes.txt is passed over without an entry in either
    // list.
    ASSERT_EQ(waiting.unreadable.size(), std::size(cases));
    for (const Case& c : cases) {
        const QString path = dir.filePath(QString::fromLatin1(c.name) + QStringLiteral(".json"));
        const auto found = std::find_if(waiting.unreadable.begin(), waiting.unreadable.end(),
                                        [&path](const auto& u) { return u.file == path; });
        ASSERT_NE(found, waiting.unreadable.end()) << c.name;
        EXPECT_TRUE(found->reason.contains(c.reason)) << c.name << ": " << qPrintable(found->reason);
        // exists follows a link to its target, so isSymLink keeps this check about the link
        // itself: the refused path is still in place.
        EXPECT_TRUE(QFileInfo(path).exists() || QFileInfo(path).isSymLink()) << c.name;
    }
}

// A note of exactly the limit is a note like any other.
TEST(PendingTestsTest, noteOfTheLimitIsRead)
{
    QTemporaryDir dir;
    TTestData test = run(1);
    // Exactly 10000 characters, one below the length refused in long_note.
    test.Comments = QString(10000, QChar(u'я'));
    QString file, error;
    ASSERT_TRUE(PendingTests::write(dir.path(), test, QStringLiteral("Иванов"), &file, &error)) << qPrintable(error);
    const PendingTests::Folder waiting = PendingTests::read(dir.path());
    EXPECT_TRUE(waiting.unreadable.isEmpty());
    ASSERT_EQ(waiting.entries.size(), 1);
    EXPECT_EQ(waiting.entries.first().test, test);
}

} // namespace
