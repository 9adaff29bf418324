#pragma once

#include "platform/MessageReporter.h"

#include <QString>

#include <initializer_list>

class QDialog;
class QHBoxLayout;
class QLabel;
class QLineEdit;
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

// A length limit on a line edit, with a note (to be placed under the field) that appears when
// typed or pasted text was cut off at the limit and goes when the text is shorter again.
// The note's object name is the edit's followed by "Limit_Label".
QLabel* limitLength(QLineEdit* edit, int maxLength, const QString& limitMessage);

using ::InputErrorCaption;

} // namespace DialogKit
