#pragma once

#include "platform/MessageReporter.h"

#include <QString>

#include <functional>
#include <initializer_list>

class QDialog;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QAction;
class QPushButton;
class QWidget;

// Small pieces shared by the dialogs.
namespace DialogKit {

// Fixed-size dialog frame with only a close box; with no owner Qt centres it on the screen.
void setupToolDialog(QDialog* dialog, const QString& caption);

// A push button with its object name and text.
QPushButton* makeButton(QWidget* parent, const QString& objectName, const QString& text);

// The row of a dialog's buttons, at its right end.
QHBoxLayout* buttonRow(std::initializer_list<QPushButton*> buttons);

// A dialog's OK and Cancel buttons in a row at its right end. OK is the default button and runs
// onOk guarded (an error is reported and the dialog stays open); Cancel rejects the dialog.
struct OkCancelRow {
    QPushButton* ok;
    QPushButton* cancel;
    QHBoxLayout* row;
};
OkCancelRow okCancelButtons(QDialog* dialog, const QString& okName, const std::function<void()>& onOk,
                            const QString& okText = QStringLiteral("OK"),
                            const QString& cancelText = QStringLiteral("Отмена"));

// A hidden note for a dialog's field (dark red, wrapped), shown when the field refuses input.
QLabel* makeFieldNote(QWidget* parent, const QString& objectName);

// A length limit on a line edit, with a note (to be placed under the field) that appears when
// typed or pasted text was cut off at the limit and goes when the text is shorter again.
// The note's object name is the edit's followed by "Limit_Label".
QLabel* limitLength(QLineEdit* edit, int maxLength, const QString& limitMessage);

using ::InputErrorCaption;

// A push button that stands for an action: its click triggers the action and it is enabled
// exactly when the action is.
QPushButton* actionButton(QAction* action, QWidget* parent, const QString& name);

} // namespace DialogKit
