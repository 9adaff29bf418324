/*
 * Checks that the file systems of given folders have at least MinimumFreeBytes free, and builds
 * the user messages for a shortage. check resolves each folder to its nearest existing ancestor
 * and asks availableBytes, which uses the injected query when one is set and QStorageInfo
 * otherwise. engineFolders supplies the folders to check for one database folder.
 */
#include "data/DataDiskSpace.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>

namespace DataDiskSpace {

namespace {

std::function<qint64(const QString&)>& injectedQuery()
{
    // It is empty until setAvailableBytesQuery stores a function, and it stays shared by all calls
    // afterwards.
    static std::function<qint64(const QString&)> query;
    return query;
}

QString existingFolder(const QString& folder)
{
    QString path = QDir::cleanPath(QDir(folder).absolutePath());
    // The loop climbs parents until it finds a directory: a missing /data/DB/lock becomes
    // /data/DB. At the root the parent equals the path, which ends the loop.
    while (!QFileInfo(path).isDir()) {
        const QString parent = QFileInfo(path).absolutePath();
        if (parent == path)
            break;
        path = parent;
    }
    return path;
}

qint64 availableBytes(const QString& folder)
{
    if (const auto& query = injectedQuery())
        return query(folder);
    const QStorageInfo storage(folder);
    // -1 means unknown; check skips such folders instead of refusing.
    return storage.isValid() ? storage.bytesAvailable() : -1;
}

QString sizeText(qint64 bytes)
{
    // Integer division rounds down: 900000 bytes shows as "878 КБ", and 8388608 shows as "8 МБ".
    if (bytes < 1024 * 1024)
        return QStringLiteral("%1 КБ").arg(bytes / 1024);
    return QStringLiteral("%1 МБ").arg(bytes / (1024 * 1024));
}

} // namespace

std::optional<Shortage> check(const QStringList& folders)
{
    for (const QString& folder : folders) {
        const QString existing = existingFolder(folder);
        const qint64 available = availableBytes(existing);
        // The reported folder is the one asked about, not the ancestor that was measured.
        if (available >= 0 && available < MinimumFreeBytes)
            return Shortage{folder, available};
    }
    return std::nullopt;
}

QString openFailureText(const QString& database, const Shortage& shortage)
{
    return QStringLiteral("Невозможно открыть файл базы данных %1! На диске нет свободного места: для папки %2 "
                          "свободно %3, а для работы с базой данных нужно не меньше %4. Освободите место на "
                          "диске и запустите программу снова.")
        .arg(QDir::toNativeSeparators(database), QDir::toNativeSeparators(shortage.folder),
             sizeText(shortage.available), sizeText(MinimumFreeBytes));
}

QString writeRefusalText(const Shortage& shortage, const QString& what)
{
    return QStringLiteral("%1: на диске нет свободного места: для папки %2 свободно %3, а для работы с базой данных "
                          "нужно не меньше %4. Освободите место на диске и повторите.")
        .arg(what, QDir::toNativeSeparators(shortage.folder), sizeText(shortage.available), sizeText(MinimumFreeBytes));
}

QStringList engineFolders(const QString& dbFolder)
{
    // An empty or unset FIREBIRD_LOCK falls back to "lock" inside dbFolder.
    const QByteArray lock = qgetenv("FIREBIRD_LOCK");
    return {dbFolder, lock.isEmpty() ? QDir(dbFolder).filePath(QStringLiteral("lock")) : QString::fromLocal8Bit(lock)};
}

void setAvailableBytesQuery(std::function<qint64(const QString&)> query)
{
    injectedQuery() = std::move(query);
}

} // namespace DataDiskSpace
