/*
 * Puts a restored database file in place of the live one so that a stop at any step can be
 * completed or undone later. swapFiles records the three file names and the device:inode
 * identities of the live and restored files in a JSON journal. It then moves the files, syncing
 * the folder after each step, and removes the journal last. finishInterruptedSwap compares the
 * identities now under those names with the recorded ones and completes or reverses the swap
 * before removing the journal. restoreFilesIn lists files named like the journal and the restore
 * files.
 */
#include "data/RestoreJournal.h"

#include "data/DatabaseCreator.h"
#include "platform/FileReading.h"
#include "platform/FileWriting.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

namespace RestoreJournal {

namespace {

// Written into every journal; readJournal refuses a journal whose kind differs.
const QString Kind = QStringLiteral("telva-restore-journal");

QString native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

QByteArray encoded(const QString& path)
{
    return QFile::encodeName(path);
}

// A file's identity, "device:inode"; empty when there is no such file.
QString identity(const QString& path)
{
    // lstat, so a symbolic link gives its own identity, not its target's. A rename keeps the
    // device and inode, so a file is recognised under any name it has taken since.
    struct stat info { };
    if (::lstat(encoded(path).constData(), &info) != 0)
        return {};
    return QStringLiteral("%1:%2").arg(quint64(info.st_dev)).arg(quint64(info.st_ino));
}

void syncFolder(const QString& folder)
{
    // fsync on the folder itself writes out the names just linked, renamed or removed in it; a
    // folder that cannot be opened is passed over without error.
    const int fd = ::open(encoded(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// rename that never replaces a file; false with errno set.
bool renameNoReplace(const QString& from, const QString& to)
{
    return ::renameat2(AT_FDCWD, encoded(from).constData(), AT_FDCWD, encoded(to).constData(), RENAME_NOREPLACE) == 0;
}

// Names are kept without a folder, so recovery rebuilds every path inside the folder the journal
// was found in.
struct Journal {
    QString folder;
    QString live, restored, kept; // file names in folder
    QString oldId, newId;         // identities of the live and the restored file before the swap
};

QString journalPath(const QString& folder)
{
    return QDir(folder).filePath(FileName);
}

bool writeJournal(const Journal& journal, QString* error)
{
    const QJsonObject object{
        {QStringLiteral("kind"), Kind},
        {QStringLiteral("live"), journal.live},
        {QStringLiteral("restored"), journal.restored},
        {QStringLiteral("kept"), journal.kept},
        {QStringLiteral("old_file"), journal.oldId},
        {QStringLiteral("new_file"), journal.newId},
    };
    return writeFileChecked(journalPath(journal.folder), QJsonDocument(object).toJson(), error);
}

std::optional<Journal> readJournal(const QString& folder, QString* problem)
{
    const SmallFileRead file = readSmallFile(journalPath(folder), 64 * 1024, LinkRule::Refuse);
    if (!file.ok) {
        *problem = file.reason;
        return std::nullopt;
    }
    // Bytes that are not a JSON object give an empty object, whose empty fields then fail the
    // checks below.
    const QJsonObject object = QJsonDocument::fromJson(file.bytes).object();
    Journal journal{folder,
                    object.value(QStringLiteral("live")).toString(),
                    object.value(QStringLiteral("restored")).toString(),
                    object.value(QStringLiteral("kept")).toString(),
                    object.value(QStringLiteral("old_file")).toString(),
                    object.value(QStringLiteral("new_file")).toString()};
    // Only plain names in this folder: a journal can never move a file elsewhere.
    const auto plainName = [](const QString& name) {
        return !name.isEmpty() && !name.contains(u'/') && name != QStringLiteral(".") && name != QStringLiteral("..");
    };
    // Empty identities are refused as well: identity() returns empty for a missing file, so an
    // empty recorded one would match any absent name.
    if (object.value(QStringLiteral("kind")).toString() != Kind || !plainName(journal.live)
        || !plainName(journal.restored) || !plainName(journal.kept) || journal.oldId.isEmpty()
        || journal.newId.isEmpty()) {
        *problem = QStringLiteral("журнал повреждён");
        return std::nullopt;
    }
    return journal;
}

} // namespace

// Returns empty text on success, otherwise the Russian reason. afterStep gets 1 once the journal
// is written, 2 once the first change to the files is synced, and 3 once the swap is complete,
// before the journal goes.
QString swapFiles(const SwapFiles& files, const StepHook& afterStep)
{
    const QFileInfo liveInfo(files.liveFile);
    const QString folder = liveInfo.absolutePath();
    Journal journal{folder,
                    liveInfo.fileName(),
                    QFileInfo(files.restoredFile).fileName(),
                    QFileInfo(files.keptFile).fileName(),
                    identity(files.liveFile),
                    identity(files.restoredFile)};
    const QString live = QDir(folder).filePath(journal.live);
    const QString restored = QDir(folder).filePath(journal.restored);
    const QString kept = QDir(folder).filePath(journal.kept);
    if (journal.oldId.isEmpty())
        return QStringLiteral("файл %1 не найден.").arg(native(live));
    if (journal.newId.isEmpty())
        return QStringLiteral("восстановленный файл не найден.");
    // A dangling link under the kept name also counts as taken, which QFileInfo::exists alone
    // would not report.
    if (QFileInfo::exists(kept) || QFileInfo(kept).isSymLink())
        return QStringLiteral("файл %1 уже существует.").arg(native(kept));
    if (QFileInfo::exists(journalPath(folder)))
        return QStringLiteral("в папке %1 остался журнал незавершённого восстановления %2; перезапустите программу.")
            .arg(native(folder), FileName);

    QString error;
    if (!writeJournal(journal, &error))
        return error;
    if (afterStep)
        afterStep(1);

    // Used only while the live name still holds the old data, so dropping the journal leaves the
    // folder as before the swap.
    const auto giveUp = [&](const QString& reason) {
        QFile::remove(journalPath(folder));
        syncFolder(folder);
        return reason;
    };
    // With hard links the old data has a name at every moment. For example, live is inode 10 and
    // restored is 20; after link, kept is also 10; after the rename, live is 20 and kept alone
    // holds 10.
    if (::link(encoded(live).constData(), encoded(kept).constData()) == 0) {
        syncFolder(folder);
        if (afterStep)
            afterStep(2);
        if (::rename(encoded(restored).constData(), encoded(live).constData()) != 0) {
            const int failure = errno;
            ::unlink(encoded(kept).constData());
            return giveUp(QStringLiteral("восстановленный файл не удалось поставить на место %1: %2.")
                              .arg(native(live), systemErrorText(failure)));
        }
    } else if (errno == EEXIST) {
        // The kept name was taken after the check above; nothing has changed yet, so only the
        // journal is dropped.
        return giveUp(QStringLiteral("файл %1 уже существует.").arg(native(kept)));
    } else {
        // No hard links here: the two names are exchanged in one step instead.
        const int linkFailure = errno;
        // RENAME_EXCHANGE swaps both names in one step: live then holds the restored data and the
        // restoring name holds the old data, which is then moved to the kept name without
        // replacing anything.
        if (::renameat2(AT_FDCWD, encoded(restored).constData(), AT_FDCWD, encoded(live).constData(), RENAME_EXCHANGE)
            != 0)
            return giveUp(QStringLiteral("файлы не удалось поменять местами (%1; %2).")
                              .arg(systemErrorText(linkFailure), systemErrorText(errno)));
        syncFolder(folder);
        if (afterStep)
            afterStep(2);
        if (!renameNoReplace(restored, kept)) {
            // The restored data is in place already; the old file waits under the restoring name,
            // which the next start's look at the journal puts right.
            return QStringLiteral("прежний файл остался под именем %1 (%2).")
                .arg(native(restored), systemErrorText(errno));
        }
    }
    syncFolder(folder);
    if (afterStep)
        afterStep(3);
    // The journal goes only after the last folder sync, so a stop before this point still finds it
    // with every move recorded.
    QFile::remove(journalPath(folder));
    syncFolder(folder);
    return {};
}

// Without a journal (or a link in its place), returns the default Recovery. Otherwise the identity
// now under the live name decides: the restored one means the swap is completed, the old one means
// it is undone, with the restoring or kept name standing in when live is missing.
Recovery finishInterruptedSwap(const QString& dbFolder)
{
    Recovery recovery;
    const QString folder = QDir(dbFolder).absolutePath();
    if (!QFileInfo::exists(journalPath(folder)) && !QFileInfo(journalPath(folder)).isSymLink())
        return recovery;
    recovery.found = true;
    QString problem;
    const std::optional<Journal> journal = readJournal(folder, &problem);
    if (!journal) {
        recovery.ok = false;
        recovery.message = QStringLiteral("Восстановление базы данных из копии было прервано, и его журнал %1 не "
                                          "удалось прочитать (%2). Файлы в папке %3 оставлены как есть: проверьте, "
                                          "какой из них должен называться %4.")
                               .arg(native(journalPath(folder)), problem, native(folder),
                                    DatabaseCreator::MainFileName);
        return recovery;
    }
    const QDir dir(folder);
    const QString live = dir.filePath(journal->live);
    const QString restored = dir.filePath(journal->restored);
    const QString kept = dir.filePath(journal->kept);
    const QString liveId = identity(live);
    const QString restoredId = identity(restored);
    const QString keptId = identity(kept);
    const QString head = QStringLiteral("Восстановление базы данных из копии было прервано (программа была закрыта "
                                        "во время замены файла).\n\n");
    bool done = false;    // the restored data is in place
    bool settled = false; // the folder is as the message says
    // Live is missing while the restoring name still holds the new data: renaming it completes the
    // move.
    if (liveId == journal->newId || (liveId.isEmpty() && restoredId == journal->newId)) {
        if (liveId.isEmpty())
            ::rename(encoded(restored).constData(), encoded(live).constData());
        if (identity(live) == journal->newId) {
            done = true;
            // The old file under its kept name; after an exchange it may still wait under the restoring one.
            if (keptId != journal->oldId && identity(restored) == journal->oldId)
                renameNoReplace(restored, kept);
            // Settled only when the old data is found under the kept name, so the journal never
            // goes while the old file's place is unknown.
            settled = identity(kept) == journal->oldId;
        }
    } else if (liveId == journal->oldId || (liveId.isEmpty() && keptId == journal->oldId)) {
        if (liveId.isEmpty())
            ::rename(encoded(kept).constData(), encoded(live).constData());
        if (identity(live) == journal->oldId) {
            // The kept name is a second name of the live file, made just before the stop.
            if (identity(kept) == journal->oldId)
                ::unlink(encoded(kept).constData());
            // The restored file is a copy of the backup, which still holds it.
            if (identity(restored) == journal->newId)
                ::unlink(encoded(restored).constData());
            // Settled once the kept name no longer holds the old file; a different file under that
            // name is left alone.
            settled = !QFileInfo::exists(kept) || identity(kept) != journal->oldId;
        }
    }
    syncFolder(folder);
    // Any other combination, such as a live file of a third identity, leaves settled false. The
    // journal then stays for a later call, and the message names where each file should be.
    if (!settled) {
        recovery.ok = false;
        recovery.message = head
            + QStringLiteral("Файлы в папке %1 не удалось привести в порядок: прежняя база данных должна быть в "
                             "файле %2 или %3, восстановленная — в %4 или %2. Журнал %5 оставлен.")
                  .arg(native(folder), journal->live, journal->kept, journal->restored, FileName);
        return recovery;
    }
    QFile::remove(journalPath(folder));
    syncFolder(folder);
    recovery.message = head
        + (done ? QStringLiteral("Замена завершена: в файле %1 данные из резервной копии, прежний файл базы данных "
                                 "сохранён как %2.")
                      .arg(native(live), native(kept))
                : QStringLiteral("Замена отменена: в файле %1 прежние данные, как до восстановления.")
                      .arg(native(live)));
    return recovery;
}

QStringList restoreFilesIn(const QString& dbFolder)
{
    // Only whole names match, after the Telva_* filter: the journal name, a restoring file with
    // six letters or digits, or any before_restore name, the last two ending in .FDB. QDir::System
    // adds special files to the name-sorted listing.
    static const QRegularExpression names(QStringLiteral(
        R"(^(Telva_restore\.journal|Telva_restoring_[A-Za-z0-9]{6}\.FDB|Telva_before_restore_.*\.FDB)$)"));
    QStringList found;
    const QStringList entries = QDir(dbFolder).entryList({QStringLiteral("Telva_*")}, QDir::Files | QDir::System,
                                                         QDir::Name);
    for (const QString& name : entries)
        if (names.match(name).hasMatch())
            found.append(name);
    return found;
}

} // namespace RestoreJournal
