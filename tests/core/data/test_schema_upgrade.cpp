// A main database file made by the program's first structure (tests/data/main_schema_v1.sql, a
// copy of the scripts before the structure had a version) is opened by the program: it is backed
// up beside itself, upgraded, keeps every row, and the backup restores. A file of a newer
// structure is refused and left as it was.
#include "data/DataStartup.h"
#include "data/DatabaseBackup.h"
#include "data/DatabaseCreator.h"
#include "data/FbStatement.h"
#include "data/MainSchemaCheck.h"
#include "data/MainDataModule.h"
#include "data/SchemaUpgrade.h"
#include "support/RecordingReporter.h"
#include "support/TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <latch>
#include <thread>

namespace {

QString oldSchemaScript(int version = 1)
{
    return QDir(qEnvironmentVariable("TELVA_TEST_DATA")).filePath(QStringLiteral("main_schema_v%1.sql").arg(version));
}

// The main file of an older structure (the first unless said), made once per process and copied
// for each test (after a TestDatabase has set up the engine's lock folder).
struct OldMainFile {
    QTemporaryDir dir;
    QString file;
    QString error;

    explicit OldMainFile(int version = 1)
    {
        file = QDir(dir.path()).filePath(QStringLiteral("old.fdb"));
        try {
            DatabaseCreator::createDatabaseFile(file, {oldSchemaScript(version)});
        } catch (const std::exception& failure) {
            error = QString::fromUtf8(failure.what());
        }
    }
};

OldMainFile& oldMainFile()
{
    static OldMainFile instance;
    return instance;
}

// The second structure: the run's counts, not yet how the run was timed.
OldMainFile& secondStructureFile()
{
    static OldMainFile instance(2);
    return instance;
}

// The third structure: how the run was timed, not yet the run's record of each square.
OldMainFile& thirdStructureFile()
{
    static OldMainFile instance(3);
    return instance;
}

// Runs a statement with bound values on an attachment of the main file, in its own transaction.
void run(const TestDatabase& db, const QString& sql, const QList<QPair<QString, QVariant>>& values = {})
{
    fb::Attachment attachment = db.openMain();
    fb::Transaction transaction(attachment, fb::Transaction::Mode::ReadWrite);
    {
        fb::Statement statement(transaction, sql);
        for (const auto& [name, value] : values)
            statement.bind(name, value);
        if (sql.startsWith(QLatin1String("select")))
            statement.fetchAll();
        else
            statement.execute();
    }
    transaction.commit();
}

// Every row of a query as "value|value|...", NULL written as <null>.
QStringList rows(fb::Attachment& attachment, const QString& sql)
{
    fb::Transaction transaction(attachment, fb::Transaction::Mode::ReadOnly);
    QStringList result;
    {
        fb::Statement statement(transaction, sql);
        for (const auto& row : statement.fetchAll()) {
            QStringList values;
            for (const QVariant& value : row)
                values << (value.isNull() ? QStringLiteral("<null>") : value.toString().trimmed());
            result << values.join(u'|');
        }
    }
    transaction.commit();
    return result;
}

// Every row the first structure holds, table by table.
QStringList firstStructureRows(fb::Attachment& attachment)
{
    QStringList all;
    for (
        const char* sql : {
            "select DB_ID, DB_NAME, DB_PASSWORD from DATABASES order by 1",
            "select GROUP_ID, GROUP_NAME from GROUPS order by 1",
            "select USER_ID, DB_ID, FIO, SEX, AGE, GROUP_ID, USER_PASSWORD from USERS order by 1",
            "select TEST_ID, USER_ID, DATETEST, RESULT_RIGTHHAND, RESULT_LEFTHAND, COMMENTS from TESTEDUSERS order by 1",
            "select ID, PSY_PASSWORD from ADMINSPASSWORD order by 1",
            "select gen_id(GEN_DATABASES_ID, 0), gen_id(GEN_USERS_ID, 0), gen_id(GEN_GROUPS_ID, 0), "
            "gen_id(GEN_TESTEDUSERS_ID, 0) from RDB$DATABASE",
        })
        all << QString::fromLatin1(sql).section(u' ', 0, 1) << rows(attachment, QString::fromLatin1(sql));
    return all;
}

// The structure as the engine keeps it: columns with position, type and null flag, procedures
// with their parameters and bodies, named constraints and indexes.
QStringList structure(fb::Attachment& attachment)
{
    QStringList all;
    for (
        const char* sql : {
            "select trim(rf.RDB$RELATION_NAME), trim(rf.RDB$FIELD_NAME), rf.RDB$FIELD_POSITION, f.RDB$FIELD_TYPE, "
            "f.RDB$FIELD_SUB_TYPE, f.RDB$FIELD_LENGTH, coalesce(rf.RDB$NULL_FLAG, 0) "
            "from RDB$RELATION_FIELDS rf join RDB$FIELDS f on f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE "
            "where coalesce(rf.RDB$SYSTEM_FLAG, 0) = 0 order by 1, 3",
            "select trim(RDB$PROCEDURE_NAME), RDB$PROCEDURE_TYPE, RDB$PROCEDURE_SOURCE from RDB$PROCEDURES "
            "where coalesce(RDB$SYSTEM_FLAG, 0) = 0 order by 1",
            "select trim(p.RDB$PROCEDURE_NAME), p.RDB$PARAMETER_TYPE, p.RDB$PARAMETER_NUMBER, trim(p.RDB$PARAMETER_NAME), "
            "f.RDB$FIELD_TYPE, f.RDB$FIELD_SUB_TYPE, p.RDB$DEFAULT_SOURCE from RDB$PROCEDURE_PARAMETERS p "
            "join RDB$FIELDS f on f.RDB$FIELD_NAME = p.RDB$FIELD_SOURCE where coalesce(p.RDB$SYSTEM_FLAG, 0) = 0 "
            "order by 1, 2, 3",
            "select trim(RDB$CONSTRAINT_NAME), trim(RDB$RELATION_NAME), trim(RDB$CONSTRAINT_TYPE) "
            "from RDB$RELATION_CONSTRAINTS where RDB$CONSTRAINT_NAME not starting with 'INTEG_' order by 1",
            "select trim(RDB$INDEX_NAME), trim(RDB$RELATION_NAME), coalesce(RDB$UNIQUE_FLAG, 0) from RDB$INDICES "
            "where coalesce(RDB$SYSTEM_FLAG, 0) = 0 order by 1",
            "select trim(RDB$GENERATOR_NAME) from RDB$GENERATORS where coalesce(RDB$SYSTEM_FLAG, 0) = 0 order by 1",
        })
        all << rows(attachment, QString::fromLatin1(sql));
    return all;
}

QStringList backupsIn(const QString& folder)
{
    return QDir(folder).entryList({QStringLiteral("*.fbk")}, QDir::Files);
}

class SchemaUpgradeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(db.isValid()) << qPrintable(db.errorString());
        ASSERT_TRUE(oldMainFile().error.isEmpty()) << qPrintable(oldMainFile().error);
    }

    // Puts a file of the first structure (or the given one) in place of the test's main file.
    void useOldMainFile(const OldMainFile& old = oldMainFile())
    {
        ASSERT_TRUE(old.error.isEmpty()) << qPrintable(old.error);
        ASSERT_TRUE(QFile::remove(db.mainFile()));
        ASSERT_TRUE(QFile::copy(old.file, db.mainFile()));
        QFile::setPermissions(db.mainFile(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }

    // Testers, groups and tests stored the way the first program stored them.
    void fillTheFirstWay()
    {
        run(db, QStringLiteral("select DB_ID from DATABASES_INSERT(:n, :p)"),
            {{"n", QStringLiteral("Школа № 5")},
             {"p", QStringLiteral("$argon2id$v=19$m=65536,t=2,p=1$c2FsdA$aGFzaA")}});
        run(db, QStringLiteral("select DB_ID from DATABASES_INSERT(:n, :p)"),
            {{"n", QStringLiteral("Пустая")}, {"p", QString()}});
        run(db, QStringLiteral("select GROUP_ID from GROUPS_INSERT(:n)"), {{"n", QStringLiteral("Диспетчеры")}});
        run(db, QStringLiteral("select USER_ID from USERS_INSERT(1, :f, :s, :a, 1)"),
            {{"f", QStringLiteral("Иванова Мария Петровна")}, {"s", QStringLiteral("Ж")}, {"a", 34}});
        run(db, QStringLiteral("select USER_ID from USERS_INSERT(1, :f, NULL, NULL, NULL)"),
            {{"f", QStringLiteral("Петров Пётр")}});
        for (int k = 0; k < 3; ++k) {
            run(db, QStringLiteral("select TEST_ID from TESTEDUSERS_INSERT(:u, :d, :r, :l, :c)"),
                {{"u", 1 + k % 2},
                 {"d", QDateTime(QDate(2023, 5, 10 + k), QTime(9, 30, k))},
                 {"r", QStringLiteral("231/244/252/255/%1").arg(300 + k)},
                 {"l", QStringLiteral("240/250/260/270/%1").arg(310 + k)},
                 {"c", k == 1 ? QVariant() : QVariant(QStringLiteral("Заметка «%1»").arg(k))}});
        }
        run(db, QStringLiteral("update ADMINSPASSWORD set PSY_PASSWORD = :p where ID = 1"),
            {{"p", QStringLiteral("$argon2id$psy")}});
    }

    QString allMessages()
    {
        QStringList texts;
        for (const auto& message : reporter->messages)
            texts << message.text;
        return texts.join(u'\n');
    }

    ScopedRecordingReporter reporter;
    TestDatabase db{TestDatabase::Connect::No};
};

} // namespace

