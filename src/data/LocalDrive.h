#pragma once

#include <QString>
#include <functional>

// Whether a path lies on local storage. On Windows this is the drive type of the path's drive
// (removable, fixed or no root directory count as local). Elsewhere the file system holding the
// path is asked for its type and network file systems (NFS, SMB/CIFS, AFS, Ceph, 9P and FUSE
// network mounts such as sshfs) count as not local.
namespace LocalDrive {

struct FileSystemType {
    bool known = false;
    qint64 magic = 0;  // statfs f_type
    QString mountType; // the mount table's type, e.g. "nfs4", "fuse.sshfs"
};

using Query = std::function<FileSystemType(const QString& path)>;

bool isLocal(const QString& path);
bool isNetwork(const FileSystemType& type);

// Replaces the file-system query (tests simulate network mounts); an empty one restores the
// real query. Returns the previous one.
Query setQuery(Query query);

} // namespace LocalDrive
