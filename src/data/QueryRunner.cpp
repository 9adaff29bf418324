#include "data/QueryRunner.h"

#include "data/FbStatement.h"
#include "data/FbStatus.h"
#include "data/MainDataModuleConnections.h"
#include "platform/JobContext.h"

#include <ibase.h>

TDataset QueryRunner::select(fb::Attachment& attachment, const QString& sql, const Parameters& parameters)
{
    fb::Transaction transaction(attachment, fb::Transaction::Mode::ReadOnly);
    TDataset rows;
    {
        fb::Statement statement(transaction, sql);
        for (const auto& [name, value] : parameters)
            statement.bind(name, value);
        auto fetched = statement.fetchAll();
        rows.open(statement.columnNames(), std::move(fetched));
    }
    transaction.commit();
    return rows;
}

namespace {

// Stops the statement the attachment runs on another thread right now: that call then fails
// with the engine's "operation was cancelled". Nothing running, or a connection already gone, is
// no error.
void cancelRunningStatement(fb::Attachment& attachment) noexcept
{
    if (!attachment.handle())
        return;
    try {
        fb::Status status;
        status([&](Firebird::ThrowStatusWrapper* st) { attachment.handle()->cancelOperation(st, fb_cancel_raise); });
    } catch (...) {
        // Nothing to cancel.
    }
}

} // namespace

TDataset QueryRunner::select(fb::Attachment& attachment, const QString& sql, const Parameters& parameters,
                             JobContext& job)
{
    // The engine allows this one call on an attachment from another thread while it works.
    const JobContext::Interruption interruption = job.interruptWith(
        [&attachment] { cancelRunningStatement(attachment); });
    job.checkCancelled();
    try {
        fb::Transaction transaction(attachment, fb::Transaction::Mode::ReadOnly);
        TDataset rows;
        {
            fb::Statement statement(transaction, sql);
            for (const auto& [name, value] : parameters)
                statement.bind(name, value);
            QVector<QVector<QVariant>> fetched;
            QVector<QVariant> row;
            statement.open();
            while (statement.fetch(row)) {
                job.checkCancelled();
                fetched.append(row);
            }
            statement.closeCursor();
            rows.open(statement.columnNames(), std::move(fetched));
        }
        transaction.commit();
        return rows;
    } catch (const DatabaseError&) {
        // The interrupted statement fails with the engine's "operation was cancelled".
        job.checkCancelled();
        throw;
    }
}

TDataset QueryRunner::select(TMain_DataModule& dataModule, const QString& sql, const Parameters& parameters)
{
    TDataset rows;
    TMain_DataModule::Connections& connections = *dataModule.m_connections;
    connections.select(rows, connections.main, sql, parameters);
    return rows;
}
