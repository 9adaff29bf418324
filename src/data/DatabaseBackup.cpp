#include "data/DatabaseBackup.h"

#include "data/FbService.h"

#include <QFileInfo>
#include <ibase.h>

namespace {

// Runs one service action to its end (the service only finishes when its output is read).
bool runService(const ServiceConnection& connection, const fb::ServiceRequest& request, QString* error)
{
    try {
        fb::Service service = fb::Service::attach(connection.host, connection.user, connection.password);
        service.start(request);
        service.drainLines();
        service.detach();
        return true;
    } catch (const DatabaseError& failure) {
        if (error)
            *error = failure.text();
        return false;
    }
}

} // namespace

bool backupDatabase(const ServiceConnection& connection, const QString& databasePath,
                    const QString& backupFile, QString* error)
{
    return runService(connection,
                      {isc_action_svc_backup, {{isc_spb_dbname, databasePath}, {isc_spb_bkp_file, backupFile}}},
                      error);
}

bool restoreDatabase(const ServiceConnection& connection, const QString& backupFile,
                     const QString& databasePath, QString* error)
{
    if (connection.host.isEmpty() && QFileInfo::exists(databasePath)) {
        if (error)
            *error = QStringLiteral("Файл %1 уже существует: восстановление не заменяет существующую базу данных.")
                         .arg(databasePath);
        return false;
    }
    return runService(connection,
                      {isc_action_svc_restore,
                       {{isc_spb_bkp_file, backupFile}, {isc_spb_dbname, databasePath}},
                       isc_spb_res_create},
                      error);
}
