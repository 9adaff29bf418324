#include "data/QueryRunner.h"

#include "data/FbStatement.h"
#include "data/MainDataModuleConnections.h"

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

TDataset QueryRunner::select(TMain_DataModule& dataModule, const QString& sql, const Parameters& parameters)
{
    TDataset rows;
    TMain_DataModule::Connections& connections = *dataModule.m_connections;
    connections.select(rows, connections.main, sql, parameters);
    return rows;
}
