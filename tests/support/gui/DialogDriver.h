#pragma once

#include <QAbstractButton>
#include <QDialog>
#include <QString>
#include <QWidget>
#include <functional>

// Drives modal dialogs that the code under test opens: wait for the dialog with a given object
// name, then act on it. A dialog that never shows (or one left open by a failed check) is
// reported and closed, so a failing test never hangs.
namespace DialogDriver {

// Runs action on the modal dialog named objectName as soon as it is the active modal widget.
void onDialog(const QString& objectName, std::function<void(QDialog*)> action, int timeoutMs = 5000);

// Names of the dialogs that were expected but never shown, including handlers still waiting,
// which are cancelled. Call it at the end of every test.
QStringList takeMissed();

// The named child of a dialog; aborts the test program when there is none.
QWidget* child(QWidget* parent, const QString& objectName);
template <typename T>
T* child(QWidget* parent, const QString& objectName)
{
    auto* widget = qobject_cast<T*>(child(parent, objectName));
    if (!widget)
        qFatal("child %s has another type", qPrintable(objectName));
    return widget;
}

// Clicks the named button (it must be enabled).
void click(QWidget* parent, const QString& buttonName);

// A double click as the user makes it: press and release, then the second press.
void doubleClick(QWidget* widget, const QPoint& pos);

// Types text into the focused-to widget key by key, Cyrillic included.
void typeText(QWidget* widget, const QString& text);

// Replaces a line edit's text the way a user does: select everything and type over it.
void retype(QWidget* lineEdit, const QString& text);

} // namespace DialogDriver
