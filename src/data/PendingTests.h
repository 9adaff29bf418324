#pragma once

#include "data/Records.h"

#include <QByteArray>
#include <QList>
#include <QString>

// Finished test runs the database could not take (the connection was lost for good). Each waits
// in a file of its own in the data folder until it is stored; the file is removed only after
// the test was committed. The file holds the whole test record (tester key, date, both reaction
// strings, the note and every count of the run) and who it belongs to: the tester's name and the
// logical database's key and name, so that a key handed to someone else since (a restore of an
// older copy) is noticed before the test is stored. Files are private to the user (0600).
namespace PendingTests {

// Whose test it is, as the program knew when the run ended.
struct Owner {
    Owner() = default;
    Owner(const QString& name)
        : testerName(name)
    {
    } // NOLINT: a name alone, as older callers give it
    Owner(const QString& name, int dbId, const QString& dbName)
        : testerName(name)
        , databaseId(dbId)
        , databaseName(dbName)
    {
    }
    QString testerName;
    int databaseId = NoKey; // NoKey in files of earlier versions
    QString databaseName;
};

struct Entry {
    QString file;       // where it waits
    TTestData test;     // Test_ID is NoKey
    QString testerName; // as the list showed it when the run ended
    int databaseId = NoKey;
    QString databaseName;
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

QByteArray toBytes(const TTestData& test, const Owner& owner);
// False with the reason (Russian) when the bytes are not a waiting test of this program.
bool fromBytes(const QByteArray& bytes, Entry& entry, QString* reason);

// Writes a new file for the test (never replacing another); its path in *file. False with the
// Russian reason, the system's own included, in *error.
bool write(const QString& folder, const TTestData& test, const Owner& owner, QString* file, QString* error);

// A waiting test is a few kilobytes; a file may hold at most this much.
inline constexpr qint64 MaxFileBytes = 1024 * 1024;

// Every waiting test of the folder, and the files that are not such tests: only regular files of
// at most MaxFileBytes are read; a link, a device, a folder or a larger file named like a waiting
// test is named with the reason, as is one whose note is longer than a note may be.
Folder read(const QString& folder);

// "Иванов Иван — 15.12.2026 10:45:12" for the list of waiting tests.
QString describe(const Entry& entry);

} // namespace PendingTests