TEST_F(SchemaUpgradeTest, OldFileIsBackedUpUpgradedKeepsEveryRowAndTheBackupRestores)
{
    useOldMainFile();
    fillTheFirstWay();
    QStringList before;
    {
        fb::Attachment attachment = db.openMain();
        ASSERT_EQ(SchemaUpgrade::readVersion(attachment), 1);
        before = firstStructureRows(attachment);
    }

    ASSERT_TRUE(db.connect()) << qPrintable(allMessages());

    // One message says what was done and where the copy is.
    const QStringList backups = backupsIn(db.dbFolder());
    ASSERT_EQ(backups.size(), 1);
    EXPECT_TRUE(backups.first().startsWith(QStringLiteral("Telva_v1_"))) << qPrintable(backups.first());
    ASSERT_EQ(reporter->messages.size(), 1);
    EXPECT_EQ(reporter->messages.first().icon, MessageIcon::Information);
    EXPECT_TRUE(reporter->messages.first().text.contains(QStringLiteral("обновлён"))) << qPrintable(allMessages());
    EXPECT_TRUE(reporter->messages.first().text.contains(backups.first()));

    {
        fb::Attachment attachment = db.openMain();
        EXPECT_EQ(SchemaUpgrade::readVersion(attachment), SchemaUpgrade::CurrentVersion);
        EXPECT_EQ(firstStructureRows(attachment), before);
    }

    // Old tests read as "no data"; a new one stores and reads its counts.
    Main_DataModule->RefreshTestedUsers(1, -1, QString());
    TTestData old;
    old.Test_ID = 1;
    ASSERT_TRUE(Main_DataModule->GetTestData(old));
    EXPECT_EQ(old.Result_RightHand, QStringLiteral("231/244/252/255/300"));
    EXPECT_FALSE(old.hasRunCounts());
    EXPECT_EQ(old.Misses_LeftHand, NoData);
    EXPECT_EQ(old.Anticipations_RightHand, NoData);
    EXPECT_EQ(old.TimeStimMs, NoData);
    EXPECT_TRUE(db.mainValue(QStringLiteral("select STIMULI_SHOWN from TESTEDUSERS where TEST_ID = 1")).isNull());

    TTestData fresh;
    fresh.User_ID = 2;
    fresh.DateTest = QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5));
    fresh.Result_RightHand = QStringLiteral("300");
    fresh.Result_LeftHand = QStringLiteral("310");
    fresh.StimuliShown = 20;
    fresh.Misses_RightHand = 0;
    fresh.Misses_LeftHand = 19;
    fresh.Anticipations_RightHand = 3;
    fresh.Anticipations_LeftHand = 0;
    fresh.BeginInterval = 2;
    fresh.EndInterval = 7;
    fresh.TimeStimMs = 800;
    fresh.Test_ID = Main_DataModule->UpdateTestData(TypeActionInsert, fresh);
    ASSERT_EQ(fresh.Test_ID, 4) << "the key generator went on where it stood";
    ASSERT_TRUE(Main_DataModule->RefreshTestedUsers(2, fresh.Test_ID, QString()));
    TTestData readBack;
    readBack.Test_ID = fresh.Test_ID;
    ASSERT_TRUE(Main_DataModule->GetTestData(readBack));
    EXPECT_EQ(readBack, fresh);
    db.disconnect();

    // The copy made before the upgrade restores to the file as it was.
    QTemporaryDir restoreDir;
    const QString restored = QDir(restoreDir.path()).filePath(QStringLiteral("restored.fdb"));
    QString error;
    ASSERT_TRUE(restoreDatabase({QString(), QStringLiteral("SYSDBA"), QString()},
                                QDir(db.dbFolder()).filePath(backups.first()), restored, &error))
        << qPrintable(error);
    fb::Attachment attachment = fb::Attachment::open(restored, {});
    EXPECT_EQ(SchemaUpgrade::readVersion(attachment), 1);
    EXPECT_EQ(firstStructureRows(attachment), before);
}

