// The windows a test run opens, on an X server with a real window manager (openbox, see
// tests/scripts/lib/under_window_manager.sh): the psychologist's password prompt and its
// "wrong password" message come above the full-screen stimulus window and take the focus, as the
// window manager's stacking order and active window say. Elsewhere (offscreen) it skips itself.
#include "program/SevrinApplication.h"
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
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>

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
    (void)QTest::qWaitFor(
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

    // Three wrong passwords in a row, then Cancel: every prompt and every message stands on top
    // with the focus (the window manager's answer can vary from one opening to the next).
    void wrongPasswordMessageComesAboveTheStimulusWindowWithTheFocus()
    {
        constexpr int WrongTries = 3;
        ManualRunClock clock;
        TestRunHooks::setClock(&clock);
        Standing stimulusAtStart;
        QList<Standing> prompts, messages;
        QStringList messageTexts, unexpected;
        QPointer<TTest_Form> form;

        // The prompt asked for the n-th time: a wrong password, its message closed; after the
        // wrong tries the prompt is cancelled and the run goes on.
        std::function<void(int)> expectPrompt = [&](int n) {
            DialogDriver::onDialog(QStringLiteral("PsychologistPassword_Dialog"), [&, n](QDialog* prompt) {
                prompts.append(waitOnTop(prompt, form));
                if (n == WrongTries) {
                    prompt->reject();
                    return;
                }
                DialogDriver::onModal<QMessageBox>([&, n](QMessageBox* box) {
                    messageTexts.append(box->text());
                    messages.append(waitOnTop(box, form));
                    // TELVA_KEEP_RENDERS=<folder> keeps the screen as the psychologist sees it.
                    if (const QString keep = qEnvironmentVariable("TELVA_KEEP_RENDERS"); !keep.isEmpty() && n == 0)
                        QGuiApplication::primaryScreen()->grabWindow(0).save(
                            keep + QStringLiteral("/run-wrong-password.png"));
                    expectPrompt(n + 1);
                    box->accept();
                });
                if (auto* edit = prompt->findChild<QLineEdit*>())
                    edit->setText(QStringLiteral("wrong"));
                prompt->accept();
            });
        };

        QTimer::singleShot(0, [&] {
            form = findTestForm();
            if (!form) {
                unexpected << QStringLiteral("no stimulus window");
                return;
            }
            stimulusAtStart = waitOnTop(form, form);
            clock.advanceMs(clock.msToNextTimer()); // a square is on screen
            expectPrompt(0);
            pressAbortKeys(form);
            // The run goes on to its end.
            for (int guard = 0; form && form->isVisible() && guard < 100; ++guard)
                clock.advanceMs(std::max(clock.msToNextTimer(), 0.0));
        });
        TTestData data;
        const bool finished = RunTest(m_app.get(), data);
        TestRunHooks::setClock(nullptr);

        QVERIFY2(unexpected.isEmpty(), qPrintable(unexpected.join(QStringLiteral("; "))));
        QVERIFY(finished);
        QVERIFY2(stimulusAtStart.onTop && stimulusAtStart.active, "the stimulus window did not come up");
        QCOMPARE(prompts.size(), WrongTries + 1);
        QCOMPARE(messages.size(), WrongTries);
        for (int i = 0; i < prompts.size(); ++i) {
            QVERIFY2(prompts[i].aboveStimulus && prompts[i].onTop,
                     qPrintable(QStringLiteral("prompt %1 stayed under the stimulus window").arg(i + 1)));
            QVERIFY2(prompts[i].active, qPrintable(QStringLiteral("prompt %1 has no focus").arg(i + 1)));
        }
        for (int i = 0; i < messages.size(); ++i) {
            QCOMPARE(messageTexts[i], QStringLiteral("Неверный пароль! Повторите ввод."));
            QVERIFY2(messages[i].aboveStimulus && messages[i].onTop,
                     qPrintable(QStringLiteral("message %1 stayed under the stimulus window").arg(i + 1)));
            QVERIFY2(messages[i].active, qPrintable(QStringLiteral("message %1 has no focus").arg(i + 1)));
        }
    }
};

QTEST_MAIN(RunWindowsOnTopTest)

#include "test_run_windows_on_top.moc"
