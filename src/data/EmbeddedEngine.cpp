#include "data/EmbeddedEngine.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtGlobal>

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
