// The main window on real database files: states of the actions, caption, deleting, running a
// test, results, the click below the last row, stored layout and placement, help and web site.
#include "program/ProgramInfo.h"
#include "program/SevrinApplication.h"
#include "data/ListDatabases.h"
#include "data/MainDataModule.h"
#include "grid/gui/DBGrid.h"
#include "grid/gui/DBGridHeader.h"
#include "grid/gui/DBGridModel.h"
#include "grid/gui/GridFunctions.h"
#include "platform/SettingsStore.h"
#include "platform/gui/MessageBoxReporter.h"
#include "support/LostConnection.h"
#include "support/RecordingReporter.h"
#include "support/SettingsSandbox.h"
#include "support/TestDatabase.h"
#include "support/gui/DialogDriver.h"
#include "ui/AboutForm.h"
#include "ui/HelpForm.h"
#include "ui/MainForm.h"
#include "ui/SearchForm.h"

#include <QAction>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMap>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>
#include <QSet>
#include <QTextBrowser>
#include <QTreeWidget>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>
#include <QProcess>
#include <QStandardPaths>
#include <QGuiApplication>
#include <QMessageBox>
#include <QtTest>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <unistd.h>
#include <stdexcept>

namespace {

// Receives the addresses QDesktopServices is asked to open.
class UrlCatcher : public QObject {
    Q_OBJECT

public:
    // Holds every address handed to the catcher, in the order requested; the help test counts them
    // to show no browser was asked.
    QList<QUrl> urls;

public Q_SLOTS:
    // Must stay a public slot named "open", because the URL handlers are registered by that name
    // as a string.
    void open(const QUrl& url) { urls.append(url); }
};

// Looks up an action by object name; qFatal ends the run if it is missing, so callers never get
// null.
QAction* action(QWidget* form, const char* name)
{
    auto* found = form->findChild<QAction*>(QString::fromLatin1(name));
    if (!found)
        qFatal("no action %s", name);
    return found;
}

// Gives a point 20 pixels into column 1, the column focusedName reads, halfway down the row. For a
// row whose top is at 40 with a height of 24, y comes to 40 + 12 = 52.
QPoint rowCentre(TDBGrid* grid, int row)
{
    return {grid->columnViewportPosition(1) + 20, grid->rowViewportPosition(row) + grid->rowHeight(row) / 2};
}

} // namespace

// Each slot opens a real main window on a fresh test database, with the dialogs it would open
// replaced through form->Windows, and checks the grid, the actions, the messages and the stored
// data.
class MainWindowTest : public QObject {
    Q_OBJECT

private:
    // Created first in init and destroyed last, so whatever the window writes to its settings
    // stays inside the sandbox.
    std::unique_ptr<SettingsSandbox> sandbox;
    // The program path given to the application lies inside this directory, so a help file copied
    // here is found and the real install is never touched.
    std::unique_ptr<QTemporaryDir> programDir;
    std::unique_ptr<TestDatabase> db;
    std::unique_ptr<TSevrinApplication> app;
    std::unique_ptr<ScopedRecordingReporter> reporter;
    // Stays -1 until init stores the key of the added database; init then requires it to be
    // positive.
    int dbId = -1;

    // Only the id and name are filled in. The returned pointer destroys the window when the test
    // slot ends, before cleanup resets the application. A window that is not exposed only gives a
    // warning, so later checks report the real failure.
    std::unique_ptr<TMain_Form> openForm(int databaseId, const QString& name)
    {
        TDatabase database;
        database.DB_ID = databaseId;
        database.DB_Name = name;
        auto form = std::make_unique<TMain_Form>(app.get(), database);
        form->show();
        if (!QTest::qWaitForWindowExposed(form.get()))
            qWarning("window not exposed");
        return form;
    }

    // Column 5 holds the test count. An untested tester shows an empty cell, which toInt turns
    // into 0.
    int testCountShown(TMain_Form& form, int row)
    {
        // Reads the model directly rather than the painted cell, so the value does not depend on
        // column widths.
        return form.usersGrid()->model()->data(form.usersGrid()->model()->index(row, 5)).toInt();
    }

    // Reads the name in column 1 at focusedRow, the row marked as acted on, which can differ from
    // the view's current index.
    QString focusedName(TMain_Form& form)
    {
        TDBGrid* grid = form.usersGrid();
        return grid->model()->data(grid->model()->index(grid->focusedRow(), 1)).toString();
    }

private Q_SLOTS:
    // The settings sandbox comes first so the reporter, database and application all start under
    // it. Every slot gets a database with the tester-less entry this builds.
    void init()
    {
        sandbox = std::make_unique<SettingsSandbox>();
        reporter = std::make_unique<ScopedRecordingReporter>();
        programDir = std::make_unique<QTemporaryDir>();
        db = std::make_unique<TestDatabase>();
        QVERIFY2(db->isValid(), qPrintable(db->errorString()));
        // The application's program path is "telva" inside the temporary directory, so help
        // lookups go under programDir.
        app = std::make_unique<TSevrinApplication>(programDir->filePath("telva"));
        dbId = db->addDatabase("Школа");
        QVERIFY(dbId > 0);
    }

    // Checks for expected dialogs that never appeared while the application still exists, then
    // frees everything in roughly the reverse order of init.
    void cleanup()
    {
        QCOMPARE(DialogDriver::takeMissed(), QStringList());
        app.reset();
        db.reset();
        programDir.reset();
        reporter.reset();
        sandbox.reset();
    }

    // With no testers, only adding is enabled; executing the other commands directly must neither
    // open anything nor show a message.
    void emptyDatabaseOffersOnlyAdding()
    {
        auto form = openForm(dbId, "Школа");
        QCOMPARE(form->windowTitle(), QStringLiteral("Методика Тельва - Школа"));
        QCOMPARE(form->statusText(), QStringLiteral("Количество тестируемых - 0"));
        QVERIFY(action(form.get(), "NewUser_SmallAction")->isEnabled());
        for (const char* name : {"EditUser_SmallAction", "DelUser_SmallAction", "FindUser_SmallAction",
                                 "StartTest_SmallAction", "ResultTest_SmallAction"})
            QVERIFY2(!action(form.get(), name)->isEnabled(), name);
        // Executing them on the empty grid does nothing.
        bool opened = false;
        // The assignment inside the return both records the call and returns true.
        form->Windows.TestResults = [&](TSevrinApplication*, const TUser&) { return opened = true; };
        // Called directly rather than through the disabled actions, so the handlers themselves
        // must cope with an empty grid.
        form->ResultTestExecute();
        form->DelTestExecute();
        QVERIFY(!opened);
        QVERIFY((*reporter)->messages.isEmpty());
    }

