// The options dialog: pages, ranges, key capture, writing the settings and the psychologist
// password.
#include "program/SevrinApplication.h"
#include "platform/SettingsStore.h"
#include "support/RecordingReporter.h"
#include "support/SettingsSandbox.h"
#include "support/TestDatabase.h"
#include "support/gui/DialogDriver.h"
#include "ui/ColorButton.h"
#include "platform/gui/PhysicalKey.h"
#include "ui/OptionsForm.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace DialogDriver;

// Each test opens the options dialog through ShowOptions. Before that call it registers
// DialogDriver handlers that act on the dialog once it appears and then close it. init gives every
// test function a fresh settings sandbox and application, so values written by one test are not
// seen by the next.
class OptionsFormTest : public QObject {
    Q_OBJECT

    std::unique_ptr<SettingsSandbox> sandbox;
    // Created in init after the sandbox and destroyed in cleanup before it, so the application
    // never outlives the settings sandbox it was created inside.
    std::unique_ptr<TSevrinApplication> app;
    // Temporary directory that lives as long as the test object. Its path joined with Program is
    // the program path handed to TSevrinApplication.
    QTemporaryDir programDir;

    // Name under which the dialog stores its values. SettingsStore and TApplicationOptions are
    // built with the same name so they read back exactly what OK wrote.
    static const QString Program;

    void pressKey(QWidget* field, Qt::Key key, const QString& text = QString())
    {
        QTest::keyClick(field, key, Qt::NoModifier);
        Q_UNUSED(text);
    }

private Q_SLOTS:
    // Standard-path test mode is switched on before anything else is created, then a new sandbox
    // and a new application are built for each test function.
    void init()
    {
        QStandardPaths::setTestModeEnabled(true);
        sandbox = std::make_unique<SettingsSandbox>();
        app = std::make_unique<TSevrinApplication>(programDir.path() + "/" + Program);
    }
    // Tears down in the reverse order of init. It then fails the test if any onDialog handler
    // registered by it was never used by a dialog, listing their names.
    void cleanup()
    {
        app.reset();
        sandbox.reset();
        const QStringList missed = takeMissed();
        QVERIFY2(missed.isEmpty(), qPrintable("never shown: " + missed.join(", ")));
    }

    // The first opening checks the title, the tab order and that no tab is clipped, then moves to
    // another page and cancels. The second opening proves the chosen page is not remembered,
    // because the dialog starts on page 0 again.
    void pagesInOrderAndInterfaceFirstEveryTime()
    {
        QStringList pages;
        // The handler has to be registered before ShowOptions. That call returns only once the
        // dialog is closed, so everything the handler records is checked afterwards.
        onDialog("Options_Form", [&](QDialog* dialog) {
            QCOMPARE(dialog->windowTitle(), QString("Настройка"));
            auto* tabs = child<QTabWidget>(dialog, "Options_PageControl");
            for (int i = 0; i < tabs->count(); ++i)
                pages << tabs->tabText(i);
            QCOMPARE(tabs->currentIndex(), 0);
            // Every tab is in view: none behind scroll arrows.
            QVERIFY(QTest::qWaitForWindowExposed(dialog));
            for (int i = 0; i < tabs->count(); ++i)
                QVERIFY2(tabs->tabBar()->rect().contains(tabs->tabBar()->tabRect(i)), qPrintable(tabs->tabText(i)));
            // Index 2 is "Тестирование" in the page list checked below. Leaving the dialog on it
            // is what the second opening has to undo.
            tabs->setCurrentIndex(2);
            click(dialog, "Cancel_But");
        });
        // Closing with Cancel makes ShowOptions return false.
        QVERIFY(!ShowOptions(app.get()));
        QCOMPARE(pages, QStringList({"Интерфейс", "Безопасность", "Тестирование", "Результаты"}));

        int shownPage = -1;
        onDialog("Options_Form", [&](QDialog* dialog) {
            shownPage = child<QTabWidget>(dialog, "Options_PageControl")->currentIndex();
            click(dialog, "Cancel_But");
        });
        QVERIFY(!ShowOptions(app.get()));
        QCOMPARE(shownPage, 0);
    }

