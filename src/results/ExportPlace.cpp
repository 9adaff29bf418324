/*
 * Stores and reads back the last export folder and dialog filter in the program's settings, and
 * derives the save dialog's start folder and proposed file path. Each read or write opens its own
 * SettingsStore on its group, and writes are synced at once. The filter is checked against
 * exportFilterTexts() both when read and when written, falling back to the first filter on read.
 */
#include "results/ExportPlace.h"

#include "platform/SettingsStore.h"
#include "results/ConclusionFileName.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

const QString ChoiceKey = QStringLiteral("ExportConclusion");
const QString FolderValue = QStringLiteral("Folder");
const QString FilterValue = QStringLiteral("Filter");
const QString ResearchKey = QStringLiteral("ResearchExport");

bool isFolder(const QString& path)
{
    return !path.isEmpty() && QFileInfo(path).isDir();
}

} // namespace

TExportChoice lastExportChoice(const QString& programName)
{
    SettingsStore settings(programName);
    settings.beginGroup(ChoiceKey);
    TExportChoice choice;
    choice.Folder = settings.readString(FolderValue).value_or(QString());
    choice.Filter = settings.readString(FilterValue).value_or(QString());
    // An empty or no longer listed filter falls back to the first filter text.
    if (!exportFilterTexts().contains(choice.Filter))
        choice.Filter = exportFilterTexts().value(0);
    return choice;
}

void rememberExportChoice(const QString& programName, const QString& savedFile, const QString& filter)
{
    SettingsStore settings(programName);
    settings.beginGroup(ChoiceKey);
    // Only the saved file's folder is kept, not its name.
    settings.writeString(FolderValue, QFileInfo(savedFile).absolutePath());
    if (exportFilterTexts().contains(filter))
        settings.writeString(FilterValue, filter);
    settings.sync();
}

QString lastResearchFolder(const QString& programName)
{
    SettingsStore settings(programName);
    settings.beginGroup(ResearchKey);
    return settings.readString(FolderValue).value_or(QString());
}

void rememberResearchFolder(const QString& programName, const QString& savedFile)
{
    SettingsStore settings(programName);
    settings.beginGroup(ResearchKey);
    settings.writeString(FolderValue, QFileInfo(savedFile).absolutePath());
    settings.sync();
}

QString exportStartFolder(const QString& lastFolder, const QString& documentsFolder, const QString& homeFolder)
{
    // Each candidate must be an existing directory, and an empty path fails at once; the home
    // folder is returned without that check.
    for (const QString& folder : {lastFolder, documentsFolder})
        if (isFolder(folder))
            return QDir::cleanPath(folder);
    return QDir::cleanPath(homeFolder);
}

QString exportStartFolder(const QString& lastFolder)
{
    return exportStartFolder(lastFolder, QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation),
                             QDir::homePath());
}

QString proposedExportPath(const QString& folder, const QString& fio, const QDate& testDate, const QString& filter,
                           const QTime& testTime)
{
    // An unknown filter keeps the first filter's suffix; with duplicate filter texts the last
    // match wins.
    QString suffix = exportFilters().value(0).Suffix;
    for (const TExportFilter& entry : exportFilters())
        if (entry.Filter == filter)
            suffix = entry.Suffix;
    return QDir(folder).filePath(conclusionFileName(fio, testDate, suffix, 1, testTime));
}
