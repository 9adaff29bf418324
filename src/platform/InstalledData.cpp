/*
 * Resolves the shipped-data folder relative to a program folder, defaulting to the running
 * executable's folder; "/opt/x/bin" gives "/opt/x/share/telva".
 */
#include "platform/InstalledData.h"

#include <QCoreApplication>
#include <QDir>

QString installedDataFolder(const QString& programFolder)
{
    const QString folder = programFolder.isEmpty() ? QCoreApplication::applicationDirPath() : programFolder;
    return QDir::cleanPath(QDir(folder).absoluteFilePath(QStringLiteral("../share/telva")));
}
