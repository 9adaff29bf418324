/*
 * Builds the Russian message for a file that could not be written.
 */
#include "groupwork/FileWriteError.h"

#include <QDir>

QString fileWriteError(const QString& path, const QString& reason)
{
    return QStringLiteral("Не удалось записать файл «%1»: %2").arg(QDir::toNativeSeparators(path), reason);
}
