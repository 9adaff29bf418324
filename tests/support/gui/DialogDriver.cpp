/*
 * Answers modal dialogs opened by the code under test. Each handler is a parentless QTimer that
 * polls the active modal widget every 10 ms. It runs the action once a matching visible dialog
 * appears, or gives up after the timeout. Handlers and missed names live in one static
 * Expectations. takeMissed drains it per test, and whatever is left at process exit ends the
 * program with status 1.
 */
#include "support/gui/DialogDriver.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace DialogDriver {

namespace {

struct Pending {
    QPointer<QTimer> poller;
    QString name;
};

// What was expected and never shown. Whatever no test took is a failure of the test program.
struct Expectations {
    QStringList missed;
    QList<Pending> pending;

    // Runs at static destruction, after every test; any handler still active or missed name not
    // taken by takeMissed counts as a failure.
    ~Expectations()
    {
        QStringList untaken = missed;
        for (const Pending& entry : pending) {
            if (entry.poller && entry.poller->isActive())
                untaken.append(entry.name);
        }
        if (untaken.isEmpty())
            return;
        std::fprintf(stderr, "FAIL: dialogs expected but never shown, and checked by no test: %s\n",
                     qPrintable(untaken.join(QStringLiteral(", "))));
        // _Exit ends the process at once with status 1, without running further exit handlers.
        std::_Exit(1);
    }
};

Expectations& expectations()
{
    static Expectations state;
    return state;
}

QStringList& missed()
{
    return expectations().missed;
}

QList<Pending>& pending()
{
    return expectations().pending;
}

} // namespace

void onDialog(const QString& objectName, std::function<void(QDialog*)> action, int timeoutMs)
{
    onDialogWhere(
        objectName, [objectName](QDialog* dialog) { return dialog->objectName() == objectName; }, std::move(action),
        timeoutMs);
}

void onDialogWhere(const QString& what, std::function<bool(QDialog*)> matches, std::function<void(QDialog*)> action,
                   int timeoutMs)
{
    // Parentless; deleteLater frees it, and the QPointer in pending becomes null once it is gone.
    auto* poller = new QTimer;
    auto elapsed = std::make_shared<int>(0);
    QObject::connect(poller, &QTimer::timeout, poller, [=] {
        *elapsed += 10;
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (dialog && matches(dialog) && dialog->isVisible()) {
            poller->stop();
            poller->deleteLater();
            QPointer<QDialog> guard(dialog);
            // Keys reach a dialog only once it is the active window.
            dialog->activateWindow();
            if (!QTest::qWaitForWindowActive(dialog))
                qWarning("dialog %s did not become active", qPrintable(what));
            // Waiting for activation runs the event loop, during which the dialog may have closed
            // and been deleted.
            if (!guard)
                return;
            action(dialog);
            // A failed check inside the action must not leave the test waiting on an open dialog.
            if (QTest::currentTestFailed() && guard && guard->isVisible())
                guard->done(QDialog::Rejected);
        } else if (*elapsed > timeoutMs) {
            poller->stop();
            poller->deleteLater();
            qWarning("dialog %s was expected but never shown", qPrintable(what));
            missed().append(what);
            // Whatever modal dialog is open instead is rejected, so the test is not left blocked
            // in its event loop.
            if (auto* open = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                open->done(QDialog::Rejected);
        }
    });
    pending().append({poller, what});
    poller->start(10);
}

QStringList takeMissed()
{
    // A handler still waiting belongs to a finished test and must never act on a later one.
    for (const Pending& entry : pending()) {
        // Null or inactive pollers have already fired or given up; only live ones are cancelled
        // and counted as missed.
        if (entry.poller && entry.poller->isActive()) {
            entry.poller->stop();
            entry.poller->deleteLater();
            missed().append(entry.name);
        }
    }
    pending().clear();
    QStringList names = missed();
    missed().clear();
    return names;
}

QWidget* child(QWidget* parent, const QString& objectName)
{
    auto* widget = parent->findChild<QWidget*>(objectName);
    if (!widget)
        qFatal("no child %s in %s", qPrintable(objectName), qPrintable(parent->objectName()));
    return widget;
}

void click(QWidget* parent, const QString& buttonName)
{
    auto* button = child<QAbstractButton>(parent, buttonName);
    if (!button->isEnabled())
        qWarning("button %s is disabled", qPrintable(buttonName));
    button->click();
}

void doubleClick(QWidget* widget, const QPoint& pos)
{
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, pos);
    QTest::mouseDClick(widget, Qt::LeftButton, Qt::NoModifier, pos);
}

void typeText(QWidget* widget, const QString& text)
{
    widget->setFocus();
    for (const QChar ch : text) {
        // ASCII maps to Qt's key code of the uppercase letter, so 'a' sends Key_A with text "a".
        // Other characters, such as Cyrillic, send Key_unknown and rely on the text alone.
        const int key = ch.unicode() < 128 ? int(ch.toUpper().unicode()) : int(Qt::Key_unknown);
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key(key), QString(ch), Qt::NoModifier);
    }
}

void retype(QWidget* lineEdit, const QString& text)
{
    lineEdit->setFocus();
    // Ctrl+A selects all, so the Backspace that follows clears the old text.
    QTest::keyClick(lineEdit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(lineEdit, Qt::Key_Backspace);
    typeText(lineEdit, text);
}

} // namespace DialogDriver
