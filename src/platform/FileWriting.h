#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <sys/types.h>

// Writing the files the program makes for people (exported conclusions with their pictures,
// chart pictures, database backups). Every write is checked to the end: each file is first
// written in full under a temporary name in its own folder, flushed to the disk, and only then
// renamed to its name. A failure leaves no new file behind (an older file of the same name stays
// as it was) and is described in Russian with the system's reason. New files are private to the
// user: mode 0600, less whatever the user's umask takes away.
//
// Several files that belong together (an HTML page and its pictures) are written as one batch:
// none of them appears unless all were written.
class FileWriteBatch {
public:
    FileWriteBatch() = default;
    ~FileWriteBatch(); // removes what was not committed
    FileWriteBatch(const FileWriteBatch&) = delete;
    FileWriteBatch& operator=(const FileWriteBatch&) = delete;

    // Writes a file's whole content under a temporary name. False (see errorText) on failure;
    // after a failure the batch takes nothing more and commits nothing.
    bool add(const QString& path, const QByteArray& bytes);

    // For a writer that can only be given a path (a printer, the database engine's backup
    // service): produce writes the file at the temporary path it is handed (already created,
    // empty and private) and returns an empty text when it reports success, else what went
    // wrong. check then reads the finished file and returns an empty text when it is complete.
    using Producer = std::function<QString(const QString& temporaryPath)>;
    using Checker = std::function<QString(const QString& temporaryPath)>;
    bool addThroughPath(const QString& path, const Producer& produce, const Checker& check = {});

    // Moves every file to its name, in the order they were added (add the file that refers to
    // the others last). False on failure; the files not yet moved are removed.
    bool commit();

    // What failed, for the user: "Не удалось записать файл <path>: <reason>."
    const QString& errorText() const { return m_error; }
    // The reason alone (the part after the colon), for messages that name the file themselves.
    const QString& reason() const { return m_reason; }
    // The files written by a successful commit.
    const QStringList& writtenFiles() const { return m_written; }

private:
    struct Pending {
        QString temporary;
        QString target;
    };

    bool fail(const QString& path, const QString& reason);
    bool failWithErrno(const QString& path, int errorNumber);
    void discard();

    QList<Pending> m_pending;
    QStringList m_written;
    QString m_error;
    QString m_reason;
};

// One file, whole or not at all. False with the Russian reason in *error.
bool writeFileChecked(const QString& path, const QByteArray& bytes, QString* error);
bool writeFileThroughPath(const QString& path, const FileWriteBatch::Producer& produce,
                          const FileWriteBatch::Checker& check, QString* error);

// Moves a file the caller wrote completely (in a work folder on the same disk) onto target,
// replacing it, and makes it private. False with the Russian reason alone in *reason.
bool placeFinishedFile(const QString& finished, const QString& target, QString* reason);

// The mode new private files get: 0600 less the user's umask.
mode_t privateFileMode();

// The system's reason for an error number, in Russian for the usual ones (no space, no access,
// no such folder, read-only disk...), otherwise the system's own text.
QString systemErrorText(int errorNumber);

// "на диске нет свободного места" when the folder's file system has (almost) no room left, else
// an empty text: the likely reason when a writer that reports no error left a cut-off file.
QString diskFullReason(const QString& folder);

// "Не удалось записать файл <path>: <reason>."
QString fileWriteFailureText(const QString& path, const QString& reason);

// A test seam: a function that, given a step and the target path, returns an error number to
// fail that step with (0 lets it run). Empty to remove it.
enum class FileWriteStep { Create, Write, Sync, Rename };
void setFileWriteFault(std::function<int(FileWriteStep step, const QString& path)> fault);
