// With the database connection gone for good, every window that touches the database reports
// the failure once (caption "Ошибка"), stays open, and stores nothing half: no exception reaches
// Qt's event loop from a dialog's slot.
#include "data/MainDataModule.h"
#include "results/gui/ResultForm.h"
#include "support/LostConnection.h"
#include "support/RecordingReporter.h"
#include "support/SettingsSandbox.h"
#include "support/TestDatabase.h"
#include "support/gui/DialogDriver.h"
#include "ui/AddTesterForm.h"
#include "ui/DBForm.h"
#include "ui/GroupForm.h"
#include "ui/MainForm.h"

#include <QAction>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QtTest>
#include <functional>
#include <memory>
#include <optional>

using namespace DialogDriver;

namespace {

// Looks up a window's action by its object name. A missing name stops the whole run through qFatal
// instead of failing one row, so a renamed action shows up at once, and callers can use the result
// without a null check.
QAction* action(QWidget* window, const QString& name)
{
    auto* found = window->findChild<QAction*>(name);
    if (!found)
        qFatal("no action %s", qPrintable(name));
    return found;
}

} // namespace

// Each data row drives one window to the step that touches the database, breaks the connection for
// just that step, and then checks three things: exactly one error was shown, the window stayed
// open, and storedRows() is unchanged.
class GuardedSlotsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<SettingsSandbox> sandbox;
    // Records messages instead of showing boxes; whileBroken copies them out right after the
    // broken step.
    std::unique_ptr<ScopedRecordingReporter> reporter;
    // Rebuilt for every data row by init, so no row sees what an earlier row stored.
    std::unique_ptr<TestDatabase> db;
    // Stays NoKey until init adds the database; the later rows use it to open windows on that
    // database.
    int dbId = NoKey;
    // Filled in by init with the added user's key and database, for the results rows that open
    // that tester's tests.
    TUser tester;

    // Everything the windows below could store, to show that nothing was stored half.
    QString storedRows() const
    {
        // Holds one count per table plus the tested rows' comments joined with '|', with NULL
        // shown as '-'. Comparing the joined string before and after the step catches an added row
        // and also an edited note.
        QStringList rows;
        for (const char* sql :
             {"select count(*) from DATABASES", "select count(*) from GROUPS", "select count(*) from USERS",
              "select count(*) from TESTEDUSERS", "select list(coalesce(COMMENTS, '-'), '|') from TESTEDUSERS"})
            rows << db->mainValue(QString::fromLatin1(sql)).toString();
        // Joins the five values into one string, so a single QCOMPARE shows every table's value
        // when it fails.
        return rows.join(", ");
    }

    // The broken step: runs it with the connection gone, then notes what the user saw.
    void whileBroken(QWidget* window, const std::function<void()>& step)
    {
        {
            // The inner braces end `broken` before the messages and visibility are read, so the
            // step alone runs without the connection.
            BrokenConnection broken(*db);
            step();
        }
        // Copies the messages at this moment, so messages raised later, while the dialog is
        // cancelled and closed, are not counted against the single expected error.
        shownMessages = (*reporter)->messages;
        // Read right after the step, before the caller's Cancel or reject closes the dialog; a
        // window closed by the failure itself shows up here as false.
        windowOpen = window->isVisible();
    }

    // What the reporter held just after the broken step; connectionLostForGood checks it holds
    // exactly one message.
    QList<RecordingReporter::Message> shownMessages;
    // Starts false and is cleared again in init, so a row whose step never ran fails the final
    // QVERIFY(windowOpen).
    bool windowOpen = false;

