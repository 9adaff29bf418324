#pragma once

#include <QString>
#include <memory>

class QFile;
class QTemporaryFile;

// A file written under a temporary name beside its target, readable only by the user (0600),
// and put in place of the target only when complete: a failed or abandoned write leaves no
// partial file and the target as it was. Messages are Russian and carry the system's reason.
class TPrivateFile {
public:
    explicit TPrivateFile(const QString& target);
    ~TPrivateFile(); // removes the temporary file unless committed

    TPrivateFile(const TPrivateFile&) = delete;
    TPrivateFile& operator=(const TPrivateFile&) = delete;

    // Creates the temporary file; false with the reason in *error.
    bool open(QString* error);
    // The open temporary file, for writing through Qt; its path, for writers that open the
    // file by name themselves.
    QFile& device();
    QString temporaryPath() const;

    // Closes the file and renames it onto the target (replacing it); false with the reason. A
    // writer that opened the file by name closes the device first.
    bool commit(QString* error);

private:
    QString m_target;
    std::unique_ptr<QTemporaryFile> m_file;
};

// Renames a finished file onto target, replacing it, and makes it private (0600); false with
// a Russian reason carrying the system's one.
bool placeFile(const QString& finished, const QString& target, QString* error);

// "Не удалось записать файл «<path>»: <reason>".
QString fileWriteError(const QString& path, const QString& reason);
