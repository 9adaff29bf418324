// The main window's backup and restore of the main database on real files: the backup written
// through the "База данных" menu is restored by telva-mkdb into a new folder, and the program opens
// the restored files with the same logical databases, groups, testers and tests; "Восстановить из
// копии..." puts a backup in place of the open file and shows what it holds.
#include "program/SevrinApplication.h"
#include "data/DataStartup.h"
#include "data/AdminsSecurity.h"
#include "data/DatabaseRestore.h"
#include "data/FbStatement.h"
#include "data/ListDatabases.h"
#include "data/MainBackup.h"
#include "platform/gui/ExportFileDialog.h"
#include "platform/gui/JobRunner.h"
#include "platform/gui/MessageBoxReporter.h"
#include "support/BuiltTools.h"
#include "support/RecordingReporter.h"
#include "support/SettingsSandbox.h"
#include "support/TestDatabase.h"
#include "support/gui/DialogDriver.h"
#include "ui/MainForm.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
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
    // Opens its own attachment to the given file and reads five tables, each ordered by key, into
    // one line per row. Two files with equal data then give equal lists, which is how the backup
    // and restore checks compare files.
    fb::Attachment attachment = fb::Attachment::open(mainFile, {});
    fb::Transaction transaction(attachment, fb::Transaction::Mode::ReadOnly);
    QStringList lines;
    // Order matters: the lists are compared element by element, so tables and rows must come out
    // in the same sequence from every file.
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
    // The transaction only reads; committing it ends it before the attachment closes at the end of
    // scope.
    transaction.commit();
    return lines;
}

// Answers the restore's file dialog with path.
void chooseBackup(const QString& path)
{
    // Must be called before the restore action is triggered, so the handler is waiting when the
    // restore opens its file dialog.
    DialogDriver::onDialog(QStringLiteral("RestoreFile_Dialog"), [path](QDialog* dialog) {
        auto* chooser = static_cast<QFileDialog*>(dialog);
        // Typed into the name field as the user does (a selection waits for the folder to load).
        chooser->setDirectory(QFileInfo(path).absolutePath());
        DialogDriver::child<QLineEdit>(chooser, QStringLiteral("fileNameEdit"))->setText(QFileInfo(path).fileName());
        dialog->accept(); // QFileDialog::accept, as the dialog's open button
    });
}

// Lists only files, not folders, whose names start with the prefix that a restore gives the main
// file it sets aside. Refused or declined restores must leave none, and an accepted one exactly
// one.
QStringList keptAsideFiles(const QString& dbFolder)
{
    return QDir(dbFolder).entryList({QStringLiteral("Telva_before_restore_*")}, QDir::Files);
}

} // namespace

// init builds a fresh settings sandbox, message recorder, temporary folder, test database and
// application for every test, and cleanup destroys them in reverse order. Forms are locals of each
// test, so they are gone before cleanup resets the application they use.
class DatabaseBackupTest : public QObject {
    Q_OBJECT

private:
    // Keeps the settings a test writes away from the user's own.
    std::unique_ptr<SettingsSandbox> sandbox;
    // Records the program's messages and the answers given to its questions in place of message
    // boxes.
    std::unique_ptr<ScopedRecordingReporter> reporter;
    // Holds the program path handed to the application, and the backup files the tests write.
    std::unique_ptr<QTemporaryDir> work;
    std::unique_ptr<TestDatabase> db;
    std::unique_ptr<TSevrinApplication> app;
    // Stays -1 until init adds the logical database that openForm opens.
    int dbId = -1;

    std::unique_ptr<TMain_Form> openForm()
    {
        // As the chooser hands it over: the stored record, password hash included.
        TListDatabases list;
        // Reads the list again so the record comes from the file, as the database chooser would
        // hand it over.
        list.Refresh(dbId);
        const TDatabase database = list.GetDatabase(dbId);
        auto form = std::make_unique<TMain_Form>(app.get(), database);
        form->show();
        return form;
    }