    void spinRangesAreThoseOfferedBySettings()
    {
        onDialog("Options_Form", [](QDialog* dialog) {
            auto* numStim = child<QSpinBox>(dialog, "NumStim_Edit");
            QCOMPARE(numStim->minimum(), 20);
            QCOMPARE(numStim->maximum(), 100);
            auto* timeStim = child<QDoubleSpinBox>(dialog, "TimeStim_Edit");
            QCOMPARE(timeStim->minimum(), 0.2);
            QCOMPARE(timeStim->maximum(), 1.0);
            QCOMPARE(timeStim->singleStep(), 0.1);
            QCOMPARE(timeStim->decimals(), 1);
            auto* begin = child<QSpinBox>(dialog, "BeginInterval_Edit");
            QCOMPARE(begin->minimum(), 2);
            QCOMPARE(begin->maximum(), 4);
            auto* end = child<QSpinBox>(dialog, "EndInterval_Edit");
            QCOMPARE(end->minimum(), 4);
            QCOMPARE(end->maximum(), 10);
            auto* practice = child<QSpinBox>(dialog, "PracticeStim_Edit");
            QCOMPARE(practice->minimum(), 0);
            QCOMPARE(practice->maximum(), 10);
            // The practice-stimulus count starts at 0 when nothing has been stored yet.
            QCOMPARE(practice->value(), 0);
            // The practice spin box must sit on the testing page, not merely exist somewhere in
            // the dialog.
            QVERIFY(child<QWidget>(dialog, "Testing_Page")->isAncestorOf(practice));
            // The key field is read-only, so only key capture can change it, not typing or
            // pasting.
            QVERIFY(child<QLineEdit>(dialog, "LeftKey_Edit")->isReadOnly());
            QCOMPARE(child<QCheckBox>(dialog, "IsShowDetailResult_CheckBox")->text(),
                     QString("Всегда отображать подробное заключение"));
            click(dialog, "Cancel_But");
        });
        ShowOptions(app.get());
    }

    // Left starts as "Q" and right as "P". Pressing P on the left is refused because the right
    // already holds it. Digits, F2, arrows, space, Backspace, Delete and a "й" sent with no known
    // key leave "Q" as it is. Pressing A is taken. On the right, pressing A is then refused
    // because the left now holds it, and W is taken.
    void keyFieldsTakeOnlyLettersAndNeverTheOtherHandsKey()
    {
        QString afterP, afterDigitsAndFunctionKeys, afterA, rightAfterQ, rightAfterW;
        onDialog("Options_Form", [&](QDialog* dialog) {
            child<QTabWidget>(dialog, "Options_PageControl")->setCurrentIndex(2);
            auto* left = child<QLineEdit>(dialog, "LeftKey_Edit");
            auto* right = child<QLineEdit>(dialog, "RigthKey_Edit");
            left->setFocus();
            QTest::keyClick(left, Qt::Key_P);
            afterP = left->text();
            for (Qt::Key key : {Qt::Key_5, Qt::Key_F2, Qt::Key_Left, Qt::Key_Space, Qt::Key_Backspace, Qt::Key_Delete})
                QTest::keyClick(left, key);
            // A key event that carries only Cyrillic text and Qt::Key_unknown must not change the
            // field.
            QTest::sendKeyEvent(QTest::Click, left, Qt::Key_unknown, QString("й"), Qt::NoModifier);
            afterDigitsAndFunctionKeys = left->text();
            QTest::keyClick(left, Qt::Key_A);
            afterA = left->text();
            right->setFocus();
            QTest::keyClick(right, Qt::Key_A);
            rightAfterQ = right->text();
            QTest::keyClick(right, Qt::Key_W);
            rightAfterW = right->text();
            click(dialog, "OK_But");
        });
        // OK makes ShowOptions return true and copies the two captured letters into app->Options.
        QVERIFY(ShowOptions(app.get()));
        QCOMPARE(afterP, QString("Q"));
        QCOMPARE(afterDigitsAndFunctionKeys, QString("Q"));
        QCOMPARE(afterA, QString("A"));
        QCOMPARE(rightAfterQ, QString("P"));
        QCOMPARE(rightAfterW, QString("W"));
        QCOMPARE(app->Options->LeftKey, QString("A"));
        QCOMPARE(app->Options->RigthKey, QString("W"));
    }

