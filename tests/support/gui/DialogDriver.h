#pragma once

#include <QAbstractButton>
#include <QDialog>
#include <QString>
#include <QWidget>
#include <functional>

// Drives modal dialogs that the code under test opens: wait for the dialog with a given object
// name (or of a given class), then act on it. A dialog that never shows is reported, and one left
// open by a failed check is closed, so a failing test never hangs and never passes by silence.
namespace DialogDriver {

// Runs action on the modal dialog named objectName as soon as it is the active modal widget.
void onDialog(const QString& objectName, std::function<void(QDialog*)> action, int timeoutMs = 5000);

// The same for the next modal dialog of class T, whatever its name (Qt's own dialogs have none).
void onDialogWhere(const QString& what, std::function<bool(QDialog*)> matches, std::function<void(QDialog*)> action,
                   int timeoutMs);
template <typename T>
void onModal(std::function<void(T*)> action, int timeoutMs = 5000)
{
    onDialogWhere(
        QString::fromLatin1(T::staticMetaObject.className()),
        [](QDialog* dialog) { return qobject_cast<T*>(dialog) != nullptr; },
        [action](QDialog* dialog) { action(static_cast<T*>(dialog)); }, timeoutMs);
}

// Names of the dialogs that were expected but never shown, including handlers still waiting,
// which are cancelled. Call it at the end of every test (a cleanup() that fails on any name);
// names nobody took end the test program with a failure.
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