    // Answers the psychologist password prompt.
    static void answerPsychologistPassword(const QString& text)
    {
        // The tests register this before a restore only after a psychologist password has been
        // set.
        DialogDriver::onDialog(QStringLiteral("InputPassword_Form"), [text](QDialog* prompt) {
            DialogDriver::typeText(DialogDriver::child(prompt, QStringLiteral("Password_Edit")), text);
            DialogDriver::click(prompt, QStringLiteral("Ok_But"));
        });
    }

    // Returns null if the form has no action of that name, which the tests check before using it.
    QAction* backupAction(TMain_Form& form) { return form.findChild<QAction*>(QStringLiteral("BackupDB_SmallAction")); }

private Q_SLOTS:
    void init()
    {
        // The backup works on embedded files only, so server runs skip every test here.
        if (TestDatabase::usesServer())
            QSKIP("The program backs up embedded files only; a server's files are backed up on the server.");
        sandbox = std::make_unique<SettingsSandbox>();
        reporter = std::make_unique<ScopedRecordingReporter>();
        work = std::make_unique<QTemporaryDir>();
        db = std::make_unique<TestDatabase>();
        QVERIFY2(db->isValid(), qPrintable(db->errorString()));
        // The application gets a program path inside the temporary folder, so nothing is placed
        // beside the real program.
        app = std::make_unique<TSevrinApplication>(work->filePath(QStringLiteral("program/telva")));
        dbId = db->addDatabase(QStringLiteral("Школа"), QStringLiteral("пароль"));
        QVERIFY(dbId > 0);
    }

    // Handlers for dialogs that never opened are checked first, while the objects a failing test
    // may need still exist. Then everything goes in reverse of init.
    void cleanup()
    {
        const QStringList missed = DialogDriver::takeMissed();
        QVERIFY2(missed.isEmpty(), qPrintable(missed.join(u' ')));
        app.reset();
        db.reset();
        work.reset();
        reporter.reset();
        sandbox.reset();
    }

