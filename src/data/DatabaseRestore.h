#pragma once

#include "data/ConnectionSettings.h"
#include "data/DatabaseBackup.h"
#include "data/FbClient.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <functional>

// Restoring the main database (Telva.FDB) from a backup while the program runs:
//
//   1. prepareMainRestore (any thread, the live file stays open and untouched): the backup is
//      restored into a new file beside Telva.FDB, checked to be a main database of this program
//      that it can open, and counted;
//   2. the window closes the program's attachments (DestroyDataModule);
//   3. swapInRestoredMainDatabase (any thread) moves the key generators of the restored file past
//      every key the live file and the waiting tests hold, then keeps Telva.FDB as
//      Telva_before_restore_<date>.FDB and puts the restored file in its place, so that the folder
//      holds Telva.FDB at every moment (see RestoreJournal);
//   4. the window opens the folder again (ConnectDatabaseFolder); should that fail,
//      undoRestoreSwap brings the old file back.
//
// Through a server the files are the server's, on its machine: a restore is left to its
// administrator, as the backup is.

// What a main database holds, as the user counts it.
struct MainDatabaseCounts {
    qint64 databases = 0; // logical databases
    qint64 testers = 0;
    qint64 tests = 0;
};

// Counts the rows of the main database open on attachment. Throws DatabaseError.
MainDatabaseCounts countMainDatabase(fb::Attachment& attachment);
// The same for a file, opened and closed here. Throws DatabaseError.
MainDatabaseCounts countMainDatabaseFile(const QString& path, const fb::ConnectionParams& params);
// "баз данных: 2, тестируемых: 31, тестирований: 57"
QString describeCounts(const MainDatabaseCounts& counts);

// Empty when the file at path is a main database of this program that this version can open (its
// tables, procedures and password row, a structure version not newer than the program's), else
// why not, starting "это не резервная копия основной базы данных программы".
QString checkRestoredMainDatabase(const QString& path, const fb::ConnectionParams& params);

// Restores backupFile into the new file target (never replacing one) with the checks of
// checkRestoredMainDatabase: an error line of the engine, a restore cut short or a file of
// another kind fails it and leaves nothing. Shared by telva-mkdb --restore and the program.
bool restoreMainDatabaseFile(const ServiceConnection& connection, const QString& backupFile, const QString& target,
                             QString* error, const ServiceProgress& progress = {});

struct MainRestorePlan {
    ServiceConnection connection;
    QString dbFolder; // with a trailing separator
    QString liveFile; // <dbFolder>/Telva.FDB
    QString refusal;  // not empty: no restore from this workstation, and why
};

MainRestorePlan planMainRestore(const QString& dbFolder, const ConnectionSettings& settings);
// The plan for the main database ConnectDatabases has opened (a refusal when none is open).
MainRestorePlan planOpenedMainRestore();

struct PreparedRestore {
    bool ok = false;
    QString message;      // not ok: why the backup is refused (the live file is as it was)
    QString restoredFile; // ok: the checked file beside the live one, waiting for the swap
    MainDatabaseCounts counts;
};

// Step 1. progress sees the engine's lines and may stop the restore (nothing is left then).
PreparedRestore prepareMainRestore(const MainRestorePlan& plan, const QString& backupFile,
                                   const ServiceProgress& progress = {});
// Removes the restored file of a restore that goes no further.
void discardPreparedRestore(const PreparedRestore& prepared);

// "Telva_before_restore_<yyyy-MM-dd>.FDB" in dbFolder; when that exists, with the time added
// ("_HHmmss"), then a number: an earlier kept file is never replaced.
QString keptAsideFileName(const QString& dbFolder, const QDateTime& now);

// One logical database as a restore's question names it.
struct LogicalDatabaseCount {
    QString name;
    qint64 testers = 0;
};
// The logical databases of the main database open on attachment, by name. Throws DatabaseError.
QList<LogicalDatabaseCount> countLogicalDatabases(fb::Attachment& attachment);
QList<LogicalDatabaseCount> countLogicalDatabasesFile(const QString& path, const fb::ConnectionParams& params);

// The question asked before the swap: what is replaced, what the copy holds, which logical
// databases go and which come (with their testers), and the file the live one is kept as.
QString restoreQuestion(const QString& liveFile, const MainDatabaseCounts& current,
                        const QList<LogicalDatabaseCount>& currentDatabases, const QString& backupFile,
                        const MainDatabaseCounts& restored, const QList<LogicalDatabaseCount>& restoredDatabases,
                        const QString& keptAside);

// Keys the restored file hands out must never be ones the replaced file or a waiting test can
// still name: each key generator of the restored file is moved past the highest key of its table
// and generator in liveFile and past the tester keys of the waiting tests in pendingFolder.
// Throws DatabaseError.
void raiseKeyGenerators(const QString& restoredFile, const QString& liveFile, const QString& pendingFolder,
                        const fb::ConnectionParams& params);

struct RestoreSwap {
    bool ok = false;
    QString message;   // not ok: why, with the live file as it was
    QString keptAside; // ok: where the file that was live is kept
};

// Step 3, with the program's own attachments closed. Refuses while another workstation has
// the file open. The live file is kept as keptAside (the name the question said, which must not
// exist); afterStep is for tests (see RestoreJournal::swapFiles).
RestoreSwap swapInRestoredMainDatabase(const MainRestorePlan& plan, const PreparedRestore& prepared,
                                       const QString& keptAside, const std::function<void(int)>& afterStep = {});
RestoreSwap swapInRestoredMainDatabase(const MainRestorePlan& plan, const PreparedRestore& prepared,
                                       const QDateTime& now = QDateTime::currentDateTime());
// Puts the kept file back in place of the restored one (which goes: the backup still holds it).
// False and the reason in *error when it could not.
bool undoRestoreSwap(const MainRestorePlan& plan, const RestoreSwap& swap, QString* error);

// What the user is told after the reopened program shows the restored data.
QString restoredText(const QString& backupFile, const MainDatabaseCounts& counts, const QString& keptAside);
