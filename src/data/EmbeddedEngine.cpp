#include "data/EmbeddedEngine.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtGlobal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

QString prepareEmbeddedEngine(const QString& dbFolder)
{
    const QByteArray present = qgetenv("FIREBIRD_LOCK");
    if (!present.isEmpty())
        return QString::fromLocal8Bit(present);
    const QString lockFolder = QDir(dbFolder).absoluteFilePath(QStringLiteral("lock"));
    if (!QFileInfo(lockFolder).isDir() && QDir().mkpath(lockFolder)) {
        // Whoever may open the database files must be able to use the locks as well.
        QFile::setPermissions(lockFolder, QFileInfo(dbFolder).permissions());
    }
    qputenv("FIREBIRD_LOCK", QDir::toNativeSeparators(lockFolder).toLocal8Bit());
    return lockFolder;
}

int reserveEngineFiles(const QString& lockFolder)
{
    int reserved = 0;
    const QStringList names = QDir(lockFolder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : names) {
        const QByteArray path = QFile::encodeName(QDir(lockFolder).filePath(name));
        const int fd = ::open(path.constData(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd < 0)
            continue; // another account's file, or not a plain file: left to its owner
        struct stat info { };
        // posix_fallocate only allocates what is missing; it never changes the contents.
        if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0
            && ::posix_fallocate(fd, 0, info.st_size) == 0)
            ++reserved;
        ::close(fd);
    }
    return reserved;
}
