/*
 * Reads small regular files whole and refuses anything else with a Russian reason. readSmallFile
 * checks the path with lstat (and with stat when links are followed), opens it without blocking
 * and, when links are refused, without following them. It checks the descriptor again with fstat
 * and reads at most one byte past the limit. readErrorText and byteSizeText turn errno values and
 * byte counts into the texts those reasons use.
 */
#include "platform/FileReading.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

SmallFileRead refused(const QString& reason)
{
    SmallFileRead result;
    result.reason = reason;
    return result;
}

// What a file that is not a regular one is, for the reason given.
QString kindText(mode_t mode)
{
    if (S_ISDIR(mode))
        return QStringLiteral("это папка, а не файл");
    if (S_ISLNK(mode))
        return QStringLiteral("это символьная ссылка, а не файл");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QStringLiteral("это устройство, а не файл");
    if (S_ISFIFO(mode) || S_ISSOCK(mode))
        return QStringLiteral("это канал или сокет, а не файл");
    return QStringLiteral("это не обычный файл");
}

QString tooLargeText(qint64 size, qint64 maxBytes)
{
    return QStringLiteral("файл слишком велик (%1, допускается не больше %2)")
        .arg(byteSizeText(size), byteSizeText(maxBytes));
}

} // namespace

QString readErrorText(int errorNumber)
{
    switch (errorNumber) {
    case EACCES:
    case EPERM: return QStringLiteral("нет прав на чтение");
    case ENOENT: return QStringLiteral("файл не найден");
    case ENOTDIR: return QStringLiteral("часть пути не является папкой");
    case EISDIR: return QStringLiteral("это папка, а не файл");
    case ELOOP: return QStringLiteral("это символьная ссылка, а не файл");
    case EIO: return QStringLiteral("ошибка ввода-вывода на диске");
    case ENAMETOOLONG: return QStringLiteral("слишком длинное имя файла");
    default: break;
    }
    // Any other errno falls back to the C library's message, decoded with the local 8-bit
    // encoding.
    return QString::fromLocal8Bit(std::strerror(errorNumber));
}

QString byteSizeText(qint64 bytes)
{
    constexpr qint64 KiB = 1024, MiB = 1024 * 1024;
    // Exact mebibytes and anything from 10 MiB up are shown in МБ, rounded down; the rest from 1
    // KiB up in КБ, rounded up. For example, 2097152 gives "2 МБ", 1500000 gives "1465 КБ" and 500
    // gives "500 байт".
    if (bytes >= MiB && bytes % MiB == 0)
        return QStringLiteral("%1 МБ").arg(bytes / MiB);
    if (bytes >= 10 * MiB)
        return QStringLiteral("%1 МБ").arg(bytes / MiB);
    if (bytes >= KiB)
        return QStringLiteral("%1 КБ").arg((bytes + KiB - 1) / KiB);
    return QStringLiteral("%1 байт").arg(bytes);
}

SmallFileRead readSmallFile(const QString& path, qint64 maxBytes, LinkRule links)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat info { };
    if (::lstat(name.constData(), &info) != 0)
        return refused(readErrorText(errno));
    if (S_ISLNK(info.st_mode) && links == LinkRule::Refuse)
        return refused(kindText(info.st_mode));
    // Not blocking on a pipe; never following a link that was not to be followed (a link put in
    // place between the look and the open included).
    int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
    if (links == LinkRule::Refuse)
        flags |= O_NOFOLLOW;
    // A device is never opened: opening some has effects of its own.
    if (links == LinkRule::Follow && ::stat(name.constData(), &info) != 0)
        return refused(readErrorText(errno));
    if (!S_ISREG(info.st_mode))
        return refused(kindText(info.st_mode));
    if (info.st_size > maxBytes)
        return refused(tooLargeText(info.st_size, maxBytes));

    const int fd = ::open(name.constData(), flags);
    if (fd < 0)
        return refused(readErrorText(errno));
    SmallFileRead result;
    // fstat on the open descriptor catches a path that was swapped for something else between the
    // checks above and the open.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        const int error = errno;
        ::close(fd);
        return refused(S_ISREG(info.st_mode) ? readErrorText(error) : kindText(info.st_mode));
    }
    // Read to the limit and one byte more: a file that grew after the look is still refused.
    QByteArray bytes(static_cast<qsizetype>(std::min<qint64>(info.st_size, maxBytes) + 1), Qt::Uninitialized);
    qsizetype filled = 0;
    while (true) {
        // A full buffer doubles up to limit + 1. A file that grew from 100 goes 101, 202, 404,
        // 808, 1001, and reading stops once 1001 bytes are in.
        if (filled == bytes.size()) {
            if (filled > maxBytes)
                break;
            bytes.resize(std::min<qsizetype>(bytes.size() * 2, static_cast<qsizetype>(maxBytes) + 1));
        }
        const ssize_t got = ::read(fd, bytes.data() + filled, static_cast<size_t>(bytes.size() - filled));
        if (got < 0) {
            // A read interrupted by a signal is retried rather than treated as an error.
            if (errno == EINTR)
                continue;
            const int error = errno;
            ::close(fd);
            return refused(readErrorText(error));
        }
        // A read of zero bytes is end of file.
        if (got == 0)
            break;
        filled += got;
    }
    ::close(fd);
    // Here the size in the reason is the count of bytes read, not the file's full size.
    if (filled > maxBytes)
        return refused(tooLargeText(filled, maxBytes));
    // The buffer can be larger than the data read, so it is cut to the bytes actually filled.
    bytes.truncate(filled);
    result.ok = true;
    result.bytes = std::move(bytes);
    return result;
}