    void backupRestoresToTheSameTestersAndTests()
    {
        // Two testers, one of them without a group, and a second logical database with a tester of
        // its own: the restore must bring back every logical database, not only the open one.
        const int group = db->addGroup(QStringLiteral("Студенты"));
        const int petrov = db->addUser(dbId, QStringLiteral("Петров Пётр"), QStringLiteral("М"), 35, group);
        const int anna = db->addUser(dbId, QStringLiteral("Сидорова Анна"), QStringLiteral("Ж"), 19);
        const int other = db->addDatabase(QStringLiteral("Другая"));
        db->addUser(other, QStringLiteral("Чужой Тестируемый"));
        // The times carry seconds, so the row comparison below also checks that timestamps survive
        // the backup to the second.
        QVERIFY(db->addTest(petrov, QDateTime(QDate(2024, 5, 3), QTime(10, 0, 5)), QStringLiteral("300/310/295"),
                            QStringLiteral("305/320/0"), QStringLiteral("Утром, после сна"))
                > 0);
        QVERIFY(db->addTest(petrov, QDateTime(QDate(2025, 1, 30), QTime(16, 45, 59)), QStringLiteral("280/290"),
                            QStringLiteral("299/301"))
                > 0);
        QVERIFY(
            db->addTest(anna, QDateTime(QDate(2026, 12, 1), QTime(9, 0)), QStringLiteral("250"), QStringLiteral("260"))
            > 0);
        // Taken before the backup and compared line by line with the restored file.
        const QStringList stored = contentsOf(db->mainFile());
        QVERIFY(stored.join(u'\n').contains(QStringLiteral("300/310/295")));

        auto form = openForm();
        QAction* backup = backupAction(*form);
        QVERIFY(backup);
        QVERIFY(backup->isEnabled());
        QCOMPARE(backup->toolTip(), QStringLiteral("Сохранить резервную копию базы данных"));
        // The first menu of the menu bar is expected to be the database menu, and it must hold the
        // backup action.
        QMenu* databaseMenu = form->menuBar()->actions().value(0)->menu();
        QVERIFY(databaseMenu);
        QCOMPARE(databaseMenu->title(), QStringLiteral("&База данных"));
        QVERIFY(databaseMenu->actions().contains(backup));

        // The name is given without a suffix: ".fbk" is added.
        const QString chosen = work->filePath(QStringLiteral("копия базы"));
        const QString backupFile = chosen + QStringLiteral(".fbk");
        // The export dialog returns this name without being shown; the second argument is empty.
        TExportFileDialog::setNextAnswer(chosen, QString());
        backup->trigger();
        // A successful backup reports exactly one message, the confirmation.
        QCOMPARE((*reporter)->messages.size(), 1);
        const RecordingReporter::Message message = (*reporter)->messages.first();
        QCOMPARE(message.text,
                 QStringLiteral("Резервная копия базы данных сохранена в файле ")
                     + QDir::toNativeSeparators(backupFile));
        QCOMPARE(message.icon, MessageIcon::Information);
        QCOMPARE(message.savedFile, backupFile); // "Открыть папку" opens its folder
        QVERIFY(QFileInfo(backupFile).size() > 0);
        // The user bits are masked out; what remains must be owner read and write only, with no
        // execute bit and nothing for group or others.
        QCOMPARE(QFileInfo(backupFile).permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner);

        // The program goes on with its open database; what comes later is not in the backup.
        QVERIFY(db->addUser(dbId, QStringLiteral("Поздний Тестируемый")) > 0);
        // The form closes before the restore, while the test database stays open for the tool.
        form.reset();

        // Restored into a new data folder, which the program then opens.
        const QString restoredData = work->filePath(QStringLiteral("restored"));
        const QString restoredDb = DatabaseFolder(restoredData);
        // The built tool restores the backup into the new database folder and, with --check, opens
        // the restored databases.
        const ToolRun restore = runMkdb(
            {restoredDb, QStringLiteral("--restore"), backupFile, QStringLiteral("--check")});
        QVERIFY2(restore.exitCode == 0, qPrintable(restore.output));
        QVERIFY2(restore.output.contains(QStringLiteral("restored from")), qPrintable(restore.output));
        QVERIFY2(restore.output.contains(QStringLiteral("Both databases open.")), qPrintable(restore.output));
        const QString restoredMain = QDir(restoredDb).filePath(QStringLiteral("Telva.FDB"));
        // Equal to the snapshot taken before the backup, so the tester added after it is absent.
        QCOMPARE(contentsOf(restoredMain), stored);

        // A second restore never replaces the restored file.
        const QFileInfo before(restoredMain);
        const ToolRun again = runMkdb({restoredDb, QStringLiteral("--restore"), backupFile});
        QVERIFY(again.exitCode != 0);
        QVERIFY2(again.output.contains(QStringLiteral("exists")), qPrintable(again.output));
        QCOMPARE(QFileInfo(restoredMain).lastModified(), before.lastModified());

        // The test database lets go of its files, and the program connects to the restored data
        // folder instead. openForm then reads dbId's record from the restored files.
        db->disconnect();
        QVERIFY(ConnectDatabases(restoredData));
        auto restoredForm = openForm();
        // Two testers: the two added to this logical database before the backup. The late tester
        // is not in the backup, and the other database's tester is not counted here.
        QCOMPARE(restoredForm->statusText(), QStringLiteral("Количество тестируемых - 2"));
        // Pairs with the ConnectDatabases above.
        DestroyDataModule();
    }

