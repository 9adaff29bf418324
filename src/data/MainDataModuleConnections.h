#pragma once

#include "data/FbClient.h"
#include "data/FbStatement.h"
#include "data/MainDataModule.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <memory>

// The Firebird side of the data module: both attachments and the read transactions, which stay
// active between calls (read-committed, so every read sees the latest commits).
struct TMain_DataModule::Connections {
    fb::Attachment main;
    fb::Attachment reference;
    std::unique_ptr<fb::Transaction> mainRead;
    std::unique_ptr<fb::Transaction> referenceRead;

    bool templatesLoaded = false;
    QHash<QString, QString> templates; // key in lower case

    using Parameters = QList<QPair<QString, QVariant>>;

    fb::Transaction& readTransaction(fb::Attachment& attachment);
    // Runs a select on the main (or reference) database and hands back every row.
    void select(TDataset& target, fb::Attachment& attachment, const QString& sql,
                const Parameters& parameters = {});
    void endReadTransactions() noexcept;
};
