/*
 * Shows a modal dialog in which a new password is typed twice into masked fields, and returns the
 * first entry once OK accepts it. ChangePassword decides whether an empty password is allowed
 * before calling exec. OK_ButClick refuses a mismatch, or an empty entry that is not allowed, with
 * an error box and puts focus back on the first field.
 */
#include "ui/ChangePasswordForm.h"

#include "platform/MessageReporter.h"
#include "platform/gui/DialogKit.h"

#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Set as the maximum length of both fields, so neither entry can exceed 30 characters; typing past
// that is ignored.
constexpr int PasswordLength = 30;

class TChangePassword_Form final : public QDialog {
public:
    TChangePassword_Form()
    {
        setObjectName(QStringLiteral("ChangePassword_Form"));
        DialogKit::setupToolDialog(this, QStringLiteral("Смена пароля"));

        NewPassword_Edit = passwordEdit(QStringLiteral("NewPassword_Edit"));
        ConfirmPassword_Edit = passwordEdit(QStringLiteral("ConfirmPassword_Edit"));
        auto* newLabel = new QLabel(QStringLiteral("Новый пароль:"), this);
        newLabel->setBuddy(NewPassword_Edit);
        auto* confirmLabel = new QLabel(QStringLiteral("Подтверждение:"), this);
        confirmLabel->setBuddy(ConfirmPassword_Edit);
        auto* fields = new QGridLayout;
        fields->addWidget(newLabel, 0, 0);
        fields->addWidget(NewPassword_Edit, 0, 1);
        fields->addWidget(confirmLabel, 1, 0);
        fields->addWidget(ConfirmPassword_Edit, 1, 1);

        auto* buttons = DialogKit::okCancelButtons(
                            this, QStringLiteral("OK_But"), [this] { OK_ButClick(); }, QStringLiteral("&OK"),
                            QStringLiteral("&Отмена"))
                            .row;
        auto* layout = new QVBoxLayout(this);
        layout->addLayout(fields);
        layout->addLayout(buttons);
        layout->setSizeConstraint(QLayout::SetFixedSize);
    }

    bool IsEnabledEmptyPassword = false;
    QLineEdit* NewPassword_Edit;
    QLineEdit* ConfirmPassword_Edit;

private:
    QLineEdit* passwordEdit(const QString& name)
    {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(name);
        edit->setEchoMode(QLineEdit::Password);
        edit->setMaxLength(PasswordLength);
        edit->setMinimumWidth(200);
        return edit;
    }

    void refuse(const QString& text)
    {
        messageReporter().showMessage(text, QStringLiteral("Ошибка"), MessageIcon::Error);
        NewPassword_Edit->setFocus();
    }

    void OK_ButClick()
    {
        // The match is checked first. When one field is empty and the other is not, the user sees
        // the mismatch message, not the empty one.
        if (NewPassword_Edit->text() != ConfirmPassword_Edit->text()) {
            refuse(QStringLiteral("Пароли не совпадают! Повторите ввод пароля!"));
            return;
        }
        // Reached only when both entries agree, so an empty first field here means both fields are
        // empty.
        if (!IsEnabledEmptyPassword && NewPassword_Edit->text().isEmpty()) {
            refuse(QStringLiteral("Пароль не может быть пустым! Повторите ввод пароля!"));
            return;
        }
        accept();
    }
};

} // namespace

bool ChangePassword(QString& APassword, bool AEmptyAllowed)
{
    TChangePassword_Form form;
    form.IsEnabledEmptyPassword = AEmptyAllowed;
    if (form.exec() != QDialog::Accepted)
        return false;
    // The text is read after exec while the stack form still exists. On cancel the function has
    // already returned, leaving APassword untouched.
    APassword = form.NewPassword_Edit->text();
    return true;
}