TEST_F(SchemaUpgradeTest, UpgradedFileHasExactlyTheStructureOfANewFile)
{
    QStringList newStructure;
    {
        fb::Attachment attachment = db.openMain();
        ASSERT_EQ(SchemaUpgrade::readVersion(attachment), SchemaUpgrade::CurrentVersion);
        newStructure = structure(attachment);
    }
    useOldMainFile();
    ASSERT_TRUE(db.connect());
    db.disconnect();
    fb::Attachment attachment = db.openMain();
    const QStringList upgraded = structure(attachment);
    EXPECT_EQ(upgraded, newStructure);
    EXPECT_EQ(rows(attachment, QStringLiteral("select ID, VERSION from SCHEMA_VERSION")),
              QStringList{QStringLiteral("1|%1").arg(SchemaUpgrade::CurrentVersion)});
}

// An upgrade cut short after its first transaction (the new columns and the empty version table
// are there, the procedures are old) is finished by the next opening.
TEST_F(SchemaUpgradeTest, UpgradeCutShortIsFinishedByTheNextOpening)
{
    useOldMainFile();
    db.executeOnMain(QStringLiteral("alter table TESTEDUSERS add STIMULI_SHOWN integer"));
    db.executeOnMain(QStringLiteral("create table SCHEMA_VERSION (ID integer not null, VERSION integer not null, "
                                    "constraint PK_SCHEMA_VERSION primary key (ID), "
                                    "constraint CHK_SCHEMA_VERSION_ONE_ROW check (ID = 1))"));
    ASSERT_TRUE(db.connect()) << qPrintable(allMessages());
    EXPECT_EQ(backupsIn(db.dbFolder()).size(), 1);
    const int user = db.addUser(db.addDatabase(QStringLiteral("База")), QStringLiteral("Сидоров"));
    TTestData test;
    test.User_ID = user;
    test.DateTest = QDateTime::currentDateTime();
    test.StimuliShown = 50;
    test.Misses_LeftHand = 1;
    ASSERT_GT(Main_DataModule->UpdateTestData(TypeActionInsert, test), 0);
    db.disconnect();
    EXPECT_EQ(db.mainValue(QStringLiteral("select VERSION from SCHEMA_VERSION")).toInt(),
              SchemaUpgrade::CurrentVersion);
    EXPECT_EQ(db.mainValue(QStringLiteral("select MISSES_LEFTHAND from TESTEDUSERS")).toInt(), 1);
}

