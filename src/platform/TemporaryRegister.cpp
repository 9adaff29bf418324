/*
 * Keeps one entry file for each temporary in the user's data folder. The entry is named by the
 * SHA-1 hex digest of the temporary's absolute path and holds that path. note and forget write and
 * delete the entry for the same path. removeStale reads old entries back, removes the temporaries
 * they name when those were left behind, and then drops the entries.
 */
#include "platform/TemporaryRegister.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

#include <unistd.h>

namespace TemporaryRegister {

namespace {

QString entryFor(const QString& temporary)
{
    // Hashing the absolute path gives each temporary one fixed 40-character entry name. note and
    // forget for one path therefore meet at the same entry, and a second note overwrites it.
    const QByteArray digest = QCryptographicHash::hash(QFile::encodeName(QFileInfo(temporary).absoluteFilePath()),
                                                       QCryptographicHash::Sha1);
    return QDir(folder()).filePath(QString::fromLatin1(digest.toHex()));
}

} // namespace

QString folder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/telva/writing");
}

void note(const QString& temporary)
{
    if (!QDir().mkpath(folder()))
        return;
    QFile entry(entryFor(temporary));
    if (entry.open(QIODevice::WriteOnly | QIODevice::Truncate))
        entry.write(QFile::encodeName(QFileInfo(temporary).absoluteFilePath()));
}

void forget(const QString& temporary)
{
    QFile::remove(entryFor(temporary));
}

QStringList removeStale(const QDateTime& now, qint64 staleAfterSeconds)
{
    // ".<name>.XXXXXX", as the checked file writer makes them.
    static const QRegularExpression temporaryName(QStringLiteral(R"(^\..+\.[A-Za-z0-9]{6}$)"));
    QStringList removed;
    const QDir dir(folder());
    const QFileInfoList entries = dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QFileInfo& entryInfo : entries) {
        // An entry written recently is left untouched, since its job may still be running.
        if (entryInfo.lastModified().secsTo(now) < staleAfterSeconds)
            continue;
        QFile entry(entryInfo.absoluteFilePath());
        if (!entry.open(QIODevice::ReadOnly))
            continue;
        // Only the first 4096 bytes of the entry are taken as the path.
        const QString temporary = QFile::decodeName(entry.read(4096));
        entry.close();
        const QFileInfo file(temporary);
        // isSymLink is tested as well, because exists follows links and is false for a dangling
        // one.
        if (file.exists() || file.isSymLink()) {
            if (file.lastModified().secsTo(now) < staleAfterSeconds)
                continue; // still being written, by a long job
            // Only this account's regular, non-link file whose name matches the writer's pattern
            // is removed. Anything else stays, but its entry is still dropped.
            if (!file.isSymLink() && file.isFile() && file.ownerId() == ::geteuid()
                && temporaryName.match(file.fileName()).hasMatch() && QFile::remove(temporary))
                removed.append(temporary);
        }
        // This is reached unless the entry was fresh, unreadable or named a recently touched
        // temporary, so entries for vanished temporaries go here too.
        QFile::remove(entryInfo.absoluteFilePath());
    }
    return removed;
}

} // namespace TemporaryRegister
