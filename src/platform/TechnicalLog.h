#pragma once

#include <QString>

// Writes "caption: text" on one line to the standard error stream, which a desktop session keeps
// in its journal: what an administrator reads when a workstation cannot start. Only for technical
// failures (a file, a folder, a server, the program itself); message boxes are not logged, since
// their texts name people.
void logTechnicalFailure(const QString& caption, const QString& text);
