#include "reaction/gui/PasswordPrompt.h"

#include <QInputDialog>
#include <QLineEdit>

std::optional<QString> PromptPsychologistPassword(QWidget* parent)
{
    QInputDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("PsychologistPassword_Dialog"));
    dialog.setWindowTitle(QStringLiteral("Ввод пароля"));
    dialog.setLabelText(QStringLiteral("Пароль:"));
    dialog.setTextEchoMode(QLineEdit::Password);
    dialog.setOkButtonText(QStringLiteral("OK"));
    dialog.setCancelButtonText(QStringLiteral("Отмена"));
    dialog.setWindowFlag(Qt::WindowStaysOnTopHint);
    if (auto* edit = dialog.findChild<QLineEdit*>())
        edit->setMaxLength(20);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.textValue();
}