    // The window lists only its own database's testers, sorted so the first row is focused and
    // selected, with the test count and the time of the last test.
    void testersAreListedWithCountsAndTheFirstRowFocused()
    {
        const int group = db->addGroup("Студенты");
        const int petrov = db->addUser(dbId, "Петров Пётр", "М", 35, group);
        db->addUser(dbId, "Абрамов Олег");
        db->addTest(petrov, QDateTime(QDate(2024, 5, 3), QTime(10, 0)), "300/310", "305/320");
        db->addTest(petrov, QDateTime(QDate(2024, 5, 4), QTime(11, 30, 15)), "300/310", "305/320");
        // A tester in another database must not appear; the count of two proves it.
        const int other = db->addDatabase("Другая");
        db->addUser(other, "Чужой Тестируемый");

        auto form = openForm(dbId, "Школа");
        QCOMPARE(form->statusText(), QStringLiteral("Количество тестируемых - 2"));
        TDBGrid* grid = form->usersGrid();
        // Sorting puts the tester without tests first, and that row is both focused and the only
        // one selected.
        QCOMPARE(focusedName(*form), QStringLiteral("Абрамов Олег"));
        QCOMPARE(grid->selectedRowNumbers(), QList<int>{0});
        const auto cell = [grid](int row, int column) {
            return grid->model()->data(grid->model()->index(row, column)).toString();
        };
        // An untested tester gets empty count and date cells rather than "0".
        QCOMPARE(cell(0, 5), QString());
        QCOMPARE(cell(0, 6), QString());
        QCOMPARE(cell(1, 4), QStringLiteral("Студенты"));
        QCOMPARE(cell(1, 5), QStringLiteral("2"));
        // The newer of the two tests is shown, so the time is the later one.
        QVERIFY(cell(1, 6).contains("11:30"));
        for (const char* name :
             {"EditUser_SmallAction", "DelUser_SmallAction", "FindUser_SmallAction", "StartTest_SmallAction"})
            QVERIFY2(action(form.get(), name)->isEnabled(), name);
    }

    // The caption and count follow the database that was opened or created; a cancelled chooser
    // keeps the current one.
    void captionFollowsOpenedAndCreatedDatabases()
    {
        const int other = db->addDatabase("Другая");
        db->addUser(other, "Сидоров");
        auto form = openForm(dbId, "Школа");

        // The chooser stub picks the other database, which has one tester, so the count changes to
        // 1.
        form->Windows.SelectDatabase = [&](TSevrinApplication*, TDatabase& chosen) {
            chosen.DB_ID = other;
            chosen.DB_Name = "Другая";
            return true;
        };
        action(form.get(), "OpenDB_SmallAction")->trigger();
        QCOMPARE(form->windowTitle(), QStringLiteral("Методика Тельва - Другая"));
        QCOMPARE(form->statusText(), QStringLiteral("Количество тестируемых - 1"));

        // The creation stub returns a plain password; the checks below show the window keeps only
        // the stored form of it.
        form->Windows.EditDatabase = [](TDatabase& created, bool& keep) {
            created.DB_Name = "Новая база";
            created.DB_Password = "секрет";
            keep = false;
            return true;
        };
        action(form.get(), "NewDB_SmallAction")->trigger();
        QCOMPARE(form->windowTitle(), QStringLiteral("Методика Тельва - Новая база"));
        QCOMPARE(form->statusText(), QStringLiteral("Количество тестируемых - 0"));
        // The created database gets a new key, larger than both keys added before.
        QVERIFY(form->currentDatabase().DB_ID > other);
        // The window keeps the stored form of the password, never the typed one.
        QVERIFY(form->currentDatabase().DB_Password != QStringLiteral("секрет"));
        // The typed password still matches the stored form, so nothing was lost in the conversion.
        QVERIFY(TListDatabases::CheckPassword(form->currentDatabase(), "секрет"));

        // A cancelled chooser changes nothing.
        form->Windows.SelectDatabase = [](TSevrinApplication*, TDatabase&) { return false; };
        // The chooser stub now returns false, so the caption must stay on the created database.
        action(form.get(), "OpenDB_SmallAction")->trigger();
        QCOMPARE(form->windowTitle(), QStringLiteral("Методика Тельва - Новая база"));
    }

    // One question covers the whole selection and gives the number of testers and of their stored
    // tests; answering No keeps all four.
    void deletingSelectedTestersAsksOnce()
    {
        // The four names sort in this order, so rows 0 to 3 follow it; only rows 1 and 2 get
        // tests.
        for (const char* name : {"Алексеев", "Борисов", "Васильев", "Григорьев"}) {
            const int user = db->addUser(dbId, name);
            // Борисов has two stored tests, Васильев one.
            for (int i = 0; i < (QByteArray(name) == "Борисов" ? 2 : QByteArray(name) == "Васильев" ? 1 : 0); ++i)
                db->addTest(user, QDateTime(QDate(2024, 5, 3 + i), QTime(10, 0)), "300", "310");
        }
        auto form = openForm(dbId, "Школа");
        TDBGrid* grid = form->usersGrid();
        // A plain click followed by two Ctrl+clicks selects rows 0, 1 and 3. Of these, only row 1
        // has tests (two), which is the 2 in the question.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, rowCentre(grid, 0));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::ControlModifier, rowCentre(grid, 1));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::ControlModifier, rowCentre(grid, 3));
        QCOMPARE(grid->selectedRowNumbers(), QList<int>({0, 1, 3}));

        RecordingReporter& answers = **reporter;
        // The reporter answers each question in turn from this list, here with No.
        answers.answers = {MessageAnswer::No};
        QTest::keyClick(grid, Qt::Key_Delete);
        // One Delete asks exactly once, however many rows are selected.
        QCOMPARE(answers.messages.size(), 1);
        // How many testers, and how many of their tests go with them.
        QCOMPARE(answers.messages.at(0).text,
                 QStringLiteral("Вы действительно желаете удалить тестируемых (3)?\n\n"
                                "Вместе с ними будут удалены сохранённые тестирования: 2."));
        QCOMPARE(answers.messages.at(0).caption, QStringLiteral("Подтверждение удаления тестируемого"));
        QCOMPARE(answers.messages.at(0).icon, MessageIcon::Question);
        QVERIFY(answers.messages.at(0).question);
        // After No all four testers remain.
        QCOMPARE(form->statusText(), QStringLiteral("Количество тестируемых - 4"));

        // After Yes, the three selected rows go, leaving 4 − 3 = 1 tester, the one in row 2.
        answers.answers = {MessageAnswer::Yes};
        QTest::keyClick(grid, Qt::Key_Delete);
        QCOMPARE(answers.messages.size(), 2);
        QCOMPARE(form->statusText(), QStringLiteral("Количество тестируемых - 1"));
        // The marker moves to the only remaining row, so the next command has a tester to act on.
        QCOMPARE(focusedName(*form), QStringLiteral("Васильев"));

        answers.answers = {MessageAnswer::Yes};
        // With one tester the question names them and uses the singular, and it counts that
        // tester's one test.
        action(form.get(), "DelUser_SmallAction")->trigger();
        QCOMPARE(answers.messages.at(2).text,
                 QStringLiteral("Вы действительно желаете удалить тестируемого «Васильев»?\n\n"
                                "Вместе с ним будут удалены сохранённые тестирования: 1."));
        QCOMPARE(form->statusText(), QStringLiteral("Количество тестируемых - 0"));
        // Once the grid is empty, deleting is disabled again.
        QVERIFY(!action(form.get(), "DelUser_SmallAction")->isEnabled());
    }

