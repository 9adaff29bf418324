/*
 * Builds the small pieces the dialogs share: a right-aligned button row, a fixed-size dialog
 * frame, named buttons that are not auto-default, an OK/Cancel pair, and a hidden dark-red note
 * tied to a line edit's length limit. Buttons and notes get the parent passed in, so Qt deletes
 * them with it. The layouts returned have no parent until a caller adds them to one.
 */
#include "platform/gui/DialogKit.h"

#include <QAction>
#include <QHBoxLayout>

#include "platform/MessageReporter.h"
#include "platform/SlotGuard.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace DialogKit {

QHBoxLayout* buttonRow(std::initializer_list<QPushButton*> buttons)
{
    auto* row = new QHBoxLayout;
    // The stretch comes first, so it takes the free width and pushes the buttons to the right end;
    // an empty list gives a row with only the stretch.
    row->addStretch();
    for (QPushButton* button : buttons)
        row->addWidget(button);
    return row;
}

void setupToolDialog(QDialog* dialog, const QString& caption)
{
    dialog->setWindowTitle(caption);
    dialog->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                           | Qt::MSWindowsFixedSizeDialogHint);
    dialog->setSizeGripEnabled(false);
}

QPushButton* makeButton(QWidget* parent, const QString& objectName, const QString& text)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(objectName);
    // With auto-default off, Enter in a field does not press whichever button last had the focus;
    // only a button made default answers Enter, as OK is in okCancelButtons.
    button->setAutoDefault(false);
    return button;
}

namespace {

// A button text without an underlined letter gets its first one (Alt+letter presses the button).
QString withMnemonic(const QString& text)
{
    // For example "Отмена" becomes "&Отмена" while "&Да" stays as it is; a text holding any "&",
    // even a literal "&&", is left unchanged.
    return text.contains(u'&') ? text : u'&' + text;
}

} // namespace

OkCancelRow okCancelButtons(QDialog* dialog, const QString& okName, const std::function<void()>& onOk,
                            const QString& okText, const QString& cancelText)
{
    QPushButton* ok = makeButton(dialog, okName, withMnemonic(okText));
    ok->setDefault(true);
    QPushButton* cancel = makeButton(dialog, QStringLiteral("Cancel_But"), withMnemonic(cancelText));
    // onOk is copied into the slot, so the caller's function object need not outlive this call. OK
    // never accepts the dialog by itself: onOk must close it when it succeeds.
    QObject::connect(ok, &QPushButton::clicked, dialog, guardedSlot([onOk] { onOk(); }));
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    return {ok, cancel, buttonRow({ok, cancel})};
}

QLabel* makeFieldNote(QWidget* parent, const QString& objectName)
{
    auto* note = new QLabel(parent);
    note->setObjectName(objectName);
    note->setStyleSheet(QStringLiteral("color: #a00000;"));
    note->setWordWrap(true);
    note->hide();
    return note;
}

QLabel* limitLength(QLineEdit* edit, int maxLength, const QString& limitMessage)
{
    edit->setMaxLength(maxLength);
    // The note's parent is the edit's parent, so it can sit under the edit in the same layout.
    QLabel* note = makeFieldNote(edit->parentWidget(), edit->objectName() + QStringLiteral("Limit_Label"));
    note->setText(limitMessage);
    QObject::connect(edit, &QLineEdit::inputRejected, note, [edit, note] {
        // inputRejected can also come from other refusals; the note shows only when the text is at
        // the limit, e.g. with maxLength 20, a 21st character refused.
        if (edit->text().size() >= edit->maxLength())
            note->show();
    });
    QObject::connect(edit, &QLineEdit::textChanged, note, [edit, note](const QString& text) {
        // Deleting one of 20 characters leaves 19, below the limit, and the note goes.
        if (text.size() < edit->maxLength())
            note->hide();
    });
    return note;
}

QPushButton* actionButton(QAction* action, QWidget* parent, const QString& name)
{
    auto* button = new QPushButton(action->text(), parent);
    button->setObjectName(name);
    button->setToolTip(action->toolTip());
    button->setAutoDefault(false);
    QObject::connect(button, &QPushButton::clicked, action, &QAction::trigger);
    // Only the enabled state follows the action's changes; text and tool tip are taken once above.
    QObject::connect(action, &QAction::changed, button, [button, action] { button->setEnabled(action->isEnabled()); });
    return button;
}

} // namespace DialogKit
