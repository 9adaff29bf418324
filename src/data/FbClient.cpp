#include "data/FbClient.h"

#include "data/FbStatus.h"

#include <ibase.h>

#include <vector>

namespace fb {

Firebird::IMaster* master()
{
    static Firebird::IMaster* const instance = Firebird::fb_get_master_interface();
    return instance;
}

Firebird::IUtil* util()
{
    return master()->getUtilInterface();
}

Status::Status()
    : m_status(master()->getStatus())
    , m_wrapper(m_status)
{
}

Status::~Status()
{
    m_status->dispose();
}

namespace {

// The parameter block of an attachment: user, password, lc_ctype=WIN1251, file name as UTF-8.
std::vector<unsigned char> connectionBlock(const ConnectionParams& params, bool forCreate)
{
    Status status;
    return status([&](Firebird::ThrowStatusWrapper* st) {
        Firebird::IXpbBuilder* dpb = util()->getXpbBuilder(st, Firebird::IXpbBuilder::DPB, nullptr, 0);
        try {
            dpb->insertString(st, isc_dpb_user_name, params.userName.toUtf8().constData());
            dpb->insertString(st, isc_dpb_password, params.password.toUtf8().constData());
            dpb->insertString(st, isc_dpb_lc_ctype, "WIN1251");
            dpb->insertTag(st, isc_dpb_utf8_filename);
            if (params.forcedWrites >= 0)
                dpb->insertInt(st, isc_dpb_force_write, params.forcedWrites);
            if (forCreate) {
                dpb->insertString(st, isc_dpb_set_db_charset, "WIN1251");
                dpb->insertInt(st, isc_dpb_sql_dialect, 3);
                dpb->insertInt(st, isc_dpb_page_size, 8192);
            }
            const unsigned char* buffer = dpb->getBuffer(st);
            std::vector<unsigned char> block(buffer, buffer + dpb->getBufferLength(st));
            dpb->dispose();
            return block;
        } catch (...) {
            dpb->dispose();
            throw;
        }
    });
}

} // namespace

Attachment::~Attachment()
{
    if (m_handle) {
        Status status;
        try {
            status([&](Firebird::ThrowStatusWrapper* st) { m_handle->detach(st); });
            m_handle = nullptr;
        } catch (const DatabaseError&) {
            m_handle->release();
        }
    }
}

Attachment::Attachment(Attachment&& other) noexcept
    : m_handle(std::exchange(other.m_handle, nullptr))
{
}

Attachment& Attachment::operator=(Attachment&& other) noexcept
{
    if (this != &other) {
        Attachment old(std::move(*this));
        m_handle = std::exchange(other.m_handle, nullptr);
    }
    return *this;
}

namespace {

// Attaches to or creates a database through the dispatcher, releasing it in every case.
using ProviderCall = Firebird::IAttachment* (Firebird::IProvider::*)(Firebird::ThrowStatusWrapper*,
                                                                     const char*, unsigned,
                                                                     const unsigned char*);

Firebird::IAttachment* callProvider(Firebird::ThrowStatusWrapper* st, ProviderCall call,
                                    const QString& database, const std::vector<unsigned char>& dpb)
{
    Firebird::IProvider* provider = master()->getDispatcher();
    try {
        Firebird::IAttachment* handle = (provider->*call)(st, database.toUtf8().constData(),
                                                          static_cast<unsigned>(dpb.size()), dpb.data());
        provider->release();
        return handle;
    } catch (...) {
        provider->release();
        throw;
    }
}

} // namespace

Attachment Attachment::open(const QString& database, const ConnectionParams& params)
{
    const std::vector<unsigned char> dpb = connectionBlock(params, false);
    Status status;
    return status([&](Firebird::ThrowStatusWrapper* st) {
        return Attachment(callProvider(st, &Firebird::IProvider::attachDatabase<Firebird::ThrowStatusWrapper>,
                                       database, dpb));
    });
}

Attachment Attachment::create(const QString& database, const ConnectionParams& params)
{
    const std::vector<unsigned char> dpb = connectionBlock(params, true);
    Status status;
    return status([&](Firebird::ThrowStatusWrapper* st) {
        return Attachment(callProvider(st, &Firebird::IProvider::createDatabase<Firebird::ThrowStatusWrapper>,
                                       database, dpb));
    });
}

void Attachment::close()
{
    if (!m_handle)
        return;
    Status status;
    status([&](Firebird::ThrowStatusWrapper* st) { m_handle->detach(st); });
    m_handle = nullptr;
}

void Attachment::dropDatabase()
{
    if (!m_handle)
        return;
    Status status;
    status([&](Firebird::ThrowStatusWrapper* st) { m_handle->dropDatabase(st); });
    m_handle = nullptr;
}

Transaction::Transaction(Attachment& attachment, Mode mode)
    : m_attachment(attachment)
{
    if (!attachment.isOpen())
        throw DatabaseError(QStringLiteral("The database connection is not open."));
    const unsigned char tpb[] = {
        isc_tpb_version3,
        static_cast<unsigned char>(mode == Mode::ReadOnly ? isc_tpb_read : isc_tpb_write),
        isc_tpb_read_committed,
        isc_tpb_rec_version,
        isc_tpb_nowait,
    };
    Status status;
    m_handle = status([&](Firebird::ThrowStatusWrapper* st) {
        return attachment.handle()->startTransaction(st, sizeof tpb, tpb);
    });
}

Transaction::~Transaction()
{
    rollbackQuietly();
}

void Transaction::commit()
{
    if (!m_handle)
        throw DatabaseError(QStringLiteral("The transaction is not active."));
    Status status;
    status([&](Firebird::ThrowStatusWrapper* st) { m_handle->commit(st); });
    m_handle = nullptr;
}

void Transaction::rollback()
{
    if (!m_handle)
        return;
    Status status;
    status([&](Firebird::ThrowStatusWrapper* st) { m_handle->rollback(st); });
    m_handle = nullptr;
}

void Transaction::rollbackQuietly() noexcept
{
    if (!m_handle)
        return;
    try {
        rollback();
    } catch (...) {
        m_handle->release();
        m_handle = nullptr;
    }
}

} // namespace fb
