/*
 * Decides whether a path lies on local storage. On Windows, when no query has been set, the answer
 * comes from GetDriveTypeW on the path's drive. Otherwise a FileSystemType is obtained and
 * isNetwork matches it against known network magics and mount type names. That type comes from the
 * query installed by setQuery or, off Windows, from realQuery, which combines the statfs magic
 * with the type in /proc/self/mountinfo. The installed query lives in one function-local static
 * that every call shares.
 */
#include "data/LocalDrive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <sys/statfs.h>
#endif

namespace LocalDrive {

namespace {

#ifndef Q_OS_WIN

// The mount table entry (longest mount point) holding path: its type, e.g. "fuse.sshfs".
QString mountTypeOf(const QString& path)
{
    // When the mount table cannot be read the type stays empty, and isNetwork then goes by the
    // magic alone.
    QFile mounts(QStringLiteral("/proc/self/mountinfo"));
    if (!mounts.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QString best;
    qsizetype bestLength = -1;
    // Both sides end in a slash, so a mount point /mnt/a does not claim /mnt/ab/x: "/mnt/ab/x/"
    // does not start with "/mnt/a/".
    const QString target = path.endsWith(u'/') ? path : path + u'/';
    while (!mounts.atEnd()) {
        // "id parent major:minor root mountpoint options [optional...] - fstype source superopts"
        const QString line = QString::fromUtf8(mounts.readLine()).trimmed();
        const QStringList parts = line.split(u' ');
        // The optional fields vary in number, so the file system type is found as the field after
        // the lone "-" rather than at a fixed position.
        const qsizetype dash = parts.indexOf(QStringLiteral("-"));
        if (parts.size() < 5 || dash < 0 || dash + 1 >= parts.size())
            continue;
        QString point = parts.at(4);
        // The mount table writes a space in a mount point as the octal escape \040.
        point.replace(QStringLiteral("\\040"), QStringLiteral(" "));
        const QString prefix = point.endsWith(u'/') ? point : point + u'/';
        // The longest matching mount point wins: for /home/u both "/" and "/home/" match, and
        // "/home/" is kept.
        if (target.startsWith(prefix) && prefix.size() > bestLength) {
            bestLength = prefix.size();
            best = parts.at(dash + 1);
        }
    }
    return best;
}

FileSystemType realQuery(const QString& path)
{
    FileSystemType type;
    // The nearest existing folder stands for a path that does not exist yet.
    QFileInfo info(path);
    QString existing = info.absoluteFilePath();
    // Walks up to the nearest existing folder, e.g. /data/new/file to /data/new to /data, stopping
    // at the root.
    while (!QFileInfo::exists(existing) && existing != QDir::rootPath())
        existing = QFileInfo(existing).absolutePath();
    struct statfs result { };
    // On failure known stays false and magic 0, which matches nothing in isNetwork, so the path
    // counts as local.
    if (statfs(QFile::encodeName(existing).constData(), &result) != 0)
        return type;
    type.known = true;
    type.magic = static_cast<qint64>(result.f_type);
    // Symbolic links are resolved so that the path is compared with real mount points.
    type.mountType = mountTypeOf(QFileInfo(existing).canonicalFilePath());
    return type;
}

#endif

Query& currentQuery()
{
    static Query query;
    return query;
}

} // namespace

bool isNetwork(const FileSystemType& type)
{
    // These values are compared with statfs f_type as the comments beside them name them.
    static const qint64 networkMagics[] = {
        0x6969,     // NFS
        0x517B,     // SMB
        0xFF534D42, // CIFS
        0xFE534D42, // SMB2
        0x5346414F, // AFS
        0x6B414653, // kAFS
        0x73757245, // Coda
        0x564C,     // NCP
        0x00C36400, // Ceph
        0x01021997, // 9P
        0x0BD00BD0, // Lustre
        0x01161970, // GFS2
        0x7461636F, // OCFS2
    };
    for (const qint64 magic : networkMagics) {
        if (type.magic == magic)
            return true;
    }
    // The comparison ignores case.
    const QString mount = type.mountType.toLower();
    static const QStringList networkMounts = {
        QStringLiteral("nfs"),   QStringLiteral("nfs4"),  QStringLiteral("cifs"),      QStringLiteral("smb3"),
        QStringLiteral("smbfs"), QStringLiteral("ncpfs"), QStringLiteral("afs"),       QStringLiteral("ceph"),
        QStringLiteral("9p"),    QStringLiteral("davfs"), QStringLiteral("glusterfs"), QStringLiteral("lustre"),
    };
    if (networkMounts.contains(mount))
        return true;
    // FUSE: user-space file systems that reach over the network.
    static const QStringList networkFuse = {
        QStringLiteral("sshfs"),     QStringLiteral("rclone"),    QStringLiteral("s3fs"),
        QStringLiteral("gcsfuse"),   QStringLiteral("curlftpfs"), QStringLiteral("smbnetfs"),
        QStringLiteral("glusterfs"), QStringLiteral("ceph-fuse"), QStringLiteral("gvfsd-fuse"),
        QStringLiteral("davfs2"),    QStringLiteral("afpfs"),     QStringLiteral("moosefs"),
        QStringLiteral("mfs"),       QStringLiteral("lizardfs"),  QStringLiteral("goofys"),
        QStringLiteral("blobfuse"),  QStringLiteral("blobfuse2"),
    };
    // A FUSE mount is network only by its subtype: "fuse.sshfs" gives "sshfs", which is listed,
    // while a bare "fuse" is not.
    if (mount.startsWith(QLatin1String("fuse.")) && networkFuse.contains(mount.mid(5)))
        return true;
    return false;
}

// Returns the previous query so that a caller can put it back afterwards.
Query setQuery(Query query)
{
    Query previous = currentQuery();
    currentQuery() = std::move(query);
    return previous;
}

bool isLocal(const QString& path)
{
#ifdef Q_OS_WIN
    // An empty std::function tests false, so this branch runs only while no query is installed.
    if (!currentQuery()) {
        // The drive part: "C:" or, for a path starting with two separators, "\\server\share".
        const QString native = QDir::toNativeSeparators(path);
        QString drive;
        // For "\\server\share\dir" the drive becomes "\\server\share"; without a separator after
        // the share, the whole path is used.
        if (native.startsWith(QLatin1String("\\\\"))) {
            const qsizetype server = native.indexOf(u'\\', 2);
            const qsizetype share = server < 0 ? -1 : native.indexOf(u'\\', server + 1);
            drive = share < 0 ? native : native.left(share);
        } else {
            // For "C:\x" this gives "C:".
            drive = native.left(2);
        }
        const UINT kind = GetDriveTypeW(reinterpret_cast<LPCWSTR>(drive.utf16()));
        return kind == DRIVE_REMOVABLE || kind == DRIVE_FIXED || kind == DRIVE_NO_ROOT_DIR;
    }
#endif
    const Query& query = currentQuery();
#ifdef Q_OS_WIN
    // On Windows this line is reached only with an installed query.
    const FileSystemType type = query(path);
#else
    const FileSystemType type = query ? query(path) : realQuery(path);
#endif
    return !isNetwork(type);
}

} // namespace LocalDrive
