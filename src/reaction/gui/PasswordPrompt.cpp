#include "reaction/gui/PasswordPrompt.h"

#include "platform/gui/DialogFront.h"

#include <QInputDialog>
#include <QLineEdit>

const QString PsychologistAbortPromptText = QStringLiteral("Введите пароль психолога, чтобы прервать тестирование");

std::optional<QString> PromptPsychologistPassword(QWidget* parent)
{
    QInputDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("PsychologistPassword_Dialog"));
    dialog.setWindowTitle(QStringLiteral("Ввод пароля"));
    dialog.setLabelText(PsychologistAbortPromptText);
    dialog.setTextEchoMode(QLineEdit::Password);
    dialog.setOkButtonText(QStringLiteral("OK"));
    dialog.setCancelButtonText(QStringLiteral("Отмена"));
    // Above the full-screen stimulus window, with the keyboard, under a window manager too.
    dialog.setWindowFlag(Qt::WindowStaysOnTopHint);
    comeToFront(&dialog);
    if (auto* edit = dialog.findChild<QLineEdit*>())
        edit->setMaxLength(30); // as long as the change-password dialog lets the password be
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.textValue();
}
