// The main window's backup of the main database on real files: the backup written through the
// "База данных" menu is restored by telva-mkdb into a new folder, and the program opens the
// restored files with the same logical databases, groups, testers and tests.
#include "program/SevrinApplication.h"
#include "data/DataStartup.h"
#include "data/FbStatement.h"
#include "platform/gui/ExportFileDialog.h"
#include "support/BuiltTools.h"
#include "support/RecordingReporter.h"
#include "support/SettingsSandbox.h"
#include "support/TestDatabase.h"
#include "ui/MainForm.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

namespace {

// Every row the main file keeps, one line per row, in key order.
QStringList contentsOf(const QString& mainFile)
{
    fb::Attachment attachment = fb::Attachment::open(mainFile, {});
    fb::Transaction transaction(attachment, fb::Transaction::Mode::ReadOnly);
    QStringList lines;
    for (const char* sql : {"select db_id, db_name, db_password from databases order by db_id",
                            "select group_id, group_name from groups order by group_id",
                            "select user_id, db_id, fio, sex, age, group_id from users order by user_id",
                            "select test_id, user_id, datetest, result_rigthhand, result_lefthand, comments "
                            "from testedusers order by test_id",
                            "select id, psy_password from adminspassword order by id"}) {
        fb::Statement statement(transaction, QString::fromLatin1(sql));
        for (const QVector<QVariant>& row : statement.fetchAll()) {
            QStringList values;
            for (const QVariant& value : row)
                values.append(value.isNull() ? QStringLiteral("<null>") : value.toString());
            lines.append(values.join(u'|'));
        }
    }
    transaction.commit();
    return lines;
}

} // namespace

class DatabaseBackupTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<SettingsSandbox> sandbox;
    std::unique_ptr<ScopedRecordingReporter> reporter;
    std::unique_ptr<QTemporaryDir> work;
    std::unique_ptr<TestDatabase> db;
    std::unique_ptr<TSevrinApplication> app;
    int dbId = -1;

    std::unique_ptr<TMain_Form> openForm()
    {
        TDatabase database;
        database.DB_ID = dbId;
        database.DB_Name = QStringLiteral("Школа");
        auto form = std::make_unique<TMain_Form>(app.get(), database);
        form->show();
        return form;
    }

    QAction* backupAction(TMain_Form& form) { return form.findChild<QAction*>(QStringLiteral("BackupDB_SmallAction")); }

