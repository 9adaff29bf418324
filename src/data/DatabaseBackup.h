#pragma once

#include <QString>

// Backup and restore of a database file through Firebird's service manager, so the backup is
// in the same format as Firebird's gbak tool and can be restored with either.
struct ServiceConnection {
    QString host;     // empty: the embedded engine in this process
    QString user;
    QString password;
};

// Writes a backup of the database at databasePath (a path as the engine or server sees it)
// into backupFile. False and a message in *error on failure.
bool backupDatabase(const ServiceConnection& connection, const QString& databasePath,
                    const QString& backupFile, QString* error);

// Restores backupFile into a new database at databasePath; an existing file is never replaced.
bool restoreDatabase(const ServiceConnection& connection, const QString& backupFile,
                     const QString& databasePath, QString* error);
