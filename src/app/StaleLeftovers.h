#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

// What a run of this program ended by a kill leaves behind: its private chart folders in the
// temporary folder ("telva-results-XXXXXX") and hidden partial backups beside the database files
// (".Telva_v<N>_<date>.fbk.XXXXXX", an upgrade backup cut off). At start, those of this account
// not touched for StaleAfterSeconds are removed; nothing else is (another account's folders, a
// backup still being written, any other file). Returns what was removed.
inline constexpr qint64 StaleAfterSeconds = 60 * 60;

QStringList removeStaleLeftovers(const QString& tempFolder, const QString& dbFolder, const QDateTime& now);