    // Each row holds a Qt key, a native scan code, a native virtual key, the platform name and the
    // expected letter, where an empty letter means "no letter". On xcb and windows the scan code
    // decides, so a Cyrillic Qt key still gives a Latin letter. On other platforms only a Latin Qt
    // key gives a letter.
    void physicalKeyDecidesTheLetterWhateverTheLayout_data()
    {
        QTest::addColumn<int>("qtKey");
        QTest::addColumn<uint>("scanCode");
        QTest::addColumn<uint>("virtualKey");
        QTest::addColumn<QString>("platform");
        QTest::addColumn<QString>("letter");
        // On X11 with a Russian layout the Q key arrives as Cyrillic "Й" with key code 24.
        // clang-format off
        QTest::newRow("x11 russian Q") << 0x419 << 24u << 0x6cau << "xcb" << "Q";
        QTest::newRow("x11 russian P") << 0x417 << 33u << 0x6dau << "xcb" << "P";
        QTest::newRow("x11 M") << int(Qt::Key_M) << 58u << 0x6du << "xcb" << "M";
        QTest::newRow("x11 digit 1") << int(Qt::Key_1) << 10u << 0x31u << "xcb" << "";
        QTest::newRow("x11 F2") << int(Qt::Key_F2) << 68u << 0xffbfu << "xcb" << "";
        QTest::newRow("windows russian Q") << 0x419 << 16u << 81u << "windows" << "Q";
        QTest::newRow("windows digit") << int(Qt::Key_5) << 6u << 53u << "windows" << "";
        QTest::newRow("other platform letter") << int(Qt::Key_Z) << 0u << 0u << "offscreen" << "Z";
        QTest::newRow("other platform cyrillic") << 0x419 << 0u << 0u << "offscreen" << "";
        // clang-format on
    }
    void physicalKeyDecidesTheLetterWhateverTheLayout()
    {
        QFETCH(int, qtKey);
        QFETCH(uint, scanCode);
        QFETCH(uint, virtualKey);
        QFETCH(QString, platform);
        QFETCH(QString, letter);
        // The event carries the row's native scan code and native virtual key, with native
        // modifiers set to 0.
        const QKeyEvent event(QEvent::KeyPress, qtKey, Qt::NoModifier, scanCode, virtualKey, 0);
        const QChar got = PhysicalKey::letterOf(event, platform);
        // A null QChar is turned into an empty string, so rows expecting no letter compare against
        // "".
        QCOMPARE(got.isNull() ? QString() : QString(got), letter);
    }