    void cancelledOrFailedBackupWritesNothingAndSaysSo()
    {
        auto form = openForm();
        QAction* backup = backupAction(*form);
        QVERIFY(backup);

        // An empty name is a cancelled dialog: nothing is written and no message is reported.
        TExportFileDialog::setNextAnswer(QString(), QString());
        backup->trigger();
        QVERIFY((*reporter)->messages.isEmpty());

        // The parent folder does not exist, so writing the backup must fail.
        const QString unreachable = work->filePath(QStringLiteral("нет такой папки/копия.fbk"));
        TExportFileDialog::setNextAnswer(unreachable, QString());
        backup->trigger();
        QCOMPARE((*reporter)->messages.size(), 1);
        const RecordingReporter::Message message = (*reporter)->messages.first();
        QCOMPARE(message.icon, MessageIcon::Error);
        QVERIFY2(message.text.startsWith(QStringLiteral("Не удалось сохранить резервную копию базы данных в файле ")
                                         + QDir::toNativeSeparators(unreachable)),
                 qPrintable(message.text));
        // A failed backup leaves no file behind.
        QVERIFY(!QFileInfo::exists(unreachable));
        // The open database still works.
        QVERIFY(db->addUser(dbId, QStringLiteral("После ошибки")) > 0);
    }

    void aBackupStoppedInItsProgressWindowLeavesNoFile()
    {
        // Enough tests that the backup runs for a while and its progress window shows.
        const int user = db->addUser(dbId, QStringLiteral("Иванов Иван"));
        // Written by isql (the program's statements take ":name" for parameters) with the file closed.
        db->disconnect();
        QProcess isql;
        // Adds 60,000 tests of about 2,000 characters per hand through isql, so the backup lasts
        // long enough for its progress window to appear.
        isql.start(QStringLiteral("isql-fb"),
                   {QStringLiteral("-q"), QStringLiteral("-user"), QStringLiteral("SYSDBA"), db->mainFile()});
        isql.write(QStringLiteral("set term ^; execute block as declare i int = 0; begin while (i < 60000) do begin "
                                  "insert into testedusers (test_id, user_id, datetest, result_rigthhand, "
                                  "result_lefthand) values (:i + 1000, %1, current_timestamp, "
                                  "rpad('250/', 2000, '260/'), rpad('270/', 2000, '280/')); "
                                  "i = i + 1; end end^ set term ;^ commit;\n")
                       .arg(user)
                       .toUtf8());
        isql.closeWriteChannel();
        // Waits up to two minutes for isql to finish.
        QVERIFY(isql.waitForFinished(120000));
        // On failure, prints what isql wrote.
        QVERIFY2(isql.exitCode() == 0, isql.readAll().constData());
        QVERIFY(db->connect());
        auto form = openForm();
        const QString backupFile = work->filePath(QStringLiteral("копия.fbk"));
        TExportFileDialog::setNextAnswer(backupFile, QString());
        QString step;
        // "Отмена" as soon as the engine reports a table: a fast machine finishes soon after.
        DialogDriver::onDialog(JobRunner::progressName(), [&step](QDialog* progress) {
            QLabel* label = progress->findChild<QLabel*>();
            QTRY_VERIFY_WITH_TIMEOUT(label->text().contains(QStringLiteral("таблица")), 10000);
            step = label->text();
            DialogDriver::click(progress, QStringLiteral("Cancel_But"));
        });
        backupAction(*form)->trigger();
        // A stopped backup reports nothing. On failure the first message is printed; value(0)
        // gives an empty one if there is none.
        QVERIFY2((*reporter)->messages.isEmpty(), qPrintable((*reporter)->messages.value(0).text));
        QVERIFY2(step.contains(QStringLiteral("таблица")), qPrintable(step));
        // Files only, hidden ones included: the partly written backup must be gone. Subfolders are
        // not listed.
        QCOMPARE(QDir(work->path()).entryList(QDir::Files | QDir::Hidden), QStringList());
        // The program goes on with its database.
        QVERIFY(db->addUser(dbId, QStringLiteral("После отмены")) > 0);
    }

