/*
 * Writes a file under a hidden temporary name in the target's directory and moves it onto the
 * target only on commit, with owner-only permissions set first. open creates the temporary file,
 * and the caller writes through device() or by temporaryPath(). commit then flushes, closes and
 * calls placeFile. QTemporaryFile removes the temporary file when m_file is destroyed, unless
 * commit has succeeded. Every failure is reported as a message built by fileWriteError.
 */
#include "groupwork/PrivateFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

const QFileDevice::Permissions OwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

QString systemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

QString fileWriteError(const QString& path, const QString& reason)
{
    return QStringLiteral("Не удалось записать файл «%1»: %2").arg(QDir::toNativeSeparators(path), reason);
}

bool placeFile(const QString& finished, const QString& target, QString* error)
{
    if (!QFile::setPermissions(finished, OwnerOnly)) {
        if (error)
            *error = fileWriteError(target, QStringLiteral("не удалось сделать файл личным"));
        return false;
    }
    if (std::rename(QFile::encodeName(finished).constData(), QFile::encodeName(target).constData()) != 0) {
        // errno is saved at once, before the following calls can change it.
        const int code = errno;
        if (error)
            *error = fileWriteError(target, systemReason(code));
        return false;
    }
    return true;
}

TPrivateFile::TPrivateFile(const QString& target)
    : m_target(QFileInfo(target).absoluteFilePath())
{
}

TPrivateFile::~TPrivateFile() = default;

bool TPrivateFile::open(QString* error)
{
    const QFileInfo info(m_target);
    m_file = std::make_unique<QTemporaryFile>(
        info.dir().filePath(QStringLiteral(".") + info.fileName() + QStringLiteral(".XXXXXX")));
    // Cleared so that a failed open can report a system reason when there is one and Qt's error
    // text otherwise.
    errno = 0;
    if (!m_file->open()) {
        const int code = errno;
        if (error)
            *error = fileWriteError(m_target, code ? systemReason(code) : m_file->errorString());
        m_file.reset();
        return false;
    }
    m_file->setPermissions(OwnerOnly);
    return true;
}

QFile& TPrivateFile::device()
{
    return *m_file;
}

QString TPrivateFile::temporaryPath() const
{
    return m_file ? m_file->fileName() : QString();
}

bool TPrivateFile::commit(QString* error)
{
    if (!m_file)
        return false;
    errno = 0;
    // A file written by name (the device closed beforehand) has nothing left to flush.
    const bool flushed = !m_file->isOpen() || (m_file->flush() && m_file->error() == QFileDevice::NoError);
    const int code = errno;
    const QString reason = m_file->errorString();
    m_file->close();
    if (!flushed) {
        if (error)
            *error = fileWriteError(m_target, code ? systemReason(code) : reason);
        return false;
    }
    if (!placeFile(m_file->fileName(), m_target, error))
        return false;
    // Auto-remove is switched off only after a successful rename. On any earlier failure the
    // temporary file is still deleted when m_file goes.
    m_file->setAutoRemove(false);
    m_file.reset();
    return true;
}