    // Pressing OK without touching anything still writes every setting. The print-comments box
    // starts ticked.
    void okWithUntouchedControlsWritesEveryValue()
    {
        bool printCommentsTicked = false;
        onDialog("Options_Form", [&](QDialog* dialog) {
            printCommentsTicked = child<QCheckBox>(dialog, "IsPrintComments_CheckBox")->isChecked();
            click(dialog, "OK_But");
        });
        QVERIFY(ShowOptions(app.get()));
        QVERIFY(printCommentsTicked);
        SettingsStore store(Program);
        // Exactly 14 value names means OK writes each setting checked below and nothing more.
        QCOMPARE(store.valueNames().size(), 14);
        // Each fallback differs from the expected value, so a value that was never written fails.
        // For example, the fallback is 0 where 50 is expected and 9 where 0 is expected.
        QCOMPARE(store.readDword("FirstGridRowColor").value_or(0), uint32_t(0xFF000018));
        QCOMPARE(store.readDword("SecondGridRowColor").value_or(0), uint32_t(0x00FFFFFF));
        QCOMPARE(store.readDword("NumStim").value_or(0), 50u);
        QCOMPARE(store.readDword("BeginInterval").value_or(0), 3u);
        QCOMPARE(store.readDword("EndInterval").value_or(0), 5u);
        QCOMPARE(store.readString("LeftKey").value_or(""), QString("Q"));
        QCOMPARE(store.readString("RigthKey").value_or(""), QString("P"));
        // Only the stored size of TimeStim, 8 bytes, is checked here; its value is read back
        // through TApplicationOptions in other tests.
        QCOMPARE(store.readBinary("TimeStim").value_or("").size(), 8);
        QCOMPARE(store.readDword("IsShowDetailResult").value_or(9), 0u);
        QCOMPARE(store.readDword("PracticeStim").value_or(9), 0u);
        QCOMPARE(store.readDword("MinPairsForConclusion").value_or(0), 10u);
        // The fallback "?" tells a missing value apart from the expected empty string.
        QCOMPARE(store.readString("Institution").value_or("?"), QString());
        QCOMPARE(store.readString("Psychologist").value_or("?"), QString());
        QCOMPARE(store.readDword("IsPrintComments").value_or(9), 1u);
    }

    // Sets every editable control and then reads the values back through a separate
    // TApplicationOptions rather than through the application's own options.
    void editedValuesAreWrittenAndReadBack()
    {
        onDialog("Options_Form", [](QDialog* dialog) {
            child<QSpinBox>(dialog, "NumStim_Edit")->setValue(100);
            child<QDoubleSpinBox>(dialog, "TimeStim_Edit")->setValue(0.7);
            child<QSpinBox>(dialog, "BeginInterval_Edit")->setValue(4);
            // A begin interval equal to the end interval, 4 and 4, is accepted.
            child<QSpinBox>(dialog, "EndInterval_Edit")->setValue(4);
            child<QSpinBox>(dialog, "PracticeStim_Edit")->setValue(5);
            // On the test page, within 2-100.
            auto* minPairs = child<QSpinBox>(dialog, "MinPairs_Edit");
            QCOMPARE(minPairs->value(), 10);
            QCOMPARE(minPairs->minimum(), 2);
            QCOMPARE(minPairs->maximum(), 100);
            QVERIFY(dialog->findChild<QWidget*>("Testing_Page")->isAncestorOf(minPairs));
            minPairs->setValue(15);
            child<QCheckBox>(dialog, "IsShowDetailResult_CheckBox")->setChecked(true);
            // The document head, typed as a user would; spaces at the ends are not kept.
            typeText(child<QLineEdit>(dialog, "Institution_Edit"), " ЦППМСП «Ладога» ");
            typeText(child<QLineEdit>(dialog, "Psychologist_Edit"), "Иванова И. И.");
            // The box starts ticked, so one click unticks it and the stored IsPrintComments must
            // be false.
            QTest::mouseClick(child<QCheckBox>(dialog, "IsPrintComments_CheckBox"), Qt::LeftButton);
            // Pick a row colour from the button's menu.
            auto* first = child<TColorButton>(dialog, "FirstColor_Edit");
            // Menu actions carry their colour value in data(). Triggering the one whose data is
            // 0x000000FF selects that colour.
            for (QAction* action : first->menu()->actions())
                if (action->data().toUInt() == 0x000000FFu)
                    action->trigger();
            click(dialog, "OK_But");
        });
        QVERIFY(ShowOptions(app.get()));

        // Reading into a fresh TApplicationOptions proves the values reached the settings store
        // and are not just held by app->Options.
        TApplicationOptions stored(Program);
        stored.Read();
        QCOMPARE(stored.NumStim, 100);
        QCOMPARE(stored.TimeStim, 0.7);
        QCOMPARE(stored.BeginInterval, 4);
        QCOMPARE(stored.EndInterval, 4);
        QCOMPARE(stored.PracticeStim, 5);
        QCOMPARE(stored.MinPairs, 15);
        QVERIFY(stored.IsShowDetailResult);
        QCOMPARE(stored.Institution, QString("ЦППМСП «Ладога»"));
        QCOMPARE(stored.Psychologist, QString("Иванова И. И."));
        QVERIFY(!stored.IsPrintComments);
        QCOMPARE(stored.FirstLineColor, TColor(0x000000FF));
        // The second row colour was not touched, so it keeps the default 0x00FFFFFF.
        QCOMPARE(stored.SecondLineColor, TColor(0x00FFFFFF));
    }