private Q_SLOTS:
    // Builds everything afresh for each data row: a settings sandbox, a recording reporter, and a
    // test database with one database, one tester and two tests.
    void init()
    {
        sandbox = std::make_unique<SettingsSandbox>();
        reporter = std::make_unique<ScopedRecordingReporter>();
        db = std::make_unique<TestDatabase>();
        QVERIFY2(db->isValid(), qPrintable(db->errorString()));
        // The same key goes into tester.DB_ID and into the TDatabase the rows build, so every
        // window works on this database.
        dbId = db->addDatabase("Школа");
        tester.User_ID = db->addUser(dbId, "Петров Пётр");
        tester.DB_ID = dbId;
        tester.Name = "Петров Пётр";
        // Two tests are needed: the results rows expect two entries in the test list, and choosing
        // index 1 then has a second test to load.
        db->addTest(tester.User_ID, QDateTime(QDate(2026, 3, 5), QTime(9, 0)), "250/260/270", "280/290/300", "первая");
        db->addTest(tester.User_ID, QDateTime(QDate(2026, 3, 6), QTime(9, 0)), "251/261/271", "281/291/301", "вторая");
        // Cleared per row, so nothing from the previous row's broken step can pass this row's
        // checks.
        shownMessages.clear();
        windowOpen = false;
    }

    // Tears down in reverse order of init, then checks that every dialog a row asked for with
    // onDialog really appeared.
    void cleanup()
    {
        db.reset();
        reporter.reset();
        sandbox.reset();
        // Runs after the teardown, so the names collected here are the dialogs that never showed
        // up in the whole row.
        const QStringList missed = takeMissed();
        QVERIFY2(missed.isEmpty(), qPrintable("never shown: " + missed.join(", ")));
    }

    // Each row names one window and the step in it that touches the database;
    // connectionLostForGood branches on these exact strings.
    void connectionLostForGood_data()
    {
        QTest::addColumn<QString>("window");
        // clang-format off
        QTest::newRow("chooser, create") << "chooser create";
        // The groups window's add command: the group name is entered while the connection is
        // broken.
        QTest::newRow("groups, add") << "group add";
        // The main window's add command: the tester dialog opens with the connection up and loses
        // it before OK, so only the store fails.
        QTest::newRow("main window, add a tester") << "tester add";
        // The tester dialog's groups button, pressed while the connection is broken.
        QTest::newRow("tester dialog, groups button") << "tester groups";
        // The results window loads the second test while the connection is broken.
        QTest::newRow("results, another test chosen") << "results list change";
        // The results window's edit command stores a changed note while the connection is broken.
        QTest::newRow("results, note edited") << "note edit";
        // clang-format on
    }

    // Every branch runs its window modally through a dialog handler or a direct call, so by the
    // time the shared checks at the end run, the window is gone and only the saved shownMessages
    // and windowOpen remain.
    void connectionLostForGood()
    {
        QFETCH(QString, window);
        // Taken before any window opens, so it is the state a failed step must leave untouched.
        const QString before = storedRows();

        // The handler for the edit dialog is registered inside the chooser's handler, so it
        // answers the dialog that NewDB_Action opens during the broken step; the name is therefore
        // confirmed while the connection is down.
        if (window == "chooser create") {
            onDialog("DB_Form", [this](QDialog* chooser) {
                onDialog("DBEdit_Form", [](QDialog* edit) {
                    typeText(child(edit, "DB_Edit"), "Новая база");
                    click(edit, "Ok_But");
                });
                whileBroken(chooser, [chooser] { action(chooser, "NewDB_Action")->trigger(); });
                click(chooser, "Cancel_But");
            });
            // After Cancel the chooser reports no choice, so SelectDatabase must return false even
            // though a creation was attempted.
            TDatabase database;
            database.DB_ID = dbId;
            QVERIFY(!SelectDatabase(nullptr, database));
        } else if (window == "group add") {
            // Same pattern as the chooser: the name prompt is answered inside the broken step, so
            // the insert itself meets the lost connection.
            onDialog("Group_Form", [this](QDialog* groups) {
                onDialog("Input_Form", [](QDialog* prompt) {
                    retype(child(prompt, "Text_Edit"), "7 «В»");
                    click(prompt, "OK_But");
                });
                whileBroken(groups, [groups] { action(groups, "NewGroup_Action")->trigger(); });
                click(groups, "Cancel_But");
            });
            // The groups window's return value and the changed flag are not checked; this row is
            // judged only by the message, the window staying open, and storedRows.
            bool changed = false;
            ShowGroupForm(nullptr, changed);
        } else if (window == "tester add") {
            // The main window is shown modelessly, so it is driven directly; the action opens the
            // tester dialog modally, and the dialog handler fills it in.
            TDatabase database;
            database.DB_ID = dbId;
            database.DB_Name = "Школа";
            TMain_Form form(nullptr, database);
            form.show();
            // The connection goes while the tester dialog is open; the main window stores on OK.
            std::optional<BrokenConnection> broken;
            // `broken` is emplaced only after the name is typed, so the dialog opens normally and
            // only the store on OK fails. The optional lets the broken state begin inside the
            // handler and end after trigger() returns.
            onDialog("AddTester_Form", [&](QDialog* dialog) {
                typeText(child(dialog, "FIO_Edit"), "Сидоров Сидор");
                broken.emplace(*db);
                click(dialog, "Ok_But");
            });
            // Returns only after the tester dialog is closed and the main window has tried and
            // failed to store.
            action(&form, "NewUser_SmallAction")->trigger();
            // Ends the broken state before the outcome is read, matching what whileBroken does for
            // the other rows.
            broken.reset();
            shownMessages = (*reporter)->messages;
            windowOpen = form.isVisible();
        } else if (window == "tester groups") {
            // Only the groups button runs while the connection is broken; Cancel then closes the
            // tester dialog, so ShowAddTesterForm returns false.
            onDialog("AddTester_Form", [this](QDialog* dialog) {
                whileBroken(dialog, [dialog] { click(dialog, "Groups_Button"); });
                click(dialog, "Cancel_But");
            });
            TUser user;
            bool changed = false;
            QVERIFY(!ShowAddTesterForm(nullptr, user, changed));
        } else {
            // Both results rows share one path and differ only in the broken step.
            const bool editNote = window == "note edit";
            onDialog("Result_Form", [this, editNote](QDialog* results) {
                // Checks the two tests made in init are both listed before any step runs, so the
                // index-1 change really picks another test.
                auto* list = child<QComboBox>(results, "TestList_ComboBox");
                QCOMPARE(list->count(), 2);
                if (editNote) {
                    // Answers the note editor that EditTest_Action opens during the broken step,
                    // so the changed note is stored while the connection is down.
                    onDialog("DataTest_Form", [](QDialog* edit) {
                        child<QPlainTextEdit>(edit, "NoteTest_Edit")->setPlainText("изменена");
                        click(edit, "Ok_But");
                    });
                    whileBroken(results, [results] { action(results, "EditTest_Action")->trigger(); });
                } else {
                    // Changing the current index is what makes the results window load the other
                    // test, and that load runs while the connection is broken.
                    whileBroken(results, [list] { list->setCurrentIndex(1); });
                }
                // Closes the results window with no result, so ShowTestResults must return false.
                results->reject();
            });
            QVERIFY(!ShowTestResults(nullptr, tester));
        }

        // The shared checks for every row: one message with the error caption and the connection
        // text, the window still open, and the stored rows unchanged.
        QCOMPARE(shownMessages.size(), 1);
        QCOMPARE(shownMessages.first().caption, QStringLiteral("Ошибка"));
        QVERIFY2(shownMessages.first().text.contains("Соединение с базой данных"),
                 qPrintable(shownMessages.first().text));
        QVERIFY(windowOpen);
        QCOMPARE(storedRows(), before);
    }
};

// Creates the application object and runs every slot of GuardedSlotsTest, with init and cleanup
// around each data row.
QTEST_MAIN(GuardedSlotsTest)
#include "test_guarded_slots.moc"
