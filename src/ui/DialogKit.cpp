/*
 * Shared helpers for the tool dialogs: a right-aligned button row, a fixed-size dialog frame,
 * buttons that never become default on focus, a Win1251 check for text bound for the database, and
 * a length limit whose warning note appears when typing hits it.
 */
#include "ui/DialogKit.h"

#include <QHBoxLayout>

#include "data/Win1251.h"
#include "platform/MessageReporter.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace DialogKit {

QHBoxLayout* buttonRow(std::initializer_list<QPushButton*> buttons)
{
    // The leading stretch pushes every button to the right edge.
    auto* row = new QHBoxLayout;
    row->addStretch();
    for (QPushButton* button : buttons)
        row->addWidget(button);
    return row;
}

void setupToolDialog(QDialog* dialog, const QString& caption)
{
    dialog->setWindowTitle(caption);
    // CustomizeWindowHint with only title and close hints leaves out the minimise and maximise
    // buttons.
    dialog->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                           | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    dialog->setSizeGripEnabled(false);
}

QPushButton* makeButton(QWidget* parent, const QString& objectName, const QString& text)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(objectName);
    // Not auto-default, so Enter does not press whichever button has focus.
    button->setAutoDefault(false);
    return button;
}

QString charactersOutsideWin1251(const QString& text)
{
    return win1251::unencodable(text);
}

bool checkStorableText(const QString& text, const QString& fieldName)
{
    // Each character Win1251 cannot encode is listed in the message; an empty list means the text
    // can be stored.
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

QLabel* limitLength(QLineEdit* edit, int maxLength, const QString& limitMessage)
{
    edit->setMaxLength(maxLength);
    auto* note = new QLabel(limitMessage, edit->parentWidget());
    note->setObjectName(edit->objectName() + QStringLiteral("Limit_Label"));
    note->setStyleSheet(QStringLiteral("color: #a00000;"));
    note->setWordWrap(true);
    note->hide();
    // Typing can be refused for reasons other than length; the note shows only when the text has
    // reached the limit.
    QObject::connect(edit, &QLineEdit::inputRejected, note, [edit, note] {
        if (edit->text().size() >= edit->maxLength())
            note->show();
    });
    // Hides the note as soon as the text drops below the limit. For example, a backspace from 100
    // to 99 characters hides it.
    QObject::connect(edit, &QLineEdit::textChanged, note, [edit, note](const QString& text) {
        if (text.size() < edit->maxLength())
            note->hide();
    });
    return note;
}

} // namespace DialogKit
