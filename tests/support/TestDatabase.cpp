/*
 * Builds throwaway database pairs for tests. A process-wide template pair is created once from the
 * scripts with DatabaseCreator. Its folder is then checked through /proc/self/fd so that no file
 * in it is still open. Each TestDatabase copies that pair into "<temporary folder>/DB", writing a
 * server connection file beside the copies when a test server is configured. Afterwards it
 * connects the global Main_DataModule through ConnectDatabases, and its add helpers insert rows
 * through that module. The direct-access helpers instead open their own attachment and transaction
 * on every call, so what they read does not depend on the module's state.
 */
#include "support/TestDatabase.h"

#include "data/ConnectionSettings.h"
#include "data/DataStartup.h"
#include "data/DatabaseCreator.h"
#include "data/FbStatement.h"
#include "data/MainDataModule.h"
#include "data/PasswordHash.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <memory>
#include <unistd.h>

namespace {

// The files of <folder> this process still holds open (Linux: its descriptor table).
QStringList filesHeldOpen(const QString& folder)
{
    QStringList held;
    // The canonical path resolves links in the folder path, because descriptor links name real
    // paths. The trailing slash keeps a sibling such as "<folder>2" from matching.
    const QString prefix = QFileInfo(folder).canonicalFilePath() + u'/';
    QDirIterator descriptors(QStringLiteral("/proc/self/fd"), QDir::System | QDir::Files | QDir::NoDotAndDotDot);
    while (descriptors.hasNext()) {
        // Each entry under /proc/self/fd is a link whose target is the path that descriptor has
        // open.
        const QString target = QFileInfo(descriptors.next()).symLinkTarget();
        if (target.startsWith(prefix))
            held.append(target);
    }
    return held;
}

// Both files made once per process from the scripts; every test gets copies.
struct Templates {
    // Lives as long as the static instance, so until the process ends; every createFiles call
    // copies from here.
    QTemporaryDir dir;
    // Empty when the templates are usable. Otherwise it holds the reason, which every later
    // createFiles call of the process returns unchanged.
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
            return;
        }
        // The copies must be whole files: the embedded engine that made them has to have let
        // them go (a server opens the copies while this process keeps running).
        const QStringList held = filesHeldOpen(dir.path());
        if (!held.isEmpty())
            error = QStringLiteral("The embedded engine still holds %1 open.").arg(held.join(QStringLiteral(", ")));
    }
};

struct ServerTarget {
    QString server;
    QString password;
};

ServerTarget serverTarget()
{
    return {qEnvironmentVariable("TELVA_TEST_SERVER"), qEnvironmentVariable("TELVA_TEST_SERVER_PASSWORD")};
}

// Points the folder's connection settings at the test server, naming the folder itself as the
// server's folder of the files.
bool writeServerSettings(const QString& dbFolder)
{
    const ServerTarget target = serverTarget();
    QFile file(ConnectionSettings::filePath(dbFolder));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // The file holds the server password, so only the owner may read it.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const QString text = QStringLiteral(
                             "[connection]\nuser_name=SYSDBA\npassword=\"%1\"\nserver=%2\nserver_folder=%3\n")
                             .arg(target.password, target.server, QDir(dbFolder).absolutePath());
    return file.write(text.toUtf8()) > 0;
}

// What direct access attaches: the file itself, or the same file through the test server.
fb::Attachment openFile(const QString& dbFolder, const QString& fileName)
{
    if (!TestDatabase::usesServer())
        return fb::Attachment::open(QDir(dbFolder).filePath(fileName), {});
    const ConnectionSettings settings = ConnectionSettings::load(dbFolder);
    return fb::Attachment::open(settings.databaseName(dbFolder, fileName), settings.params());
}

Templates& templates()
{
    // Built on the first createFiles call only, so the scripts run once per process however many
    // tests make databases.
    static Templates instance;
    return instance;
}

} // namespace

