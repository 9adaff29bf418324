#pragma once

#include <QString>

// Where the programs find the data shipped with them (schema scripts, instruction, help): the
// folder share/telva beside their bin folder, worked out from the running program's own place,
// so an installed copy works wherever it was installed (and the build tree has the same layout).
//
//   <prefix>/bin/telva-mkdb  ->  <prefix>/share/telva
QString installedDataFolder(const QString& programFolder = QString());
