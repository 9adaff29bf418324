// The test record dialog: date, time to the second and note of a stored test.
#include "support/RecordingReporter.h"
#include "support/gui/DialogDriver.h"
#include "results/gui/DataTestForm.h"

#include <QClipboard>
#include <QDateEdit>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimeEdit>

using namespace DialogDriver;

namespace {
// Builds the same record on every call, so a test can compare the record left by the dialog with a
// fresh call to prove that nothing changed. The time carries 250 ms, which the time edit does not
// show, and the note holds a line break.
TTestData sampleTest()
{
    TTestData test;
    test.User_ID = 7;
    test.Test_ID = 42;
    test.DateTest = QDateTime(QDate(2024, 3, 9), QTime(14, 5, 37, 250));
    test.Result_RightHand = "250/260";
    test.Result_LeftHand = "270/280";
    test.Comments = "первая строка\nвторая строка";
    return test;
}
} // namespace

// Each slot first registers a handler with onDialog and then calls ShowDataTestForm. The dialog is
// modal, so the call blocks until the handler closes the dialog, and the handler must exist before
// the call.
class DataTestFormTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs after every test function. Any handler registered by onDialog whose dialog never opened
    // fails the test here, rather than waiting to catch a dialog in the next test.
    void cleanup()
    {
        const QStringList missed = takeMissed();
        QVERIFY2(missed.isEmpty(), qPrintable("never shown: " + missed.join(", ")));
    }

    void okWithoutChangesKeepsDateTimeToTheSecondAndNote()
    {
        onDialog("DataTest_Form", [](QDialog* dialog) {
            QCOMPARE(dialog->windowTitle(), QString("Данные тестирования"));
            // Shows the time to the second: the sample's 14:05:37.250 appears as 14:05:37, and its
            // milliseconds have no field.
            QCOMPARE(child<QTimeEdit>(dialog, "TimeTest_Edit")->text(), QString("14:05:37"));
            click(dialog, "Ok_But");
        });
        TTestData test = sampleTest();
        QVERIFY(ShowDataTestForm(test));
        // Comparing the whole record against a fresh sample checks every field, including the 250
        // ms that the time edit never showed.
        QCOMPARE(test, sampleTest());
    }

    // The two halves each open the dialog once, and each onDialog handler answers a single
    // showing.
    void changingOnlyTheTimeKeepsTheDateAndTheOtherWay()
    {
        onDialog("DataTest_Form", [](QDialog* dialog) {
            child<QTimeEdit>(dialog, "TimeTest_Edit")->setTime(QTime(9, 0, 1));
            click(dialog, "Ok_But");
        });
        TTestData test = sampleTest();
        QVERIFY(ShowDataTestForm(test));
        // Setting a new time replaces the whole time, milliseconds included, so 9:00:01 comes back
        // with 0 ms while the date stays.
        QCOMPARE(test.DateTest, QDateTime(QDate(2024, 3, 9), QTime(9, 0, 1)));

        onDialog("DataTest_Form", [](QDialog* dialog) {
            child<QDateEdit>(dialog, "DateTest_Edit")->setDate(QDate(2023, 12, 31));
            click(dialog, "Ok_But");
        });
        test = sampleTest();
        QVERIFY(ShowDataTestForm(test));
        // Changing only the date keeps the original time down to its 250 ms, and it leaves
        // unrelated fields such as the test id and the results as they were.
        QCOMPARE(test.DateTest, QDateTime(QDate(2023, 12, 31), QTime(14, 5, 37, 250)));
        QCOMPARE(test.Test_ID, 42);
        QCOMPARE(test.Result_RightHand, QString("250/260"));
    }

    void typedNoteKeepsLineBreaksAndEmptyMemoStoresEmptyNote()
    {
        onDialog("DataTest_Form", [](QDialog* dialog) {
            auto* memo = child<QPlainTextEdit>(dialog, "NoteTest_Edit");
            memo->clear();
            typeText(memo, "усталость");
            // The Return key must insert a line break in the memo and not accept the dialog;
            // otherwise the second word would never reach the stored note.
            QTest::keyClick(memo, Qt::Key_Return);
            typeText(memo, "повтор");
            click(dialog, "Ok_But");
        });
        TTestData test = sampleTest();
        QVERIFY(ShowDataTestForm(test));
        QCOMPARE(test.Comments, QString("усталость\nповтор"));

        onDialog("DataTest_Form", [](QDialog* dialog) {
            child<QPlainTextEdit>(dialog, "NoteTest_Edit")->clear();
            click(dialog, "Ok_But");
        });
        test = sampleTest();
        QVERIFY(ShowDataTestForm(test));
        // isEmpty holds for both a null and an empty QString, so either form of an empty note
        // passes.
        QVERIFY(test.Comments.isEmpty());
    }

    void cancelAndCloseLeaveTheRecordExactlyAsItWas()
    {
        // Covers both ways out: the Cancel button and closing the window must each return false
        // and discard the edits.
        for (const bool byClose : {false, true}) {
            onDialog("DataTest_Form", [byClose](QDialog* dialog) {
                child<QTimeEdit>(dialog, "TimeTest_Edit")->setTime(QTime(1, 2, 3));
                // Both fields are edited before leaving, so a value written back on the way out
                // would show up in the comparison below.
                child<QPlainTextEdit>(dialog, "NoteTest_Edit")->setPlainText("другое");
                if (byClose)
                    dialog->close();
                else
                    click(dialog, "Cancel_But");
            });
            TTestData test = sampleTest();
            QVERIFY(!ShowDataTestForm(test));
            QCOMPARE(test, sampleTest());
        }
    }

    void noteTheDatabaseCannotHoldIsRefusedInTheDialog()
    {
        // Collects the messages the dialog reports, so they can be counted and read after it
        // closes.
        ScopedRecordingReporter reporter;
        bool stayedOpen = false;
        onDialog("DataTest_Form", [&](QDialog* dialog) {
            auto* memo = child<QPlainTextEdit>(dialog, "NoteTest_Edit");
            memo->setPlainText(QString::fromUtf8("итог \u2705"));
            click(dialog, "Ok_But");
            // Read right after the refused OK: a refused OK leaves the dialog visible, so the same
            // showing can correct the note and press OK again.
            stayedOpen = dialog->isVisible();
            memo->setPlainText("итог");
            click(dialog, "Ok_But");
        });
        TTestData test = sampleTest();
        QVERIFY(ShowDataTestForm(test));
        QVERIFY(stayedOpen);
        QCOMPARE(test.Comments, QString("итог"));
        // Only the refused attempt reports a message, and the accepted second OK adds none. The
        // text names the refused character.
        QCOMPARE(reporter->messages.size(), 1);
        QCOMPARE(reporter->messages[0].caption, QString("Ошибка ввода данных"));
        QVERIFY(reporter->messages[0].text.contains(QString::fromUtf8("\u2705")));
    }

    // A note is at most 10,000 characters: the dialog counts down, refuses a longer typed note,
    // takes from a paste only what fits, and keeps a longer note stored before unless it is edited.
    void noteIsLimitedAndCountedDown_data()
    {
        // The stored note's length when the dialog opens; 0 gives an empty note.
        QTest::addColumn<int>("storedLength");
        // The length of the clipboard text pasted at the end of the note; 0 pastes nothing.
        QTest::addColumn<int>("pastedLength");
        // Text typed after any paste.
        QTest::addColumn<QString>("typed");
        // Text that the count label must contain just before OK.
        QTest::addColumn<QString>("countText");
        // Whether OK is refused.
        QTest::addColumn<bool>("refused");
        // The stored note's length after an accepted OK; refused rows ignore it.
        QTest::addColumn<int>("storedAfter");
        // clang-format off
        QTest::newRow("at the limit")              << 0     << 10000   << ""   << "Осталось знаков: 0" << false << 10000;
        // Pasting 10,000 characters and typing one more gives 10,001. OK is refused, and the label
        // names an excess of 1.
        QTest::newRow("one typed above it")        << 0     << 10000   << "ж"  << "на 1 знаков"        << true  << 0;
        // A paste of 1,000,000 characters is cut to the 10,000 that fit. The label tells how much
        // of the paste went in, and OK stores 10,000.
        QTest::newRow("far above it, pasted")      << 0     << 1000000 << ""   << "Вставлено 10 000 из 1 000 000" << false << 10000;
        // A stored 50,000-character note opened without edits is shown with its length in
        // parentheses, and OK keeps all 50,000.
        QTest::newRow("a longer stored note kept") << 50000 << 0       << ""   << "(50 000)"      << false << 50000;
        // Typing one character after the same stored note counts as an edit, so 50,001 is refused
        // and the record stays as stored.
        QTest::newRow("a longer stored note edited") << 50000 << 0     << "!"  << "на 1 знаков"        << true  << 50000;
        // clang-format on
    }

    void noteIsLimitedAndCountedDown()
    {
        QFETCH(int, storedLength);
        QFETCH(int, pastedLength);
        QFETCH(QString, typed);
        QFETCH(QString, countText);
        QFETCH(bool, refused);
        QFETCH(int, storedAfter);
        ScopedRecordingReporter reporter;
        TTestData stored = sampleTest();
        // A note of one repeated letter, storedLength long.
        stored.Comments = QString(storedLength, QChar(u'н'));
        QString shownCount;
        bool stayedOpen = false;
        qsizetype memoLength = -1;
        onDialog("DataTest_Form", [&](QDialog* dialog) {
            auto* memo = child<QPlainTextEdit>(dialog, "NoteTest_Edit");
            memo->setFocus();
            // Focus and an end cursor make the paste and the typing append after the stored text
            // rather than replace it.
            memo->moveCursor(QTextCursor::End);
            if (pastedLength > 0) {
                QGuiApplication::clipboard()->setText(QString(pastedLength, QChar(u'а')));
                // Pasting through Ctrl+V goes through the memo's own key handling, so the dialog's
                // limit on pastes applies as it would for a user.
                QTest::keyClick(memo, Qt::Key_V, Qt::ControlModifier);
            }
            typeText(memo, typed);
            memoLength = memo->toPlainText().size();
            shownCount = child<QLabel>(dialog, "NoteCount_Label")->text();
            click(dialog, "Ok_But");
            stayedOpen = dialog->isVisible();
            // A refused OK leaves the dialog open. Cancel closes it, so ShowDataTestForm returns
            // false and the test can go on.
            if (stayedOpen)
                click(dialog, "Cancel_But");
        });
        TTestData test = stored;
        QCOMPARE(ShowDataTestForm(test), !refused);
        QVERIFY2(shownCount.contains(countText), qPrintable(shownCount));
        QVERIFY(memoLength <= 10001);
        QCOMPARE(stayedOpen, refused);
        if (refused) {
            QCOMPARE(reporter->messages.size(), 1);
            // The message gives the limit written with a space between the thousands.
            QVERIFY(reporter->messages[0].text.contains("10 000"));
            QCOMPARE(test, stored);
        } else {
            // For the paste row this is 10,000, and for the kept stored note it is 50,000.
            QCOMPARE(test.Comments.size(), storedAfter);
        }
    }

    // A date after today is refused with a message and the dialog stays open; today and earlier
    // days are taken.
    void dateAfterTodayIsRefused_data()
    {
        QTest::addColumn<int>("daysFromToday");
        QTest::addColumn<bool>("refused");
        // clang-format off
        QTest::newRow("tomorrow") << 1 << true;
        QTest::newRow("next year") << 365 << true;
        // Today is accepted, so only days strictly after today are refused.
        QTest::newRow("today") << 0 << false;
        QTest::newRow("yesterday") << -1 << false;
        // clang-format on
    }

    void dateAfterTodayIsRefused()
    {
        QFETCH(int, daysFromToday);
        QFETCH(bool, refused);
        ScopedRecordingReporter reporter;
        // Taken from the current date when the test runs, so every row stays valid whatever the
        // day.
        const QDate chosen = QDate::currentDate().addDays(daysFromToday);
        bool stayedOpen = false;
        onDialog("DataTest_Form", [&](QDialog* dialog) {
            child<QDateEdit>(dialog, "DateTest_Edit")->setDate(chosen);
            click(dialog, "Ok_But");
            stayedOpen = dialog->isVisible();
            if (stayedOpen)
                click(dialog, "Cancel_But");
        });
        TTestData test = sampleTest();
        QCOMPARE(ShowDataTestForm(test), !refused);
        QCOMPARE(stayedOpen, refused);
        // A refusal reports exactly one message, and an accepted date reports none.
        QCOMPARE(reporter->messages.size(), refused ? 1 : 0);
        if (refused) {
            QCOMPARE(test, sampleTest());
            QCOMPARE(reporter->messages[0].caption, QString("Ошибка ввода данных"));
            // The message names the refused date as day, month and year with dots.
            QVERIFY(reporter->messages[0].text.contains(chosen.toString("dd.MM.yyyy")));
        } else {
            QCOMPARE(test.DateTest.date(), chosen);
        }
    }
};

// Creates the application object that widget tests need and runs each private slot as a test, with
// each _data slot feeding rows to the test of the same name.
QTEST_MAIN(DataTestFormTest)
#include "test_data_test_form.moc"