// One lock folder for every database a test process opens; it outlives the temporary folders of
// single tests.
void TestDatabase::useProcessLockFolder()
{
    // A lock folder named by the caller is kept as it is.
    if (!qEnvironmentVariableIsEmpty("FIREBIRD_LOCK"))
        return;
    // The user id keeps users of one machine apart: uid 1000 gives "telva-test-locks-1000" in the
    // temp folder.
    const QString folder = QDir::temp().filePath(QStringLiteral("telva-test-locks-%1").arg(getuid()));
    QDir().mkpath(folder);
    qputenv("FIREBIRD_LOCK", QFile::encodeName(folder));
}

QString TestDatabase::createFiles(const QString& dbFolder)
{
    // Must precede templates(), whose first call runs the embedded engine to create the files.
    useProcessLockFolder();
    Templates& source = templates();
    if (!source.error.isEmpty())
        return source.error;
    if (!QDir().mkpath(dbFolder))
        return QStringLiteral("Cannot make the folder %1.").arg(dbFolder);
    for (const QString& name : {DatabaseCreator::MainFileName, DatabaseCreator::ReferenceFileName}) {
        const QString target = QDir(dbFolder).filePath(name);
        // QFile::copy does not overwrite, so a dbFolder that already holds either file fails here.
        if (!QFile::copy(QDir(source.dir.path()).filePath(name), target))
            return QStringLiteral("Cannot copy %1 into %2.").arg(name, dbFolder);
        // Owner-only read and write on each copy, whatever permissions the template files carry.
        QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    // Only server mode needs the settings file; embedded access opens the copies by path.
    if (usesServer() && !writeServerSettings(dbFolder))
        return QStringLiteral("Cannot write the connection settings in %1.").arg(dbFolder);
    return {};
}

bool TestDatabase::usesServer()
{
    return !serverTarget().server.isEmpty();
}

TestDatabase::TestDatabase(Connect connect)
{
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("Cannot make a temporary folder.");
        return;
    }
    // createFiles makes dbFolder itself; a failure there leaves m_error set and skips connecting.
    m_error = createFiles(dbFolder());
    // this->connect names the member, which the parameter of the same name hides.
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
    // NoKey when no data module exists, as after Connect::No or disconnect().
    if (!Main_DataModule)
        return NoKey;
    // The password is stored hashed, an empty one included.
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

void executeOn(fb::Attachment attachment, const QString& sql)
{
    // Read-write so the statement's changes can be committed below.
    fb::Transaction transaction(attachment, fb::Transaction::Mode::ReadWrite);
    {
        // The inner scope ends the statement's life before the transaction commits.
        fb::Statement statement(transaction, sql);
        statement.execute();
    }
    transaction.commit();
}

QVariant valueOn(fb::Attachment attachment, const QString& sql)
{
    fb::Transaction transaction(attachment, fb::Transaction::Mode::ReadOnly);
    QVariant value;
    {
        fb::Statement statement(transaction, sql);
        const auto rows = statement.fetchAll();
        // With no row, or a row without columns, value stays a null QVariant.
        if (!rows.isEmpty() && !rows.first().isEmpty())
            value = rows.first().first();
    }
    transaction.commit();
    return value;
}

} // namespace

QVariant TestDatabase::mainValue(const QString& sql) const
{
    // openMain gives a fresh attachment per call, separate from the data module's connection.
    return valueOn(openMain(), sql);
}

QVariant TestDatabase::referenceValue(const QString& sql) const
{
    // The reference file goes through openFile, so server mode reaches it through the server too.
    return valueOn(openFile(dbFolder(), DatabaseCreator::ReferenceFileName), sql);
}

void TestDatabase::executeOnMain(const QString& sql) const
{
    executeOn(openMain(), sql);
}

fb::Attachment TestDatabase::openMain() const
{
    return openFile(dbFolder(), DatabaseCreator::MainFileName);
}

void TestDatabase::executeOnReference(const QString& sql) const
{
    // Same routing as referenceValue, but in a read-write transaction that commits the change.
    executeOn(openFile(dbFolder(), DatabaseCreator::ReferenceFileName), sql);
}
