/*
 * Decides and applies the permissions of database files the program creates. The mode is 0660 in a
 * setgid folder; elsewhere it is 0660 reduced by the process umask.
 */
#include "data/DatabaseFileMode.h"

#include <QFile>
#include <QFileInfo>
#include <sys/stat.h>

namespace {

mode_t currentUmask()
{
    // umask can only be read by setting it, so it is set briefly to 077 and then restored.
    const mode_t mask = ::umask(077);
    ::umask(mask);
    return mask;
}

} // namespace

mode_t databaseFileMode(const QString& folder)
{
    struct stat info { };
    if (::stat(QFile::encodeName(folder).constData(), &info) == 0 && (info.st_mode & S_ISGID))
        return 0660;
    // For example, umask 022 gives 0640, and umask 002 gives 0660.
    return static_cast<mode_t>(0660 & ~currentUmask());
}

bool applyDatabaseFileMode(const QString& path)
{
    const mode_t mode = databaseFileMode(QFileInfo(path).absolutePath());
    return ::chmod(QFile::encodeName(path).constData(), mode) == 0;
}
