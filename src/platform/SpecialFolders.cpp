/*
 * Finds the program's shared data folder and the user's configuration folder from Qt's standard
 * locations, with native separators. It throws NotFoundMessage when Qt returns no location.
 */
#include "platform/SpecialFolders.h"

#include <QDir>
#include <QStandardPaths>
#include <stdexcept>

namespace SpecialFolders {

QString allUsersDataFolder()
{
#ifdef Q_OS_WIN
    const QStringList candidates = QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation);
    // The last generic data location on Windows is the common (all-users) one.
    if (candidates.isEmpty())
        throw std::runtime_error(NotFoundMessage);
    // The subfolder is appended to the last candidate with slashes, and the whole path is then
    // converted to backslashes.
    return QDir::toNativeSeparators(candidates.last() + QStringLiteral("/Sevrin/Telva"));
#else
    // Outside Windows the path is fixed and this never throws.
    return QStringLiteral("/var/lib/sevrin/telva");
#endif
}

QString userConfigFolder()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (folder.isEmpty())
        throw std::runtime_error(NotFoundMessage);
    return QDir::toNativeSeparators(folder);
}

} // namespace SpecialFolders