    // The program's real message boxes: what they say about people stays on the screen. Standard
    // error, which a desktop session keeps in its journal, gets neither the question nor the name.
    void deletingATesterWritesNoNameToTheLog()
    {
        // The real message box must show the name while the redirected standard error gets neither
        // the name nor the question.
        db->addUser(dbId, "Румянцева Ульяна Кирилловна");
        auto form = openForm(dbId, "Школа");
        // Replaces the recording reporter with the real boxes and keeps the old one to put back
        // afterwards.
        const auto previous = setMessageReporter(std::make_shared<MessageBoxReporter>());
        QTemporaryDir logDir;
        const QString logPath = logDir.filePath(QStringLiteral("stderr.txt"));
        // Flushes first, so output buffered earlier does not end up in the log file.
        std::fflush(stderr);
        // Keeps a copy of the real standard error so it can be put back after the action.
        const int savedStderr = ::dup(STDERR_FILENO);
        // The log file is created with owner-only permissions, since it may catch text about a
        // person.
        const int logFd = ::open(QFile::encodeName(logPath).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        QVERIFY(savedStderr >= 0 && logFd >= 0);
        ::dup2(logFd, STDERR_FILENO);
        ::close(logFd);
        QString asked;
        // Answers the box by clicking the button whose text is "&Да", and keeps the box's text so
        // the check below can show the name was on screen.
        DialogDriver::onModal<QMessageBox>([&asked](QMessageBox* box) {
            asked = box->text();
            for (QAbstractButton* button : box->buttons())
                if (button->text() == QStringLiteral("&Да"))
                    button->click();
        });
        // The delete command goes through the real box, which the handler above answers with Yes.
        action(form.get(), "DelUser_SmallAction")->trigger();
        // Flushes again so anything written during the action reaches the log before standard
        // error is restored.
        std::fflush(stderr);
        ::dup2(savedStderr, STDERR_FILENO);
        ::close(savedStderr);
        // The reporter and standard error are both restored before any check, so a failed check
        // leaves neither redirected.
        setMessageReporter(previous);

        // Proves the name really went through the box, so the name being absent from the log means
        // something.
        QVERIFY2(asked.contains(QStringLiteral("Румянцева")), qPrintable(asked));
        QCOMPARE(form->statusText(), QStringLiteral("Количество тестируемых - 0"));
        QFile log(logPath);
        QVERIFY(log.open(QIODevice::ReadOnly));
        // The log is read back as local 8-bit text, so Cyrillic written to standard error is
        // matched correctly.
        const QString written = QString::fromLocal8Bit(log.readAll());
        QVERIFY2(!written.contains(QStringLiteral("Румянцева")), qPrintable(written));
        QVERIFY2(!written.contains(QStringLiteral("удалить")), qPrintable(written));
    }

    // Every menu title and menu item has its underlined letter, none twice in one menu; a real
    // Alt+letter opens the menu, the letter then opens the item's dialog, and after the dialog
    // the keyboard is back in the list.
    void menusHaveMnemonicsThatWorkAndFocusComesBack()
    {
        // Needs an active window, since key events only reach the menus and dialogs of the active
        // window.
        db->addUser(dbId, "Алексеев");
        auto form = openForm(dbId, "Школа");
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        // Returns the upper-cased letter after the first '&', or a null character when there is
        // none or '&' ends the text. For "&Помощь" it returns 'П'.
        const auto mnemonicOf = [](const QString& text) {
            const qsizetype at = text.indexOf(u'&');
            return at >= 0 && at + 1 < text.size() ? text.at(at + 1).toUpper() : QChar();
        };
        // Menu-bar letters are gathered across all titles, while item letters are gathered again
        // for each menu.
        QSet<QChar> titles;
        QMenu* help = nullptr;
        for (QAction* top : form->menuBar()->actions()) {
            const QChar letter = mnemonicOf(top->text());
            QVERIFY2(!letter.isNull() && !titles.contains(letter), qPrintable(top->text()));
            titles.insert(letter);
            // Remembers the help menu so the key presses below can check that it opens.
            if (top->text() == QStringLiteral("&Помощь"))
                help = top->menu();
            // Separators have no text and are skipped; every other item must have its own letter
            // within its menu.
            QSet<QChar> items;
            for (QAction* item : top->menu()->actions()) {
                if (item->isSeparator())
                    continue;
                const QChar itemLetter = mnemonicOf(item->text());
                QVERIFY2(!itemLetter.isNull() && !items.contains(itemLetter), qPrintable(item->text()));
                items.insert(itemLetter);
            }
        }
        QVERIFY(help);

        // Alt+П (a Cyrillic key, as a Russian layout sends it) opens "Помощь".
        QWidget* elsewhere = form->findChild<QToolBar*>("Main_ToolBar");
        elsewhere->setFocus();
        // Sends the key together with its text and Alt, as a keyboard with a Russian layout would.
        QTest::sendKeyEvent(QTest::Click, form.get(), Qt::Key(0x041F), QStringLiteral("п"), Qt::AltModifier);
        QTRY_VERIFY(help->isVisible());
        bool aboutShown = false;
        // The About box is answered from inside its own modal loop by the Alt+letter of its
        // button.
        DialogDriver::onModal<TAbout_Form>([&](TAbout_Form* about) {
            aboutShown = true;
            // Its button has its letter too: Alt+З closes it.
            QTest::sendKeyEvent(QTest::Click, about, Qt::Key(0x0417), QStringLiteral("з"), Qt::AltModifier);
        });
        // With the menu open, the item's letter alone chooses it, with no Alt.
        QTest::sendKeyEvent(QTest::Click, help, Qt::Key(0x041E), QStringLiteral("о"),
                            Qt::NoModifier); // "О программе..."
        QVERIFY(aboutShown);
        // Waits until focus comes back to the grid after the modal box closes.
        QTRY_COMPARE(form->focusWidget(), static_cast<QWidget*>(form->usersGrid()));
    }

    // Results open only for a tester with tests: the action's state and a double click both follow
    // the focused row.
    void resultsOnlyForTestersWithTests()
    {
        const int tested = db->addUser(dbId, "Борисов");
        db->addUser(dbId, "Алексеев");
        db->addTest(tested, QDateTime(QDate(2024, 5, 3), QTime(10, 0)), "300", "310");
        auto form = openForm(dbId, "Школа");
        TDBGrid* grid = form->usersGrid();
        QList<int> opened;
        // Records the tester's key only when the window passes the test's own application, and -1
        // otherwise, so a wrong application shows up in the list.
        form->Windows.TestResults = [&](TSevrinApplication* given, const TUser& user) {
            opened.append(given == app.get() ? user.User_ID : -1);
            return false;
        };
        QAction* results = action(form.get(), "ResultTest_SmallAction");

        // The tester without tests sorts first and is focused, so the command is disabled and a
        // double click on that row opens nothing.
        QCOMPARE(focusedName(*form), QStringLiteral("Алексеев"));
        QVERIFY(!results->isEnabled());
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, rowCentre(grid, 0));
        QVERIFY(opened.isEmpty());

        // Clicking the row with a test enables the command, and a double click there opens that
        // tester's results.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, rowCentre(grid, 1));
        QVERIFY(results->isEnabled());
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, rowCentre(grid, 1));
        QCOMPARE(opened, QList<int>{tested});

        // Arrow keys move the marker, and the command's state follows the row reached.
        QTest::keyClick(grid, Qt::Key_Up);
        QVERIFY(!results->isEnabled());
        QTest::keyClick(grid, Qt::Key_Down);
        QVERIFY(results->isEnabled());

