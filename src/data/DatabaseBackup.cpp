#include "data/DatabaseBackup.h"

#include <QByteArray>
#include <QFileInfo>
#include <firebird/Interface.h>
#include <ibase.h>

using namespace Firebird;

namespace {

QString statusText(IStatus* status)
{
    char buffer[2048];
    fb_get_master_interface()->getUtilInterface()->formatStatus(buffer, sizeof buffer, status);
    return QString::fromLocal8Bit(buffer);
}

QString serviceManagerName(const ServiceConnection& connection)
{
    if (connection.host.isEmpty())
        return QStringLiteral("service_mgr");
    return connection.host + QStringLiteral(":service_mgr");
}

// Runs one service action to its end. The service only finishes when its output is read.
bool runService(const ServiceConnection& connection, unsigned char action,
                const QList<QPair<unsigned char, QString>>& strings, int options, QString* error)
{
    IMaster* master = fb_get_master_interface();
    IUtil* util = master->getUtilInterface();
    ThrowStatusWrapper status(master->getStatus());
    IXpbBuilder* attachSpb = nullptr;
    IXpbBuilder* startSpb = nullptr;
    IService* service = nullptr;
    IProvider* provider = master->getDispatcher();
    bool ok = false;
    try {
        attachSpb = util->getXpbBuilder(&status, IXpbBuilder::SPB_ATTACH, nullptr, 0);
        attachSpb->insertString(&status, isc_spb_user_name, connection.user.toUtf8().constData());
        attachSpb->insertString(&status, isc_spb_password, connection.password.toUtf8().constData());
        const QByteArray name = serviceManagerName(connection).toUtf8();
        service = provider->attachServiceManager(&status, name.constData(),
                                                 attachSpb->getBufferLength(&status),
                                                 attachSpb->getBuffer(&status));

        startSpb = util->getXpbBuilder(&status, IXpbBuilder::SPB_START, nullptr, 0);
        startSpb->insertTag(&status, action);
        for (const auto& [tag, value] : strings)
            startSpb->insertString(&status, tag, value.toLocal8Bit().constData());
        if (options != 0)
            startSpb->insertInt(&status, isc_spb_options, options);
        service->start(&status, startSpb->getBufferLength(&status), startSpb->getBuffer(&status));

        const unsigned char items[] = {isc_info_svc_line};
        unsigned char buffer[16384];
        for (;;) {
            service->query(&status, 0, nullptr, sizeof items, items, sizeof buffer, buffer);
            if (buffer[0] != isc_info_svc_line)
                break;
            const unsigned length = static_cast<unsigned>(isc_portable_integer(buffer + 1, 2));
            if (length == 0)
                break; // the service has ended
        }
        ok = true;
    } catch (const FbException& failure) {
        if (error)
            *error = statusText(failure.getStatus());
    }
    if (startSpb)
        startSpb->dispose();
    if (attachSpb)
        attachSpb->dispose();
    if (service) {
        try {
            service->detach(&status);
        } catch (const FbException&) {
            service->release();
        }
    }
    status.dispose();
    provider->release();
    return ok;
}

} // namespace

bool backupDatabase(const ServiceConnection& connection, const QString& databasePath,
                    const QString& backupFile, QString* error)
{
    return runService(connection, isc_action_svc_backup,
                      {{isc_spb_dbname, databasePath}, {isc_spb_bkp_file, backupFile}}, 0, error);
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
    return runService(connection, isc_action_svc_restore,
                      {{isc_spb_bkp_file, backupFile}, {isc_spb_dbname, databasePath}},
                      isc_spb_res_create, error);
}
