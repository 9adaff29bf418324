#pragma once

#include <QList>
#include <QString>
#include <cstdint>
#include <stdexcept>

namespace Firebird {
class IStatus;
}

// A failure of the database layer. The text is the server's own status text (or our explanation
// for failures found before reaching the server); sqlcode and the status codes come from the
// status vector when there is one.
class DatabaseError : public std::runtime_error {
public:
    explicit DatabaseError(const QString& text, int sqlcode = 0, QList<intptr_t> codes = {});

    // From a failed call's status vector (text via IUtil::formatStatus).
    static DatabaseError fromStatus(Firebird::IStatus* status);

    const QString& text() const { return m_text; }
    int sqlcode() const { return m_sqlcode; }
    // The first status code (gdscode), 0 when the error did not come from the server.
    intptr_t gdscode() const { return m_codes.isEmpty() ? 0 : m_codes.first(); }
    bool hasCode(intptr_t code) const { return m_codes.contains(code); }
    const QList<intptr_t>& codes() const { return m_codes; }

    // The connection itself is gone (network failure, server stopped or restarted, attachment
    // shut down by the client library or an administrator): a fresh attachment may succeed.
    bool isConnectionLost() const;

private:
    QString m_text;
    int m_sqlcode;
    QList<intptr_t> m_codes;
};
