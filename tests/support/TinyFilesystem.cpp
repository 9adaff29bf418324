/*
 * Mounts a tmpfs of a chosen size on a QTemporaryDir so tests can run out of disk space for real.
 * It is unmounted in the destructor before the temporary folder is removed. fillLeaving fills it
 * with a hidden filler, and entries lists everything else.
 */
#include "support/TinyFilesystem.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

namespace {
const QString FillerName = QStringLiteral(".filler");
}

TinyFilesystem::TinyFilesystem(int kilobytes)
{
    if (!m_dir.isValid()) {
        m_reason = QStringLiteral("no temporary folder: %1").arg(m_dir.errorString());
        return;
    }
    // For the default 256 this gives "size=256k,mode=0755".
    const QByteArray options = "size=" + QByteArray::number(kilobytes) + "k,mode=0755";
    if (::mount("tmpfs", QFile::encodeName(m_dir.path()).constData(), "tmpfs", 0, options.constData()) != 0) {
        m_reason = QStringLiteral("mounting a small tmpfs is not allowed here (needs root): %1")
                       .arg(QString::fromLocal8Bit(std::strerror(errno)));
        return;
    }
    m_mounted = true;
}

TinyFilesystem::~TinyFilesystem()
{
    if (m_mounted)
        ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
}

void TinyFilesystem::fillLeaving(qint64 leave)
{
    const QByteArray path = QFile::encodeName(filePath(FillerName));
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0)
        return;
    // Writes 4096-byte blocks until write returns 0 or fails, which on a full tmpfs marks the end
    // of free space.
    const QByteArray block(4096, 'f');
    qint64 written = 0;
    for (;;) {
        const ssize_t n = ::write(fd, block.constData(), static_cast<size_t>(block.size()));
        if (n <= 0)
            break;
        // Example: 258048 bytes written with leave 8192 are cut back to 249856, freeing about 8
        // KiB.
        written += n;
    }
    // A filler left whole would leave no room at all: the test would check another case than it names.
    if (leave > 0 && ::ftruncate(fd, qMax<qint64>(0, written - leave)) != 0)
        qWarning("TinyFilesystem: the filler could not be shortened: %s", std::strerror(errno));
    ::close(fd);
}

QStringList TinyFilesystem::entries() const
{
    QStringList names = QDir(path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    // The filler is hidden, so it appears only because QDir::Hidden is asked for, and is dropped
    // here.
    names.removeAll(FillerName);
    return names;
}
