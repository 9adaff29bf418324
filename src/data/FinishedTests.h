#pragma once

#include "data/PendingTests.h"
#include "data/Records.h"
#include "platform/MessageReporter.h"

#include <QString>

class TMain_DataModule;

// A test run that reached its end cannot simply be repeated (the tester has learnt the task), so
// it is never dropped: it goes into the database, or, when the connection is lost for good, into
// a file that waits for the next start (PendingTests).
namespace FinishedTests {

struct Outcome {
    enum class Kind {
        Stored, // in the database (Test_ID in testId)
        Kept,   // in a waiting file (its path in file)
        Lost,   // neither: the user was shown the values to write down
    };
    Kind kind = Kind::Lost;
    int testId = NoKey;
    QString file;

    // What the user must be told (empty text when the test was simply stored): the reconnect
    // that came between, where the run was kept and why, or the values to write down. The
    // window shows it; store itself shows nothing.
    struct Notice {
        QString text;
        QString caption;
        MessageIcon icon = MessageIcon::None;
    };
    Notice notice;
};

// Stores the run. A lost connection is opened anew and the test stored once more, and once again
// after retryDelayMs; a test that still cannot be stored is written to a file in pendingFolder,
// else in userPendingFolder().
// The outcome's notice says plainly what happened unless the test was simply stored.
// owner (the tester's name and logical database) goes into the file, so that the test can only
// be stored to that person later.
Outcome store(TMain_DataModule& dataModule, const TTestData& test, const PendingTests::Owner& owner,
              const QString& pendingFolder, int retryDelayMs = 2000);

// At start: when tests wait in pendingFolder, shows their list and offers to store them. Each is
// stored exactly once (a test found stored already is not stored again) and its file removed only
// after the commit; files that cannot be read or stored stay. A test is stored only to the person
// its file names: when the tester key now belongs to someone else (or to nobody), the user is told
// whose test it is and may store it to the one tester of that name, or set it aside. Returns how
// many were stored.
int offerPending(TMain_DataModule& dataModule, const QString& pendingFolder);

// The waiting folder of the databases the program opened (see DataStartup).
QString openedPendingFolder();

// The user's own waiting folder (~/.local/share/Sevrin/telva/PendingTests): where a run goes when
// the data folder cannot take its file either (a full disk).
QString userPendingFolder();

} // namespace FinishedTests
