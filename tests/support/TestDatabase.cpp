#include "support/TestDatabase.h"

#include "data/DataStartup.h"
#include "data/DatabaseCreator.h"
#include "data/FbStatement.h"
#include "data/MainDataModule.h"
#include "data/PasswordHash.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <memory>
#include <unistd.h>

namespace {

// One lock folder for every database a test process opens (the embedded engine reads it once);
// it outlives the temporary folders of single tests.
void useProcessLockFolder()
{
    if (!qEnvironmentVariableIsEmpty("FIREBIRD_LOCK"))
        return;
    const QString folder = QDir::temp().filePath(QStringLiteral("telva-test-locks-%1").arg(getuid()));
    QDir().mkpath(folder);
    qputenv("FIREBIRD_LOCK", QFile::encodeName(folder));
}

// Both files made once per process from the scripts; every test gets copies.
struct Templates {
    QTemporaryDir dir;
    QString error;

    Templates()
    {
        if (!dir.isValid()) {
            error = QStringLiteral("Cannot make a temporary folder.");
            return;
        }
        try {
            DatabaseCreator::createMissingDatabases(dir.path(), DatabaseCreator::defaultScriptsFolder());
        } catch (const std::exception& failure) {
            error = QString::fromUtf8(failure.what());
        }
    }
};

Templates& templates()
{
    static Templates instance;
    return instance;
}

} // namespace

QString TestDatabase::createFiles(const QString& dbFolder)
{
    useProcessLockFolder();
    Templates& source = templates();
    if (!source.error.isEmpty())
        return source.error;
    if (!QDir().mkpath(dbFolder))
        return QStringLiteral("Cannot make the folder %1.").arg(dbFolder);
    for (const QString& name : {DatabaseCreator::MainFileName, DatabaseCreator::ReferenceFileName}) {
        const QString target = QDir(dbFolder).filePath(name);
        if (!QFile::copy(QDir(source.dir.path()).filePath(name), target))
            return QStringLiteral("Cannot copy %1 into %2.").arg(name, dbFolder);
        QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    return {};
}

TestDatabase::TestDatabase(Connect connect)
{
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("Cannot make a temporary folder.");
        return;
    }
    m_error = createFiles(dbFolder());
    if (m_error.isEmpty() && connect == Connect::Yes && !this->connect())
        m_error = QStringLiteral("ConnectDatabases failed for %1.").arg(dataFolder());
}

TestDatabase::~TestDatabase()
{
    disconnect();
}

QString TestDatabase::dataFolder() const
{
    return m_dir.path();
}

QString TestDatabase::dbFolder() const
{
    return QDir(m_dir.path()).filePath(QStringLiteral("DB"));
}

QString TestDatabase::mainFile() const
{
    return QDir(dbFolder()).filePath(DatabaseCreator::MainFileName);
}

QString TestDatabase::referenceFile() const
{
    return QDir(dbFolder()).filePath(DatabaseCreator::ReferenceFileName);
}

bool TestDatabase::connect()
{
    useProcessLockFolder();
    return ConnectDatabases(dataFolder());
}

void TestDatabase::disconnect()
{
    DestroyDataModule();
}

int TestDatabase::addDatabase(const QString& name, const QString& password)
{
    if (!Main_DataModule)
        return NoKey;
    return Main_DataModule->UpdateDatabase(TypeActionInsert, NoKey, name, PasswordHash::hash(password));
}

int TestDatabase::addGroup(const QString& name)
{
    if (!Main_DataModule)
        return NoKey;
    TGroup group;
    group.Group_Name = name;
    return Main_DataModule->UpdateGroup(TypeActionInsert, group);
}

int TestDatabase::addUser(int dbId, const QString& name, const QString& sex, int age, int groupId)
{
    if (!Main_DataModule)
        return NoKey;
    TUser user;
    user.DB_ID = dbId;
    user.Name = name;
    user.Sex = sex;
    user.Age = age;
    user.Group_ID = groupId;
    return Main_DataModule->UpdateUser(TypeActionInsert, user);
}

int TestDatabase::addTest(int userId, const QDateTime& date, const QString& rightHand, const QString& leftHand,
                          const QString& comments)
{
    if (!Main_DataModule)
        return NoKey;
    TTestData test;
    test.User_ID = userId;
    test.DateTest = date;
    test.Result_RightHand = rightHand;
    test.Result_LeftHand = leftHand;
    test.Comments = comments;
    return Main_DataModule->UpdateTestData(TypeActionInsert, test);
}

namespace {

void executeOn(const QString& file, const QString& sql)
{
    fb::Attachment attachment = fb::Attachment::open(file, {});
    fb::Transaction transaction(attachment, fb::Transaction::Mode::ReadWrite);
    {
        fb::Statement statement(transaction, sql);
        statement.execute();
    }
    transaction.commit();
}

} // namespace

QVariant TestDatabase::mainValue(const QString& sql) const
{
    fb::Attachment attachment = fb::Attachment::open(mainFile(), {});
    fb::Transaction transaction(attachment, fb::Transaction::Mode::ReadOnly);
    QVariant value;
    {
        fb::Statement statement(transaction, sql);
        const auto rows = statement.fetchAll();
        if (!rows.isEmpty() && !rows.first().isEmpty())
            value = rows.first().first();
    }
    transaction.commit();
    return value;
}

void TestDatabase::executeOnMain(const QString& sql) const
{
    executeOn(mainFile(), sql);
}

void TestDatabase::executeOnReference(const QString& sql) const
{
    executeOn(referenceFile(), sql);
}
