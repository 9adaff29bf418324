/*
 * Builds the version text, finds the help document on disk, and reads the web site address from
 * the settings store.
 */
#include "program/ProgramInfo.h"

#include "platform/SettingsStore.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#ifndef TELVA_VERSION
#define TELVA_VERSION "0.0.0.0"
#endif

QString fourPartVersion(const QString& version)
{
    QStringList parts = version.split(QLatin1Char('.'), Qt::SkipEmptyParts);
    QStringList numbers;
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        const uint number = i < parts.size() ? parts.at(i).toUInt(&ok) : 0;
        numbers.append(QString::number(ok ? number : 0));
    }
    return numbers.join(QLatin1Char('.'));
}

QString programVersion()
{
    return fourPartVersion(QStringLiteral(TELVA_VERSION));
}

QString helpFileBesideProgram(const QString& appFolder)
{
    return QDir(appFolder).filePath(QStringLiteral("help/telva.html"));
}

QString findHelpFile(const QString& appFolder)
{
    const QDir folder(appFolder);
    QStringList candidates;
#ifdef Q_OS_WIN
    candidates << folder.filePath(QStringLiteral("Telva.chm"));
#endif
    // Candidates are tried in this order, and the first existing file wins; cleanPath removes the
    // "..".
    candidates << helpFileBesideProgram(appFolder) << folder.filePath(QStringLiteral("../share/telva/help/telva.html"));
    for (const QString& candidate : candidates) {
        if (QFileInfo(candidate).isFile())
            return QDir::cleanPath(candidate);
    }
    return QString();
}

QString makerWebSiteAddress(const QString& programName)
{
    const SettingsStore store(programName);
    // A missing value gives an empty string.
    return store.readString(WebSiteValueName).value_or(QString()).trimmed();
}
