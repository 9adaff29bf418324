#pragma once

#include "data/ConnectionSettings.h"
#include "data/DatabaseBackup.h"

#include <QDateTime>
#include <QString>
#include <functional>

// Opening the main database (Telva.FDB) checks its structure version (SchemaUpgrade):
//  - the program's own version: nothing to do;
//  - newer than the program knows: refused, and the file is not changed;
//  - older: a backup copy is written beside the file through Firebird's backup service (the
//    format of gbak and of the program's "Резервная копия..."), then the file is upgraded. No
//    backup, no upgrade.
//
// Through a Firebird server (server= in connection.conf) the same is done by the server: the
// backup is written by the server on its own machine, into the folder of the database file there
// (server_folder), where the server can already write. The user is told that path and that it
// lies on the server.
struct MainSchemaOutcome {
    bool ok = false;
    bool upgraded = false;
    QString message;    // ok: what was done (empty when nothing was); not ok: why the file is refused
    QString backupFile; // the copy made before the upgrade (a path on the server through a server)
};

// Writes the copy of the main file (enginePath, as the engine sees it) into backupFile; false
// and the reason in *error on failure. The default is Firebird's backup service.
using UpgradeBackupWriter = std::function<bool(const ServiceConnection& connection, const QString& enginePath,
                                               const QString& backupFile, QString* error)>;

MainSchemaOutcome bringMainSchemaUpToDate(const QString& dbFolder, const ConnectionSettings& settings,
                                          const QDateTime& now = QDateTime::currentDateTime(),
                                          const UpgradeBackupWriter& writeBackup = {});

// The name the copy before an upgrade from fromVersion gets: "Telva_v<from>_<yyyy-MM-dd_HHmmss>.fbk".
QString upgradeBackupFileName(int fromVersion, const QDateTime& now);
