#pragma once

#include "support/TestDatabase.h"

#include <QString>

// A connection that goes away under the program, made with real Firebird: another connection
// ends every user attachment of both files (what an administrator deleting rows of
// MON$ATTACHMENTS does; a restarted server or the client library's own shutdown looks the same to
// the program: its next call fails with a lost-connection code).
void endDataModuleConnections(const TestDatabase& db);

// While alive, the data module's connections are ended and it cannot open new ones: both files
// have moved away from where it opens them (a server gone for good). On destruction they are
// back, and the module's next call reconnects.
class BrokenConnection {
public:
    explicit BrokenConnection(const TestDatabase& db);
    ~BrokenConnection();
    BrokenConnection(const BrokenConnection&) = delete;
    BrokenConnection& operator=(const BrokenConnection&) = delete;

private:
    QString m_main;
    QString m_reference;
};
