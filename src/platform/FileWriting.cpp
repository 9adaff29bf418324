/*
 * Writes files so that a name only ever receives complete content. Each target first gets a
 * private temporary file in its own folder, filled either from bytes or by an outside writer that
 * is handed the temporary path, then flushed and closed; commit renames each temporary onto its
 * target and syncs the folder. FileWriteBatch keeps the pending temporary/target pairs and the
 * first failure; once a failure is recorded, every later add, addThroughPath or commit returns
 * false and all pending temporaries are removed. Each temporary is noted in TemporaryRegister when
 * created and forgotten when removed or renamed, and an injectable fault function lets tests fail
 * any step with an error number.
 */
#include "platform/FileWriting.h"

#include "platform/TemporaryRegister.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

// The hook lives in a function-local static so it exists before first use; setFileWriteFault
// replaces it, and an empty function fails no step.
std::function<int(FileWriteStep, const QString&)>& injectedFault()
{
    static std::function<int(FileWriteStep, const QString&)> fault;
    return fault;
}

// The injected error number for a step, 0 when none.
int faultAt(FileWriteStep step, const QString& path)
{
    const auto& fault = injectedFault();
    return fault ? fault(step, path) : 0;
}

// Reads the umask without changing it where possible: the "Umask:" line of /proc/self/status holds
// it in octal. Only when that line is missing is the process-wide umask set and then restored.
mode_t currentUmask()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("Umask:")) {
                bool ok = false;
                // mid(6) skips "Umask:" and the rest is parsed in base 8, so "Umask:\t0022" gives
                // 022.
                const uint mask = line.mid(6).trimmed().toUInt(&ok, 8);
                if (ok)
                    return static_cast<mode_t>(mask);
            }
        }
    }
    // Older kernels: read it by setting it (this program changes it nowhere else).
    const mode_t mask = ::umask(077);
    ::umask(mask);
    return mask;
}

// Creates a fresh, empty, private file beside path; its name in *temporary. -1 and errno on
// failure.
int createTemporaryBeside(const QString& path, QString* temporary)
{
    if (const int injected = faultAt(FileWriteStep::Create, path)) {
        errno = injected;
        return -1;
    }
    const QFileInfo info(path);
    QByteArray pattern = QFile::encodeName(
        info.absoluteDir().filePath(QStringLiteral(".") + info.fileName() + QStringLiteral(".XXXXXX")));
    // mkstemp replaces the six X's in place, so afterwards pattern holds the real name. For
    // "/data/report.html" that is a hidden ".report.html.<six characters>" in /data. Being in the
    // target's folder keeps the later rename within one file system.
    const int fd = ::mkstemp(pattern.data()); // mode 0600, O_EXCL
    if (fd < 0)
        return -1;
    ::fchmod(fd, privateFileMode());
    *temporary = QFile::decodeName(pattern);
    TemporaryRegister::note(*temporary); // found at the next start should a kill leave it
    return fd;
}

// 0 when every byte went to the file, else errno.
int writeAll(int fd, const QByteArray& bytes, const QString& path)
{
    if (const int injected = faultAt(FileWriteStep::Write, path))
        return injected;
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    // write may take fewer bytes than asked, so the loop advances by what was written. EINTR is
    // retried, and a zero-byte write is turned into EIO so the loop cannot spin.
    while (left > 0) {
        const ssize_t written = ::write(fd, data, static_cast<size_t>(left));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (written == 0)
            return EIO;
        data += written;
        left -= written;
    }
    return 0;
}

// Flushes the file to the disk and closes it; 0 or errno. The descriptor is closed in any case.
int syncAndClose(int fd, const QString& path)
{
    // An injected Sync fault skips fsync, but the descriptor is still closed. A close error counts
    // only when nothing failed before it, and EINTR from close is not reported.
    int result = faultAt(FileWriteStep::Sync, path);
    if (result == 0 && ::fsync(fd) != 0 && errno != EINVAL && errno != EROFS)
        result = errno; // EINVAL/EROFS: a file system that cannot sync (nothing is cached then)
    if (::close(fd) != 0 && result == 0 && errno != EINTR)
        result = errno;
    return result;
}

