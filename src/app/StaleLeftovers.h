#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

// What a run of this program ended by a kill leaves behind: its private chart folders in the
// temporary folder ("telva-results-XXXXXX"); beside the database files, hidden partial backups
// (".Telva_v<N>_<date>.fbk.XXXXXX", an upgrade backup cut off), restored copies that never took
// the main file's place ("Telva_restoring_XXXXXX.FDB", each a full copy of everyone's data) and
// the engine's half-restored files (".Telva….FDB.restoring-XXXXXX"); and, wherever they lie,
// the temporaries of exports and backups the program noted while writing them
// (TemporaryRegister). At start, those of this account not touched for StaleAfterSeconds are
// removed; nothing else is (another account's files, a file still being written, a restored copy
// while an interrupted restore's journal is there, any other file). Returns what was removed.
inline constexpr qint64 StaleAfterSeconds = 60 * 60;

QStringList removeStaleLeftovers(const QString& tempFolder, const QString& dbFolder, const QDateTime& now);