TEST_F(SchemaUpgradeTest, NewerFileIsRefusedAndLeftAsItWas)
{
    db.executeOnMain(QStringLiteral("update SCHEMA_VERSION set VERSION = %1").arg(SchemaUpgrade::CurrentVersion + 1));
    db.executeOnMain(QStringLiteral("insert into GROUPS (GROUP_ID, GROUP_NAME) values (77, 'Из будущего')"));
    QStringList before;
    {
        fb::Attachment attachment = db.openMain();
        before = structure(attachment) + firstStructureRows(attachment);
    }

    EXPECT_FALSE(db.connect());
    ASSERT_EQ(reporter->messages.size(), 1);
    const RecordingReporter::Message& message = reporter->messages.first();
    EXPECT_EQ(message.caption, QStringLiteral("Ошибка"));
    EXPECT_EQ(message.icon, MessageIcon::Error);
    EXPECT_TRUE(message.text.contains(QStringLiteral("более новой версией программы"))) << qPrintable(message.text);
    EXPECT_TRUE(message.text.contains(QStringLiteral("Файл не изменён"))) << qPrintable(message.text);
    db.disconnect();

    EXPECT_TRUE(backupsIn(db.dbFolder()).isEmpty());
    fb::Attachment attachment = db.openMain();
    EXPECT_EQ(SchemaUpgrade::readVersion(attachment), SchemaUpgrade::CurrentVersion + 1);
    EXPECT_EQ(structure(attachment) + firstStructureRows(attachment), before);
}