private Q_SLOTS:
    void init()
    {
        if (TestDatabase::usesServer())
            QSKIP("The program backs up embedded files only; a server's files are backed up on the server.");
        sandbox = std::make_unique<SettingsSandbox>();
        reporter = std::make_unique<ScopedRecordingReporter>();
        work = std::make_unique<QTemporaryDir>();
        db = std::make_unique<TestDatabase>();
        QVERIFY2(db->isValid(), qPrintable(db->errorString()));
        app = std::make_unique<TSevrinApplication>(work->filePath(QStringLiteral("program/telva")));
        dbId = db->addDatabase(QStringLiteral("Школа"), QStringLiteral("пароль"));
        QVERIFY(dbId > 0);
    }

    void cleanup()
    {
        app.reset();
        db.reset();
        work.reset();
        reporter.reset();
        sandbox.reset();
    }

    void backupRestoresToTheSameTestersAndTests()
    {
        const int group = db->addGroup(QStringLiteral("Студенты"));
        const int petrov = db->addUser(dbId, QStringLiteral("Петров Пётр"), QStringLiteral("М"), 35, group);
        const int anna = db->addUser(dbId, QStringLiteral("Сидорова Анна"), QStringLiteral("Ж"), 19);
        const int other = db->addDatabase(QStringLiteral("Другая"));
        db->addUser(other, QStringLiteral("Чужой Тестируемый"));
        QVERIFY(db->addTest(petrov, QDateTime(QDate(2024, 5, 3), QTime(10, 0, 5)), QStringLiteral("300/310/295"),
                            QStringLiteral("305/320/0"), QStringLiteral("Утром, после сна"))
                > 0);
        QVERIFY(db->addTest(petrov, QDateTime(QDate(2025, 1, 30), QTime(16, 45, 59)), QStringLiteral("280/290"),
                            QStringLiteral("299/301"))
                > 0);
        QVERIFY(
            db->addTest(anna, QDateTime(QDate(2026, 12, 1), QTime(9, 0)), QStringLiteral("250"), QStringLiteral("260"))
            > 0);
        const QStringList stored = contentsOf(db->mainFile());
        QVERIFY(stored.join(u'\n').contains(QStringLiteral("300/310/295")));

        auto form = openForm();
        QAction* backup = backupAction(*form);
        QVERIFY(backup);
        QVERIFY(backup->isEnabled());
        QCOMPARE(backup->toolTip(), QStringLiteral("Сохранить резервную копию базы данных"));
        QMenu* databaseMenu = form->menuBar()->actions().value(0)->menu();
        QVERIFY(databaseMenu);
        QCOMPARE(databaseMenu->title(), QStringLiteral("База данных"));
        QVERIFY(databaseMenu->actions().contains(backup));

        // The name is given without a suffix: ".fbk" is added.
        const QString chosen = work->filePath(QStringLiteral("копия базы"));
        const QString backupFile = chosen + QStringLiteral(".fbk");
        TExportFileDialog::setNextAnswer(chosen, QString());
        backup->trigger();
        QCOMPARE((*reporter)->messages.size(), 1);
        const RecordingReporter::Message message = (*reporter)->messages.first();
        QCOMPARE(message.text,
                 QStringLiteral("Резервная копия базы данных сохранена в файле ")
                     + QDir::toNativeSeparators(backupFile));
        QCOMPARE(message.icon, MessageIcon::Information);
        QCOMPARE(message.savedFile, backupFile); // "Открыть папку" opens its folder
        QVERIFY(QFileInfo(backupFile).size() > 0);
        QCOMPARE(QFileInfo(backupFile).permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner);

        // The program goes on with its open database; what comes later is not in the backup.
        QVERIFY(db->addUser(dbId, QStringLiteral("Поздний Тестируемый")) > 0);
        form.reset();

        // Restored into a new data folder, which the program then opens.
        const QString restoredData = work->filePath(QStringLiteral("restored"));
        const QString restoredDb = DatabaseFolder(restoredData);
        const ToolRun restore = runMkdb(
            {restoredDb, QStringLiteral("--restore"), backupFile, QStringLiteral("--check")});
        QVERIFY2(restore.exitCode == 0, qPrintable(restore.output));
        QVERIFY2(restore.output.contains(QStringLiteral("restored from")), qPrintable(restore.output));
        QVERIFY2(restore.output.contains(QStringLiteral("Both databases open.")), qPrintable(restore.output));
        const QString restoredMain = QDir(restoredDb).filePath(QStringLiteral("Telva.FDB"));
        QCOMPARE(contentsOf(restoredMain), stored);

        // A second restore never replaces the restored file.
        const QFileInfo before(restoredMain);
        const ToolRun again = runMkdb({restoredDb, QStringLiteral("--restore"), backupFile});
        QVERIFY(again.exitCode != 0);
        QVERIFY2(again.output.contains(QStringLiteral("exists")), qPrintable(again.output));
        QCOMPARE(QFileInfo(restoredMain).lastModified(), before.lastModified());

        db->disconnect();
        QVERIFY(ConnectDatabases(restoredData));
        auto restoredForm = openForm();
        QCOMPARE(restoredForm->statusText(), QStringLiteral("Количество тестируемых - 2"));
        DestroyDataModule();
    }

    void cancelledOrFailedBackupWritesNothingAndSaysSo()
    {
        auto form = openForm();
        QAction* backup = backupAction(*form);
        QVERIFY(backup);

        TExportFileDialog::setNextAnswer(QString(), QString());
        backup->trigger();
        QVERIFY((*reporter)->messages.isEmpty());

        const QString unreachable = work->filePath(QStringLiteral("нет такой папки/копия.fbk"));
        TExportFileDialog::setNextAnswer(unreachable, QString());
        backup->trigger();
        QCOMPARE((*reporter)->messages.size(), 1);
        const RecordingReporter::Message message = (*reporter)->messages.first();
        QCOMPARE(message.icon, MessageIcon::Error);
        QVERIFY2(message.text.startsWith(QStringLiteral("Не удалось сохранить резервную копию базы данных в файле ")
                                         + QDir::toNativeSeparators(unreachable)),
                 qPrintable(message.text));
        QVERIFY(!QFileInfo::exists(unreachable));
        // The open database still works.
        QVERIFY(db->addUser(dbId, QStringLiteral("После ошибки")) > 0);
    }
};

QTEST_MAIN(DatabaseBackupTest)
#include "test_database_backup.moc"