    void restoreReplacesTheOpenDatabaseAndKeepsTheOldFile()
    {
        db->addUser(dbId, QStringLiteral("Петров Пётр"));
        const int anna = db->addUser(dbId, QStringLiteral("Сидорова Анна"));
        QVERIFY(
            db->addTest(anna, QDateTime(QDate(2026, 12, 1), QTime(9, 0)), QStringLiteral("250"), QStringLiteral("260"))
            > 0);
        auto form = openForm();
        QAction* restore = form->findChild<QAction*>(QStringLiteral("RestoreDB_SmallAction"));
        QVERIFY(restore);
        QCOMPARE(restore->text(), QStringLiteral("Восстановить из &копии..."));
        const QList<QAction*> menu = form->menuBar()->actions().value(0)->menu()->actions();
        // The restore action comes right after the backup action in the database menu.
        QCOMPARE(menu.indexOf(restore), menu.indexOf(backupAction(*form)) + 1);

        const QString backupFile = work->filePath(QStringLiteral("копия.fbk"));
        TExportFileDialog::setNextAnswer(backupFile, QString());
        backupAction(*form)->trigger();
        QCOMPARE((*reporter)->messages.size(), 1);
        QCOMPARE((*reporter)->messages.first().icon, MessageIcon::Information);

        // After the backup: a tester more and a psychologist password.
        form->RefreshUsersGrid(db->addUser(dbId, QStringLiteral("Поздний Тестируемый")));
        QCOMPARE(form->statusText(), QStringLiteral("Количество тестируемых - 3"));
        // Set after the backup, so the backup holds no psychologist password, and from here on
        // every restore asks for it.
        app->AdminsPassword->setPsychologistPassword(QStringLiteral("секрет"));
        QVERIFY(app->AdminsPassword->SaveInDB());

        // A file that is no backup: one message, everything as it was.
        const QString notes = work->filePath(QStringLiteral("заметки.fbk"));
        // A file with the backup suffix but no backup inside.
        writeWholeFile(notes, "не копия");
        const QStringList before = contentsOf(db->mainFile());
        (*reporter)->messages.clear();
        answerPsychologistPassword(QStringLiteral("секрет"));
        chooseBackup(notes);
        (*reporter)->answers = {MessageAnswer::Yes};
        // A Yes answer is queued, but it goes unused: the copy is refused before any question.
        restore->trigger();
        // A refused copy asks nothing: the copy is restored and checked before the question.
        QCOMPARE((*reporter)->messages.size(), 1);
        const RecordingReporter::Message refused = (*reporter)->messages.at(0);
        QCOMPARE(refused.icon, MessageIcon::Error);
        QVERIFY2(refused.text.startsWith(QStringLiteral("База данных не восстановлена из файла ")
                                         + QDir::toNativeSeparators(notes)),
                 qPrintable(refused.text));
        QCOMPARE(contentsOf(db->mainFile()), before);
        // A refused copy sets nothing aside.
        QVERIFY(keptAsideFiles(db->dbFolder()).isEmpty());
        QVERIFY2(refused.text.endsWith(QStringLiteral("Текущая база данных не изменена.")), qPrintable(refused.text));
        QCOMPARE(form->statusText(), QStringLiteral("Количество тестируемых - 3"));

        // Answered "No": the copy restored for the question goes, and nothing else changes.
        const QStringList entriesBefore = QDir(db->dbFolder()).entryList(QDir::Files);
        (*reporter)->messages.clear();
        answerPsychologistPassword(QStringLiteral("секрет"));
        chooseBackup(backupFile);
        (*reporter)->answers = {MessageAnswer::No};
        restore->trigger();
        QCOMPARE((*reporter)->messages.size(), 1);
        // The single message is the question; a No answer brings no result message.
        QVERIFY((*reporter)->messages.at(0).question);
        QCOMPARE(contentsOf(db->mainFile()), before);
        QCOMPARE(QDir(db->dbFolder()).entryList(QDir::Files), entriesBefore);
        QCOMPARE(form->statusText(), QStringLiteral("Количество тестируемых - 3"));

        // The backup itself: the question names what is replaced, what the copy holds and where
        // the current file is kept.
        (*reporter)->messages.clear();
        answerPsychologistPassword(QStringLiteral("секрет"));
        chooseBackup(backupFile);
        (*reporter)->answers = {MessageAnswer::Yes};
        restore->trigger();
        // Two messages: the question and then the result.
        QCOMPARE((*reporter)->messages.size(), 2);
        const RecordingReporter::Message question = (*reporter)->messages.at(0);
        QVERIFY(question.question);
        // The current file holds one database, three testers and one test. The copy's counts, in
        // parentheses, show two testers.
        QVERIFY2(question.text.contains(QStringLiteral("баз данных: 1, тестируемых: 3, тестирований: 1")),
                 qPrintable(question.text));
        QVERIFY2(question.text.contains(QStringLiteral("(баз данных: 1, тестируемых: 2, тестирований: 1)")),
                 qPrintable(question.text));
        QVERIFY2(question.text.contains(QStringLiteral("Telva_before_restore_")), qPrintable(question.text));
        const RecordingReporter::Message told = (*reporter)->messages.at(1);
        QCOMPARE(told.icon, MessageIcon::Information);
        QVERIFY2(told.text.contains(QStringLiteral("Восстановлено: баз данных: 1, тестируемых: 2, тестирований: 1")),
                 qPrintable(told.text));
        // Exactly one file is set aside. Its rows equal the snapshot taken before the restore,
        // late tester and password included.
        const QStringList kept = keptAsideFiles(db->dbFolder());
        QCOMPARE(kept.size(), 1);
        QVERIFY2(told.text.contains(kept.first()), qPrintable(told.text));
        QCOMPARE(contentsOf(QDir(db->dbFolder()).filePath(kept.first())), before);

        // The window shows the restored data of the same logical database; the restored file's
        // password (none) is the one in force.
        QCOMPARE(form->statusText(), QStringLiteral("Количество тестируемых - 2"));
        // The window keeps the same logical database, now read from the restored file.
        QCOMPARE(form->currentDatabase().DB_ID, dbId);
        // The restored file has no psychologist password, so none is in force after the restore.
        QVERIFY(!app->AdminsPassword->hasPassword());
        QVERIFY(db->addUser(dbId, QStringLiteral("После восстановления")) > 0);
    }