    void otherColourEntryOpensTheColourDialog()
    {
        QStringList entries;
        onDialog("Options_Form", [&](QDialog* dialog) {
            auto* second = child<TColorButton>(dialog, "SecondColor_Edit");
            for (QAction* action : second->menu()->actions())
                entries << action->text();
            // The colour-dialog handler is registered before the action that opens that dialog is
            // triggered.
            DialogDriver::onModal<QColorDialog>([](QColorDialog* colours) {
                colours->setCurrentColor(QColor(10, 20, 30));
                colours->accept();
            });
            second->menu()->findChild<QAction*>("OtherColor_Action")->trigger();
            click(dialog, "OK_But");
        });
        QVERIFY(ShowOptions(app.get()));
        QVERIFY(entries.contains("&Другой..."));
        QCOMPARE(entries.count("Белый"), 1); // the loaded colour is named, and offered once
        // QColor(10, 20, 30) is stored with red in the lowest byte: 10 becomes 0x0A, 20 becomes
        // 0x14 and 30 becomes 0x1E, giving 0x001E140A.
        QCOMPARE(app->Options->SecondLineColor, TColor(0x001E140A));
    }

    // Colours show as a swatch with a name, never as the stored number.
    void coloursShowTheirNames_data()
    {
        // The first column is the stored colour value and the second is the name the button and
        // its menu must show for it.
        QTest::addColumn<quint32>("stored");
        QTest::addColumn<QString>("name");
        // clang-format off
        QTest::newRow("tooltip background (system)") << quint32(clInfoBk) << "Фон подсказки";
        QTest::newRow("white") << quint32(0x00FFFFFF) << "Белый";
        QTest::newRow("window (system)") << quint32(0xFF000005) << "Фон окна";
        // The stored 0x00123456 is shown as #563412 because the low byte 0x56 is read as red, 0x34
        // as green and 0x12 as blue.
        QTest::newRow("another colour") << quint32(0x00123456) << "Другой (#563412)";
        // clang-format on
    }

    void coloursShowTheirNames()
    {
        QFETCH(quint32, stored);
        QFETCH(QString, name);
        // The colour is placed in the application's options before the dialog opens, so the button
        // is loaded with it.
        app->Options->FirstLineColor = stored;
        QString face;
        QStringList entries;
        bool swatch = false;
        onDialog("Options_Form", [&](QDialog* dialog) {
            auto* first = child<TColorButton>(dialog, "FirstColor_Edit");
            face = first->text();
            // Counts as a swatch only when the button has an icon and shows its text beside that
            // icon.
            swatch = !first->icon().isNull() && first->toolButtonStyle() == Qt::ToolButtonTextBesideIcon;
            for (QAction* action : first->menu()->actions())
                if (!action->isSeparator())
                    entries << action->text();
            click(dialog, "Cancel_But");
        });
        ShowOptions(app.get());
        QCOMPARE(face, name);
        QVERIFY(swatch);
        // The loaded colour's name appears exactly once in the menu. This covers a standard colour
        // and a named custom one alike.
        QCOMPARE(entries.count(name), 1);
        for (const QString& entry : entries) {
            bool number = false;
            // No menu entry may read as a plain unsigned number.
            entry.toUInt(&number);
            QVERIFY2(!number, qPrintable(entry));
        }
    }

