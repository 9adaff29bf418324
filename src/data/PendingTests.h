#pragma once

#include "data/Records.h"

#include <QByteArray>
#include <QList>
#include <QString>

// Finished test runs the database could not take (the connection was lost for good). Each waits
// in a file of its own in the data folder until it is stored; the file is removed only after
// the test was committed. The file holds the whole test record (tester key, date, both reaction
// strings, the note and every count of the run) and, for the list shown to the user, the
// tester's name. Files are private to the user (0600).
namespace PendingTests {

struct Entry {
    QString file;       // where it waits
    TTestData test;     // Test_ID is NoKey
    QString testerName; // as the list showed it when the run ended
};

// A file that could not be read as a waiting test; it stays where it is.
struct Unreadable {
    QString file;
    QString reason;
};

struct Folder {
    QList<Entry> entries; // oldest test first
    QList<Unreadable> unreadable;
};

// "<data folder>/PendingTests" for the database folder "<data folder>/DB".
QString folderFor(const QString& dbFolder);

QByteArray toBytes(const TTestData& test, const QString& testerName);
// False with the reason (Russian) when the bytes are not a waiting test of this program.
bool fromBytes(const QByteArray& bytes, Entry& entry, QString* reason);

// Writes a new file for the test (never replacing another); its path in *file. False with the
// Russian reason, the system's own included, in *error.
bool write(const QString& folder, const TTestData& test, const QString& testerName, QString* file, QString* error);

// A waiting test is a few kilobytes; a file may hold at most this much.
inline constexpr qint64 MaxFileBytes = 1024 * 1024;

// Every waiting test of the folder, and the files that are not such tests: only regular files of
// at most MaxFileBytes are read; a link, a device, a folder or a larger file named like a waiting
// test is named with the reason, as is one whose note is longer than a note may be.
Folder read(const QString& folder);

// "Иванов Иван — 15.12.2026 10:45:12" for the list of waiting tests.
QString describe(const Entry& entry);

} // namespace PendingTests
