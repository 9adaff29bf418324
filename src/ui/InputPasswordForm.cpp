/*
 * Password prompts built on one dialog that works in two modes. In confirmation mode the typed
 * text must equal Password exactly. In check mode it must satisfy Verify. runPrompt applies the
 * no-cancel rule and runs the dialog modally; checkedPrompt sets up check mode for
 * InputPasswordChecked and AskPsychologistPassword. IsCanClose gates reject and closeEvent, so a
 * no-cancel prompt ends only through an OK whose text matches.
 */
#include "ui/InputPasswordForm.h"

#include "program/SevrinApplication.h"
#include "data/ListDatabases.h"
#include "platform/MessageReporter.h"
#include "platform/gui/DialogKit.h"

#include <QCloseEvent>
#include <QDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Longest password a logical database takes; the psychologist password may be longer.
constexpr int DatabasePasswordLength = 20;
// This longer limit is used only by AskPsychologistPassword.
constexpr int PsychologistPasswordLength = 30;

class TInputPassword_Form final : public QDialog {
public:
    // prompt: the line above the field that says which password is asked for and why.
    TInputPassword_Form(const QString& caption, int maxLength, const QString& prompt = QStringLiteral("Введите пароль"))
    {
        setObjectName(QStringLiteral("InputPassword_Form"));
        DialogKit::setupToolDialog(this, caption);

        auto* box = new QGroupBox(prompt, this);
        box->setObjectName(QStringLiteral("Prompt_Box"));
        auto* label = new QLabel(QStringLiteral("Пароль:"), box);
        Password_Edit = new QLineEdit(box);
        Password_Edit->setObjectName(QStringLiteral("Password_Edit"));
        Password_Edit->setEchoMode(QLineEdit::Password);
        // The field refuses input beyond maxLength, so no text longer than the limit can ever be
        // compared.
        Password_Edit->setMaxLength(maxLength);
        Password_Edit->setMinimumWidth(200);
        label->setBuddy(Password_Edit);
        auto* boxLayout = new QHBoxLayout(box);
        boxLayout->addWidget(label);
        boxLayout->addWidget(Password_Edit);

        auto okCancel = DialogKit::okCancelButtons(this, QStringLiteral("Ok_But"), [this] { Ok_ButClick(); });
        Cancel_But = okCancel.cancel;
        auto* buttons = okCancel.row;
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(box);
        layout->addLayout(buttons);
        layout->setSizeConstraint(QLayout::SetFixedSize);
    }

    // Confirmation mode compares with Password; check mode asks Verify.
    QString Password;
    // This must be set whenever ConfirmPassword is false, because Ok_ButClick then calls it
    // without checking.
    std::function<bool(const QString&)> Verify;
    bool ConfirmPassword = false;
    // While this is false, reject and the window's close are ignored; only Ok_ButClick sets it
    // back before accepting.
    bool IsCanClose = true;

    QLineEdit* Password_Edit;
    QPushButton* Cancel_But;

    void reject() override
    {
        // Escape ends in reject; it is a no-op while closing is refused.
        if (IsCanClose)
            QDialog::reject();
    }

protected:
    void showEvent(QShowEvent* event) override
    {
        QDialog::showEvent(event);
        Password_Edit->setFocus();
    }

    void closeEvent(QCloseEvent* event) override
    {
        // Closing from the title bar is ignored in the same way.
        if (IsCanClose)
            QDialog::closeEvent(event);
        else
            event->ignore();
    }

private:
    void Ok_ButClick()
    {
        const QString typed = Password_Edit->text();
        // The mode picks the test: plain string equality with Password, or the caller's Verify.
        const bool matches = ConfirmPassword ? typed == Password : Verify(typed);
        if (!matches) {
            messageReporter().showMessage(ConfirmPassword ? QStringLiteral("Пароли не совпадают! Повторите ввод.")
                                                          : QStringLiteral("Неверный пароль! Повторите ввод."),
                                          QStringLiteral("Ошибка ввода пароля"), MessageIcon::Information);
            // On a mismatch the dialog stays open with the text selected, so the next typing
            // replaces it.
            Password_Edit->selectAll();
            Password_Edit->setFocus();
            return;
        }
        IsCanClose = true;
        accept();
    }
};

bool runPrompt(TInputPassword_Form& form, bool noCancel)
{
    // Cancel is disabled as well as closing refused. exec then returns Accepted only through
    // Ok_ButClick's accept.
    form.IsCanClose = !noCancel;
    form.Cancel_But->setEnabled(!noCancel);
    return form.exec() == QDialog::Accepted;
}

} // namespace

bool InputPassword(const QString& ACaption, QString& APassword, bool AConfirm, bool ANoCancel)
{
    if (!AConfirm) {
        // The stored hash is wrapped in a TDatabase with no key and no name, so that CheckPassword
        // can compare it with the typed text. APassword is not written in this mode. The lambda
        // refers to stored, which lives until the modal prompt inside InputPasswordChecked has
        // returned.
        const TDatabase stored{NoKey, QString(), APassword};
        return InputPasswordChecked(
            ACaption, [&stored](const QString& typed) { return TListDatabases::CheckPassword(stored, typed); },
            ANoCancel);
    }
    TInputPassword_Form form(ACaption, DatabasePasswordLength, QStringLiteral("Повторите пароль"));
    form.ConfirmPassword = true;
    form.Password = APassword;
    if (!runPrompt(form, ANoCancel))
        return false;
    // After a matching OK the typed text equals APassword, so the value written back is the same
    // password.
    APassword = form.Password_Edit->text();
    return true;
}

namespace {

bool checkedPrompt(const QString& caption, const std::function<bool(const QString&)>& verify, bool noCancel,
                   int maxLength, const QString& prompt = QStringLiteral("Введите пароль"))
{
    TInputPassword_Form form(caption, maxLength, prompt);
    form.Verify = verify;
    return runPrompt(form, noCancel);
}

} // namespace

bool InputPasswordChecked(const QString& ACaption, const std::function<bool(const QString&)>& AVerify, bool ANoCancel)
{
    return checkedPrompt(ACaption, AVerify, ANoCancel, DatabasePasswordLength);
}

bool AskPsychologistPassword(TSevrinApplication* App, const QString& APurpose)
{
    TAdminsSecurity* holder = App->AdminsPassword.get();
    // With no psychologist password set, the call succeeds without showing anything.
    if (!holder->hasPassword())
        return true;
    // Cancelling is allowed here, and a cancel returns false.
    return checkedPrompt(
        QStringLiteral("Ввод пароля"), [holder](const QString& typed) { return holder->verify(typed); }, false,
        PsychologistPasswordLength, QStringLiteral("Введите пароль психолога, чтобы ") + APurpose);
}
