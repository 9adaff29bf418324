#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <functional>
#include <optional>

// The embedded engine maps its lock files (in the lock folder) into memory: on a full disk it
// gets no pages for them and the process dies by SIGBUS without a word. Before attaching, the
// database folder and the lock folder are checked for room, so that a full disk gives a message.
namespace DataDiskSpace {

// Room the engine needs at least: its lock, event and monitoring tables with some margin, and a
// few pages for the database to grow by.
inline constexpr qint64 MinimumFreeBytes = 8 * 1024 * 1024;

struct Shortage {
    QString folder;
    qint64 available = 0;
};

// The first of the folders whose file system has less than MinimumFreeBytes available; a folder
// that does not exist yet is judged by the nearest one above it that does.
std::optional<Shortage> check(const QStringList& folders);

// "Невозможно открыть файл базы данных <database>! На диске нет свободного места: ..."
QString openFailureText(const QString& database, const Shortage& shortage);
// The same reason for a change refused while the program runs (the disk filled after the start):
// "<what>: на диске нет свободного места: ...", what being "Изменения не сохранены" by default.
QString writeRefusalText(const Shortage& shortage, const QString& what = QStringLiteral("Изменения не сохранены"));

// The folders the embedded engine writes for the database files of dbFolder: that folder and
// its lock folder (FIREBIRD_LOCK, or "lock" beside the files).
QStringList engineFolders(const QString& dbFolder);

// A test seam: the bytes available to the user in a folder's file system (-1: unknown). Empty
// to use the real file system again.
void setAvailableBytesQuery(std::function<qint64(const QString& folder)> query);

} // namespace DataDiskSpace
