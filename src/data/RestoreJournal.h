#pragma once

#include <QString>
#include <QStringList>
#include <functional>

// The swap of a restore, done so that the database folder always holds Telva.FDB:
//
//   1. a journal (Telva_restore.journal) names the live file, the restored file, the name the live
//      file is kept under and the identities (device, inode) of the two files;
//   2. the live file gets its second name, the kept one: link(2), which never replaces a file;
//   3. the restored file takes the place of Telva.FDB in one rename(2), replacing the old name;
//   4. the journal goes.
//
// Where the file system has no hard links, steps 2 and 3 are one exchange of the two names
// (renameat2 RENAME_EXCHANGE) and a rename of the old file to the kept name that never replaces a
// file. Whatever step a kill stops at, the next start reads the journal and completes the swap
// (when the restored file is in place already) or rolls it back, and says which.
namespace RestoreJournal {

inline const QString FileName = QStringLiteral("Telva_restore.journal");

struct SwapFiles {
    QString liveFile;     // <dbFolder>/Telva.FDB
    QString restoredFile; // the checked restored file beside it
    QString keptFile;     // the name the live file is kept under; must not exist
};

// Called after each numbered step of swapFiles (1 to 3); lets a test stop the swap there, as a
// kill would.
using StepHook = std::function<void(int step)>;

// The swap. Empty on success, else why it was not done (Russian), with the live file as it was.
QString swapFiles(const SwapFiles& files, const StepHook& afterStep = {});

struct Recovery {
    bool found = false; // a journal was there
    bool ok = true;     // false: the folder could not be put right; message says what to do
    QString message;    // for the user (found only)
};

// At start, before Telva.FDB is looked for: finishes or rolls back a swap a kill interrupted.
Recovery finishInterruptedSwap(const QString& dbFolder);

// Files of the restore in dbFolder beside which no new, empty main database may be created: the
// journal, restored files waiting for a swap and files kept by earlier restores.
QStringList restoreFilesIn(const QString& dbFolder);

} // namespace RestoreJournal
