// Checked, private file writing: every failure leaves the folder as it was and says why in
// Russian; a real full file system as well as failures injected at each step.
#include "platform/FileWriting.h"
#include "support/TinyFilesystem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <sys/stat.h>

namespace {

// Reads the whole file, or gives an empty array when the file can't be opened, so a missing file
// fails the comparison with the expected contents instead of throwing.
QByteArray contentsOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Lists every entry by name, hidden ones included and "." and ".." left out, so a hidden leftover
// from a failed write also makes the folder differ.
QStringList entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// Keeps only the permission bits; for example, a regular file with st_mode 0100600 gives 0600. If
// stat fails, the zeroed struct gives 0.
mode_t modeOf(const QString& path)
{
    struct stat info { };
    ::stat(QFile::encodeName(path).constData(), &info);
    return info.st_mode & 0777;
}

// Installs the fault hook for this object's lifetime and clears it with an empty function on
// destruction, so an ASSERT that leaves a case early can't carry the fault into the next case. The
// hook returns the errno to inject for a step and path, or 0 for none.
struct ScopedFault {
    explicit ScopedFault(std::function<int(FileWriteStep, const QString&)> fault)
    {
        setFileWriteFault(std::move(fault));
    }
    ~ScopedFault() { setFileWriteFault({}); }
};

// umask returns the mask it replaces; the destructor puts that mask back so later tests get the
// process's own mask.
struct ScopedUmask {
    explicit ScopedUmask(mode_t mask)
        : previous(::umask(mask))
    {
    }
    ~ScopedUmask() { ::umask(previous); }
    mode_t previous;
};

} // namespace

TEST(FileWriting, aFailureAtAnyStepLeavesTheFolderAsItWasAndSaysWhy)
{
    const struct {
        FileWriteStep step;
        int error;
        const char* reason;
    } cases[] = {
        {FileWriteStep::Create, EACCES, "нет прав на запись в эту папку или этот файл"},
        {FileWriteStep::Write, ENOSPC, "на диске нет свободного места"},
        {FileWriteStep::Sync, EIO, "ошибка ввода-вывода на диске"},
        {FileWriteStep::Rename, EROFS, "диск доступен только для чтения"},
    };
    // Each case gets a fresh temporary folder with an older export of the page, so nothing left by
    // one case is seen by the next.
    for (const auto& c : cases) {
        QTemporaryDir dir;
        const QString old = dir.filePath(QStringLiteral("заключение.htm"));
        const QString picture = dir.filePath(QStringLiteral("img_заключение_1.png"));
        QFile file(old);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("older export");
        file.close();
        // The step fails for the page only, after its picture went well.
        ScopedFault fault(
            [&](FileWriteStep step, const QString& path) { return step == c.step && path == old ? c.error : 0; });
        FileWriteBatch batch;
        // The && chain runs commit only when both adds succeed. The picture is added first, which
        // decides the order in which files are moved.
        const bool written = batch.add(picture, QByteArray(5000, 'p')) && batch.add(old, "new page") && batch.commit();
        EXPECT_FALSE(written) << c.reason;
        // The message puts the path in native separators and the Russian reason inside one
        // sentence that ends with a full stop.
        EXPECT_EQ(batch.errorText(),
                  QStringLiteral("Не удалось записать файл %1: %2.")
                      .arg(QDir::toNativeSeparators(old), QString::fromUtf8(c.reason)));
        EXPECT_EQ(batch.reason(), QString::fromUtf8(c.reason));
        if (c.step == FileWriteStep::Rename) {
            // Moved in the order added: the picture is in place, the page that refers to it is not.
            EXPECT_EQ(entries(dir.path()), (QStringList{QFileInfo(picture).fileName(), QFileInfo(old).fileName()}));
        } else {
            // A failure before any rename leaves only the older page: neither the picture nor a
            // temporary file appears.
            EXPECT_EQ(entries(dir.path()), QStringList{QFileInfo(old).fileName()}) << c.reason;
        }
        // Holds for every step, the rename failure included: the older page keeps its contents.
        EXPECT_EQ(contentsOf(old), QByteArray("older export")) << c.reason;
    }
}