        // A change reported by the results window reloads the list with the tester focused.
        form->Windows.TestResults = [](TSevrinApplication*, const TUser&) { return true; };
        // Ctrl+R opens the results; the stub reports a change, so the list is reloaded and the
        // same tester stays focused.
        QTest::keyClick(grid, Qt::Key_R, Qt::ControlModifier);
        QCOMPARE(focusedName(*form), QStringLiteral("Борисов"));

        // The grid pop-up menu offers results as its default item.
        auto* popup = form->findChild<QMenu*>("Grid_PopupMenu");
        QCOMPARE(popup->defaultAction(), results);
        QStringList items;
        // Separators are written as "-" so the whole menu layout can be compared as one list.
        for (QAction* item : popup->actions())
            items.append(item->isSeparator() ? "-" : item->objectName());
        QCOMPARE(items,
                 QStringList({"NewUser_SmallAction", "EditUser_SmallAction", "-", "DelUser_SmallAction", "-",
                              "ResultTest_SmallAction"}));
    }

    // A double click as the X server delivers it (press, release, press, release, through the
    // window system): it opens the results of the tester clicked. Runs under xcb with xdotool.
    void realDoubleClickOpensTheResults()
    {
        if (QGuiApplication::platformName() != QStringLiteral("xcb")
            || QStandardPaths::findExecutable("xdotool").isEmpty())
            QSKIP("needs the xcb platform and xdotool");
        const int tested = db->addUser(dbId, "Борисов");
        db->addUser(dbId, "Алексеев");
        db->addTest(tested, QDateTime(QDate(2024, 5, 3), QTime(10, 0)), "300", "310");
        auto form = openForm(dbId, "Школа");
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        TDBGrid* grid = form->usersGrid();
        QList<int> opened;
        form->Windows.TestResults = [&](TSevrinApplication*, const TUser& user) {
            opened.append(user.User_ID);
            return false;
        };
        // xdotool works in screen coordinates, so the row point is mapped to global coordinates.
        const QPoint at = grid->viewport()->mapToGlobal(rowCentre(grid, 1));
        // execute blocks until the pointer has moved, and the wait lets the window handle the
        // motion before the clicks arrive.
        QProcess::execute("xdotool", {"mousemove", QString::number(at.x()), QString::number(at.y())});
        QTest::qWait(300);
        // Started without waiting, so this thread's event loop keeps running and receives the
        // clicks while QTRY polls for up to 5000 ms.
        QProcess xdotool;
        // Two clicks of button 1, 80 ms apart.
        xdotool.start("xdotool", {"click", "--repeat", "2", "--delay", "80", "1"});
        QTRY_COMPARE_WITH_TIMEOUT(opened, QList<int>{tested}, 5000);
        // Reaps the process after the check has passed.
        xdotool.waitForFinished();
    }

    // A click in the empty area under the rows keeps the current row selected and focused, so the
    // commands stay enabled.
    void clickBelowTheLastRowKeepsARowSelected()
    {
        for (const char* name : {"Алексеев", "Борисов", "Васильев"})
            db->addUser(dbId, name);
        auto form = openForm(dbId, "Школа");
        TDBGrid* grid = form->usersGrid();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, rowCentre(grid, 1));
        // Row 2 is the last row. Its top plus three row heights lies two row heights below its
        // bottom edge, which is empty space.
        const QPoint below(rowCentre(grid, 2).x(), grid->rowViewportPosition(2) + 3 * grid->rowHeight(2));
        // Confirms the point really misses every row before it is clicked.
        QVERIFY(!grid->indexAt(below).isValid());
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, below);
        QCOMPARE(grid->focusedRow(), 1);
        QCOMPARE(grid->selectedRowNumbers(), QList<int>{1});
        QVERIFY(action(form.get(), "EditUser_SmallAction")->isEnabled());
    }

    // The connection goes during the run: the window stores the test after a reconnect, says so
    // (the store only hands the word over), then offers the results.
    void runStoredAfterALostConnectionIsTold()
    {
        // Stubs let the run go straight through; the run then closes the data module's
        // connections, so the store that follows has to reconnect and says so.
        const int tester = db->addUser(dbId, "Алексеев");
        auto form = openForm(dbId, "Школа");
        form->Windows.Instruction = [](TSevrinApplication*, const QString&) { return true; };
        form->Windows.BeginTest = [](TSevrinApplication*, const QString&) {};
        form->Windows.RunTest = [&](TSevrinApplication*, TTestData& test) {
            test.DateTest = QDateTime(QDate(2024, 6, 1), QTime(9, 15, 30));
            test.Result_RightHand = "250/260";
            test.Result_LeftHand = "270/280";
            // The connections are closed inside the run, after the results are filled in and
            // before the window stores them.
            endDataModuleConnections(*db);
            return true;
        };
        form->Windows.TestResults = [](TSevrinApplication*, const TUser&) { return false; };
        RecordingReporter& messages = **reporter;
        // No answers the question about opening the results, so only two messages are expected.
        messages.answers = {MessageAnswer::No};
        action(form.get(), "StartTest_SmallAction")->trigger();
        // First the note about the restored connection, then the end-of-test question.
        QCOMPARE(messages.messages.size(), 2);
        QCOMPARE(messages.messages.at(0).caption, QStringLiteral("Информация"));
        QVERIFY(messages.messages.at(0).text.contains(QStringLiteral("было восстановлено")));
        QCOMPARE(messages.messages.at(1).caption, QStringLiteral("Тестирование завершено"));
        TUser user;
        user.User_ID = tester;
        TTestData stored;
        // Reads the newest test stored for the tester's key straight from the data module, proving
        // the run was saved.
        QVERIFY(Main_DataModule->GetLastTestData(user, stored));
        QCOMPARE(stored.Result_RightHand, QStringLiteral("250/260"));
    }

    // The steps recorded by the stubs show how far each start got: cancelled at the instruction,
    // stopped during the run, run to its end, or failed with an error.
    void testRunIsStoredOnlyWhenItEnds()
    {
        db->addUser(dbId, "Алексеев");
        const int borisov = db->addUser(dbId, "Борисов");
        db->addUser(dbId, "Васильев");
        auto form = openForm(dbId, "Школа");
        TDBGrid* grid = form->usersGrid();
        // Row 1 is the second of the three names, the one the stubs expect to see.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, rowCentre(grid, 1));

        QStringList steps;
        bool completes = false;
        bool begins = false;
        // Records whether the main window was visible when the instruction appeared; the plain
        // "instruction" expected below means it was hidden. Throwing on a wrong line makes a
        // mix-up fail loudly.
        form->Windows.Instruction = [&](TSevrinApplication*, const QString& tester) {
            steps << (form->isVisible() ? "instruction, shown" : "instruction");
            if (tester != QStringLiteral("Тестируемый: Борисов"))
                throw std::runtime_error("instruction names " + tester.toStdString());
            return begins;
        };
        // Records the start prompt and marks it when the line names the wrong tester.
        form->Windows.BeginTest = [&](TSevrinApplication*, const QString& tester) {
            steps << (tester == QStringLiteral("Тестируемый: Борисов") ? "start prompt" : "start prompt, wrong name");
        };
        // Checks the record is for the chosen tester with empty comments, fills in the results,
        // and lets `completes` decide whether the run counts as ended.
        form->Windows.RunTest = [&](TSevrinApplication*, TTestData& test) {
            steps << "run";
            if (test.User_ID != borisov || !test.Comments.isEmpty())
                throw std::runtime_error("wrong test record");
            test.DateTest = QDateTime(QDate(2024, 6, 1), QTime(9, 15, 30));
            test.Result_RightHand = "250/260";
            test.Result_LeftHand = "270/280";
            // Three stimuli with misses of 1 and 0 give answered counts of 3 − 1 = 2 for the right
            // hand and 3 − 0 = 3 for the left, as the message below says.
            test.StimuliShown = 3;
            test.Misses_RightHand = 1;
            test.Misses_LeftHand = 0;
            return completes;
        };
        QStringList resultsOpened;
        form->Windows.TestResults = [&](TSevrinApplication*, const TUser& user) {
            resultsOpened << user.Name;
            return false;
        };
        RecordingReporter& messages = **reporter;

        // Called off on the instruction (Escape, "Отмена"): no start prompt, no run, no word.
        QTest::keyClick(grid, Qt::Key_T, Qt::ControlModifier);
        // With `begins` false the instruction returns false, so no prompt, no run and no message
        // follow.
        QCOMPARE(steps, QStringList({"instruction"}));
        QVERIFY(form->isVisible());
        QVERIFY(messages.messages.isEmpty());

        // Stopped during the run: nothing stored, and the psychologist is told so.
        steps.clear();
        // From here the instruction returns true, so the start prompt and the run follow.
        begins = true;
        QTest::keyClick(grid, Qt::Key_T, Qt::ControlModifier);
        QCOMPARE(steps, QStringList({"instruction", "start prompt", "run"}));
        QVERIFY(form->isVisible());
        // The stopped run stored nothing: the row's count stays 0 and the results command stays
        // disabled.
        QCOMPARE(testCountShown(*form, 1), 0);
        QVERIFY(!action(form.get(), "ResultTest_SmallAction")->isEnabled());
        QCOMPARE(messages.messages.size(), 1);
        QCOMPARE(messages.messages.at(0).caption, QStringLiteral("Тестирование прервано"));
        QVERIFY(messages.messages.at(0).text.contains(QStringLiteral("Результаты не сохранены.")));
        QVERIFY(resultsOpened.isEmpty());

        // Run to its end: stored, then the answered stimuli per hand and the offer of the results.
        completes = true;
        // Yes to "open the results?" must open them for the tester just tested.
        messages.answers = {MessageAnswer::Yes};
        action(form.get(), "StartTest_SmallAction")->trigger();
        QVERIFY(form->isVisible());
        QCOMPARE(messages.messages.size(), 2);
        QCOMPARE(messages.messages.at(1).caption, QStringLiteral("Тестирование завершено"));
        QVERIFY(messages.messages.at(1).question);
        QCOMPARE(messages.messages.at(1).text,
                 QStringLiteral("Тестирование завершено.\n\nПоказано стимулов: 3.\n"
                                "Отвечено стимулов правой рукой: 2, левой рукой: 3.\n\nОткрыть результаты?"));
        QCOMPARE(resultsOpened, QStringList({"Борисов"}));
        QCOMPARE(focusedName(*form), QStringLiteral("Борисов"));
        // After the store the row shows one test and the run's time in column 6.
        QCOMPARE(testCountShown(*form, grid->focusedRow()), 1);
        QVERIFY(grid->model()->data(grid->model()->index(grid->focusedRow(), 6)).toString().contains("09:15:30"));
        QVERIFY(action(form.get(), "ResultTest_SmallAction")->isEnabled());
        TTestData stored;
        TUser user;
        user.User_ID = borisov;
        QVERIFY(Main_DataModule->GetLastTestData(user, stored));
        QCOMPARE(stored.Result_RightHand, QStringLiteral("250/260"));
        QCOMPARE(stored.Result_LeftHand, QStringLiteral("270/280"));

        // An error inside the run still brings the window back.
        form->Windows.RunTest = [](TSevrinApplication*, TTestData&) -> bool { throw std::runtime_error("broken"); };
        // A direct call lets the error through, but the window is shown again before the error
        // leaves.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, form->BeginTestExecute());
        QVERIFY(form->isVisible());
        // Started from the action, the error is reported and the program goes on.
        action(form.get(), "StartTest_SmallAction")->trigger();
        QVERIFY(form->isVisible());
        QCOMPARE(messages.messages.size(), 3);
        QCOMPARE(messages.messages.at(2).text, QStringLiteral("broken"));
        QCOMPARE(messages.messages.at(2).icon, MessageIcon::Error);
        // The failed run opened no results; the list still holds only the earlier opening.
        QCOMPARE(resultsOpened.size(), 1);
    }

    // Every action acts on the highlighted tester, whatever mouse and keys moved the rows: the
    // ▶ marker and the highlight never part while one row is selected (Ctrl+Home used to move
    // the marker alone, and a test was then stored for the tester above).
    void actionsActOnTheHighlightedTester_data()
    {
        // Each row is a sequence of grid steps and the tester every command must then act on.
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("actedOn");
        // Rows: 0 Абрамов, 1 Белова, 2 Воронин, 3 Давыдова, 4 Егоров.
        // clang-format off
        QTest::newRow("click")                      << QStringList{"click 1"} << "Белова Анна";
        // Ctrl+Home must move both the marker and the highlight to row 0.
        QTest::newRow("Ctrl+Home")                  << QStringList{"click 1", "ctrl Home"} << "Абрамов Олег";
        QTest::newRow("Ctrl+End")                   << QStringList{"click 1", "ctrl End"} << "Егоров Илья";
        QTest::newRow("arrow down")                 << QStringList{"click 1", "Down"} << "Воронин Пётр";
        // From row 3, two Ctrl+Up steps reach row 1 and a Ctrl+Down brings the marker back to row
        // 2.
        QTest::newRow("Ctrl+arrows")                << QStringList{"click 3", "ctrl Up", "ctrl Up", "ctrl Down"} << "Воронин Пётр";
        QTest::newRow("Ctrl+PgDn")                  << QStringList{"click 1", "ctrl PageDown"} << "Егоров Илья";
        // Ctrl+Space on the only selected row must not leave the grid with nothing to act on.
        QTest::newRow("Ctrl+Space on the only row") << QStringList{"click 1", "ctrl Space"} << "Белова Анна";
        QTest::newRow("Shift+arrow")                << QStringList{"click 1", "shift Down"} << "Воронин Пётр";
        QTest::newRow("Shift+arrow back")           << QStringList{"click 1", "shift Down", "shift Up"} << "Белова Анна";
        QTest::newRow("Shift+Ctrl+End")             << QStringList{"click 3", "shiftctrl End"} << "Егоров Илья";
        QTest::newRow("Ctrl+click adds")            << QStringList{"click 1", "ctrlclick 3"} << "Давыдова Мария";
        // A second Ctrl+click on row 3 removes it, and the remaining row 1 is acted on again.
        QTest::newRow("Ctrl+click takes away")      << QStringList{"click 1", "ctrlclick 3", "ctrlclick 3"} << "Белова Анна";
        QTest::newRow("Ctrl+click on the only row") << QStringList{"click 1", "ctrlclick 1"} << "Белова Анна";
        QTest::newRow("Shift+click")                << QStringList{"click 3", "shiftclick 1"} << "Белова Анна";
        // With rows 1 and 2 highlighted, Ctrl+End must not take the marker outside them; the
        // action goes to row 1.
        QTest::newRow("Ctrl+End out of a range")    << QStringList{"click 1", "shift Down", "ctrl End"} << "Белова Анна";
        // Shift+Down twice selects rows 1 to 3; Ctrl+Up then moves the marker to row 2, still
        // inside the range.
        QTest::newRow("Ctrl+Up inside a range")     << QStringList{"click 1", "shift Down", "shift Down", "ctrl Up"} << "Воронин Пётр";
        // clang-format on
    }

    // Plays the steps, checks that the marker is on a highlighted row, then starts a test and
    // edits the tester to show both commands use that row.
    void actionsActOnTheHighlightedTester()
    {
        QFETCH(QStringList, steps);
        QFETCH(QString, actedOn);
        // Two of the five testers are in the group, so their instruction line gains the group
        // suffix checked at the end.
        const int group = db->addGroup("7А");
        db->addUser(dbId, "Абрамов Олег");
        db->addUser(dbId, "Белова Анна", "Ж", 12, group);
        db->addUser(dbId, "Воронин Пётр");
        db->addUser(dbId, "Давыдова Мария", "Ж", 12, group);
        db->addUser(dbId, "Егоров Илья");
        auto form = openForm(dbId, "Школа");
        TDBGrid* grid = form->usersGrid();
        // Column 1 holds the name, as in focusedName.
        const auto name = [grid](int row) { return grid->model()->data(grid->model()->index(row, 1)).toString(); };

        // Maps the key words of the data rows to Qt keys; an unknown word fails the QVERIFY2
        // below.
        const QMap<QString, Qt::Key> keys{{"Home", Qt::Key_Home},   {"End", Qt::Key_End},
                                          {"Up", Qt::Key_Up},       {"Down", Qt::Key_Down},
                                          {"Space", Qt::Key_Space}, {"PageDown", Qt::Key_PageDown}};
        for (const QString& step : steps) {
            // "<how> <what>", or a key alone.
            const QString how = step.contains(' ') ? step.section(' ', 0, 0) : QString();
            const QString what = step.section(' ', -1);
            // "click", "ctrlclick" and "shiftclick" all end in "click"; for these, what is the row
            // number.
            if (how.endsWith("click")) {
                const Qt::KeyboardModifiers modifiers = how == "ctrlclick" ? Qt::ControlModifier
                    : how == "shiftclick"                                  ? Qt::ShiftModifier
                                                                           : Qt::NoModifier;
                QTest::mouseClick(grid->viewport(), Qt::LeftButton, modifiers, rowCentre(grid, what.toInt()));
                continue;
            }
            // contains is used, so "shiftctrl" sets both modifiers.
            Qt::KeyboardModifiers modifiers;
            if (how.contains("ctrl"))
                modifiers |= Qt::ControlModifier;
            if (how.contains("shift"))
                modifiers |= Qt::ShiftModifier;
            QVERIFY2(keys.contains(what), qPrintable(step));
            QTest::keyClick(grid, keys.value(what), modifiers);
        }

        // Names of all highlighted rows, so the acted-on tester can be checked to be among them.
        QStringList highlighted;
        for (int row : grid->selectedRowNumbers())
            highlighted << name(row);
        QVERIFY2(highlighted.contains(actedOn), qPrintable(highlighted.join(", ")));
        // The marker is on the row acted on; a lone highlighted row is the current row.
        QCOMPARE(name(grid->focusedRow()), actedOn);
        if (highlighted.size() == 1)
            QCOMPARE(grid->currentIndex().row(), grid->selectedRowNumbers().constFirst());

        QString shownLine;
        // The instruction stub records the line and returns false, so no test runs and nothing is
        // stored.
        form->Windows.Instruction = [&](TSevrinApplication*, const QString& line) {
            shownLine = line;
            return false;
        };
        form->Windows.RunTest = [&](TSevrinApplication*, TTestData&) { return false; };
        QStringList edited;
        // Records which tester the edit dialog was opened for and reports no change, so the grid
        // stays as it is for the check.
        form->Windows.AddTester = [&](TSevrinApplication*, TUser& user, bool& groupsChanged) {
            edited << user.Name;
            groupsChanged = false;
            return false;
        };
        QTest::keyClick(grid, Qt::Key_T, Qt::ControlModifier);
        // Ctrl+Insert is the edit command's shortcut, as toolbarAndMenusAsDesigned checks.
        QTest::keyClick(grid, Qt::Key_Insert, Qt::ControlModifier);
        QCOMPARE(edited, QStringList{actedOn});
        // Only the two testers in the group get ", группа 7А" in the instruction line.
        const bool inGroup = actedOn.startsWith(QStringLiteral("Белова"))
            || actedOn.startsWith(QStringLiteral("Давыдова"));
        QCOMPARE(shownLine,
                 QStringLiteral("Тестируемый: ") + actedOn + (inGroup ? QStringLiteral(", группа 7А") : QString()));
    }

    // A new tester is focused after the list reloads; a cancelled dialog that changed the groups
    // still reloads and keeps the focused tester.
    void addingATesterFocusesIt()
    {
        db->addUser(dbId, "Яковлев");
        auto form = openForm(dbId, "Школа");
        // Refuses anything but a new record with no group, so an edit or a preset group makes the
        // counts below fail.
        form->Windows.AddTester = [](TSevrinApplication*, TUser& user, bool& groupsChanged) {
            if (user.User_ID != -1 || user.Group_ID != -1)
                return false;
            user.Name = "Борисов Борис";
            user.Sex = "М";
            user.Age = 30;
            groupsChanged = false;
            return true;
        };
        // Insert alone adds a tester.
        QTest::keyClick(form->usersGrid(), Qt::Key_Insert);
        QCOMPARE(form->statusText(), QStringLiteral("Количество тестируемых - 2"));
        QCOMPARE(focusedName(*form), QStringLiteral("Борисов Борис"));

        // Cancelled after the groups changed: reloaded, same tester focused.
        form->usersGrid()->focusRow(1);
        // Cancelled, but it reports that the groups changed.
        form->Windows.AddTester = [](TSevrinApplication*, TUser&, bool& groupsChanged) {
            groupsChanged = true;
            return false;
        };
        action(form.get(), "NewUser_SmallAction")->trigger();
        // The reload after the cancelled dialog keeps the focus on the tester that was focused
        // before it.
        QCOMPARE(focusedName(*form), QStringLiteral("Яковлев"));
    }

    // While the grid shows one group, a tester added by hand is offered that group, and a class
    // list is imported with it; the list is reloaded with the first tester added focused.
    void theShownGroupIsOfferedToNewTesters()
    {
        const int group = db->addGroup("7А");
        db->addUser(dbId, "Яковлев", "М", 12, group);
        db->addUser(dbId, "Абрамов");
        auto form = openForm(dbId, "Школа");
        QComboBox* filter = form->groupFilterBox();
        // Showing only the group leaves one of the two testers in the grid.
        filter->setCurrentIndex(filter->findText("7А"));
        QCOMPARE(form->statusText(), QStringLiteral("Количество тестируемых - 1"));

        // Starts at NoKey, so a window that offers no group is also seen.
        int offeredGroup = NoKey;
        form->Windows.AddTester = [&](TSevrinApplication*, TUser& user, bool& groupsChanged) {
            offeredGroup = user.Group_ID;
            user.Name = "Борисова Вера";
            groupsChanged = false;
            return true;
        };
        // The stub keeps the offered Group_ID, so the new tester joins the shown group and the
        // count under the filter becomes 2.
        action(form.get(), "NewUser_SmallAction")->trigger();
        QCOMPARE(offeredGroup, group);
        QCOMPARE(focusedName(*form), QStringLiteral("Борисова Вера"));
        QCOMPARE(form->statusText(), QStringLiteral("Количество тестируемых - 2"));

        QString importGroup;
        // The import stub gets the shown group's caption, inserts one pupil itself, and returns
        // the new keys; the window focuses the first of them.
        form->Windows.ImportList = [&](TSevrinApplication*, const TDatabase& database, const QString& shown) {
            importGroup = shown;
            TUser pupil;
            pupil.DB_ID = database.DB_ID;
            pupil.Name = "Васин Глеб";
            pupil.Group_ID = group;
            return QVector<int>{Main_DataModule->UpdateUser(TypeActionInsert, pupil)};
        };
        action(form.get(), "ImportUsers_SmallAction")->trigger();
        QCOMPARE(importGroup, QStringLiteral("7А"));
        QCOMPARE(focusedName(*form), QStringLiteral("Васин Глеб"));
        QCOMPARE(form->statusText(), QStringLiteral("Количество тестируемых - 3"));

        // With all groups shown, nothing is preset.
        filter->setCurrentIndex(0);
        action(form.get(), "NewUser_SmallAction")->trigger();
        QCOMPARE(offeredGroup, NoKey);
    }

    // Closing stores the window size and the grid layout under the program's name, and a window
    // opened again takes the stored size.
    void layoutAndPlacementAreKeptOnClose()
    {
        db->addUser(dbId, "Алексеев");
        const QString program = app->Options->programName();
        {
            auto form = openForm(dbId, "Школа");
            // With an empty sandbox the window opens at its first size.
            QCOMPARE(form->size(), QSize(731, 442));
            form->resize(640, 400);
            form->close();
        }
        SettingsStore store(program);
        store.beginGroup("Users_Grid");
        // The grid group holds seven entries, one of which says the grid is sorted by column 1.
        QCOMPARE(store.subKeys().size(), 7);
        QCOMPARE(store.readDword("SortColumn"), std::optional<uint32_t>(1));
        store.endGroup();
        store.beginGroup("MainForm");
        // The width stored is the size set before closing.
        QCOMPARE(store.readDword("Width"), std::optional<uint32_t>(640));
        store.endGroup();

        auto again = openForm(dbId, "Школа");
        QCOMPARE(again->size(), QSize(640, 400));
    }

    // Ctrl+F opens the search dialog, and the About action shows the program's version.
    void searchAndAboutOpenFromTheirActions()
    {
        db->addUser(dbId, "Алексеев");
        db->addUser(dbId, "Борисов");
        auto form = openForm(dbId, "Школа");
        bool searched = false;
        // The handler checks the dialog's caption and rejects it, so the key press returns.
        DialogDriver::onModal<TSearch_Form>([&](TSearch_Form* search) {
            searched = search->windowTitle() == QStringLiteral("Поиск тестируемого");
            search->reject();
        });
        QTest::keyClick(form->usersGrid(), Qt::Key_F, Qt::ControlModifier);
        QVERIFY(searched);

        QString version;
        DialogDriver::onModal<TAbout_Form>([&](TAbout_Form* about) {
            // The label is read from inside the modal About box; Escape then closes it.
            version = about->findChild<QLabel*>("Version_Label")->text();
            QTest::keyClick(about, Qt::Key_Escape);
        });
        action(form.get(), "About_SmallAction")->trigger();
        QCOMPARE(version, QStringLiteral("Версия ") + programVersion());
    }

    // The web site command is there only when its address is set; the help opens in a window of
    // the program's own, with its contents, whatever browser there is (none is asked).
    void helpOpensOfflineAndWebSiteOnlyWhenSet()
    {
        // The web command is hidden until an address is stored. F1 reports a missing help file;
        // once the file exists, it opens the program's own help window with contents and never
        // asks a desktop handler.
        auto form = openForm(dbId, "Школа");
        UrlCatcher catcher;
        // Both schemes go to the catcher, so any attempt to open a browser or a file viewer is
        // counted in catcher.urls.
        QDesktopServices::setUrlHandler("file", &catcher, "open");
        QDesktopServices::setUrlHandler("https", &catcher, "open");
        RecordingReporter& messages = **reporter;

        QAction* internet = action(form.get(), "Internet_SmallAction");
        // With no address stored, the command is hidden.
        QVERIFY(!internet->isVisible());
        {
            // The block and sync() write the address before the menu is opened, so the window
            // reads it when the menu opens.
            SettingsStore store(app->Options->programName());
            store.writeString(WebSiteValueName, "https://example.org/telva");
            store.sync();
        }
        QMenu* helpMenu = nullptr;
        for (QAction* top : form->menuBar()->actions())
            if (top->text() == QStringLiteral("&Помощь"))
                helpMenu = top->menu();
        QVERIFY(helpMenu);
        // Emits the menu's aboutToShow signal without showing it; the command's visibility is
        // decided then.
        QMetaObject::invokeMethod(helpMenu, "aboutToShow"); // the menu is opened
        QVERIFY(internet->isVisible());
        internet->trigger();
        QCOMPARE(catcher.urls, QList<QUrl>{QUrl("https://example.org/telva")});

        // With no help file under the program path, F1 reports one message and opens nothing.
        QTest::keyClick(form.get(), Qt::Key_F1);
        QCOMPARE(messages.messages.size(), 1);
        QVERIFY(messages.messages.at(0).text.startsWith("Файл справки не найден"));
        // Copies the help page into the program directory that init gave the application.
        QDir(programDir->path()).mkpath("help");
        QVERIFY(QFile::copy(QStringLiteral(TELVA_SOURCE_DIR "/share/help/telva.html"),
                            programDir->filePath("help/telva.html")));
        QTest::keyClick(form.get(), Qt::Key_F1);
        // Still one message, and the catcher is unchanged: the help opened inside the program.
        QCOMPARE(messages.messages.size(), 1);
        QCOMPARE(catcher.urls.size(), 1); // no browser was asked
        // The help window is a child of the main window named Help_Form.
        auto* help = form->findChild<THelp_Form*>("Help_Form");
        QVERIFY(help && help->isVisible());
        QCOMPARE(help->windowTitle(), QStringLiteral("Справка"));
        const QString text = help->browser()->toPlainText();
        QVERIFY(text.contains(QStringLiteral("Ctrl+Alt+End")));
        QVERIFY(text.contains(QStringLiteral("PDF")));
        // The contents list the help's sections; choosing one brings it into view.
        QTreeWidget* contents = help->contents();
        // At least nine top-level sections are listed.
        QVERIFY2(contents->topLevelItemCount() >= 9, qPrintable(QString::number(contents->topLevelItemCount())));
        QTreeWidgetItem* keys = nullptr;
        for (int i = 0; i < contents->topLevelItemCount(); ++i)
            if (contents->topLevelItem(i)->text(0).contains(QStringLiteral("Клавиши главного окна")))
                keys = contents->topLevelItem(i);
        QVERIFY(keys);
        // The view starts at the top, so a scroll position above 0 after the click shows the
        // section was brought into view.
        QCOMPARE(help->browser()->verticalScrollBar()->value(), 0);
        Q_EMIT contents->itemClicked(keys, 0);
        QVERIFY(help->browser()->verticalScrollBar()->value() > 0);
        // A link inside the help moves within it.
        help->browser()->setSource(QUrl(QStringLiteral("#test")));
        QCOMPARE(catcher.urls.size(), 1);
        // F1 again brings the same window back.
        help->close();
        action(form.get(), "Help_SmallAction")->trigger();
        // After closing and reopening there is still a single help window, shown again.
        QCOMPARE(form->findChildren<THelp_Form*>().size(), 1);
        QVERIFY(help->isVisible());

        // The URL handlers apply to the whole process, so they are removed at the end of the test.
        QDesktopServices::unsetUrlHandler("file");
        QDesktopServices::unsetUrlHandler("https");
    }

    // The order of tool-bar buttons and separators, which of them show only an icon, one shortcut,
    // one caption, and which menu items carry icons.
    void toolbarAndMenusAsDesigned()
    {
        auto form = openForm(dbId, "Школа");
        auto* toolbar = form->findChild<QToolBar*>("Main_ToolBar");
        QStringList entries;
        for (QAction* item : toolbar->actions()) {
            if (item->isSeparator()) {
                entries << "-";
                continue;
            }
            // An icon-only button is marked " (icon)"; the rest show their text as well.
            auto* button = qobject_cast<QToolButton*>(toolbar->widgetForAction(item));
            entries << item->objectName() + (button->toolButtonStyle() == Qt::ToolButtonIconOnly ? " (icon)" : "");
        }
        QCOMPARE(entries,
                 QStringList({"NewDB_SmallAction (icon)", "OpenDB_SmallAction", "-", "NewUser_SmallAction",
                              "EditUser_SmallAction", "DelUser_SmallAction (icon)", "-", "FindUser_SmallAction", "-",
                              "StartTest_SmallAction", "ResultTest_SmallAction", "GroupSummary_SmallAction (icon)", "-",
                              "Help_SmallAction (icon)"}));
        QCOMPARE(action(form.get(), "EditUser_SmallAction")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Insert));
        QCOMPARE(action(form.get(), "Internet_SmallAction")->text(), QStringLiteral("\"Севрин\" в &Интернете"));
        QVERIFY(action(form.get(), "About_SmallAction")->icon().isNull());
        QVERIFY(!action(form.get(), "Options_SmallAction")->icon().isNull());
    }

    // At the first size of the window (731 x 442) the whole tool bar and every column's caption
    // are in view: nothing behind the tool bar's "»", no caption cut.
    void toolbarAndCaptionsFitTheFirstSize()
    {
        db->addUser(dbId, "Алексеев");
        auto form = openForm(dbId, "Школа");
        QCOMPARE(form->size(), QSize(731, 442));
        // Lets the tool bar and the header finish laying out before they are measured.
        QApplication::processEvents();
        auto* toolbar = form->findChild<QToolBar*>("Main_ToolBar");
        for (QAction* item : toolbar->actions()) {
            if (!item->isSeparator())
                QVERIFY2(toolbar->widgetForAction(item)->isVisible(), qPrintable(item->objectName()));
        }
        // qt_toolbar_ext_button is the name Qt gives the overflow button; if it exists it must be
        // hidden, meaning no action was pushed behind it.
        if (auto* more = toolbar->findChild<QToolButton*>("qt_toolbar_ext_button"))
            QVERIFY(!more->isVisible());
        auto* header = qobject_cast<TDBGridHeader*>(form->usersGrid()->horizontalHeader());
        QVERIFY(header);
        // Starts at column 1, like the other checks of this grid's cells; each caption there must
        // fit its section's width, and a failure prints the shortened caption and the width.
        for (int column = 1; column < header->count(); ++column)
            QVERIFY2(header->captionFits(column),
                     qPrintable(header->fittedCaption(column, header->sectionSize(column)) + " in "
                                + QString::number(header->sectionSize(column))));
    }

    // Saves a picture of the window with a few testers when TELVA_SCREENSHOT names a file
    // (scripts/main_window_screenshot.sh runs this under Xvfb for docs/main_window.png).
    void screenshot()
    {
        // The test is skipped unless the variable names a target file.
        const QString target = qEnvironmentVariable("TELVA_SCREENSHOT");
        if (target.isEmpty())
            QSKIP("TELVA_SCREENSHOT is not set");
        const int students = db->addGroup("Студенты");
        const int athletes = db->addGroup("Спортсмены");
        // An age or group of -1 means none; tests is how many tests the row gets.
        struct Row {
            const char* name;
            const char* sex;
            int age;
            int group;
            int tests;
        };
        const Row rows[] = {
            {"Иванов Иван Петрович", "М", 34, athletes, 3},      {"Смирнова Анна Сергеевна", "Ж", 21, students, 1},
            {"Кузнецов Алексей Викторович", "М", 45, -1, 0},     {"Попова Мария Андреевна", "Ж", 19, students, 2},
            {"Васильев Дмитрий Олегович", "М", 27, athletes, 5}, {"Морозова Елена Игоревна", "Ж", -1, -1, 0},
        };
        for (const Row& row : rows) {
            const int user = db->addUser(dbId, row.name, row.sex, row.age, row.group);
            // The tests are three days apart, at hour 10 + i and minute 15 + age % 40. For age 34
            // and i = 2 that gives hour 12 and minute 15 + 34 = 49.
            for (int i = 0; i < row.tests; ++i)
                db->addTest(user, QDateTime(QDate(2024, 9, 2 + 3 * i), QTime(10 + i, 15 + row.age % 40)), "300", "310");
        }
        auto form = openForm(dbId, "Школа");
        // A row other than the first is focused, so the marker is visible in the picture.
        form->usersGrid()->focusRow(1);
        // Gives the window time to paint before it is grabbed.
        QTest::qWait(200);
        QVERIFY(form->grab().save(target));
    }

    // ShowMainForm blocks until its window closes. Hiding and showing the window in between must
    // not end that wait.
    void showMainFormReturnsWhenTheWindowCloses()
    {
        // Queued with a zero delay, so it runs once ShowMainForm has shown its window and entered
        // its loop.
        QTimer::singleShot(0, [] {
            for (QWidget* window : QApplication::topLevelWidgets()) {
                if (auto* form = qobject_cast<TMain_Form*>(window)) {
                    // Hiding for a test run must not end the loop; closing must.
                    form->hide();
                    form->show();
                    // Queued again, so the close happens after the hide and show are handled.
                    QTimer::singleShot(0, form, &QWidget::close);
                }
            }
        });
        TDatabase database;
        database.DB_ID = dbId;
        database.DB_Name = "Школа";
        // Returns only once the queued close has ended the window's loop.
        ShowMainForm(app.get(), database);
        // ShowMainForm leaves the application's quit-on-last-window setting on.
        QVERIFY(QApplication::quitOnLastWindowClosed());
    }
};

// Creates the application object and runs every slot of MainWindowTest, with init and cleanup
// around each.
QTEST_MAIN(MainWindowTest)
#include "test_main_window.moc"
