#pragma once

#include <QString>
#include <functional>

// Backup and restore of a database file through Firebird's service manager, so the backup is
// in the same format as Firebird's gbak tool and can be restored with either.
struct ServiceConnection {
    QString host; // empty: the embedded engine in this process
    QString user;
    QString password;
};

// Sees each line the running action reports (the table it is at, rows done); returning false
// stops the action: it then fails with cancelledText() and leaves nothing new.
using ServiceProgress = std::function<bool(const QString& line)>;
// "Действие прервано пользователем."
QString cancelledText();
// A step worth showing the user in a line of a backup or restore ("таблица USERS"); empty text
// for the other lines.
QString serviceStepText(const QString& line);

// Writes a backup of the database at databasePath (a path as the engine or server sees it)
// into backupFile. With the embedded engine the backup is written as every file the program
// makes for people (FileWriting.h): under a temporary name in the same folder, private to the
// user, checked to its last step, then moved to backupFile (replacing an older file); a failure
// leaves nothing new. False and the reason in *error on failure.
bool backupDatabase(const ServiceConnection& connection, const QString& databasePath, const QString& backupFile,
                    QString* error, const ServiceProgress& progress = {});

// Restores backupFile into a new database at databasePath; an existing file is never replaced.
// With the embedded engine the database is first restored under a temporary name beside
// databasePath; any error the service reports, or a restore that does not run to its end (a
// damaged or cut-off backup), fails it. check, when given, then looks at the restored file and
// returns an empty text when it may be used, else why not. Only then is the file moved to
// databasePath; on failure nothing is left. False and the reason in *error on failure.
using RestoredDatabaseCheck = std::function<QString(const QString& restoredPath)>;
bool restoreDatabase(const ServiceConnection& connection, const QString& backupFile, const QString& databasePath,
                     QString* error, const RestoredDatabaseCheck& check = {}, const ServiceProgress& progress = {});
