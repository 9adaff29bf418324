#pragma once

#include <QByteArray>
#include <QString>

// Reading small files that come from outside the program's control (settings an administrator
// edits, finished tests waiting in their folder): only a regular file is read, never a device, a
// pipe or a folder; a link is followed only when asked; a file larger than the limit is refused
// before anything is read. Failures are described in Russian.
enum class LinkRule { Follow, Refuse };

struct SmallFileRead {
    bool ok = false;
    QByteArray bytes;
    QString reason; // why nothing was read: "нет прав на чтение", "файл слишком велик (...)"...
};

SmallFileRead readSmallFile(const QString& path, qint64 maxBytes, LinkRule links);

// The reason a file could not be opened or read, in Russian for the usual error numbers.
QString readErrorText(int errorNumber);

// "1 МБ", "300 КБ", "12 байт": a size for a message.
QString byteSizeText(qint64 bytes);
