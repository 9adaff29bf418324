#pragma once

#include <QString>
#include <QTemporaryDir>

// A file system of its own, a few pages of tmpfs mounted on a temporary folder while the object
// lives, to be filled up for real. Mounting needs root (CAP_SYS_ADMIN); where that is not
// allowed, isMounted() is false and skipReason() says why (the test then skips).
class TinyFilesystem {
public:
    explicit TinyFilesystem(int kilobytes = 256);
    ~TinyFilesystem();
    TinyFilesystem(const TinyFilesystem&) = delete;
    TinyFilesystem& operator=(const TinyFilesystem&) = delete;

    bool isMounted() const { return m_mounted; }
    QString skipReason() const { return m_reason; }
    QString path() const { return m_dir.path(); }
    QString filePath(const QString& name) const { return m_dir.filePath(name); }

    // Fills the file system with a hidden filler file until only about `leave` bytes are free
    // (0: none at all).
    void fillLeaving(qint64 leave);
    // The names in the folder other than the filler.
    QStringList entries() const;

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
    QString m_reason;
};
