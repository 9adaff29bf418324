// The database chooser, the logical database editor and their password prompts, on a real
// database.
#include "app/gui/EntrySequence.h"
#include "data/ListDatabases.h"
#include "support/RecordingReporter.h"
#include "support/TestDatabase.h"
#include "support/gui/DialogDriver.h"
#include "ui/DBForm.h"
#include "ui/HelpForm.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QSet>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <memory>

using namespace DialogDriver;

namespace {

// Looks up a QAction by object name among all of the dialog's descendants. If no action has that
// name, qFatal stops the whole test run, so a renamed action fails at once instead of crashing
// later on a null pointer.
QAction* action(QDialog* dialog, const QString& name)
{
    auto* found = dialog->findChild<QAction*>(name);
    if (!found)
        qFatal("no action %s", qPrintable(name));
    return found;
}

// The chooser's table of databases. The tests below read column 0 as the lock cell and column 1 as
// the database name.
QTableWidget* grid(QDialog* dialog)
{
    return child<QTableWidget>(dialog, "Databases_Grid");
}

// Makes the row whose name column equals name the current cell. If no row matches, the current
// cell stays as it was. Because the loop does not stop at the first match, the last of several
// equal names wins.
void selectByName(QDialog* dialog, const QString& name)
{
    QTableWidget* table = grid(dialog);
    for (int row = 0; row < table->rowCount(); ++row)
        if (table->item(row, 1)->text() == name)
            table->setCurrentCell(row, 1);
}

// Reads the name column from top to bottom, so comparing the result against a list also checks the
// order of the rows.
QStringList names(QDialog* dialog)
{
    QStringList result;
    for (int row = 0; row < grid(dialog)->rowCount(); ++row)
        result << grid(dialog)->item(row, 1)->text();
    return result;
}

// Answers the next password prompt with text; records its caption.
void answerPassword(const QString& text, QString* caption = nullptr, bool ok = true)
{
    // Only registers a handler for the next InputPassword_Form, so callers must call this before
    // the action that opens the prompt. The lambda captures by value because it runs after this
    // function has returned; a caption pointer must still be valid at that moment. When ok is
    // false, nothing is typed and Cancel is clicked instead.
    onDialog("InputPassword_Form", [=](QDialog* prompt) {
        if (caption)
            *caption = prompt->windowTitle();
        if (ok)
            typeText(child(prompt, "Password_Edit"), text);
        click(prompt, ok ? "Ok_But" : "Cancel_But");
    });
}

} // namespace

// Each slot gets a fresh recording reporter and test database from init(). cleanup() fails the
// slot if any handler registered with onDialog never ran, meaning a dialog the test expected was
// never shown.
class DatabaseChooserTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ScopedRecordingReporter> reporter;
    std::unique_ptr<TestDatabase> db;

    // Dereferences twice, first the unique_ptr and then the ScopedRecordingReporter, to reach the
    // RecordingReporter whose messages and queued answers the tests inspect.
    RecordingReporter& messages() { return **reporter; }

    // Builds a fresh TListDatabases and refreshes it for this id. Assertions therefore see the row
    // as stored in the database, not as the chooser kept it in memory.
    TDatabase storedDatabase(int id)
    {
        TListDatabases list;
        list.Refresh(id);
        return list.GetDatabase(id);
    }

