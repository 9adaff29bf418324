/*
 * Walks from the root down to a path, folder by folder, and reports the first folder this account
 * cannot search, with that folder's group named for a message. It also names the effective user.
 */
#include "platform/FolderAccess.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString groupName(gid_t gid)
{
    if (const group* entry = ::getgrgid(gid))
        return QString::fromLocal8Bit(entry->gr_name);
    return QString::number(gid);
}

} // namespace

std::optional<DeniedFolder> firstDeniedFolder(const QString& path)
{
    // The path is made absolute and cleaned first. For example, "/srv/telva/db" is checked as
    // "/srv", then "/srv/telva", then "/srv/telva/db".
    const QString clean = QDir::cleanPath(QDir(path).absolutePath());
    const QStringList parts = clean.split(u'/', Qt::SkipEmptyParts);
    QString folder;
    for (const QString& part : parts) {
        folder += u'/' + part;
        const QByteArray name = QFile::encodeName(folder);
        struct stat info { };
        // Each folder is stat'ed only after its parent passed the search check, so a stat failure
        // here means the folder is missing or is not a folder.
        if (::stat(name.constData(), &info) != 0 || !S_ISDIR(info.st_mode))
            return std::nullopt; // missing, or a file: not a matter of rights
        // Only EACCES or EPERM count as a denial; any other access error lets the walk go on.
        if (::access(name.constData(), X_OK) != 0 && (errno == EACCES || errno == EPERM))
            return DeniedFolder{folder, groupName(info.st_gid)};
    }
    return std::nullopt;
}

QString currentUserName()
{
    // The effective user's name, or its number when it has no passwd entry.
    if (const passwd* entry = ::getpwuid(::geteuid()))
        return QString::fromLocal8Bit(entry->pw_name);
    return QString::number(::geteuid());
}
