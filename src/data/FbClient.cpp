/*
 * Wraps the Firebird client's object interface. master() reaches the client once, each call runs
 * through a Status whose failures come out as DatabaseError, and Attachment and Transaction own
 * their handles through Ref. Attachment::open and create build a parameter block with
 * connectionBlock and call the dispatcher; a Transaction keeps a reference to its Attachment and
 * is started on its handle. Ending calls (detach, dropDatabase, commit, rollback) run inside
 * finishWith, so on success only the engine's own call ends the object, while on failure Ref still
 * releases it; destructors use the quiet variants, which drop the reference when the call throws.
 */
#include "data/FbClient.h"

#include "data/FbStatus.h"

#include <ibase.h>

#include <vector>

namespace fb {

Firebird::IMaster* master()
{
    // A function-local static: fetched on the first call only, and its initialisation is
    // thread-safe under C++11.
    static Firebird::IMaster* const instance = Firebird::fb_get_master_interface();
    return instance;
}

Firebird::IUtil* util()
{
    return master()->getUtilInterface();
}

// Each Status gets its own status vector from the master, and the wrapper handed to calls works on
// that vector.
Status::Status()
    : m_status(master()->getStatus())
    , m_wrapper(m_status.get())
{
}

namespace {

// The parameter block of an attachment: user, password, lc_ctype=WIN1251, file name as UTF-8.
std::vector<unsigned char> connectionBlock(const ConnectionParams& params, bool forCreate)
{
    Status status;
    // The builder is disposed when the lambda returns, so its buffer is copied into the vector
    // first; the returned block then outlives the builder.
    return status([&](Firebird::ThrowStatusWrapper* st) {
        const Disposable<Firebird::IXpbBuilder> dpb(util()->getXpbBuilder(st, Firebird::IXpbBuilder::DPB, nullptr, 0));
        dpb->insertString(st, isc_dpb_user_name, params.userName.toUtf8().constData());
        dpb->insertString(st, isc_dpb_password, params.password.toUtf8().constData());
        dpb->insertString(st, isc_dpb_lc_ctype, "WIN1251");
        // Declares the file name to be UTF-8, which matches callProvider passing
        // database.toUtf8().
        dpb->insertTag(st, isc_dpb_utf8_filename);
        if (params.forcedWrites >= 0)
            dpb->insertInt(st, isc_dpb_force_write, params.forcedWrites);
        if (forCreate) {
            dpb->insertString(st, isc_dpb_set_db_charset, "WIN1251");
            dpb->insertInt(st, isc_dpb_sql_dialect, 3);
            // Only for create: an existing database keeps its own character set, dialect and page
            // size (here 8192-byte pages).
            dpb->insertInt(st, isc_dpb_page_size, 8192);
        }
        const unsigned char* buffer = dpb->getBuffer(st);
        return std::vector<unsigned char>(buffer, buffer + dpb->getBufferLength(st));
    });
}

} // namespace

Attachment::Attachment() = default;

Attachment::Attachment(Firebird::IAttachment* handle)
    : m_handle(handle)
{
}

Attachment::~Attachment()
{
    detachQuietly();
}

void Attachment::detachQuietly() noexcept
{
    try {
        close();
    } catch (...) {
        // close threw, so finishWith left the reference owning; reset releases it so the
        // destructor stays noexcept.
        m_handle.reset(); // a connection that is already gone: only the reference is left
    }
}

Attachment::Attachment(Attachment&& other) noexcept = default;

Attachment& Attachment::operator=(Attachment&& other) noexcept
{
    // Without the self-check, detaching first would close the very handle about to be moved in.
    if (this != &other) {
        detachQuietly();
        m_handle = std::move(other.m_handle);
    }
    return *this;
}

namespace {

// Attaches to or creates a database through the dispatcher.
using ProviderCall = Firebird::IAttachment* (Firebird::IProvider::*)(Firebird::ThrowStatusWrapper*, const char*,
                                                                     unsigned, const unsigned char*);

Firebird::IAttachment* callProvider(Firebird::ThrowStatusWrapper* st, ProviderCall call, const QString& database,
                                    const std::vector<unsigned char>& dpb)
{
    // The dispatcher reference is released when this function returns; the attachment it hands
    // back is a separate object owned by the caller.
    const Ref<Firebird::IProvider> provider(master()->getDispatcher());
    // The member pointer picks attachDatabase or createDatabase, which share this signature; the
    // UTF-8 temporary lives until the end of the full expression, so it covers the call.
    return (provider.get()->*call)(st, database.toUtf8().constData(), static_cast<unsigned>(dpb.size()), dpb.data());
}

} // namespace

Attachment Attachment::open(const QString& database, const ConnectionParams& params)
{
    const std::vector<unsigned char> dpb = connectionBlock(params, false);
    Status status;
    return status([&](Firebird::ThrowStatusWrapper* st) {
        return Attachment(
            callProvider(st, &Firebird::IProvider::attachDatabase<Firebird::ThrowStatusWrapper>, database, dpb));
    });
}

Attachment Attachment::create(const QString& database, const ConnectionParams& params)
{
    const std::vector<unsigned char> dpb = connectionBlock(params, true);
    Status status;
    return status([&](Firebird::ThrowStatusWrapper* st) {
        return Attachment(
            callProvider(st, &Firebird::IProvider::createDatabase<Firebird::ThrowStatusWrapper>, database, dpb));
    });
}

void Attachment::close()
{
    Status status;
    finishWith(m_handle, [&](Firebird::IAttachment* attachment) {
        status([&](Firebird::ThrowStatusWrapper* st) { attachment->detach(st); });
    });
}

void Attachment::dropDatabase()
{
    Status status;
    finishWith(m_handle, [&](Firebird::IAttachment* attachment) {
        status([&](Firebird::ThrowStatusWrapper* st) { attachment->dropDatabase(st); });
    });
}

Transaction::Transaction(Attachment& attachment, Mode mode)
    : m_attachment(attachment)
{
    if (!attachment.isOpen())
        throw DatabaseError(QStringLiteral("Нет соединения с базой данных."));
    // read_committed with rec_version reads the latest committed version of a row; nowait makes a
    // lock conflict fail at once instead of waiting.
    const unsigned char tpb[] = {
        isc_tpb_version3,       static_cast<unsigned char>(mode == Mode::ReadOnly ? isc_tpb_read : isc_tpb_write),
        isc_tpb_read_committed, isc_tpb_rec_version,
        isc_tpb_nowait,
    };
    Status status;
    m_handle.reset(status(
        [&](Firebird::ThrowStatusWrapper* st) { return attachment.handle()->startTransaction(st, sizeof tpb, tpb); }));
}

Transaction::~Transaction()
{
    rollbackQuietly();
}

void Transaction::commit()
{
    // Unlike rollback, which does nothing on an ended transaction (finishWith returns on a null
    // owner), commit throws so that lost changes are not passed over in silence.
    if (!m_handle)
        throw DatabaseError(QStringLiteral("Транзакция уже завершена или не начата: изменения не сохранены."));
    Status status;
    finishWith(m_handle, [&](Firebird::ITransaction* transaction) {
        status([&](Firebird::ThrowStatusWrapper* st) { transaction->commit(st); });
    });
}

void Transaction::rollback()
{
    Status status;
    finishWith(m_handle, [&](Firebird::ITransaction* transaction) {
        status([&](Firebird::ThrowStatusWrapper* st) { transaction->rollback(st); });
    });
}

void Transaction::rollbackQuietly() noexcept
{
    try {
        rollback();
    } catch (...) {
        // Dropping the reference here keeps the destructor, which calls this, from throwing.
        m_handle.reset(); // the connection is gone and the transaction with it
    }
}

} // namespace fb
