/*
 * Drives the Firebird service manager. attach opens service_mgr locally or on a host, start sends
 * one action with its text parameters and options, and drainLines polls that action's output line
 * by line until it ends or the caller stops it. Service owns its handle as Attachment does: detach
 * runs through finishWith, and the destructor and move assignment detach quietly. start must come
 * before drainLines, and both throw when the Service holds no handle.
 */
#include "data/FbService.h"

#include "data/FbClient.h"
#include "data/FbStatus.h"

#include <ibase.h>

namespace fb {

namespace {

// How often a backup or restore reports inside a table: the moments its progress moves and a
// stop is noticed.
constexpr int RowsPerLine = 2000;

} // namespace

Service::Service(Firebird::IService* handle)
    : m_handle(handle)
{
}

Service::Service(Service&& other) noexcept = default;

Service& Service::operator=(Service&& other) noexcept
{
    if (this != &other) {
        detachQuietly();
        m_handle = std::move(other.m_handle);
    }
    return *this;
}

Service::~Service()
{
    detachQuietly();
}

void Service::detachQuietly() noexcept
{
    try {
        detach();
    } catch (...) {
        // detach threw and the reference still owns the service; reset releases it so neither the
        // destructor nor move assignment throws.
        m_handle.reset();
    }
}

Service Service::attach(const QString& host, const QString& user, const QString& password)
{
    // An empty host gives "service_mgr" (the local engine); a host "db1" gives "db1:service_mgr".
    const QByteArray name = (host.isEmpty() ? QStringLiteral("service_mgr") : host + QStringLiteral(":service_mgr"))
                                .toUtf8();
    Status status;
    return status([&](Firebird::ThrowStatusWrapper* st) {
        const Disposable<Firebird::IXpbBuilder> spb(
            util()->getXpbBuilder(st, Firebird::IXpbBuilder::SPB_ATTACH, nullptr, 0));
        spb->insertString(st, isc_spb_user_name, user.toUtf8().constData());
        spb->insertString(st, isc_spb_password, password.toUtf8().constData());
        const Ref<Firebird::IProvider> provider(master()->getDispatcher());
        return Service(
            provider->attachServiceManager(st, name.constData(), spb->getBufferLength(st), spb->getBuffer(st)));
    });
}

void Service::start(const ServiceRequest& request)
{
    if (!m_handle)
        throw DatabaseError(QStringLiteral("Нет соединения со службой управления сервера базы данных."));
    Status status;
    status([&](Firebird::ThrowStatusWrapper* st) {
        const Disposable<Firebird::IXpbBuilder> spb(
            util()->getXpbBuilder(st, Firebird::IXpbBuilder::SPB_START, nullptr, 0));
        spb->insertTag(st, request.action);
        for (const auto& [tag, value] : request.texts)
            spb->insertString(st, tag, value.toLocal8Bit().constData());
        // Zero options are left out of the block altogether.
        if (request.options != 0)
            spb->insertInt(st, isc_spb_options, request.options);
        // Every step, and within a table a line every so many rows (isc_spb_verbint implies verbose;
        // the two together are refused).
        if (request.verbose && (request.action == isc_action_svc_backup || request.action == isc_action_svc_restore))
            spb->insertInt(st, isc_spb_verbint, RowsPerLine);
        else if (request.verbose)
            spb->insertTag(st, isc_spb_verbose);
        m_handle->start(st, spb->getBufferLength(st), spb->getBuffer(st));
    });
}

QStringList Service::drainLines(const std::function<bool(const QString& line)>& onLine)
{
    if (!m_handle)
        throw DatabaseError(QStringLiteral("Нет соединения со службой управления сервера базы данных."));
    QStringList lines;
    Status status;
    status([&](Firebird::ThrowStatusWrapper* st) {
        const unsigned char items[] = {isc_info_svc_line};
        unsigned char buffer[16384];
        for (;;) {
            // Each query asks for one output line; the answer is a tag byte, a 2-byte length read
            // by isc_portable_integer, then the text from buffer + 3, its length capped at sizeof
            // buffer - 3 (16381 bytes).
            m_handle->query(st, 0, nullptr, sizeof items, items, sizeof buffer, buffer);
            if (buffer[0] != isc_info_svc_line)
                break;
            const unsigned length = static_cast<unsigned>(isc_portable_integer(buffer + 1, 2));
            // An empty line marks the end of the action's output, not a blank line within it.
            if (length == 0)
                break; // the action has ended
            lines.append(QString::fromLocal8Bit(reinterpret_cast<const char*>(buffer + 3),
                                                static_cast<qsizetype>(qMin<unsigned>(length, sizeof buffer - 3)))
                             .trimmed());
            // A false from onLine stops the polling; the lines read so far, this one included, are
            // returned.
            if (onLine && !onLine(lines.last()))
                break;
        }
    });
    return lines;
}

void Service::detach()
{
    Status status;
    finishWith(m_handle, [&](Firebird::IService* service) {
        status([&](Firebird::ThrowStatusWrapper* st) { service->detach(st); });
    });
}

} // namespace fb