    // The backup is made directly, without the window, before the new logical database exists. The
    // window then opens that new database, which the restore takes away.
    void aLogicalDatabaseMissingFromTheBackupIsChosenAgain()
    {
        const QString backupFile = work->filePath(QStringLiteral("копия.fbk"));
        // Holds only the fixture's logical database, with no testers.
        QVERIFY(runMainBackup(planOpenedMainBackup(), backupFile).ok);
        const int later = db->addDatabase(QStringLiteral("Новая"));
        db->addUser(later, QStringLiteral("Новый Тестируемый"));
        TDatabase opened;
        opened.DB_ID = later;
        opened.DB_Name = QStringLiteral("Новая");
        TMain_Form form(app.get(), opened);
        form.show();
        QCOMPARE(form.statusText(), QStringLiteral("Количество тестируемых - 1"));
        int chooserShown = 0;
        QString why;
        qsizetype messagesBeforeChooser = 0;
        QString statusWhileChoosing;
        // Both chooser hooks answer in code, so no window opens. The second one records what it
        // was given and picks the fixture's database.
        form.Windows.SelectDatabase = [](TSevrinApplication*, TDatabase&) { return false; };
        form.Windows.ChooseDatabaseAgain = [&](TSevrinApplication*, TDatabase& chosen, const QString& reason) {
            ++chooserShown;
            why = reason;
            // Records the state at the moment the chooser is called, to check what was on screen
            // before it.
            messagesBeforeChooser = (*reporter)->messages.size();
            statusWhileChoosing = form.statusText();
            chosen.DB_ID = dbId;
            chosen.DB_Name = QStringLiteral("Школа");
            return true;
        };
        (*reporter)->messages.clear();
        chooseBackup(backupFile);
        (*reporter)->answers = {MessageAnswer::Yes};
        form.findChild<QAction*>(QStringLiteral("RestoreDB_SmallAction"))->trigger();
        QCOMPARE(chooserShown, 1);
        // The question named the logical database that goes; the result was on screen before the
        // chooser, which says why it is shown and what "Отмена" does.
        const QString question = (*reporter)->messages.first().text;
        QVERIFY2(question.contains(QStringLiteral("«Новая» (тестируемых: 1)")), qPrintable(question));
        // Two messages came before the chooser: the question and the restore result.
        QCOMPARE(messagesBeforeChooser, 2);
        QCOMPARE(statusWhileChoosing, QStringLiteral("Количество тестируемых - 0")); // no rows of the replaced file
        QVERIFY2((*reporter)->messages.at(1).text.startsWith(QStringLiteral("База данных восстановлена из файла")),
                 qPrintable((*reporter)->messages.at(1).text));
        QVERIFY2(why.contains(QStringLiteral("«Новая»"))
                     && why.contains(QStringLiteral("«Отмена» закрывает программу")),
                 qPrintable(why));
        QCOMPARE(form.currentDatabase().DB_ID, dbId);
        QVERIFY(form.windowTitle().endsWith(QStringLiteral(" - Школа")));
        // Zero testers, because the fixture's database had none when the backup was made.
        QCOMPARE(form.statusText(), QStringLiteral("Количество тестируемых - 0"));
        QCOMPARE((*reporter)->messages.last().icon, MessageIcon::Information);
    }

