// The stimulus window on a real X server (the virtual one the tests run under): the squares go
// through the Present extension and their onsets are the frames the server reports; key presses
// sent through the X test extension (xdotool) are timed by the server's own stamps.
#include "program/SevrinApplication.h"
#include "platform/gui/InputEventTime.h"
#include "reaction/gui/TestForm.h"
#include "reaction/gui/TestRunHooks.h"
#include "support/SettingsSandbox.h"

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

TTest_Form* findTestForm()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* form = qobject_cast<TTest_Form*>(widget); form && form->isVisible())
            return form;
    }
    return nullptr;
}

} // namespace

class StimulusFramesTest : public QObject {
    Q_OBJECT

private:
    SettingsSandbox m_sandbox;
    QTemporaryDir m_programDir;

private Q_SLOTS:
    // The server's 32-bit millisecond stamps read as the moment nearest to when they are handled
    // (across the wrap every 49.7 days), as the middle of their millisecond, never after handling.
    void stampsBecomeCounterValues_data()
    {
        QTest::addColumn<qint64>("nowNs");
        QTest::addColumn<quint64>("stamp");
        QTest::addColumn<qint64>("expected");
        constexpr qint64 Ms = 1'000'000;
        constexpr qint64 Wrap = qint64(1) << 32;
        // clang-format off
        QTest::newRow("40 ms before handling") << 5'000'123 * Ms << quint64(5'000'083) << 5'000'083 * Ms + Ms / 2;
        QTest::newRow("handled in the same millisecond") << 5'000'000 * Ms + 200'000 << quint64(5'000'000) << 5'000'000 * Ms + 200'000;
        QTest::newRow("stamped before the wrap, handled after") << (Wrap + 3) * Ms << quint64(Wrap - 5) << (Wrap - 5) * Ms + Ms / 2;
        QTest::newRow("second lap of the clock") << (Wrap + 100) * Ms << quint64(90) << (Wrap + 90) * Ms + Ms / 2;
        QTest::newRow("no stamp") << 7'000 * Ms << quint64(0) << qint64(-1);
        // clang-format on
    }

    void stampsBecomeCounterValues()
    {
        QFETCH(qint64, nowNs);
        QFETCH(quint64, stamp);
        QFETCH(qint64, expected);
        const std::optional<int64_t> counter = InputEventClock::assumed(500'000).counterOf(stamp, nowNs);
        QCOMPARE(counter.value_or(-1), expected);
    }

    void serverStampsRunOnThisComputersClock()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs an X server (run under xvfb-run)");
        QVERIFY(InputEventClock::forThisDisplay().usable());
    }

