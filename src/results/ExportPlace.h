#pragma once

#include "results/DocumentExport.h"

#include <QDate>
#include <QString>

// Where the save dialog of a conclusion starts and what it proposes: the folder and the format
// chosen last time are kept in the program's settings (sub-key "ExportConclusion").

struct TExportChoice {
    QString Folder; // the folder of the last file saved; empty when none yet
    QString Filter; // its dialog filter; one of exportFilterTexts(), the first when none yet
};

TExportChoice lastExportChoice(const QString& programName);
void rememberExportChoice(const QString& programName, const QString& savedFile, const QString& filter);

// The folder of the last research export (sub-key "ResearchExport"), empty when none yet, and
// keeping it after a file was written.
QString lastResearchFolder(const QString& programName);
void rememberResearchFolder(const QString& programName, const QString& savedFile);

// The folder to start in: lastFolder while it exists, else the documents folder when it
// exists, else the home folder. Never a path that is not a folder.
QString exportStartFolder(const QString& lastFolder, const QString& documentsFolder, const QString& homeFolder);
// The same with the user's own documents and home folders.
QString exportStartFolder(const QString& lastFolder);

// The file proposed: "<Ф.И.О.>_<dd.MM.yyyy>.<the filter's suffix>" in folder, with "_<HH-mm>"
// after the date when testTime is given (the tester has more than one test that day).
QString proposedExportPath(const QString& folder, const QString& fio, const QDate& testDate, const QString& filter,
                           const QTime& testTime = QTime());