// No backup, no upgrade: when the backup service cannot write the copy (here it is sent into a
// folder that does not exist) the file is left as it was.
TEST_F(SchemaUpgradeTest, WithoutABackupTheFileIsNotUpgraded)
{
    useOldMainFile();
    fillTheFirstWay();
    QStringList before;
    {
        fb::Attachment attachment = db.openMain();
        before = structure(attachment) + firstStructureRows(attachment);
    }
    const QString nowhere = QDir(db.dbFolder()).filePath(QStringLiteral("no-such-folder/copy.fbk"));
    const MainSchemaOutcome outcome = bringMainSchemaUpToDate(
        db.dbFolder(), ConnectionSettings::load(db.dbFolder()), QDateTime::currentDateTime(),
        [&](const ServiceConnection& service, const QString& database, const QString&, QString* error) {
            return backupDatabase(service, database, nowhere, error);
        });
    EXPECT_FALSE(outcome.ok);
    EXPECT_FALSE(outcome.upgraded);
    EXPECT_TRUE(outcome.message.contains(QStringLiteral("резервную копию перед обновлением сделать не удалось")))
        << qPrintable(outcome.message);
    EXPECT_TRUE(outcome.message.contains(QStringLiteral("Файл не изменён")));
    EXPECT_TRUE(backupsIn(db.dbFolder()).isEmpty());
    fb::Attachment attachment = db.openMain();
    EXPECT_EQ(SchemaUpgrade::readVersion(attachment), 1);
    EXPECT_EQ(structure(attachment) + firstStructureRows(attachment), before);
}

// Two workstations starting at the same moment on an old shared file: both go on, the file is
// upgraded once and keeps its rows.
TEST_F(SchemaUpgradeTest, TwoOpeningsAtOnceBothGoOn)
{
    useOldMainFile();
    fillTheFirstWay();
    QStringList before;
    {
        fb::Attachment attachment = db.openMain();
        before = firstStructureRows(attachment);
    }
    const ConnectionSettings settings = ConnectionSettings::load(db.dbFolder());
    const QDateTime now = QDateTime::currentDateTime();
    MainSchemaOutcome outcomes[2];
    std::latch start(2);
    auto open = [&](int k) {
        start.arrive_and_wait();
        outcomes[k] = bringMainSchemaUpToDate(db.dbFolder(), settings, now.addSecs(k));
    };
    std::thread first(open, 0);
    std::thread second(open, 1);
    first.join();
    second.join();
    for (const MainSchemaOutcome& outcome : outcomes)
        EXPECT_TRUE(outcome.ok) << qPrintable(outcome.message);
    EXPECT_TRUE(outcomes[0].upgraded || outcomes[1].upgraded);
    fb::Attachment attachment = db.openMain();
    EXPECT_EQ(SchemaUpgrade::readVersion(attachment), SchemaUpgrade::CurrentVersion);
    EXPECT_EQ(firstStructureRows(attachment), before);
}