    // A number outside a field's range is refused openly: the field keeps its value, the page
    // says what was refused and what is allowed, and OK does not close over a refusal just made.
    void outOfRangeNumbersAreRefusedVisibly_data()
    {
        // The first column is the object name of the spin box being typed into.
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("byEnter");    // else by leaving the field for OK
        QTest::addColumn<QString>("refusal"); // empty: taken
        // clang-format off
        QTest::newRow("3 stimuli, Enter") << "NumStim_Edit" << "3" << true
                                          << "«Количество стимулов»: число 3 не принято, допустимо от 20 до 100.";
        QTest::newRow("300 stimuli, OK") << "NumStim_Edit" << "300" << false
                                         << "«Количество стимулов»: число 300 не принято, допустимо от 20 до 100.";
        QTest::newRow("75 stimuli") << "NumStim_Edit" << "75" << false << "";
        // With the Russian locale the allowed range is written with decimal commas, "от 0,2 до
        // 1,0".
        QTest::newRow("display 2 s, Enter") << "TimeStim_Edit" << "2" << true
                                            << "«Продолжительность стимула»: число 2 не принято, допустимо от 0,2 до 1,0.";
        QTest::newRow("interval from 9, OK") << "BeginInterval_Edit" << "9" << false
                                             << "«Межстимульный интервал от»: число 9 не принято, допустимо от 2 до 4.";
        // clang-format on
    }

