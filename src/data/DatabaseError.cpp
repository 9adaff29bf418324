#include "data/DatabaseError.h"

#include "data/Win1251.h"

#include <firebird/Interface.h>
#include <ibase.h>

DatabaseError::DatabaseError(const QString& text, int sqlcode, QList<intptr_t> codes)
    : std::runtime_error(text.toStdString())
    , m_text(text)
    , m_sqlcode(sqlcode)
    , m_codes(std::move(codes))
{
}

namespace {

// Firebird's codes for a connection that no longer exists.
constexpr intptr_t LostConnectionCodes[] = {
    isc_network_error, isc_net_read_err, isc_net_write_err, isc_lost_db_connection, isc_conn_lost,
    isc_shutdown,      isc_att_shutdown, isc_shutinprog,    isc_bad_db_handle,
};

bool anyLostConnectionCode(const QList<intptr_t>& codes)
{
    for (const intptr_t code : LostConnectionCodes) {
        if (codes.contains(code))
            return true;
    }
    return false;
}

} // namespace

bool DatabaseError::isConnectionLost() const
{
    return anyLostConnectionCode(m_codes);
}

DatabaseError DatabaseError::fromStatus(Firebird::IStatus* status)
{
    char buffer[2048] = {};
    Firebird::IMaster* master = Firebird::fb_get_master_interface();
    const unsigned length = master->getUtilInterface()->formatStatus(buffer, sizeof buffer - 1, status);
    QByteArray raw(buffer, static_cast<qsizetype>(qMin<unsigned>(length, sizeof buffer - 1)));
    while (raw.endsWith('\n'))
        raw.chop(1);
    // Names of objects inside the text arrive in the connection's character set.
    QString text = QString::fromUtf8(raw);
    if (text.contains(QChar::ReplacementCharacter))
        text = win1251::decode(raw);

    const intptr_t* vector = status->getErrors();
    QList<intptr_t> codes;
    // The vector is a list of (argument kind, value) pairs ending with isc_arg_end.
    for (const intptr_t* item = vector; item && *item != isc_arg_end;) {
        const intptr_t kind = item[0];
        if (kind == isc_arg_gds)
            codes.append(item[1]);
        item += (kind == isc_arg_cstring) ? 3 : 2;
    }
    const int sqlcode = static_cast<int>(isc_sqlcode(vector));
    // The server's own words ("connection shutdown", "Error reading data from the connection.")
    // stay, under a line the user can read.
    if (anyLostConnectionCode(codes))
        text = QStringLiteral("Соединение с базой данных потеряно.\n") + text;
    return DatabaseError(text, sqlcode, std::move(codes));
}