TEST(FileWriting, aProducerWritingByPathIsCheckedBeforeItsFileAppears)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("копия.fbk"));
    QString error;
    // The producer writes a cut PDF and reports no error of its own; the checker given as the
    // third argument rejects it, so the call fails and the folder stays empty.
    EXPECT_FALSE(writeFileThroughPath(
        target,
        [](const QString& temporary) {
            QFile file(temporary);
            file.open(QIODevice::WriteOnly);
            file.write("%PDF-1.4 cut");
            return QString();
        },
        [](const QString&) { return QStringLiteral("документ PDF записан не полностью"); }, &error));
    EXPECT_EQ(error,
              QStringLiteral("Не удалось записать файл %1: документ PDF записан не полностью.")
                  .arg(QDir::toNativeSeparators(target)));
    EXPECT_TRUE(entries(dir.path()).isEmpty());

    // A non-empty string from the producer is itself the failure reason; an empty checker ({}) is
    // accepted.
    EXPECT_FALSE(writeFileThroughPath(
        target, [](const QString&) { return QStringLiteral("free disk space exhausted"); }, {}, &error));
    EXPECT_TRUE(error.endsWith(QStringLiteral(": free disk space exhausted.")));
    EXPECT_TRUE(entries(dir.path()).isEmpty());

    // With no checker and no producer error, the temporary file becomes the target under its name.
    ASSERT_TRUE(writeFileThroughPath(
        target,
        [](const QString& temporary) {
            QFile file(temporary);
            file.open(QIODevice::WriteOnly);
            file.write("whole");
            return QString();
        },
        {}, &error))
        << error.toStdString();
    EXPECT_EQ(contentsOf(target), QByteArray("whole"));
    EXPECT_EQ(entries(dir.path()), QStringList{QStringLiteral("копия.fbk")});
}

// The expected mode is 0600 with the umask's bits removed. For 022, 002 and 077 this stays 0600;
// for 0277 the owner's write bit goes too: 0600 & ~0277 = 0400.
TEST(FileWriting, newFilesArePrivateUnlessTheUmaskIsStricter)
{
    const struct {
        mode_t umask;
        mode_t mode;
    } cases[] = {{022, 0600}, {002, 0600}, {077, 0600}, {0277, 0400}};
    for (const auto& c : cases) {
        QTemporaryDir dir;
        ScopedUmask mask(c.umask);
        const QString path = dir.filePath(QStringLiteral("export.rtf"));
        QString error;
        ASSERT_TRUE(writeFileChecked(path, "{\\rtf1}", &error)) << error.toStdString();
        // std::oct makes the failure message show the umask in octal.
        EXPECT_EQ(modeOf(path), c.mode) << std::oct << c.umask;
        // Replacing a readable older file makes it private too.
        ::chmod(QFile::encodeName(path).constData(), 0644);
        ASSERT_TRUE(writeFileChecked(path, "{\\rtf1 again}", &error));
        EXPECT_EQ(modeOf(path), c.mode) << std::oct << c.umask;
    }
}

TEST(FileWriting, aFullFileSystemLeavesNoCutOffFile)
{
    TinyFilesystem disk;
    if (!disk.isMounted())
        GTEST_SKIP() << disk.skipReason().toStdString();
    // Leaves 16 KiB free, so the 200 KiB write runs out of space while the 4 KiB one fits.
    disk.fillLeaving(16 * 1024);
    const QString path = disk.filePath(QStringLiteral("заключение.rtf"));
    QString error;
    EXPECT_FALSE(writeFileChecked(path, QByteArray(200 * 1024, 'r'), &error));
    EXPECT_EQ(error,
              QStringLiteral("Не удалось записать файл %1: на диске нет свободного места.")
                  .arg(QDir::toNativeSeparators(path)));
    // After the failure nothing is left on the disk: no partial target and no temporary file.
    EXPECT_TRUE(disk.entries().isEmpty());
    // What fits is written whole.
    ASSERT_TRUE(writeFileChecked(path, QByteArray(4 * 1024, 'r'), &error)) << error.toStdString();
    EXPECT_EQ(QFileInfo(path).size(), 4 * 1024);
}
