/*
 * Copies the data module's connection names and parameters on its own thread and reattaches them
 * on a worker thread. workerTargetOf must run on the module's thread before the job.
 * openWorkerAttachment or openWorkerDataModule then run on the worker thread, which owns what they
 * open.
 */
#include "data/WorkerAttachment.h"

#include "data/MainDataModule.h"
#include "data/MainDataModuleConnections.h"

WorkerTarget workerTargetOf(const TMain_DataModule& dataModule)
{
    const TMain_DataModule::Connections& connections = *dataModule.m_connections;
    // Only the main database name decides whether a connection exists. An empty reference name is
    // passed along unchanged.
    if (connections.mainTarget.database.isEmpty())
        throw DatabaseError(QStringLiteral("Нет соединения с базой данных."));
    return {connections.mainTarget.database, connections.referenceTarget.database, connections.mainTarget.params,
            connections.referenceTarget.params};
}

fb::Attachment openWorkerAttachment(const WorkerTarget& target)
{
    return fb::Attachment::open(target.mainDatabase, target.mainParams);
}

std::unique_ptr<TMain_DataModule> openWorkerDataModule(const WorkerTarget& target)
{
    auto dataModule = std::make_unique<TMain_DataModule>();
    TMain_DataModule::Connections& connections = *dataModule->m_connections;
    connections.mainTarget = {target.mainDatabase, target.mainParams};
    connections.main = openWorkerAttachment(target);
    // The reference database is attached only when a name was captured; otherwise the module's
    // reference connection stays as the module was constructed.
    if (!target.referenceDatabase.isEmpty()) {
        connections.referenceTarget = {target.referenceDatabase, target.referenceParams};
        // If this attach throws, dataModule is destroyed during unwinding, together with the main
        // attachment already opened.
        connections.reference = fb::Attachment::open(target.referenceDatabase, target.referenceParams);
    }
    return dataModule;
}