private Q_SLOTS:
    // The reporter is created before the database, so messages raised while the database is being
    // set up are recorded as well.
    void init()
    {
        reporter = std::make_unique<ScopedRecordingReporter>();
        db = std::make_unique<TestDatabase>();
        // If the test database cannot be created, the slot fails here and its error text is
        // printed.
        QVERIFY2(db->isValid(), qPrintable(db->errorString()));
    }
    void cleanup()
    {
        // Tears down in reverse order of creation: the database first, then the reporter.
        db.reset();
        reporter.reset();
        // takeMissed() returns the handlers that never fired. A non-empty list makes the slot fail
        // even if every other check passed.
        const QStringList missed = takeMissed();
        QVERIFY2(missed.isEmpty(), qPrintable("never shown: " + missed.join(", ")));
    }

    void withoutLogicalDatabasesOnlyCreateWorksAndSelectsTheNewOne()
    {
        // Each flag starts at the opposite of the value the test expects. If the handler never
        // runs, the checks after the chooser closes fail instead of passing unnoticed.
        bool openEnabled = true, editEnabled = true, deleteEnabled = true, createEnabled = false;
        QString editorCaption;
        QStringList afterCreate;
        // This handler runs only when SelectDatabase below shows the chooser. Values read inside
        // it are copied into locals and checked after the chooser has closed.
        onDialog("DB_Form", [&](QDialog* dialog) {
            QCOMPARE(dialog->windowTitle(), QString("Выбор базы данных"));
            QCOMPARE(grid(dialog)->rowCount(), 0);
            // The lock column is expected at a fixed width of 25 pixels.
            QCOMPARE(grid(dialog)->columnWidth(0), 25);
            QCOMPARE(grid(dialog)->model()->headerData(1, Qt::Horizontal).toString(), QString("База данных"));
            openEnabled = child<QPushButton>(dialog, "OK_But")->isEnabled();
            editEnabled = action(dialog, "EditDB_Action")->isEnabled();
            deleteEnabled = action(dialog, "DelDB_Action")->isEnabled();
            createEnabled = action(dialog, "NewDB_Action")->isEnabled();
            // Registered before NewDB_Action is triggered. The first Ok with an empty name must be
            // refused with one warning and leave the editor open. Typing the name and pressing Ok
            // again creates the database. That warning must be the only message recorded in the
            // whole slot.
            onDialog("DBEdit_Form", [&](QDialog* editor) {
                editorCaption = editor->windowTitle();
                click(editor, "Ok_But"); // empty name refused
                typeText(child(editor, "DB_Edit"), "Школа №1");
                click(editor, "Ok_But");
            });
            action(dialog, "NewDB_Action")->trigger();
            afterCreate = names(dialog);
            // After it is created, the new database becomes the current row, which is row 0
            // because it is the only row.
            QCOMPARE(grid(dialog)->currentRow(), 0);
            click(dialog, "OK_But");
        });
        TDatabase chosen;
        // With a null parent, SelectDatabase returns true when the chooser is accepted and fills
        // chosen with the highlighted record.
        QVERIFY(SelectDatabase(nullptr, chosen));
        QVERIFY(!openEnabled);
        QVERIFY(!editEnabled);
        QVERIFY(!deleteEnabled);
        QVERIFY(createEnabled);
        QCOMPARE(editorCaption, QString("Создание базы данных"));
        QCOMPARE(afterCreate, QStringList{"Школа №1"});
        QCOMPARE(chosen.DB_Name, QString("Школа №1"));
        QVERIFY(!chosen.isProtected());
        // Reads the DATABASES table directly to check that the row with the chosen id holds the
        // name that was typed.
        QCOMPARE(db->mainValue(QString("select DB_NAME from DATABASES where DB_ID = %1").arg(chosen.DB_ID)).toString(),
                 QString("Школа №1"));
        QCOMPARE(messages().messages.size(), 1);
        QCOMPARE(messages().messages[0].text,
                 QString("Не заполнено обязательное поле \"Название базы данных\"! Повторите ввод."));
        QCOMPARE(messages().messages[0].caption, QString("Ошибка ввода данных"));
        QCOMPARE(messages().messages[0].icon, MessageIcon::Warning);
    }

    // The first start: the empty chooser says how to begin, F1 opens the help over it, and what
    // cannot act is disabled; the new database takes the keyboard back to the list, nothing
    // highlighted disables open and properties, and Alt+О (a real key) opens the highlighted one.
    void firstStartSaysHowToBeginAndEveryButtonHasItsLetter()
    {
        // Builds a throwaway program directory that contains help/telva.html, copied from the
        // source tree. installHelpKey is given a lambda that returns this path, and helpKey is
        // kept until the slot returns, so F1 finds the help page there.
        QTemporaryDir programDir;
        QVERIFY(QDir(programDir.path()).mkpath("help"));
        QVERIFY(QFile::copy(QStringLiteral(TELVA_SOURCE_DIR "/share/help/telva.html"),
                            programDir.filePath("help/telva.html")));
        const auto helpKey = installHelpKey([&programDir] { return programDir.path(); });
        // The program's icon is set once for every window, tied to its desktop entry.
        setApplicationIdentity();
        // Checks the application identity: the desktop file name, a desktop entry with that name
        // next to the binaries under TELVA_BIN_DIR, and an application icon that is not null.
        QCOMPARE(QGuiApplication::desktopFileName(), QStringLiteral("ru.sevrin.telva"));
        QVERIFY(QFileInfo::exists(qEnvironmentVariable("TELVA_BIN_DIR") + "/../desktop/ru.sevrin.telva.desktop"));
        QVERIFY(!QApplication::windowIcon().isNull());
        // The chooser's icon cache key is later compared with the application icon's key. Equal
        // keys show that the dialog uses the application-wide icon.
        qint64 chooserIcon = 0;
        bool openedByKey = false;
        // editWithoutRow and openWithoutRow start as true, so only a reading taken inside the
        // handler can make them pass.
        bool hintShown = false, hintGone = false, helpShown = false, editWithoutRow = true, openWithoutRow = true;
        QWidget* focusAfterCreate = nullptr;
        QStringList buttonTexts;
        onDialog("DB_Form", [&](QDialog* dialog) {
            chooserIcon = dialog->windowIcon().cacheKey();
            auto* hint = child<QLabel>(dialog, "EmptyHint_Label");
            // The hint names the button as the tool bar shows it.
            auto* toolBar = dialog->findChild<QToolBar*>();
            // Takes the text of the tool button bound to NewDB_Action and removes the & mnemonic
            // marker, giving the label as the user sees it. The hint must quote exactly that label
            // inside « ».
            auto* createButton = qobject_cast<QToolButton*>(toolBar->widgetForAction(action(dialog, "NewDB_Action")));
            const QString createShown = createButton->text().remove(u'&');
            hintShown = hint->isVisible() && hint->text().contains(QStringLiteral("создайте первую"))
                && createShown == QStringLiteral("Создать") && hint->text().contains("«" + createShown + "»");
            // F1 pressed on the grid must open a child named Help_Form that is visible and whose
            // text mentions PDF. The form is closed afterwards so it does not stay on top of the
            // chooser.
            QTest::keyClick(grid(dialog), Qt::Key_F1);
            auto* help = dialog->findChild<THelp_Form*>("Help_Form");
            helpShown = help && help->isVisible() && help->browser()->toPlainText().contains(QStringLiteral("PDF"));
            if (help)
                help->close();
            // Collects the text of every push button, and of each tool button bound to an action.
            // The uniqueness check below works on this list.
            for (QPushButton* button : dialog->findChildren<QPushButton*>())
                buttonTexts << button->text();
            for (QToolButton* button : dialog->findChildren<QToolButton*>())
                if (button->defaultAction())
                    buttonTexts << button->text();
            onDialog("DBEdit_Form", [&](QDialog* editor) {
                typeText(child(editor, "DB_Edit"), "Школа №1");
                click(editor, "Ok_But");
            });
            // Insert on the grid creates a database through the editor whose handler was just
            // registered.
            QTest::keyClick(grid(dialog), Qt::Key_Insert);
            // The keyboard itself is back in the list, not only the dialog's memory of it.
            (void)QTest::qWaitFor([dialog] { return QApplication::focusWidget() == grid(dialog); }, 2000);
            focusAfterCreate = QApplication::focusWidget();
            hintGone = !hint->isVisible();
            // With no row highlighted, both Edit and Open must be disabled.
            grid(dialog)->clearSelection();
            editWithoutRow = action(dialog, "EditDB_Action")->isEnabled();
            openWithoutRow = child<QPushButton>(dialog, "OK_But")->isEnabled();
            // Row 0 is highlighted again so the Alt mnemonic has a database to open.
            grid(dialog)->selectRow(0);
            // The key event is sent to the dialog with the Alt modifier and the lowercase letter
            // as its text.
            QTest::sendKeyEvent(QTest::Click, dialog, Qt::Key(0x041E), QStringLiteral("о"), Qt::AltModifier);
            // The mnemonic clicks the button as a user sees it pressed: a moment later.
            openedByKey = QTest::qWaitFor([dialog] { return !dialog->isVisible(); }, 2000)
                && dialog->result() == QDialog::Accepted;
            // If the mnemonic did not close the chooser, OK is clicked. SelectDatabase then
            // returns, and the test fails on openedByKey instead of hanging.
            if (dialog->isVisible())
                click(dialog, "OK_But"); // never left hanging
        });
        TDatabase chosen;
        QVERIFY(SelectDatabase(nullptr, chosen));
        QCOMPARE(chooserIcon, QApplication::windowIcon().cacheKey());
        QVERIFY(hintShown);
        QVERIFY(helpShown);
        QVERIFY(hintGone);
        QVERIFY(focusAfterCreate && focusAfterCreate->objectName() == QStringLiteral("Databases_Grid"));
        QVERIFY(!editWithoutRow);
        QVERIFY(!openWithoutRow);
        QCOMPARE(chosen.DB_Name, QString("Школа №1"));
        QVERIFY(openedByKey);
        // For each collected text, the character after & is its mnemonic letter, compared in upper
        // case. For example, "a&b" gives B. Text without & fails, and so does text ending in &.
        // Two buttons with the same letter fail on the second one.
        QSet<QChar> letters;
        for (const QString& text : buttonTexts) {
            const qsizetype at = text.indexOf(u'&');
            QVERIFY2(at >= 0 && at + 1 < text.size(), qPrintable(text));
            const QChar letter = text.at(at + 1).toUpper();
            QVERIFY2(!letters.contains(letter), qPrintable(text));
            letters.insert(letter);
        }
    }

    // Saves the empty chooser of the first start, as X shows it, when TELVA_SCREENSHOT names a file.
    void screenshot()
    {
        // Runs only when TELVA_SCREENSHOT is set; otherwise the slot is skipped.
        const QString target = qEnvironmentVariable("TELVA_SCREENSHOT");
        if (target.isEmpty())
            QSKIP("TELVA_SCREENSHOT is not set");
        setApplicationIdentity();
        bool saved = false;
        onDialog("DB_Form", [&](QDialog* dialog) {
            // Waits 300 ms so the window is painted before it is grabbed.
            QTest::qWait(300);
            // Grabs the dialog's native window from its screen. QPixmap::save picks the image
            // format from the suffix of the target file name.
            saved = dialog->screen()->grabWindow(dialog->winId()).save(target);
            // Cancel closes the chooser, so SelectDatabase must return false.
            click(dialog, "Cancel_But");
        });
        TDatabase current;
        QVERIFY(!SelectDatabase(nullptr, current));
        QVERIFY(saved);
    }

    void protectedDatabaseShowsTheLockAndAsksItsPasswordToOpen()
    {
        // The first database is added with a password and the second without. Only the id of the
        // protected one is kept, to compare with the database that is finally opened.
        const int closed = db->addDatabase("Закрытая", "тайна");
        db->addDatabase("Открытая");
        QString hint, plainHint, promptCaption;
        bool lockShown = false, lockOnPlain = true, stillOpenAfterCancel = false;
        onDialog("DB_Form", [&](QDialog* dialog) {
            // Reads the lock cell of every row. The protected row must have an icon and a tooltip;
            // the other row must have neither.
            for (int row = 0; row < grid(dialog)->rowCount(); ++row) {
                QTableWidgetItem* lock = grid(dialog)->item(row, 0);
                if (grid(dialog)->item(row, 1)->text() == "Закрытая") {
                    lockShown = !lock->icon().isNull();
                    hint = lock->toolTip();
                } else {
                    lockOnPlain = !lock->icon().isNull();
                    plainHint = lock->toolTip();
                }
            }
            selectByName(dialog, "Закрытая");
            // A wrong password is refused, a cancelled prompt leaves the chooser open.
            onDialog("InputPassword_Form", [&](QDialog* prompt) {
                promptCaption = prompt->windowTitle();
                typeText(child(prompt, "Password_Edit"), "Тайна");
                click(prompt, "Ok_But");
                click(prompt, "Cancel_But");
            });
            click(dialog, "OK_But");
            // After the prompt is cancelled, the chooser must still be showing.
            stillOpenAfterCancel = dialog->isVisible();
            // The second prompt is answered correctly. Double-clicking the name cell of the
            // current row opens the database just as OK would.
            answerPassword("тайна");
            const QRect cell = grid(dialog)->visualRect(grid(dialog)->model()->index(grid(dialog)->currentRow(), 1));
            doubleClick(grid(dialog)->viewport(), cell.center());
        });
        TDatabase chosen;
        QVERIFY(SelectDatabase(nullptr, chosen));
        QVERIFY(lockShown);
        QCOMPARE(hint, QString("База данных защищена паролем"));
        QVERIFY(!lockOnPlain);
        QVERIFY(plainHint.isEmpty());
        QCOMPARE(promptCaption, QString("Ввод пароля"));
        QVERIFY(stillOpenAfterCancel);
        QCOMPARE(chosen.DB_ID, closed);
        QCOMPARE(chosen.DB_Name, QString("Закрытая"));
        // CheckPassword compares the record's stored password with the plain text given.
        QVERIFY(TListDatabases::CheckPassword(chosen, "тайна"));
        QCOMPARE(messages().messages.size(), 1);
        QCOMPARE(messages().messages[0].text, QString("Неверный пароль! Повторите ввод."));
    }

    void unprotectedDatabaseOpensWithoutPromptAndCancelKeepsTheRecord()
    {
        const int open = db->addDatabase("Открытая");
        // No password handler is registered, so opening the only database must not raise a prompt.
        onDialog("DB_Form", [](QDialog* dialog) { click(dialog, "OK_But"); });
        TDatabase chosen;
        QVERIFY(SelectDatabase(nullptr, chosen));
        QCOMPARE(chosen.DB_ID, open);

        onDialog("DB_Form", [](QDialog* dialog) { click(dialog, "Cancel_But"); });
        // The record passed in is a copy of the open database. After Cancel, SelectDatabase
        // returns false and must leave that record equal to what it was.
        TDatabase current = chosen;
        QVERIFY(!SelectDatabase(nullptr, current));
        QCOMPARE(current, chosen);
    }

    void editingWithoutTouchingThePasswordKeepsIt()
    {
        const int closed = db->addDatabase("Закрытая", "тайна");
        QString promptCaption, editorCaption, shownName, shownPassword;
        bool removeOffered = false;
        onDialog("DB_Form", [&](QDialog* dialog) {
            // Editing a protected database first asks for its password, so the prompt handler is
            // registered before EditDB_Action is triggered.
            answerPassword("тайна", &promptCaption);
            onDialog("DBEdit_Form", [&](QDialog* editor) {
                editorCaption = editor->windowTitle();
                shownName = child<QLineEdit>(editor, "DB_Edit")->text();
                // The editor shows the name, but it never shows the stored password; the password
                // field must be empty.
                shownPassword = child<QLineEdit>(editor, "Password_Edit")->text();
                removeOffered = child<QCheckBox>(editor, "RemovePassword_CheckBox")->isVisible();
                // Only the name is replaced. With the password field left untouched, no
                // confirmation prompt appears and no message is recorded.
                retype(child(editor, "DB_Edit"), "Секретная");
                click(editor, "Ok_But"); // no confirmation prompt expected
            });
            action(dialog, "EditDB_Action")->trigger();
            // The chooser's list shows the new name right after the editor closes.
            QCOMPARE(names(dialog), QStringList{"Секретная"});
            click(dialog, "Cancel_But");
        });
        TDatabase current;
        QVERIFY(!SelectDatabase(nullptr, current));
        QCOMPARE(promptCaption, QString("Ввод пароля"));
        QCOMPARE(editorCaption, QString("Изменение данных базы данных"));
        QCOMPARE(shownName, QString("Закрытая"));
        QVERIFY(shownPassword.isEmpty());
        QVERIFY(removeOffered);
        // The stored row must keep its protection and its old password under the new name.
        const TDatabase stored = storedDatabase(closed);
        QCOMPARE(stored.DB_Name, QString("Секретная"));
        QVERIFY(stored.isProtected());
        QVERIFY(TListDatabases::CheckPassword(stored, "тайна"));
        QVERIFY(messages().messages.isEmpty());
    }

    void newPasswordNeedsAnExactConfirmation()
    {
        const int id = db->addDatabase("Открытая");
        bool editorOpenAfterCancelledConfirmation = false;
        onDialog("DB_Form", [&](QDialog* dialog) {
            onDialog("DBEdit_Form", [&](QDialog* editor) {
                // The remove-password box is hidden for a database that has no password.
                QVERIFY(!child<QCheckBox>(editor, "RemovePassword_CheckBox")->isVisible());
                typeText(child(editor, "Password_Edit"), "Ключ");
                // First confirmation: the same word in a different letter case is refused with one
                // warning, and the prompt is then cancelled. The editor must stay open after that.
                onDialog("InputPassword_Form", [&](QDialog* confirm) {
                    QCOMPARE(confirm->windowTitle(), QString("Подтверждение пароля"));
                    typeText(child(confirm, "Password_Edit"), "ключ");
                    click(confirm, "Ok_But"); // other letter case: refused
                    click(confirm, "Cancel_But");
                });
                click(editor, "Ok_But");
                editorOpenAfterCancelledConfirmation = editor->isVisible();
                // A second handler answers the next confirmation prompt with the exact text, so
                // the next Ok saves the change.
                onDialog("InputPassword_Form", [](QDialog* confirm) {
                    typeText(child(confirm, "Password_Edit"), "Ключ");
                    click(confirm, "Ok_But");
                });
                click(editor, "Ok_But");
            });
            action(dialog, "EditDB_Action")->trigger();
            // Row 0 now shows the lock icon.
            QVERIFY(!grid(dialog)->item(0, 0)->icon().isNull());
            click(dialog, "Cancel_But");
        });
        TDatabase current;
        QVERIFY(!SelectDatabase(nullptr, current));
        QVERIFY(editorOpenAfterCancelledConfirmation);
        const TDatabase stored = storedDatabase(id);
        QVERIFY(stored.isProtected());
        // The stored password matches only the exact letter case that was confirmed.
        QVERIFY(TListDatabases::CheckPassword(stored, "Ключ"));
        QVERIFY(!TListDatabases::CheckPassword(stored, "ключ"));
        QCOMPARE(messages().messages.size(), 1);
        QCOMPARE(messages().messages[0].text, QString("Пароли не совпадают! Повторите ввод."));
        QCOMPARE(messages().messages[0].caption, QString("Ошибка ввода пароля"));
    }

    void passwordCanBeRemovedInTheEditor()
    {
        const int id = db->addDatabase("Закрытая", "тайна");
        onDialog("DB_Form", [&](QDialog* dialog) {
            answerPassword("тайна");
            onDialog("DBEdit_Form", [](QDialog* editor) {
                // Ticking the box must disable the password field, so no new password can be typed
                // at the same time.
                child<QCheckBox>(editor, "RemovePassword_CheckBox")->setChecked(true);
                QVERIFY(!child<QLineEdit>(editor, "Password_Edit")->isEnabled());
                click(editor, "Ok_But");
            });
            action(dialog, "EditDB_Action")->trigger();
            // The lock icon disappears from row 0 as soon as the editor closes.
            QVERIFY(grid(dialog)->item(0, 0)->icon().isNull());
            click(dialog, "OK_But"); // opens without a prompt now
        });
        TDatabase chosen;
        QVERIFY(SelectDatabase(nullptr, chosen));
        QCOMPARE(chosen.DB_ID, id);
        QVERIFY(!storedDatabase(id).isProtected());
        // The DB_PASSWORD column is read directly and must hold an empty value.
        QCOMPARE(db->mainValue(QString("select DB_PASSWORD from DATABASES where DB_ID = %1").arg(id)).toString(),
                 QString());
    }

    void deletingTheOpenDatabaseIsRefusedAfterConfirmationAndPassword()
    {
        const int closed = db->addDatabase("Закрытая", "тайна");
        db->addDatabase("Другая");
        QString promptCaption;
        onDialog("DB_Form", [&](QDialog* dialog) {
            // When the chooser opens, the protected database is the current row.
            QCOMPARE(grid(dialog)->item(grid(dialog)->currentRow(), 1)->text(), QString("Закрытая"));
            // Queues Yes for the delete confirmation, then registers the password answer. The
            // refusal follows because the record passed to SelectDatabase below is this same
            // database.
            messages().answers << MessageAnswer::Yes;
            answerPassword("тайна", &promptCaption);
            action(dialog, "DelDB_Action")->trigger();
            // Both rows remain after the refusal.
            QCOMPARE(names(dialog).size(), 2);
            click(dialog, "Cancel_But");
        });
        // Reading the stored record first makes the chooser treat the protected database as the
        // one currently open.
        TDatabase current = storedDatabase(closed);
        QVERIFY(!SelectDatabase(nullptr, current));
        QCOMPARE(promptCaption, QString("Ввод пароля"));
        QCOMPARE(db->mainValue("select count(*) from DATABASES").toInt(), 2);
        QCOMPARE(messages().messages.size(), 2);
        QCOMPARE(messages().messages[0].text,
                 QString("При удалении удалятся все тестируемые, а также их результаты в удаляемой базе данных. "
                         "Вы действительно желаете удалить базу данных? "));
        QCOMPARE(messages().messages[0].caption, QString("Подтверждение удаления базы данных"));
        QCOMPARE(messages().messages[0].icon, MessageIcon::Warning);
        QCOMPARE(messages().messages[1].text, QString("Невозможно удалить открытую базу данных!"));
        QCOMPARE(messages().messages[1].caption, QString("Ошибка!"));
        QCOMPARE(messages().messages[1].icon, MessageIcon::Warning);
    }

    void atStartUpAnyDatabaseCanBeDeletedWithItsTesters()
    {
        const int keep = db->addDatabase("Остается");
        const int gone = db->addDatabase("Удаляемая");
        // A tester is attached to the database that will be deleted, so the test can check that
        // deleting a database also removes its testers.
        db->addUser(gone, "Сидоров");
        QStringList afterRefusal, afterDelete;
        onDialog("DB_Form", [&](QDialog* dialog) {
            selectByName(dialog, "Удаляемая");
            // No answer is queued at this point, and the recorder answers No, so the list must not
            // change.
            action(dialog, "DelDB_Action")->trigger(); // answered No
            afterRefusal = names(dialog);
            messages().answers << MessageAnswer::Yes;
            action(dialog, "DelDB_Action")->trigger();
            afterDelete = names(dialog);
            // After the deletion, the remaining database becomes the current row.
            QCOMPARE(grid(dialog)->currentRow(), 0);
            click(dialog, "OK_But");
        });
        TDatabase chosen;
        QVERIFY(SelectDatabase(nullptr, chosen));
        QCOMPARE(afterRefusal.size(), 2);
        QCOMPARE(afterDelete, QStringList{"Остается"});
        QCOMPARE(chosen.DB_ID, keep);
        // No tester may remain under the deleted database's id.
        QCOMPARE(db->mainValue(QString("select count(*) from USERS where DB_ID = %1").arg(gone)).toInt(), 0);
    }

    void databaseNameTheDatabaseCannotHoldIsRefused()
    {
        int cutLength = 0;
        onDialog("DB_Form", [&](QDialog* dialog) {
            onDialog("DBEdit_Form", [&](QDialog* editor) {
                auto* name = child<QLineEdit>(editor, "DB_Edit");
                // Inserting 120 characters leaves only 100 in the field; cutLength records that
                // limit.
                name->insert(QString(120, QChar(u'б')));
                cutLength = name->text().size();
                // The name is replaced with one that holds a character the database cannot store.
                // Ok is refused with a message that quotes this character, and Cancel then closes
                // the editor without saving anything.
                name->setText(QString::fromUtf8("База \u0101"));
                click(editor, "Ok_But");
                click(editor, "Cancel_But");
            });
            action(dialog, "NewDB_Action")->trigger();
            click(dialog, "Cancel_But");
        });
        TDatabase current;
        QVERIFY(!SelectDatabase(nullptr, current));
        QCOMPARE(cutLength, 100);
        // Nothing was created, so the table stays empty.
        QCOMPARE(db->mainValue("select count(*) from DATABASES").toInt(), 0);
        QCOMPARE(messages().messages.size(), 1);
        QCOMPARE(messages().messages[0].caption, QString("Ошибка ввода данных"));
        QVERIFY(messages().messages[0].text.contains(QString::fromUtf8("\u0101")));
    }
};

QTEST_MAIN(DatabaseChooserTest)
#include "test_database_chooser.moc"
