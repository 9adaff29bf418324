#include "ui/DialogKit.h"

#include "data/Win1251.h"
#include "platform/MessageReporter.h"

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QToolTip>

namespace DialogKit {

void setupToolDialog(QDialog* dialog, const QString& caption)
{
    dialog->setWindowTitle(caption);
    dialog->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                           | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    dialog->setSizeGripEnabled(false);
}

QPushButton* makeButton(QWidget* parent, const QString& objectName, const QString& text)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(objectName);
    button->setAutoDefault(false);
    return button;
}

QString charactersOutsideWin1251(const QString& text)
{
    return win1251::unencodable(text);
}

bool checkStorableText(const QString& text, const QString& fieldName)
{
    const QString bad = charactersOutsideWin1251(text);
    if (bad.isEmpty())
        return true;
    messageReporter().showMessage(
        QStringLiteral("Поле \"%1\" содержит символы, которые нельзя сохранить в базе данных: %2. "
                       "Повторите ввод.")
            .arg(fieldName, bad),
        InputErrorCaption, MessageIcon::Information);
    return false;
}

void limitLength(QLineEdit* edit, int maxLength, const QString& limitMessage)
{
    edit->setMaxLength(maxLength);
    QObject::connect(edit, &QLineEdit::inputRejected, edit, [edit, limitMessage] {
        if (edit->text().size() >= edit->maxLength())
            QToolTip::showText(edit->mapToGlobal(QPoint(0, edit->height())), limitMessage, edit);
    });
}

} // namespace DialogKit
