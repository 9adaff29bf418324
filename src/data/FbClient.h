#pragma once

#include "data/DatabaseError.h"
#include "data/FbRef.h"

#include <QString>

namespace Firebird {
class IAttachment;
class IMaster;
class ITransaction;
class IUtil;
} // namespace Firebird

// A small RAII layer over the Firebird client's object interface. Every failed call throws
// DatabaseError carrying the server's status text; destructors never throw.
namespace fb {

Firebird::IMaster* master();
Firebird::IUtil* util();

// The three connection parameters every attachment sends (user, password, lc_ctype=WIN1251).
struct ConnectionParams {
    QString userName = QStringLiteral("SYSDBA");
    QString password;
    // Sets the database's forced-writes flag on attaching: 1 on, 0 off, -1 leave it as it is.
    int forcedWrites = -1;
};

class Attachment {
public:
    Attachment();
    ~Attachment();
    Attachment(Attachment&& other) noexcept;
    Attachment& operator=(Attachment&& other) noexcept;
    Attachment(const Attachment&) = delete;
    Attachment& operator=(const Attachment&) = delete;

    // Opens an existing database: a file path for the embedded engine, "host[/port]:path" for a
    // server.
    static Attachment open(const QString& database, const ConnectionParams& params);
    // Creates a new database (default character set WIN1251, SQL dialect 3); fails when the file
    // exists.
    static Attachment create(const QString& database, const ConnectionParams& params);

    bool isOpen() const { return m_handle != nullptr; }
    void close();        // detaches; throws on failure
    void dropDatabase(); // removes the database file; the attachment is gone afterwards
    Firebird::IAttachment* handle() const { return m_handle.get(); }

private:
    explicit Attachment(Firebird::IAttachment* handle);
    void detachQuietly() noexcept;
    Ref<Firebird::IAttachment> m_handle;
};

// read_committed, rec_version, nowait; read-only transactions add "read", the others "write".
class Transaction {
public:
    enum class Mode { ReadWrite, ReadOnly };

    Transaction(Attachment& attachment, Mode mode);
    ~Transaction(); // rolls back when still active
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    bool isActive() const { return m_handle != nullptr; }
    void commit();
    void rollback();
    // Rolls back and swallows any error (for use while another error is being handled).
    void rollbackQuietly() noexcept;

    Attachment& attachment() const { return m_attachment; }
    Firebird::ITransaction* handle() const { return m_handle.get(); }

private:
    Attachment& m_attachment;
    Ref<Firebird::ITransaction> m_handle;
};

} // namespace fb