    void outOfRangeNumbersAreRefusedVisibly()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(bool, byEnter);
        QFETCH(QString, refusal);
        // Sets the default locale to Russian so decimals in the refusal text use commas. The last
        // line of this test sets it back to C.
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        QString shown, rangeShown;
        bool stayedOpen = false;
        QString valueAfter;
        onDialog("Options_Form", [&](QDialog* dialog) {
            // Page 2 holds the fields being tested. The window must be exposed before labels and
            // visibility can be read.
            child<QTabWidget>(dialog, "Options_PageControl")->setCurrentIndex(2);
            QVERIFY(QTest::qWaitForWindowExposed(dialog));
            // The NumStim range label is read whichever field the row types into, so rangeShown is
            // always "(от 20 до 100)".
            rangeShown = child<QLabel>(dialog, "NumStim_Range")->text();
            auto* edit = child<QAbstractSpinBox>(dialog, field);
            edit->setFocus();
            // Selecting all first makes the typed digits replace the current value instead of
            // being appended to it.
            edit->selectAll();
            for (const QChar c : typed)
                QTest::keyClick(edit, c.toLatin1());
            if (byEnter)
                QTest::keyClick(edit, Qt::Key_Return);
            else
                QTest::mouseClick(child<QPushButton>(dialog, "OK_But"), Qt::LeftButton);
            // Records whether the dialog survived the attempt. It should survive only when the
            // value was refused.
            stayedOpen = dialog->isVisible();
            valueAfter = edit->text();
            auto* label = child<QLabel>(dialog, "Refusal_Label");
            // A hidden refusal label counts as no refusal, which matches the rows with an empty
            // refusal column.
            shown = label->isVisible() ? label->text() : QString();
            // After a refusal, the dialog is still open and the field holds its old value, so a
            // second OK closes the dialog and saves that old value.
            if (dialog->isVisible())
                click(dialog, "OK_But"); // a second OK goes through with the value kept
        });
        QVERIFY(ShowOptions(app.get()));
        QCOMPARE(rangeShown, QString("(от 20 до 100)"));
        QCOMPARE(shown, refusal);
        QCOMPARE(stayedOpen, !refusal.isEmpty());
        TApplicationOptions stored(Program);
        stored.Read();
        // A value that was taken is stored as typed, for example 75. After a refusal, every field
        // keeps its default: 50, 1.0 and 3. Each row changes only one field, so the other two
        // fields never leave their defaults either.
        if (refusal.isEmpty()) {
            QCOMPARE(stored.NumStim, typed.toInt());
        } else {
            // After a refusal the field's text is no longer the text that was typed.
            QVERIFY(valueAfter != typed);
            QCOMPARE(stored.NumStim, 50);
            QCOMPARE(stored.TimeStim, 1.0);
            QCOMPARE(stored.BeginInterval, 3);
        }
        QLocale::setDefault(QLocale::c());
    }

    void cancelAfterAPasswordChangeKeepsThePasswordButNotTheEdits()
    {
        // The recording reporter captures messages and supplies prepared answers instead of
        // showing message boxes.
        ScopedRecordingReporter reporter;
        // A test database is connected here so the password write can succeed, unlike the test
        // with no database below.
        TestDatabase db;
        QVERIFY2(db.isValid(), qPrintable(db.errorString()));
        onDialog("Options_Form", [&](QDialog* dialog) {
            child<QSpinBox>(dialog, "NumStim_Edit")->setValue(77);
            // The change-password handler is registered inside the options handler, before the
            // button that opens that dialog is clicked.
            onDialog("ChangePassword_Form", [](QDialog* change) {
                typeText(child(change, "NewPassword_Edit"), "психолог");
                typeText(child(change, "ConfirmPassword_Edit"), "психолог");
                click(change, "OK_But");
            });
            click(dialog, "ChangePsyPassword_But");
            // Cancel throws away the spin-box edit but not the password change that was already
            // saved.
            click(dialog, "Cancel_But");
        });
        QVERIFY(!ShowOptions(app.get()));
        // The edit to 77 is discarded, so the application keeps 50 and the store holds no NumStim
        // value at all.
        QCOMPARE(app->Options->NumStim, 50);
        QVERIFY(!SettingsStore(Program).contains("NumStim"));
        QVERIFY(app->AdminsPassword->verify("психолог"));
        QCOMPARE(reporter->messages.size(), 1);
        QCOMPARE(reporter->messages[0].text, QString("Пароль успешно изменен!"));
        QCOMPARE(reporter->messages[0].caption, QString("Пароль изменен"));
        QCOMPARE(reporter->messages[0].icon, MessageIcon::Information);

        // A separate security object loaded from the database shows that the password was stored
        // there. Verification is case-sensitive, and the column does not hold the password as
        // plain text.
        TAdminsSecurity stored;
        QVERIFY(stored.GetFromDB());
        QVERIFY(stored.verify("психолог"));
        QVERIFY(!stored.verify("Психолог"));
        const QString column = db.mainValue("select PSY_PASSWORD from ADMINSPASSWORD").toString();
        QVERIFY(!column.isEmpty());
        QVERIFY(!column.contains("психолог"));

        // An empty new password removes it, once the removal is confirmed (the first time it is
        // refused and the password stays).
        const auto removeWithEmptyFields = [] {
            onDialog("InputPassword_Form", [](QDialog* prompt) {
                typeText(child(prompt, "Password_Edit"), "психолог");
                click(prompt, "Ok_But");
            });
            onDialog("Options_Form", [](QDialog* dialog) {
                onDialog("InputPassword_Form", [](QDialog* prompt) {
                    typeText(child(prompt, "Password_Edit"), "психолог");
                    click(prompt, "Ok_But");
                });
                onDialog("ChangePassword_Form", [](QDialog* change) { click(change, "OK_But"); });
                click(dialog, "ChangePsyPassword_But");
                click(dialog, "OK_But");
            });
        };
        reporter->messages.clear();
        // The removal question is answered No, so the password stays and the question is the only
        // message.
        reporter->answers << MessageAnswer::No;
        removeWithEmptyFields();
        QVERIFY(ShowOptions(app.get()));
        QVERIFY(app->AdminsPassword->verify("психолог"));
        QVERIFY(stored.GetFromDB());
        QVERIFY(stored.verify("психолог"));
        QCOMPARE(reporter->messages.size(), 1);
        QVERIFY(reporter->messages[0].question);
        QVERIFY(reporter->messages[0].text.startsWith("Новый пароль пуст: пароль психолога будет снят"));

        reporter->messages.clear();
        // Answered Yes, the password is removed. Two messages are then recorded: the question and
        // the confirmation "Пароль психолога снят.".
        reporter->answers << MessageAnswer::Yes;
        removeWithEmptyFields();
        QVERIFY(ShowOptions(app.get()));
        QVERIFY(!app->AdminsPassword->hasPassword());
        QVERIFY(stored.GetFromDB());
        QVERIFY(!stored.hasPassword());
        QCOMPARE(reporter->messages.size(), 2);
        QCOMPARE(reporter->messages[1].text, QString("Пароль психолога снят."));
    }

    // With no database connected, the change cannot be stored. The application keeps no password
    // and no success message is recorded.
    void aPasswordThatCouldNotBeStoredIsNotReportedAsChanged()
    {
        ScopedRecordingReporter reporter;
        onDialog("Options_Form", [](QDialog* dialog) {
            onDialog("ChangePassword_Form", [](QDialog* change) {
                typeText(child(change, "NewPassword_Edit"), "x");
                typeText(child(change, "ConfirmPassword_Edit"), "x");
                click(change, "OK_But");
            });
            click(dialog, "ChangePsyPassword_But"); // no database connected: the write fails
            click(dialog, "Cancel_But");
        });
        ShowOptions(app.get());
        QVERIFY(!app->AdminsPassword->hasPassword());
        for (const auto& message : reporter->messages)
            QVERIFY(message.text != "Пароль успешно изменен!");
    }

    // With a password already set, the options dialog is guarded by a prompt, and the password
    // change asks for the current password first.
    void setPasswordIsAskedBeforeOpeningAndBeforeChanging()
    {
        ScopedRecordingReporter reporter;
        // Sets the password directly so the very next ShowOptions is preceded by a prompt.
        app->AdminsPassword->setPsychologistPassword("старый");

        // A cancelled prompt keeps the dialog closed.
        onDialog("InputPassword_Form", [](QDialog* prompt) { click(prompt, "Cancel_But"); });
        QVERIFY(!ShowOptions(app.get()));

        bool changeAskedCurrent = false;
        QString openingPrompt, changePrompt;
        onDialog("InputPassword_Form", [&](QDialog* prompt) {
            QCOMPARE(prompt->windowTitle(), QString("Ввод пароля"));
            openingPrompt = child<QGroupBox>(prompt, "Prompt_Box")->title();
            typeText(child(prompt, "Password_Edit"), "старый");
            click(prompt, "Ok_But");
        });
        onDialog("Options_Form", [&](QDialog* dialog) {
            // Cancelling the prompt before the change stops the change, while the options dialog
            // stays open and its OK still returns true.
            onDialog("InputPassword_Form", [&](QDialog* prompt) {
                changeAskedCurrent = true;
                changePrompt = child<QGroupBox>(prompt, "Prompt_Box")->title();
                click(prompt, "Cancel_But");
            });
            click(dialog, "ChangePsyPassword_But");
            click(dialog, "OK_But");
        });
        QVERIFY(ShowOptions(app.get()));
        QVERIFY(changeAskedCurrent);
        // The prompts say which password is asked for, and why.
        QCOMPARE(openingPrompt, QString("Введите пароль психолога, чтобы открыть настройку"));
        QCOMPARE(changePrompt, QString("Введите пароль психолога, чтобы сменить его"));
        QVERIFY(app->AdminsPassword->verify("старый"));
        // A cancelled change leaves the old password in place and produces no message.
        QVERIFY(reporter->messages.isEmpty());
    }
};

// Program name used for every settings read and write in these tests.
const QString OptionsFormTest::Program = QStringLiteral("TelvaOptionsTest");

QTEST_MAIN(OptionsFormTest)
#include "test_options_form.moc"
