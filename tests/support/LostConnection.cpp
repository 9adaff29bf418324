/*
 * Ends the data module's Firebird attachments from separate test connections. For a
 * BrokenConnection's lifetime, it also points both of the module's targets at paths with a ".gone"
 * suffix, so that reconnecting fails. The destructor puts the saved paths back.
 */
#include "support/LostConnection.h"

#include "data/MainDataModule.h"
#include "data/MainDataModuleConnections.h"

namespace {

// Deletes every user attachment except the one running the statement; MON$SYSTEM_FLAG = 0 leaves
// the server's system attachments alone.
const QString EndOthers = QStringLiteral(
    "delete from MON$ATTACHMENTS where MON$ATTACHMENT_ID <> current_connection and MON$SYSTEM_FLAG = 0");

} // namespace

void endDataModuleConnections(const TestDatabase& db)
{
    db.executeOnMain(EndOthers);
    db.executeOnReference(EndOthers);
}

BrokenConnection::BrokenConnection(const TestDatabase& db)
{
    auto& connections = *Main_DataModule->m_connections;
    m_main = connections.mainTarget.database;
    m_reference = connections.referenceTarget.database;
    // The paths move before the attachments end, so the module's first reconnect after its
    // lost-connection error already fails.
    connections.mainTarget.database = m_main + QStringLiteral(".gone");
    connections.referenceTarget.database = m_reference + QStringLiteral(".gone");
    endDataModuleConnections(db);
}

BrokenConnection::~BrokenConnection()
{
    if (!Main_DataModule)
        return;
    auto& connections = *Main_DataModule->m_connections;
    connections.mainTarget.database = m_main;
    connections.referenceTarget.database = m_reference;
}