// Syncs the folder so the renamed entry itself reaches the disk. A folder that cannot be opened or
// synced is not reported.
void syncFolder(const QString& path)
{
    const int fd = ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

mode_t privateFileMode()
{
    // For example, umask 0277 gives 0600 & 0500 = 0400.
    return static_cast<mode_t>(0600 & ~currentUmask());
}

QString systemErrorText(int errorNumber)
{
    switch (errorNumber) {
    case ENOSPC: return QStringLiteral("на диске нет свободного места");
    case EDQUOT: return QStringLiteral("исчерпана дисковая квота пользователя");
    case EACCES:
    case EPERM: return QStringLiteral("нет прав на запись в эту папку или этот файл");
    case EROFS: return QStringLiteral("диск доступен только для чтения");
    case ENOENT: return QStringLiteral("папка не найдена");
    case ENOTDIR: return QStringLiteral("часть пути не является папкой");
    case EISDIR: return QStringLiteral("под этим именем уже есть папка");
    case ENAMETOOLONG: return QStringLiteral("слишком длинное имя файла");
    case EFBIG: return QStringLiteral("файл слишком велик для этого диска");
    case EIO: return QStringLiteral("ошибка ввода-вывода на диске");
    default: break;
    }
    // Any other number falls back to strerror's text, decoded from the local 8-bit encoding.
    return QString::fromLocal8Bit(std::strerror(errorNumber));
}

QString diskFullReason(const QString& folder)
{
    struct statvfs info { };
    if (::statvfs(QFile::encodeName(folder).constData(), &info) != 0)
        return {};
    // A writer that ran out of room has used it up to the last few pages.
    const unsigned long long available = static_cast<unsigned long long>(info.f_bavail) * info.f_frsize;
    if (available < 16 * 1024)
        return systemErrorText(ENOSPC);
    return {};
}

QString fileWriteFailureText(const QString& path, const QString& reason)
{
    return QStringLiteral("Не удалось записать файл %1: %2.").arg(QDir::toNativeSeparators(path), reason);
}

void setFileWriteFault(std::function<int(FileWriteStep, const QString&)> fault)
{
    injectedFault() = std::move(fault);
}

FileWriteBatch::~FileWriteBatch()
{
    discard();
}

// Only the first failure's text is kept, so later calls cannot overwrite it; every failure removes
// all pending temporaries.
bool FileWriteBatch::fail(const QString& path, const QString& reason)
{
    if (m_error.isEmpty()) {
        m_error = fileWriteFailureText(path, reason);
        m_reason = reason;
    }
    discard();
    return false;
}

bool FileWriteBatch::failWithErrno(const QString& path, int errorNumber)
{
    return fail(path, systemErrorText(errorNumber));
}

// Files already renamed by commit are no longer in m_pending, so after a full commit the
// destructor removes nothing.
void FileWriteBatch::discard()
{
    for (const Pending& pending : std::as_const(m_pending)) {
        QFile::remove(pending.temporary);
        TemporaryRegister::forget(pending.temporary);
    }
    m_pending.clear();
}

bool FileWriteBatch::add(const QString& path, const QByteArray& bytes)
{
    if (!m_error.isEmpty())
        return false;
    QString temporary;
    const int fd = createTemporaryBeside(path, &temporary);
    if (fd < 0)
        return failWithErrno(path, errno);
    // The temporary is recorded before writing, so a failed write or sync still has its temporary
    // removed by discard.
    m_pending.append({temporary, path});
    int result = writeAll(fd, bytes, path);
    // The file is closed even when the write failed, and the write's error takes precedence over
    // the close's.
    const int closed = syncAndClose(fd, path);
    if (result == 0)
        result = closed;
    if (result != 0)
        return failWithErrno(path, result);
    return true;
}

bool FileWriteBatch::addThroughPath(const QString& path, const Producer& produce, const Checker& check)
{
    if (!m_error.isEmpty())
        return false;
    QString temporary;
    const int fd = createTemporaryBeside(path, &temporary);
    if (fd < 0)
        return failWithErrno(path, errno);
    ::close(fd);
    m_pending.append({temporary, path});

    QString problem = produce(temporary);
    // An injected Write fault applies only when the producer reported success, so a real problem
    // text wins.
    if (const int injected = faultAt(FileWriteStep::Write, path); problem.isEmpty() && injected != 0)
        problem = systemErrorText(injected);
    // check runs only on a file the producer reports as complete.
    if (problem.isEmpty() && check)
        problem = check(temporary);
    if (!problem.isEmpty()) {
        // A writer that does not say why usually ran out of room.
        const QString full = diskFullReason(QFileInfo(path).absolutePath());
        // When the disk is nearly full and the problem text does not already say so, the disk
        // reason leads, as "на диске нет свободного места (<problem>)".
        return fail(path,
                    full.isEmpty() || problem.contains(full) ? problem : full + QStringLiteral(" (") + problem + u')');
    }
    // Reopened by path to flush what the producer wrote and to reset the mode.
    const int sfd = ::open(QFile::encodeName(temporary).constData(), O_RDWR);
    if (sfd < 0)
        return failWithErrno(path, errno);
    ::fchmod(sfd, privateFileMode()); // the writer may have made it anew
    if (const int result = syncAndClose(sfd, path))
        return failWithErrno(path, result);
    return true;
}

bool FileWriteBatch::commit()
{
    if (!m_error.isEmpty())
        return false;
    // takeFirst removes each entry before its rename, so after a failure discard removes only the
    // files not yet moved. Files already renamed stay in place and stay listed in m_written.
    while (!m_pending.isEmpty()) {
        const Pending pending = m_pending.takeFirst();
        int result = faultAt(FileWriteStep::Rename, pending.target);
        if (result == 0
            && std::rename(QFile::encodeName(pending.temporary).constData(),
                           QFile::encodeName(pending.target).constData())
                != 0)
            result = errno;
        if (result != 0) {
            // The failed entry is no longer in m_pending, so its temporary is removed here rather
            // than by discard.
            QFile::remove(pending.temporary);
            TemporaryRegister::forget(pending.temporary);
            return failWithErrno(pending.target, result);
        }
        TemporaryRegister::forget(pending.temporary);
        syncFolder(pending.target);
        m_written.append(pending.target);
    }
    return true;
}

bool placeFinishedFile(const QString& finished, const QString& target, QString* reason)
{
    const QByteArray from = QFile::encodeName(finished);
    // The mode is set before the rename so the file appears under target already private. A chmod
    // failure stops before target is touched.
    int result = ::chmod(from.constData(), privateFileMode()) == 0 ? 0 : errno;
    if (result == 0)
        result = faultAt(FileWriteStep::Rename, target);
    if (result == 0 && std::rename(from.constData(), QFile::encodeName(target).constData()) != 0)
        result = errno;
    if (result != 0) {
        if (reason)
            *reason = systemErrorText(result);
        return false;
    }
    syncFolder(target);
    return true;
}

bool writeFileChecked(const QString& path, const QByteArray& bytes, QString* error)
{
    FileWriteBatch batch;
    // commit runs only after add succeeded.
    if (batch.add(path, bytes) && batch.commit())
        return true;
    if (error)
        *error = batch.errorText();
    return false;
}

bool writeFileThroughPath(const QString& path, const FileWriteBatch::Producer& produce,
                          const FileWriteBatch::Checker& check, QString* error)
{
    FileWriteBatch batch;
    if (batch.addThroughPath(path, produce, check) && batch.commit())
        return true;
    if (error)
        *error = batch.errorText();
    return false;
}
