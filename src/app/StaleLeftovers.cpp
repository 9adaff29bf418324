/*
 * Finds and deletes files and folders that an interrupted run left in the temporary folder and
 * beside the database. Each name must match an exact pattern and then pass isStale. The function
 * also adds whatever TemporaryRegister::removeStale reports. Only paths that were actually deleted
 * are returned; a removal that fails is left out of the list.
 */
#include "app/StaleLeftovers.h"

#include "data/RestoreJournal.h"
#include "platform/TemporaryRegister.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <unistd.h>

namespace {

bool isStale(const QFileInfo& info, const QDateTime& now)
{
    // Stale means owned by this process's effective user, not a symbolic link, and last modified
    // at least StaleAfterSeconds (3600) before now: a file touched 59 minutes earlier (3540 s) is
    // kept.
    return info.ownerId() == ::geteuid() && !info.isSymLink() && info.lastModified().secsTo(now) >= StaleAfterSeconds;
}

} // namespace

QStringList removeStaleLeftovers(const QString& tempFolder, const QString& dbFolder, const QDateTime& now)
{
    QStringList removed;
    if (!tempFolder.isEmpty()) {
        // The wildcard given to entryInfoList is loose; this pattern then demands exactly six
        // letters or digits after the prefix.
        static const QRegularExpression chartFolder(QStringLiteral(R"(^telva-results-[A-Za-z0-9]{6}$)"));
        const QFileInfoList entries =
            QDir(tempFolder).entryInfoList({QStringLiteral("telva-results-*")}, QDir::Dirs | QDir::NoDotAndDotDot);
        for (const QFileInfo& entry : entries) {
            if (!chartFolder.match(entry.fileName()).hasMatch() || !isStale(entry, now))
                continue;
            if (QDir(entry.absoluteFilePath()).removeRecursively())
                removed.append(entry.absoluteFilePath());
        }
    }
    if (!dbFolder.isEmpty()) {
        static const QRegularExpression partialBackup(
            QStringLiteral(R"(^\.Telva_v\d+_\d{4}-\d{2}-\d{2}_\d{6}(_\d+)?\.fbk\.[A-Za-z0-9]{6}$)"));
        static const QRegularExpression restoredCopy(QStringLiteral(R"(^Telva_restoring_[A-Za-z0-9]{6}\.FDB$)"));
        static const QRegularExpression halfRestored(
            QStringLiteral(R"(^\.Telva[A-Za-z0-9_]*\.FDB\.restoring-[A-Za-z0-9]{6}$)"));
        // While a journal is there, a restoring name may hold the replaced data.
        const bool journal = QFileInfo::exists(QDir(dbFolder).filePath(RestoreJournal::FileName));
        const QFileInfoList entries = QDir(dbFolder).entryInfoList(
            {QStringLiteral(".Telva*"), QStringLiteral("Telva_restoring_*")},
            QDir::Files | QDir::Hidden | QDir::System);
        for (const QFileInfo& entry : entries) {
            const QString name = entry.fileName();
            // Restored copies count only while there is no journal; partial backups and
            // half-restored files count either way.
            const bool ours = partialBackup.match(name).hasMatch() || halfRestored.match(name).hasMatch()
                || (!journal && restoredCopy.match(name).hasMatch());
            if (!ours || !entry.isFile() || !isStale(entry, now))
                continue;
            if (QFile::remove(entry.absoluteFilePath()))
                removed.append(entry.absoluteFilePath());
        }
    }
    removed += TemporaryRegister::removeStale(now, StaleAfterSeconds);
    return removed;
}