    void onsetsFromFramesAndKeysFromTheirStamps()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs an X server (run under xvfb-run)");
        if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
            QSKIP("xdotool is missing");
        QFile marker(m_programDir.path() + QStringLiteral("/portable"));
        QVERIFY(marker.open(QIODevice::WriteOnly));
        TSevrinApplication app(m_programDir.path() + QStringLiteral("/Telva"));
        app.Options->NumStim = 2;
        app.Options->BeginInterval = 1;
        app.Options->EndInterval = 1;
        app.Options->TimeStim = 0.9;
        app.Options->LeftKey = QStringLiteral("Q");
        app.Options->RigthKey = QStringLiteral("P");
        TTestRunProbe probe;
        TestRunHooks::setProbe(&probe);
        QStringList unexpected;
        QTimer::singleShot(0, [&] {
            TTest_Form* form = findTestForm();
            // The square is asked for ahead of its frame: waited for until its frame is reported.
            if (!form || !QTest::qWaitFor([&] { return probe.onsets.load() >= 1; }, 5000)) {
                unexpected << QStringLiteral("no first square");
                return;
            }
            QTest::qWait(150);
            // Real key events from the X server, each with its stamp.
            QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("q")});
            QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("p")});
            if (!QTest::qWaitFor([&] { return !form->StartTest; }, 2000))
                unexpected << QStringLiteral("square still shown after both keys");
        });
        TTestData data;
        const bool finished = RunTest(&app, data);
        TestRunHooks::setProbe(nullptr);
        QVERIFY2(unexpected.isEmpty(), qPrintable(unexpected.join(QLatin1String("; "))));
        QVERIFY(finished);
        QCOMPARE(data.OnsetMethod, OnsetFromFrames);
        QCOMPARE(data.KeyTimeMethod, KeyTimeFromEvents);
        // Xvfb's simulated screen runs at 60 Hz.
        QVERIFY2(data.FrameIntervalUs > 14'000 && data.FrameIntervalUs < 20'000,
                 qPrintable(QString::number(data.FrameIntervalUs)));
        QVERIFY(data.LateStimuli >= 0 && data.LateStimuli <= 2);
        QCOMPARE(probe.onsets.load(), 2);
        // The square is asked for a few frames ahead of its frame, never shown before the request.
        for (int k = 0; k < 2; ++k) {
            const double waitedMs = (probe.onset[k] - probe.fired[k]) / 1e6;
            QVERIFY2(waitedMs > -0.5 && waitedMs < 1000, qPrintable(QString::number(waitedMs)));
        }
        // One pair: each stamp lies between the onset and the moment the pair was handled.
        const int left = data.Result_LeftHand.toInt();
        const int right = data.Result_RightHand.toInt();
        QVERIFY2(left >= 150 && left <= right && right < 900,
                 qPrintable(data.Result_LeftHand + " " + data.Result_RightHand));
        QVERIFY(probe.leftStop[0] > probe.onset[0]);
        QVERIFY(probe.rightStop[0] <= probe.end[0]);
    }

    // The program stopped for 3 s (SIGSTOP/SIGCONT, as a machine suspended) just after a square
    // came: the square stays on the screen all that time. Both keys pressed within its display
    // time while the program was stopped: the pair stays, timed from the frame. Nothing pressed:
    // the square is taken back and shown again, and no miss is counted for it.
    void stoppedProgramNeitherMissesNorMistimes_data()
    {
        QTest::addColumn<bool>("keysWhileStopped");
        QTest::newRow("both keys pressed while stopped") << true;
        QTest::newRow("nothing pressed") << false;
    }

    void stoppedProgramNeitherMissesNorMistimes()
    {
        QFETCH(bool, keysWhileStopped);
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs an X server (run under xvfb-run)");
        if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
            QSKIP("xdotool is missing");
        QFile marker(m_programDir.path() + QStringLiteral("/portable"));
        QVERIFY(marker.open(QIODevice::WriteOnly));
        TSevrinApplication app(m_programDir.path() + QStringLiteral("/Telva"));
        constexpr int NumStim = 3;
        app.Options->NumStim = NumStim;
        app.Options->BeginInterval = 2;
        app.Options->EndInterval = 2;
        app.Options->TimeStim = 0.9;
        app.Options->LeftKey = QStringLiteral("Q");
        app.Options->RigthKey = QStringLiteral("P");
        TTestRunProbe probe;
        TestRunHooks::setProbe(&probe);
        QStringList unexpected;
        QTimer::singleShot(0, [&] {
            if (!QTest::qWaitFor([&] { return probe.onsets.load() >= 1; }, 5000)) {
                unexpected << QStringLiteral("no first square");
                return;
            }
            // Stopped 50 ms after the first square came, for 3 s; the keys at about 200 ms.
            const QString keys = keysWhileStopped ? QStringLiteral("xdotool key q; xdotool key p;") : QString();
            QProcess::startDetached(
                QStringLiteral("sh"),
                {QStringLiteral("-c"),
                 QStringLiteral("sleep 0.05; kill -STOP %1; sleep 0.15; %2 sleep 2.8; kill -CONT %1")
                     .arg(QCoreApplication::applicationPid())
                     .arg(keys)});
        });
        TTestData data;
        const bool finished = RunTest(&app, data);
        TestRunHooks::setProbe(nullptr);
        QVERIFY2(unexpected.isEmpty(), qPrintable(unexpected.join(QLatin1String("; "))));
        QVERIFY(finished);
        QCOMPARE(data.StimuliShown, NumStim);
        QCOMPARE(data.OnsetMethod, OnsetFromFrames);
        // The first square stayed up for the whole stop.
        QVERIFY2(probe.end[0] - probe.onset[0] > 2'000'000'000LL,
                 qPrintable(QString::number(probe.end[0] - probe.onset[0])));
        if (keysWhileStopped) {
            QCOMPARE(probe.onsets.load(), NumStim);
            const int left = data.Result_LeftHand.toInt();
            const int right = data.Result_RightHand.toInt();
            QVERIFY2(left >= 150 && left <= right && right < 900,
                     qPrintable(data.Result_LeftHand + " " + data.Result_RightHand));
            QCOMPARE(data.Misses_LeftHand, NumStim - 1);
        } else {
            QCOMPARE(probe.onsets.load(), NumStim + 1); // shown again
            QCOMPARE(data.Result_LeftHand, QString());
            QCOMPARE(data.Misses_LeftHand, NumStim);
            QCOMPARE(data.Misses_RightHand, NumStim);
        }
        QCOMPARE(data.Anticipations_LeftHand + data.Anticipations_RightHand, 0);
    }
};

int main(int argc, char** argv)
{
    // This test wants the X server itself, not the offscreen platform the other tests use.
    if (!qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication application(argc, argv);
    StimulusFramesTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_stimulus_frames.moc"