// A file of the second structure holds tests with the run's counts; upgraded, they keep them and
// say nothing about how they were timed, and a new test stores how it was.
TEST_F(SchemaUpgradeTest, SecondStructureGainsHowTheRunWasTimed)
{
    useOldMainFile(secondStructureFile());
    fillTheFirstWay();
    run(db, QStringLiteral("select TEST_ID from TESTEDUSERS_INSERT(1, :d, '300', '310', NULL, 30, 1, 2, 3, 4, 3, 5, 1000)"),
        {{"d", QDateTime(QDate(2025, 2, 3), QTime(10, 0))}});
    {
        fb::Attachment attachment = db.openMain();
        ASSERT_EQ(SchemaUpgrade::readVersion(attachment), 2);
    }
    ASSERT_TRUE(db.connect()) << qPrintable(allMessages());
    const QStringList backups = backupsIn(db.dbFolder());
    ASSERT_EQ(backups.size(), 1);
    EXPECT_TRUE(backups.first().startsWith(QStringLiteral("Telva_v2_"))) << qPrintable(backups.first());

    Main_DataModule->RefreshTestedUsers(1, -1, QString());
    TTestData old;
    old.Test_ID = 4;
    ASSERT_TRUE(Main_DataModule->GetTestData(old));
    EXPECT_EQ(old.StimuliShown, 30);
    EXPECT_EQ(old.TimeStimMs, 1000);
    EXPECT_TRUE(old.OnsetMethod.isEmpty());
    EXPECT_TRUE(old.KeyTimeMethod.isEmpty());
    EXPECT_EQ(old.FrameIntervalUs, NoData);
    EXPECT_EQ(old.LateStimuli, NoData);

    TTestData fresh = old;
    fresh.Test_ID = NoKey;
    fresh.OnsetMethod = OnsetFromFrames;
    fresh.KeyTimeMethod = KeyTimeFromEvents;
    fresh.FrameIntervalUs = 16667;
    fresh.LateStimuli = 2;
    fresh.Test_ID = Main_DataModule->UpdateTestData(TypeActionInsert, fresh);
    ASSERT_GT(fresh.Test_ID, 4);
    ASSERT_TRUE(Main_DataModule->RefreshTestedUsers(1, fresh.Test_ID, QString()));
    TTestData readBack;
    readBack.Test_ID = fresh.Test_ID;
    ASSERT_TRUE(Main_DataModule->GetTestData(readBack));
    EXPECT_EQ(readBack, fresh);
    db.disconnect();
    EXPECT_EQ(db.mainValue(QStringLiteral("select VERSION from SCHEMA_VERSION")).toInt(),
              SchemaUpgrade::CurrentVersion);
}

// A file of the third structure holds tests without the run's record; upgraded, they still have
// none (and show as before), and a new test keeps its record.
TEST_F(SchemaUpgradeTest, ThirdStructureGainsTheRunsRecordOfEachSquare)
{
    useOldMainFile(thirdStructureFile());
    fillTheFirstWay();
    run(db,
        QStringLiteral("select TEST_ID from TESTEDUSERS_INSERT(1, :d, '300', '310', NULL, 2, 1, 1, 0, 0, 3, 5, 1000, "
                       "'present', 'event', 16667, 0)"),
        {{"d", QDateTime(QDate(2025, 2, 3), QTime(10, 0))}});
    {
        fb::Attachment attachment = db.openMain();
        ASSERT_EQ(SchemaUpgrade::readVersion(attachment), 3);
    }
    ASSERT_TRUE(db.connect()) << qPrintable(allMessages());
    const QStringList backups = backupsIn(db.dbFolder());
    ASSERT_EQ(backups.size(), 1);
    EXPECT_TRUE(backups.first().startsWith(QStringLiteral("Telva_v3_"))) << qPrintable(backups.first());

    Main_DataModule->RefreshTestedUsers(1, -1, QString());
    TTestData old;
    old.Test_ID = 4;
    ASSERT_TRUE(Main_DataModule->GetTestData(old));
    EXPECT_EQ(old.OnsetMethod, OnsetFromFrames);
    EXPECT_TRUE(old.RunRecordText.isEmpty());

    TTestData fresh = old;
    fresh.Test_ID = NoKey;
    fresh.RunRecordText = QStringLiteral(
        R"({"premature":[["L",-120,1]],"squares":[[0,null,300,310],[3500,3500,null,null]],"v":1})");
    fresh.Test_ID = Main_DataModule->UpdateTestData(TypeActionInsert, fresh);
    ASSERT_GT(fresh.Test_ID, 4);
    ASSERT_TRUE(Main_DataModule->RefreshTestedUsers(1, fresh.Test_ID, QString()));
    TTestData readBack;
    readBack.Test_ID = fresh.Test_ID;
    ASSERT_TRUE(Main_DataModule->GetTestData(readBack));
    EXPECT_EQ(readBack, fresh);
    db.disconnect();
    EXPECT_EQ(db.mainValue(QStringLiteral("select VERSION from SCHEMA_VERSION")).toInt(), 4);
}
