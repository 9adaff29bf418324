#include "app/StaleLeftovers.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <unistd.h>

namespace {

bool isStale(const QFileInfo& info, const QDateTime& now)
{
    return info.ownerId() == ::geteuid() && !info.isSymLink() && info.lastModified().secsTo(now) >= StaleAfterSeconds;
}

} // namespace

QStringList removeStaleLeftovers(const QString& tempFolder, const QString& dbFolder, const QDateTime& now)
{
    QStringList removed;
    if (!tempFolder.isEmpty()) {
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
        const QFileInfoList entries = QDir(dbFolder).entryInfoList({QStringLiteral(".Telva_v*")},
                                                                   QDir::Files | QDir::Hidden | QDir::System);
        for (const QFileInfo& entry : entries) {
            if (!partialBackup.match(entry.fileName()).hasMatch() || !entry.isFile() || !isStale(entry, now))
                continue;
            if (QFile::remove(entry.absoluteFilePath()))
                removed.append(entry.absoluteFilePath());
        }
    }
    return removed;
}
