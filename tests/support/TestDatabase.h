#pragma once

#include "data/FbClient.h"
#include "data/Records.h"

#include <QDateTime>
#include <QString>
#include <QTemporaryDir>
#include <QVariant>

// A fresh pair of database files (Telva.FDB and Telva_Data.FDB made from the db/ scripts,
// $TELVA_DB_SCRIPTS) in a temporary data folder "<dataFolder>/DB", and, unless asked otherwise,
// Main_DataModule connected to them through ConnectDatabases. The destructor destroys the data
// module and removes the folder.
//
//   TestDatabase db;
//   ASSERT_TRUE(db.isValid()) << qPrintable(db.errorString());
//   const int dbId = db.addDatabase("Школа");
//
// Messages shown while connecting go to the message reporter in force (install a
// ScopedRecordingReporter first to see them).
//
// Server mode: with $TELVA_TEST_SERVER ("host" or "host/port") and $TELVA_TEST_SERVER_PASSWORD
// set, every folder made here also gets a DB/connection.conf naming that server, so the program's
// own ConnectDatabases, and the direct access below, open the copies through the server. The
// server must be able to read and write the temporary folders (a private one on this machine).
class TestDatabase {
public:
    enum class Connect { Yes, No };

    explicit TestDatabase(Connect connect = Connect::Yes);
    ~TestDatabase();
    TestDatabase(const TestDatabase&) = delete;
    TestDatabase& operator=(const TestDatabase&) = delete;

    bool isValid() const { return m_error.isEmpty(); }
    QString errorString() const { return m_error; }

    QString dataFolder() const; // what ConnectDatabases is given
    QString dbFolder() const;   // <dataFolder>/DB
    QString mainFile() const;
    QString referenceFile() const;

    // ConnectDatabases(dataFolder()) / DestroyDataModule().
    bool connect();
    void disconnect();

    // Rows stored through the data module; each returns the new key, -1 on failure.
    int addDatabase(const QString& name, const QString& password = QString());
    int addGroup(const QString& name);
    int addUser(int dbId, const QString& name, const QString& sex = QString(), int age = NoAge, int groupId = NoKey);
    int addTest(int userId, const QDateTime& date, const QString& rightHand, const QString& leftHand,
                const QString& comments = QString());

    // Direct access past the data module, for checking what is really stored and for preparing
    // rows the program never writes (reference data). Each call uses its own attachment and
    // transaction; DatabaseError is thrown on failure.
    QVariant mainValue(const QString& sql) const; // first column of the first row; null for none
    QVariant referenceValue(const QString& sql) const;
    fb::Attachment openMain() const; // another connection, as another workstation has
    void executeOnMain(const QString& sql) const;
    void executeOnReference(const QString& sql) const;

    // Makes both files in dbFolder from the scripts (once per process, then copied). Empty text on
    // success, else the reason.
    static QString createFiles(const QString& dbFolder);

    // True when the tests run against a server (see above); tests that only make sense with
    // the embedded engine (missing local files, local-drive checks) skip themselves.
    static bool usesServer();

    // Points FIREBIRD_LOCK at one lock folder for the whole test process (the embedded engine
    // reads it once), unless it names one already. Every TestDatabase does this itself.
    static void useProcessLockFolder();

private:
    QTemporaryDir m_dir;
    QString m_error;
};
