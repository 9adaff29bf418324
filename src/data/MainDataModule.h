#pragma once

#include "data/Dataset.h"
#include "data/Records.h"

#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>
#include <memory>
#include <optional>

namespace fb {
class Statement;
}

// The only place that talks to the two databases. Created and connected by ConnectDatabases,
// reached everywhere through Main_DataModule. All calls run on the user-interface thread.
//
// Errors: the update family and UpdateAdminPasswords catch every error, roll back, show the
// error text through the message reporter (caption "Ошибка") and return -1 / false. Every other
// operation throws DatabaseError on a database failure.
//
// A lost connection (server restarted, network failure, attachments shut down) is noticed by
// Firebird's error codes: every operation then opens a fresh attachment once and runs again
// before it reports the failure.
class TMain_DataModule {
public:
    TMain_DataModule();
    virtual ~TMain_DataModule(); // closes the queries and both connections

    TMain_DataModule(const TMain_DataModule&) = delete;
    TMain_DataModule& operator=(const TMain_DataModule&) = delete;

    static bool IsLocalDrive(const QString& path);

    // Opening the two connections (ConnectDatabases): a file path for the embedded engine or
    // "host[/port]:path" for a server. Throw DatabaseError.
    void ConnectMain(const QString& database, const QString& userName, const QString& password);
    void ConnectReference(const QString& database, const QString& userName, const QString& password);
    bool IsConnected() const;
    // How many times a lost connection was opened anew.
    int ReconnectCount() const;
    // The folders whose file systems the embedded engine grows (the database folder and its lock
    // folder): every change checks them for room first and is refused while they have too little
    // (DataDiskSpace), since the engine would die on a full disk. None through a server.
    void SetEngineFolders(const QStringList& folders);
    // Throws DatabaseError with the reason when a change must not be made for want of room.
    void CheckRoomToWrite() const;

    // Logical databases. Passwords travel as their stored form (a hash, or empty text).
    bool RefreshDatabases(int ADB_ID);
    void GetCurrentDatabase(int& ADB_ID, QString& ADB_Name, QString& ADB_Password);
    bool GetDatabase(int ADB_ID, QString& ADB_Name, QString& ADB_Password);
    int UpdateDatabase(int TypeAction, int ADB_ID, const QString& ADB_Name, const QString& ADB_Password);

    // Testers.
    // The logical database a tester belongs to, without touching the lists; none when the tester
    // no longer exists.
    struct TesterDatabase {
        int DB_ID = NoKey;
        QString DB_Name;
        bool IsProtected = false;
        int User_ID = NoKey;
        QString Name; // the tester's name (FIO)
    };
    std::optional<TesterDatabase> FindTesterDatabase(int AUser_ID);
    // The testers named exactly Name, in the logical database ADB_ID (every one when NoKey).
    QList<TesterDatabase> FindTestersNamed(const QString& Name, int ADB_ID);
    // Whether the logical database has a password; none when it no longer exists.
    std::optional<bool> IsDatabaseProtected(int ADB_ID);
    bool RefreshUsers(int AUser_ID, int ADB_ID, const QString& OrderStr);
    // Takes testers read by RefreshUsers on a worker's own attachment (one logical database) as
    // Users_IBQuery, positioned as RefreshUsers positions.
    bool TakeUsers(TDataset users, int AUser_ID);
    bool GetUser(TUser& AUser);
    int UpdateUser(int TypeAction, TUser AUser);
    // A class list: the groups named in newGroups, then the testers, in one transaction, all or
    // nothing. A tester whose Group_ID is NoKey and whose Group_Name is one of newGroups joins
    // that new group. goOn(done) is asked before each tester; false rolls everything back.
    // Returns the new testers' keys in order; shows nothing; throws DatabaseError (the change
    // then is not stored) or ImportCancelled.
    QVector<int> InsertTesters(int ADB_ID, const QStringList& newGroups, const QVector<TUser>& users,
                               const std::function<bool(int done)>& goOn);

    // Stored tests.
    bool RefreshTestedUsers(int AUser_ID, int ATest_ID, const QString& OrderStr);
    bool GetTestData(TTestData& ATestData);
    bool GetLastTestData(const TUser& AUser, TTestData& ATestData);
    int UpdateTestData(int TypeAction, TTestData ATestData);
    // A finished test run, stored exactly once however the connection behaves on the way: the
    // new Test_ID, or the key of the same test when it turns out stored already. Shows nothing;
    // throws DatabaseError when it cannot be stored.
    int StoreNewTest(const TTestData& ATestData);
    // The key of a stored test of the same tester, date and both reaction strings; NoKey if none.
    int FindStoredTest(const TTestData& ATestData);

    // Groups.
    bool RefreshGroup(int AGroup_ID);
    void GetCurrentGroup(TGroup& AGroup);
    bool GetGroup(TGroup& AGroup);
    // How many testers, in all logical databases, are in the group now.
    int CountGroupTesters(int AGroup_ID);
    int UpdateGroup(int TypeAction, TGroup AGroup);

    // Reference data.
    QString GetHTMLTemplates(const QString& Key);
    QString GetConlText(int AKey);

    // Psychologist password (stored form).
    bool GetAdminPasswords(QString& PsyPassword);
    bool UpdateAdminPasswords(const QString& PsyPassword);

    // The queries' rows, for the grids and the lists that walk them.
    TDataset DB_IBQuery;
    TDataset Users_IBQuery;
    TDataset TestedUsers_IBQuery;
    TDataset Groups_IBQuery;

    struct Connections; // the Firebird attachments and their read transactions
    std::unique_ptr<Connections> m_connections;

private:
    QStringList m_engineFolders;
    int RunUpdate(int typeAction, const char* const statements[3], const QString& keyColumn, int ownKey,
                  const std::function<void(fb::Statement&, int)>& bind);
};

// InsertTesters was called off by its caller; nothing was stored.
struct ImportCancelled { };

// The one data module of the program; null before ConnectDatabases and after teardown.
extern TMain_DataModule* Main_DataModule;
