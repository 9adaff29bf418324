// The password prompt and the change-password dialog, driven as the user meets them.
#include "support/RecordingReporter.h"
#include "support/gui/DialogDriver.h"
#include "reaction/gui/PasswordPrompt.h"
#include "ui/ChangePasswordForm.h"
#include "ui/InputPasswordForm.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace DialogDriver;

// Drives the password prompts and the change-password dialog through DialogDriver handlers
// registered before each call. A recording reporter captures the error messages they raise instead
// of showing them.
class PasswordDialogsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Fails the test if any handler it registered was never used by a dialog.
    void cleanup()
    {
        const QStringList missed = takeMissed();
        QVERIFY2(missed.isEmpty(), qPrintable("never shown: " + missed.join(", ")));
    }

    // The expected password is passed in. Typing "secret" differs only in letter case and is
    // refused: the dialog stays open with the text selected and focused. "Secret" is then accepted
    // and the password variable is left unchanged.
    void confirmationRefusesOtherLetterCaseThenAcceptsExactText()
    {
        ScopedRecordingReporter reporter;
        QString selectedAfterMismatch;
        bool focusedAfterMismatch = false;
        onDialog("InputPassword_Form", [&](QDialog* dialog) {
            QCOMPARE(dialog->windowTitle(), QString("Подтверждение пароля"));
            QCOMPARE(child<QGroupBox>(dialog, "Prompt_Box")->title(), QString("Повторите пароль"));
            auto* edit = child<QLineEdit>(dialog, "Password_Edit");
            QVERIFY(edit->text().isEmpty());
            QCOMPARE(edit->echoMode(), QLineEdit::Password);
            // The confirmation field takes at most 20 characters.
            QCOMPARE(edit->maxLength(), 20);
            typeText(edit, "secret");
            click(dialog, "Ok_But");
            QVERIFY(dialog->isVisible());
            selectedAfterMismatch = edit->selectedText();
            focusedAfterMismatch = dialog->focusWidget() == edit;
            // retype replaces the selected mismatched text with the exact text.
            retype(edit, "Secret");
            click(dialog, "Ok_But");
        });
        QString password = "Secret";
        // Returns true once the typed text matches the given password exactly.
        QVERIFY(InputPassword("Подтверждение пароля", password, true, false));
        QCOMPARE(password, QString("Secret"));
        QCOMPARE(reporter->messages.size(), 1);
        QCOMPARE(reporter->messages[0].text, QString("Пароли не совпадают! Повторите ввод."));
        QCOMPARE(reporter->messages[0].caption, QString("Ошибка ввода пароля"));
        QCOMPARE(reporter->messages[0].icon, MessageIcon::Information);
        QCOMPARE(selectedAfterMismatch, QString("secret"));
        QVERIFY(focusedAfterMismatch);
    }

    // The prompt that stops a running test says whose password it wants and why, and takes a
    // psychologist password as long as the change-password dialog allows.
    void abortPromptNamesThePsychologistPassword()
    {
        onDialog("PsychologistPassword_Dialog", [](QDialog* dialog) {
            QCOMPARE(dialog->findChild<QLabel*>()->text(),
                     QString("Введите пароль психолога, чтобы прервать тестирование"));
            auto* edit = dialog->findChild<QLineEdit*>();
            QCOMPARE(edit->echoMode(), QLineEdit::Password);
            // The 30-character limit matches the change dialog's fields checked below.
            QCOMPARE(edit->maxLength(), 30);
            typeText(edit, "психолог");
            QTest::keyClick(edit, Qt::Key_Return);
        });
        // Return accepts the prompt, and the typed text comes back as the optional's value.
        QCOMPARE(PromptPsychologistPassword(nullptr), std::optional<QString>("психолог"));
    }

    // A wrong guess raises one error message and leaves the prompt open; the Cancel that follows
    // makes the call return false.
    void checkModeSaysWrongPasswordAndCancelGivesFalse()
    {
        ScopedRecordingReporter reporter;
        onDialog("InputPassword_Form", [&](QDialog* dialog) {
            auto* edit = child<QLineEdit>(dialog, "Password_Edit");
            typeText(edit, "guess");
            click(dialog, "Ok_But");
            click(dialog, "Cancel_But");
        });
        // The predicate decides which text counts as right; here only "right" does.
        QVERIFY(!InputPasswordChecked("Ввод пароля", [](const QString& typed) { return typed == "right"; }));
        QCOMPARE(reporter->messages.size(), 1);
        QCOMPARE(reporter->messages[0].text, QString("Неверный пароль! Повторите ввод."));
        QCOMPARE(reporter->messages[0].caption, QString("Ошибка ввода пароля"));
    }

    // When the third argument is true, Cancel is disabled, and neither Escape nor close() shuts
    // the prompt. Only a password the predicate accepts closes it.
    void noCancelRefusesEscapeAndCloseUntilTheRightPassword()
    {
        ScopedRecordingReporter reporter;
        bool stillOpenAfterEscape = false;
        bool stillOpenAfterClose = false;
        bool cancelEnabled = true;
        onDialog("InputPassword_Form", [&](QDialog* dialog) {
            cancelEnabled = child<QPushButton>(dialog, "Cancel_But")->isEnabled();
            QTest::keyClick(dialog, Qt::Key_Escape);
            stillOpenAfterEscape = dialog->isVisible();
            dialog->close();
            stillOpenAfterClose = dialog->isVisible();
            typeText(child(dialog, "Password_Edit"), "right");
            click(dialog, "Ok_But");
        });
        QVERIFY(InputPasswordChecked(
            "Ввод пароля", [](const QString& typed) { return typed == "right"; }, true));
        QVERIFY(!cancelEnabled);
        QVERIFY(stillOpenAfterEscape);
        QVERIFY(stillOpenAfterClose);
    }

    // Escape closes an ordinary prompt with false and leaves the password variable untouched.
    void escapeCancelsAnOrdinaryPrompt()
    {
        onDialog("InputPassword_Form", [](QDialog* dialog) { QTest::keyClick(dialog, Qt::Key_Escape); });
        QString password = "x";
        QVERIFY(!InputPassword("Подтверждение пароля", password, true, false));
        QCOMPARE(password, QString("x"));
    }

    // First both fields are empty, which is refused because empty is not allowed. Then the two
    // entries differ only in the case of one letter, which is refused and puts focus back on the
    // first field. Finally equal text is accepted. Both errors use the "Ошибка" caption and the
    // Error icon.
    void changePasswordRefusesMismatchAndEmptyWhenNotAllowed()
    {
        ScopedRecordingReporter reporter;
        bool focusOnNew = false;
        onDialog("ChangePassword_Form", [&](QDialog* dialog) {
            QCOMPARE(dialog->windowTitle(), QString("Смена пароля"));
            auto* first = child<QLineEdit>(dialog, "NewPassword_Edit");
            auto* second = child<QLineEdit>(dialog, "ConfirmPassword_Edit");
            QCOMPARE(first->maxLength(), 30);
            QCOMPARE(second->maxLength(), 30);
            click(dialog, "OK_But"); // both empty, empty not allowed
            typeText(first, "новый");
            typeText(second, "новыЙ");
            click(dialog, "OK_But");
            focusOnNew = dialog->focusWidget() == first;
            retype(second, "новый");
            click(dialog, "OK_But");
        });
        QString password = "old";
        QVERIFY(ChangePassword(password, false));
        QCOMPARE(password, QString("новый"));
        QCOMPARE(reporter->messages.size(), 2);
        QCOMPARE(reporter->messages[0].text, QString("Пароль не может быть пустым! Повторите ввод пароля!"));
        QCOMPARE(reporter->messages[1].text, QString("Пароли не совпадают! Повторите ввод пароля!"));
        for (const auto& message : reporter->messages) {
            QCOMPARE(message.caption, QString("Ошибка"));
            QCOMPARE(message.icon, MessageIcon::Error);
        }
        QVERIFY(focusOnNew);
    }

    // When empty is allowed, OK with both fields empty returns true and an empty password. Cancel
    // returns false and keeps "old" even though text had been typed.
    void changePasswordAcceptsTwoEmptyEntriesWhenAllowedAndCancelKeepsTheOld()
    {
        onDialog("ChangePassword_Form", [](QDialog* dialog) { click(dialog, "OK_But"); });
        QString password = "old";
        QVERIFY(ChangePassword(password, true));
        QVERIFY(password.isEmpty());

        onDialog("ChangePassword_Form", [](QDialog* dialog) {
            typeText(child(dialog, "NewPassword_Edit"), "abc");
            click(dialog, "Cancel_But");
        });
        password = "old";
        QVERIFY(!ChangePassword(password, true));
        QCOMPARE(password, QString("old"));
    }
};

QTEST_MAIN(PasswordDialogsTest)
#include "test_password_dialogs.moc"