    // Saves the restore's question, as the program's message box shows it, when TELVA_SCREENSHOT
    // names a file (docs/restore_question.png).
    void screenshot()
    {
        // Runs only when the environment variable names a file.
        const QString target = qEnvironmentVariable("TELVA_SCREENSHOT");
        if (target.isEmpty())
            QSKIP("TELVA_SCREENSHOT is not set");
        // Three testers with one test each go into the backup. A fourth added afterwards makes the
        // question show different counts for the current file and the copy.
        for (const char* name : {"Иванов Иван Петрович", "Смирнова Анна Сергеевна", "Попова Мария Андреевна"}) {
            const int user = db->addUser(dbId, QString::fromUtf8(name));
            db->addTest(user, QDateTime(QDate(2026, 9, 2), QTime(10, 15)), QStringLiteral("300"),
                        QStringLiteral("310"));
        }
        const QString backupFile = work->filePath(QStringLiteral("Telva_2026-12-01.fbk"));
        QVERIFY(runMainBackup(planOpenedMainBackup(), backupFile).ok);
        db->addUser(dbId, QStringLiteral("Кузнецов Алексей Викторович"));
        auto form = openForm();
        // Real message boxes, so the question can be grabbed as the user sees it.
        setMessageReporter(std::make_shared<MessageBoxReporter>());
        chooseBackup(backupFile);
        // Waits briefly so the box is painted, then saves its image. The handler for the result
        // box is registered before Yes is pressed, because that box opens during the click.
        DialogDriver::onModal<QMessageBox>([target](QMessageBox* box) {
            QTest::qWait(200);
            QVERIFY(box->grab().save(target));
            // The result comes after the restore.
            DialogDriver::onModal<QMessageBox>([](QMessageBox* result) { result->accept(); }, 60000);
            box->buttons().value(0)->click(); // "Да"
        });
        form->findChild<QAction*>(QStringLiteral("RestoreDB_SmallAction"))->trigger();
        // Three testers: the fourth was added after the backup.
        QCOMPARE(form->statusText(), QStringLiteral("Количество тестируемых - 3"));
    }
};

// Creates the application object and runs each private slot as a test, with init and cleanup
// around each one.
QTEST_MAIN(DatabaseBackupTest)
#include "test_database_backup.moc"
