// The windows a test run opens, on an X server with a real window manager (openbox, see
// tests/scripts/lib/under_window_manager.sh): the psychologist's password prompt and its
// "wrong password" message come above the full-screen stimulus window and take the focus, as the
// window manager's stacking order and active window say. Elsewhere (offscreen) it skips itself.
#include "app/SevrinApplication.h"
#include "platform/MessageReporter.h"
#include "platform/gui/MessageBoxReporter.h"
#include "reaction/gui/TestForm.h"
#include "reaction/gui/TestRunHooks.h"
#include "support/ManualRunClock.h"
#include "support/SettingsSandbox.h"
#include "support/gui/DialogDriver.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// The window ids of a root window property that holds windows ("...: window id # 0x400007, 0x600003").
QList<WId> rootWindows(const char* property)
{
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"),
                {QStringLiteral("-root"), QStringLiteral("-notype"), QString::fromLatin1(property)});
    if (!xprop.waitForFinished(5000))
        return {};
    const QString text = QString::fromLatin1(xprop.readAllStandardOutput());
    QList<WId> ids;
    static const QRegularExpression hex(QStringLiteral("0x[0-9a-fA-F]+"));
    for (auto it = hex.globalMatch(text); it.hasNext();)
        ids.append(static_cast<WId>(it.next().captured().toULongLong(nullptr, 16)));
    return ids;
}

bool windowManagerRunning()
{
    return !rootWindows("_NET_SUPPORTING_WM_CHECK").isEmpty();
}

// Where a window stands for the window manager: on top of every managed window, and active.
struct Standing {
    bool onTop = false;
    bool active = false;
    bool aboveStimulus = false;
};

Standing standingOf(QWidget* window, QWidget* stimulus)
{
    const QList<WId> stacking = rootWindows("_NET_CLIENT_LIST_STACKING"); // bottom to top
    const QList<WId> active = rootWindows("_NET_ACTIVE_WINDOW");
    Standing standing;
    standing.onTop = !stacking.isEmpty() && stacking.last() == window->winId();
    standing.active = !active.isEmpty() && active.first() == window->winId();
    standing.aboveStimulus = stacking.indexOf(window->winId()) > stacking.indexOf(stimulus->winId());
    return standing;
}

// Waits (events running) for the window to stand on top and active; what it came to.
Standing waitOnTop(QWidget* window, QWidget* stimulus)
{
    Standing standing;
    QTest::qWaitFor(
        [&] {
            standing = standingOf(window, stimulus);
            return standing.onTop && standing.active;
        },
        5000);
    return standing;
}

TTest_Form* findTestForm()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* form = qobject_cast<TTest_Form*>(widget); form && form->isVisible())
            return form;
    return nullptr;
}

void pressAbortKeys(QWidget* form)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_End, Qt::ControlModifier | Qt::AltModifier);
    QApplication::sendEvent(form, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_End, Qt::ControlModifier | Qt::AltModifier);
    QApplication::sendEvent(form, &release);
}

} // namespace

class RunWindowsOnTopTest : public QObject {
    Q_OBJECT

private:
    SettingsSandbox m_sandbox;
    QTemporaryDir m_programDir;
    std::unique_ptr<TSevrinApplication> m_app;

private Q_SLOTS:
    void initTestCase()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb") || !windowManagerRunning())
            QSKIP("needs X with a window manager: run by gui_test_run_windows_on_top_openbox");
        QFile marker(m_programDir.path() + QStringLiteral("/portable"));
        QVERIFY(marker.open(QIODevice::WriteOnly));
        m_app = std::make_unique<TSevrinApplication>(m_programDir.path() + QStringLiteral("/Telva"));
        m_app->Options->NumStim = 3;
        m_app->Options->BeginInterval = 1;
        m_app->Options->EndInterval = 1;
        m_app->Options->TimeStim = 0.5;
        m_app->AdminsPassword->setPsychologistPassword(QStringLiteral("secret"));
        installMessageBoxReporter(); // the real message boxes
    }

    void cleanup() { QCOMPARE(DialogDriver::takeMissed(), QStringList()); }

    void wrongPasswordMessageComesAboveTheStimulusWindowWithTheFocus()
    {
        ManualRunClock clock;
        TestRunHooks::setClock(&clock);
        Standing stimulusAtStart, prompt, message, promptAgain;
        QString messageText;
        QStringList unexpected;

        QTimer::singleShot(0, [&] {
            TTest_Form* form = findTestForm();
            if (!form) {
                unexpected << QStringLiteral("no stimulus window");
                return;
            }
            QPointer<TTest_Form> alive(form);
            stimulusAtStart = waitOnTop(form, form);
            clock.advanceMs(clock.msToNextTimer()); // a square is on screen

            DialogDriver::onDialog(QStringLiteral("PsychologistPassword_Dialog"), [&](QDialog* first) {
                prompt = waitOnTop(first, form);
                DialogDriver::onModal<QMessageBox>([&](QMessageBox* box) {
                    messageText = box->text();
                    message = waitOnTop(box, form);
                    // Asked again once the message is closed: cancelled, the run goes on.
                    DialogDriver::onDialog(QStringLiteral("PsychologistPassword_Dialog"), [&](QDialog* second) {
                        promptAgain = waitOnTop(second, form);
                        second->reject();
                    });
                    box->accept();
                });
                if (auto* edit = first->findChild<QLineEdit*>())
                    edit->setText(QStringLiteral("wrong"));
                first->accept();
            });
            pressAbortKeys(form);
            // The run goes on to its end.
            for (int guard = 0; alive && alive->isVisible() && guard < 100; ++guard)
                clock.advanceMs(std::max(clock.msToNextTimer(), 0.0));
        });
        TTestData data;
        const bool finished = RunTest(m_app.get(), data);
        TestRunHooks::setClock(nullptr);

        QVERIFY2(unexpected.isEmpty(), qPrintable(unexpected.join(QStringLiteral("; "))));
        QVERIFY(finished);
        QVERIFY2(stimulusAtStart.onTop && stimulusAtStart.active, "the stimulus window did not come up");
        QVERIFY2(prompt.aboveStimulus && prompt.onTop, "the password prompt stayed under the stimulus window");
        QVERIFY2(prompt.active, "the password prompt has no focus");
        QCOMPARE(messageText, QStringLiteral("Неверный пароль! Повторите ввод."));
        QVERIFY2(message.aboveStimulus && message.onTop, "the wrong-password message stayed under the stimulus window");
        QVERIFY2(message.active, "the wrong-password message has no focus");
        QVERIFY2(promptAgain.onTop && promptAgain.active, "the prompt asked again stayed under the stimulus window");
    }
};

QTEST_MAIN(RunWindowsOnTopTest)

#include "test_run_windows_on_top.moc"
