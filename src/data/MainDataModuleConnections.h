#pragma once

#include "data/FbClient.h"
#include "data/FbStatement.h"
#include "data/MainDataModule.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <memory>
#include <utility>

// The Firebird side of the data module: both attachments and the read transactions, which stay
// active between calls (read-committed, so every read sees the latest commits).
//
// A connection can go away under the program: a server restarted, a network failure, the
// client library shutting its attachments down on a signal, an administrator ending them. Every
// call runs through withConnection, which then makes a fresh attachment once and runs the call
// again before it gives up.
struct TMain_DataModule::Connections {
    fb::Attachment main;
    fb::Attachment reference;
    std::unique_ptr<fb::Transaction> mainRead;
    std::unique_ptr<fb::Transaction> referenceRead;

    // What each attachment was opened with, to open it again.
    struct Target {
        QString database;
        fb::ConnectionParams params;
    };
    Target mainTarget;
    Target referenceTarget;
    int reconnects = 0; // fresh attachments made after a lost connection

    bool templatesLoaded = false;
    QHash<QString, QString> templates; // key in lower case

    using Parameters = QList<QPair<QString, QVariant>>;

    fb::Transaction& readTransaction(fb::Attachment& attachment);
    // Runs a select on the main (or reference) database and hands back every row.
    void select(TDataset& target, fb::Attachment& attachment, const QString& sql, const Parameters& parameters = {});
    void endReadTransactions() noexcept;

    // Opens the attachment anew after its connection was lost (cause: what showed it). Throws
    // DatabaseError, in Russian with both reasons, when the fresh attachment fails too.
    void reconnect(fb::Attachment& attachment, const QString& cause);

    // Runs work (which starts its own transactions on the attachment); when the connection turns
    // out to be lost, or was left closed by an earlier loss, reconnects once and runs work again.
    template <typename Work>
    decltype(auto) withConnection(fb::Attachment& attachment, Work&& work)
    {
        if (!attachment.isOpen())
            reconnect(attachment, QString());
        try {
            return work();
        } catch (const DatabaseError& error) {
            if (!error.isConnectionLost())
                throw;
            reconnect(attachment, error.text());
        }
        return work();
    }
};
