#pragma once

#include "data/ConnectionSettings.h"
#include "data/DatabaseBackup.h"

#include <QDate>
#include <QString>

// Backup of the main database (Telva.FDB, every logical database with its testers and tests)
// as the program opened it, through Firebird's backup service.
//
// With the embedded engine the backup is written by this process to the file the user chose.
// Through a server the backup file would be written by the server on its own machine, at a path
// chosen on this one; such a backup is left to the server's administrator (gbak on the server).
struct MainBackupPlan {
    ServiceConnection connection;
    QString databasePath; // the main file as the engine sees it
    QString refusal;      // not empty: no backup from this workstation, and why
};

// The plan for the main file of dbFolder opened with settings.
MainBackupPlan planMainBackup(const QString& dbFolder, const ConnectionSettings& settings);
// The plan for the main database ConnectDatabases has opened (a refusal when none is open).
MainBackupPlan planOpenedMainBackup();

// "Telva_<yyyy-MM-dd>.fbk", the name a backup made on date is offered under.
QString defaultBackupFileName(const QDate& date);
// The chosen name, with ".fbk" added when it has no suffix.
QString withBackupSuffix(const QString& fileName);

struct MainBackupOutcome {
    bool ok = false;
    QString message; // what to tell the user
    QString file;    // the backup file's full path
};

// Writes the backup of plan into backupFile (an existing file is replaced), private to the user
// and checked to its end; a failure, or progress returning false, leaves no new file.
MainBackupOutcome runMainBackup(const MainBackupPlan& plan, const QString& backupFile,
                                const ServiceProgress& progress = {});
