// The stimulus window driven with real key events. Most runs use a clock the test moves by
// hand, so reaction times and onsets are exact; one run uses the real clock.
#include "data/RunRecord.h"
#include "program/SevrinApplication.h"
#include "platform/gui/InputEventTime.h"
#include "reaction/FastTimer.h"
#include "reaction/gui/TestForm.h"
#include "reaction/gui/TestRunHooks.h"
#include "support/ManualRunClock.h"
#include "support/RecordingReporter.h"
#include "support/SettingsSandbox.h"
#include "support/gui/DialogDriver.h"

#include <QApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <deque>
#include <functional>

namespace {

// Same search as in the prompts test, limited to the stimulus window. It returns the first visible
// TTest_Form, or null.
TTest_Form* findTestForm()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* form = qobject_cast<TTest_Form*>(widget); form && form->isVisible())
            return form;
    }
    return nullptr;
}

void pressKey(QWidget* form, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, bool autoRepeat = false)
{
    // Qt's code for a letter key is the capital's code, so Key_Q gives the text "q". Keys outside
    // A–Z get empty text.
    const QString text = key >= Qt::Key_A && key <= Qt::Key_Z ? QString(QChar(key)).toLower() : QString();
    // A press followed at once by a release, both carrying the same autoRepeat flag. The release
    // is sent so that a later press of the same key is a new press.
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text, autoRepeat);
    QApplication::sendEvent(form, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text, autoRepeat);
    QApplication::sendEvent(form, &release);
}

// A letter key pressed and released with the window system's stamp `stampMs` (0: none).
void pressStamped(QWidget* form, Qt::Key key, uint64_t stampMs)
{
    // The text is made for any key, but callers pass only letter keys.
    const QString text = QString(QChar(key)).toLower();
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    // Both events carry the same stamp. A stamp of 0 is what the test below uses for a key that
    // has none.
    press.setTimestamp(stampMs);
    QApplication::sendEvent(form, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    release.setTimestamp(stampMs);
    QApplication::sendEvent(form, &release);
}

// Plays a script on the stimulus window inside RunTest's modal loop. Steps, separated by
// spaces: "S" moves the clock to the next onset; "T" moves it to the next timer only (a square
// shown times out); "+N" moves it N ms on; "Q", "P", "X" press that letter key; "R" is an
// auto-repeated Q; "^" is Ctrl+Alt+End; "Esc" is Escape; "Close" asks the window to close. A
// square still shown times out before "S". After the script the clock runs on until the window
// has closed (a practice-over message still shown is closed with both keys).
struct ScriptedRun {
    // The run reads time only from this clock while it is installed as the hook. It moves only
    // when advanceMs is called, so every reaction time is an exact sum of the script's steps.
    ManualRunClock clock;
    // Counts onsets and keeps each square's onset and end times, plus the drawn intervals that the
    // timing test reads.
    TTestRunProbe probe;
    QStringList unexpected; // what went wrong inside the modal loop

    // Installs the clock and the probe, queues the script to run inside RunTest's modal loop, and
    // removes both hooks once RunTest returns. The hooks point at members of this object, so they
    // must not outlive it.
    bool run(TSevrinApplication* app, TTestData& data, const QString& script,
             std::function<void(TTest_Form*)> check = {})
    {
        TestRunHooks::setClock(&clock);
        TestRunHooks::setProbe(&probe);
        // script and check are copied into the lambda, while `this` is captured. The ScriptedRun
        // lives on the caller's stack until after RunTest returns.
        QTimer::singleShot(0, [this, script, check] {
            TTest_Form* form = findTestForm();
            if (!form) {
                unexpected << QStringLiteral("no stimulus window");
                return;
            }
            // The QPointer turns null if the window is deleted, so the later checks never read a
            // destroyed form.
            QPointer<TTest_Form> alive(form);
            for (const QString& step : script.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
                // A window that closes early is recorded, and the rest of the script is skipped.
                if (!alive || !alive->isVisible()) {
                    unexpected << QStringLiteral("window closed before step ") + step;
                    return;
                }
                play(form, step);
            }
            if (check && alive)
                check(form);
            // Winding down fires one pending timer per pass until the window closes. The guard
            // caps this at 1000 passes, and max(…, 0.0) keeps a negative time-to-timer from moving
            // the clock back.
            for (int guard = 0; alive && alive->isVisible() && guard < 1000; ++guard) {
                // The practice-over message closes only on both keys, so Q and P are pressed
                // before the clock moves on.
                if (alive->isShowingPracticeOver()) {
                    pressKey(form, Qt::Key_Q);
                    pressKey(form, Qt::Key_P);
                }
                clock.advanceMs(std::max(clock.msToNextTimer(), 0.0));
            }
        });
        // RunTest returns false when the run was stopped. The tests below read this as "finished".
        const bool finished = RunTest(app, data);
        TestRunHooks::setClock(nullptr);
        TestRunHooks::setProbe(nullptr);
        return finished;
    }

    void play(TTest_Form* form, const QString& step)
    {
        if (step == QLatin1String("S")) {
            // StartTest is true while a square is on screen. Each advance fires the next timer
            // until the square times out, and one more advance reaches the next onset.
            while (form->StartTest) // let the square shown time out first
                clock.advanceMs(clock.msToNextTimer());
            clock.advanceMs(clock.msToNextTimer());
            // After the onset timer has fired, a square must be up.
            if (!form->StartTest)
                unexpected << QStringLiteral("no square after the onset");
        } else if (step == QLatin1String("T")) {
            // Fires only the next timer, for example the end of a square still shown. The clamp
            // keeps the clock from moving back.
            clock.advanceMs(std::max(clock.msToNextTimer(), 0.0));
        } else if (step.startsWith(QLatin1Char('+'))) {
            // "+300" becomes advanceMs(300.0).
            clock.advanceMs(step.mid(1).toDouble());
        } else if (step == QLatin1String("R")) {
            pressKey(form, Qt::Key_Q, Qt::NoModifier, true);
        } else if (step == QLatin1String("^")) {
            pressKey(form, Qt::Key_End, Qt::ControlModifier | Qt::AltModifier);
        } else if (step == QLatin1String("Esc")) {
            pressKey(form, Qt::Key_Escape);
        } else if (step == QLatin1String("Close")) {
            form->close();
        } else {
            // Any other step is read by its first character, as a key code. "Q" is Qt::Key_Q
            // because Qt's letter codes equal the capitals' codes. "Esc" and "Close" are matched
            // earlier, so they are never read as E or C.
            pressKey(form, static_cast<Qt::Key>(step.at(0).unicode()));
        }
    }
};

} // namespace

// Each test builds a fresh application and drives RunTest through ScriptedRun, or with the real
// clock in realClockRun.
class ReactionRunTest : public QObject {
    Q_OBJECT

private:
    SettingsSandbox m_sandbox;
    QTemporaryDir m_programDir;
    std::unique_ptr<TSevrinApplication> m_app;

    TApplicationOptions& options() { return *m_app->Options; }

private Q_SLOTS:
    // The same temporary directory serves every test function; the marker is rewritten each time,
    // before the application is built.
    void init()
    {
        QFile marker(m_programDir.path() + QStringLiteral("/portable"));
        QVERIFY(marker.open(QIODevice::WriteOnly));
        m_app = std::make_unique<TSevrinApplication>(m_programDir.path() + QStringLiteral("/Telva"));
        // Three stimuli, each 1000 ms after the previous event because both interval bounds are 1
        // s, and each shown for 500 ms. Q is the left hand and P the right.
        options().NumStim = 3;
        options().BeginInterval = 1;
        options().EndInterval = 1;
        options().TimeStim = 0.5;
        options().LeftKey = QStringLiteral("Q");
        options().RigthKey = QStringLiteral("P");
    }

    void cleanup()
    {
        // Any entry returned by DialogDriver::takeMissed fails the test. The password-prompt hook
        // is cleared afterwards even when a test stopped midway.
        QCOMPARE(DialogDriver::takeMissed(), QStringList());
        TestRunHooks::setPasswordPrompt(nullptr);
        m_app.reset();
    }

    void answers_data()
    {
        // Worked trace of the first row: the first square gets Q at 300 and P at 320. The second
        // gets P at 250 and Q at 300. The third gets Q at 400 and P at 401. Only squares answered
        // by both hands go into the slash-joined strings.
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("left");
        QTest::addColumn<QString>("right");
        // Three stimuli, one second apart, each on screen for 500 ms.
        // clang-format off
        QTest::newRow("both hands every time, last one ends the run")
            << "S +300 Q +20 P S +250 P +50 Q S +400 Q +1 P" << "300/300/400" << "320/250/401";
        // First square: Q only, so it times out unpaired. Second: Q at 200, P at 210. Third: P
        // only. That leaves one pair, 200 and 210.
        QTest::newRow("one hand only adds nothing, next stimulus counts from its own onset")
            << "S +300 Q S +200 Q +10 P S +100 P" << "200" << "210";
        // First square: Q at 200, its repeat at 300, P at 350, giving left 300 and right 350.
        // Second square: P at 150, P again at 250, Q at 280, giving left 280 and right 250.
        QTest::newRow("a held key counts its last repeat before the other hand")
            << "S +200 Q +100 R +50 P S +150 P +100 P +30 Q" << "300/280" << "350/250";
        // Q at 120, 200 and 240, then P at 250. The last Q wins, giving left 240 and right 250.
        QTest::newRow("a second press of the same key moves that hand's time")
            << "S +120 Q +80 Q +40 Q +10 P" << "240" << "250";
        // Q and P before the first onset are ignored. The first square gets P at 100 and Q at 110.
        // Q and P 710 ms after that onset fall on the black screen. The next square's lone P is
        // dropped when "S" lets it time out. The third square gets Q at 80 and P at 85.
        QTest::newRow("keys on the black screen are ignored and not carried over")
            << "+500 Q P S +100 P +10 Q +600 Q P S +100 P S +80 Q +5 P" << "110/80" << "100/85";
        // X and A are neither assigned key, so the pair is Q at 130 and P at 160.
        QTest::newRow("other keys do nothing") << "S +100 X +10 A +20 Q +30 P" << "130" << "160";
        // A display of 500 ms shuts at exactly 500. P at 500 in the first square and P at 500 in
        // the second are both too late, so no square has a pair.
        QTest::newRow("a press after the display time is too late")
            << "S +300 Q +200 P S +499 Q +1 P" << "" << "";
        // With an empty script, the wind-down loop lets all three squares time out.
        QTest::newRow("nothing answered") << "" << "" << "";
        // clang-format on
    }

    void answers()
    {
        QFETCH(QString, script);
        QFETCH(QString, left);
        QFETCH(QString, right);
        TTestData data;
        // Fields set before the run must come out unchanged.
        data.User_ID = 7;
        data.Comments = QStringLiteral("kept");
        // DateTest must fall between a second before this moment and the end of the run.
        const QDateTime before = QDateTime::currentDateTime();
        ScriptedRun run;
        QVERIFY(run.run(m_app.get(), data, script));
        QVERIFY2(run.unexpected.isEmpty(), qPrintable(run.unexpected.join(QLatin1String("; "))));
        QCOMPARE(data.Result_LeftHand, left);
        QCOMPARE(data.Result_RightHand, right);
        QCOMPARE(data.User_ID, 7);
        QCOMPARE(data.Comments, QStringLiteral("kept"));
        QVERIFY(data.DateTest >= before.addSecs(-1) && data.DateTest <= QDateTime::currentDateTime());
        QCOMPARE(run.probe.onsets.load(), 3); // exactly NumStim squares
    }

    // Besides the pairs the series counts, per hand, the squares that ended without that hand's
    // press and the presses on the black screen; practice squares count for nothing.
    void countsBesideThePairs_data()
    {
        // Practice squares added to the three real stimuli in this row.
        QTest::addColumn<int>("practice");
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("left");
        QTest::addColumn<QString>("right");
        QTest::addColumn<int>("missesLeft");
        QTest::addColumn<int>("missesRight");
        QTest::addColumn<int>("earlyLeft");
        QTest::addColumn<int>("earlyRight");
        QTest::addColumn<int>("onsets");
        // Three stimuli, one second apart, each on screen for 500 ms.
        // clang-format off
        QTest::newRow("every square answered by both hands")
            << 0 << "S +300 Q +20 P S +250 P +50 Q S +400 Q +1 P" << "300/300/400" << "320/250/401" << 0 << 0 << 0 << 0 << 3;
        // The first square gets Q only, which is one right-hand miss and no left one. The second
        // and third squares are answered by both hands.
        QTest::newRow("the right hand misses one square")
            << 0 << "S +300 Q S +200 Q +10 P S +100 Q +5 P" << "200/100" << "210/105" << 0 << 1 << 0 << 0 << 3;
        // The first square lacks P and the third lacks Q, so each hand misses once. Only the
        // second square is a pair.
        QTest::newRow("each hand misses another square")
            << 0 << "S +300 Q S +200 Q +10 P S +100 P" << "200" << "210" << 1 << 1 << 0 << 0 << 3;
        QTest::newRow("nothing answered: every square missed by both") << 0 << "" << "" << "" << 3 << 3 << 0 << 0 << 3;
        // Q at 500 ms comes before the first onset at 1000 ms, which counts as one left-hand early
        // press.
        QTest::newRow("one press before the first square")
            << 0 << "+500 Q S +100 Q +10 P S +100 Q +1 P S +50 Q +1 P" << "100/100/50" << "110/101/51" << 0 << 0 << 1 << 0 << 3;
        // After the first square ends at 110, P, Q and P fall on the black screen: one left early
        // press and two right.
        QTest::newRow("several presses between squares")
            << 0 << "S +100 Q +10 P +200 P +100 Q +100 P S +100 Q +1 P S +10 P +10 Q" << "100/100/20" << "110/101/10"
            << 0 << 0 << 1 << 2 << 3;
        // The repeats straight after the first square belong to a key held on from it and count
        // for nothing. The Q pressed 300 ms later counts once as early, and its repeats do not add
        // to it.
        QTest::newRow("a held key counts once, one held on from the square not at all")
            << 0 << "S +100 Q +10 P R R +300 Q R R R S +100 Q +1 P S +10 P +1 Q" << "100/100/11" << "110/101/10"
            << 0 << 0 << 1 << 0 << 3;
        // P at 500 in the first square and P at 500 in the second are early right presses. That
        // gives right misses in all three squares, and one left miss in the third.
        QTest::newRow("a press after the display time: a miss and a press between squares")
            << 0 << "S +300 Q +200 P S +499 Q +1 P" << "" << "" << 1 << 3 << 0 << 2 << 3;
        // X and A count neither as early presses nor as answers. Squares two and three go
        // unanswered, so each hand misses twice.
        QTest::newRow("other keys are nothing")
            << 0 << "+100 X S +100 X +10 A +20 Q +30 P +100 A +5 X" << "130" << "160" << 2 << 2 << 0 << 0 << 3;
        // Two practice squares (the first answered and followed by a stray press, the second
        // missed), the message closed by P, a repeat and Q, then a press before the first square.
        QTest::newRow("practice squares are neither stored nor counted")
            << 2 << "S +100 Q +10 P +300 Q S +50 Q T +100 P R +100 Q +200 P S +200 Q +5 P S +300 P +3 Q S +100 Q +1 P"
            << "200/303/100" << "205/300/101" << 0 << 0 << 0 << 1 << 5;
        // clang-format on
    }

    void countsBesideThePairs()
    {
        QFETCH(int, practice);
        QFETCH(QString, script);
        // Practice squares add onsets, five in the practice row, while StimuliShown stays 3.
        options().PracticeStim = practice;
        TTestData data;
        ScriptedRun run;
        QVERIFY(run.run(m_app.get(), data, script));
        QVERIFY2(run.unexpected.isEmpty(), qPrintable(run.unexpected.join(QLatin1String("; "))));
        QTEST(data.Result_LeftHand, "left");
        QTEST(data.Result_RightHand, "right");
        QTEST(int(data.Misses_LeftHand), "missesLeft");
        QTEST(int(data.Misses_RightHand), "missesRight");
        QTEST(int(data.Anticipations_LeftHand), "earlyLeft");
        QTEST(int(data.Anticipations_RightHand), "earlyRight");
        QTEST(run.probe.onsets.load(), "onsets");
        QCOMPARE(data.StimuliShown, 3);
        // The run's record of each square says what the strings and counts say.
        const std::optional<RunRecord> record = RunRecord::fromText(data.RunRecordText);
        QVERIFY(record);
        QCOMPARE(record->Squares.size(), 3);
        QStringList left, right;
        int missesLeft = 0, missesRight = 0;
        for (const RecordedSquare& square : record->Squares) {
            // Only squares answered by both hands add to the strings. A square with one hand's
            // time counts as a miss for the other hand only.
            if (square.answeredByBoth()) {
                left << QString::number(*square.LeftMs);
                right << QString::number(*square.RightMs);
            }
            missesLeft += square.LeftMs ? 0 : 1;
            missesRight += square.RightMs ? 0 : 1;
        }
        QCOMPARE(left.join(u'/'), data.Result_LeftHand);
        QCOMPARE(right.join(u'/'), data.Result_RightHand);
        QCOMPARE(missesLeft, data.Misses_LeftHand);
        QCOMPARE(missesRight, data.Misses_RightHand);
        int earlyLeft = 0, earlyRight = 0;
        // Each early press is counted for the hand its RightHand flag names.
        for (const PrematurePress& press : record->Premature)
            ++(press.RightHand ? earlyRight : earlyLeft);
        QCOMPARE(earlyLeft, data.Anticipations_LeftHand);
        QCOMPARE(earlyRight, data.Anticipations_RightHand);
        // The settings the run used.
        QCOMPARE(data.BeginInterval, 1);
        QCOMPARE(data.EndInterval, 1);
        // TimeStim of 0.5 s is stored as 500 ms.
        QCOMPARE(data.TimeStimMs, 500);
    }

    // After the practice squares the screen says so and waits for both keys, like the start
    // prompt; a cancelled stop request leaves it waiting.
    void practiceOverMessageWaitsForBothKeys()
    {
        // One practice square is used. The set password makes Ctrl+Alt+End open the prompt, and
        // the hook answers with an empty optional, as a cancelled prompt would.
        options().PracticeStim = 1;
        m_app->AdminsPassword->setPsychologistPassword(QStringLiteral("secret"));
        TestRunHooks::setPasswordPrompt([](QWidget*) { return std::optional<QString>(); });
        TTestData data;
        ScriptedRun run;
        bool shown = false, squareShown = true, afterOneKey = false, afterCancelledStop = false, afterBothKeys = true;
        int onsetsWhileShown = -1;
        QImage picture;
        // "S +100 Q T" shows the practice square, presses Q, and lets it time out, so the check
        // runs with the message on screen.
        const bool finished = run.run(m_app.get(), data, "S +100 Q T", [&](TTest_Form* form) {
            shown = form->isShowingPracticeOver();
            squareShown = form->StartTest;
            picture = form->grab().toImage();
            // P plus the unrelated X is still only one assigned key. The message stays up even
            // after 20 s, far past the 1 s interval.
            pressKey(form, Qt::Key_P);
            pressKey(form, Qt::Key_X);
            run.clock.advanceMs(20000);
            afterOneKey = form->isShowingPracticeOver();
            pressKey(form, Qt::Key_End, Qt::ControlModifier | Qt::AltModifier);
            afterCancelledStop = form->isShowingPracticeOver();
            run.clock.advanceMs(20000);
            // Still one onset: no square starts while the message waits.
            onsetsWhileShown = run.probe.onsets.load();
            pressKey(form, Qt::Key_Q);
            afterBothKeys = form->isShowingPracticeOver();
        });
        QVERIFY2(run.unexpected.isEmpty(), qPrintable(run.unexpected.join(QLatin1String("; "))));
        QVERIFY(finished);
        QVERIFY(shown);
        QVERIFY(afterOneKey);
        QVERIFY(afterCancelledStop);
        QVERIFY(!afterBothKeys);
        QCOMPARE(onsetsWhileShown, 1);
        // One practice onset plus the three real squares, which then go unanswered and give three
        // left misses.
        QCOMPARE(run.probe.onsets.load(), 4);
        QCOMPARE(data.StimuliShown, 3);
        QCOMPARE(data.Misses_LeftHand, 3);
        QCOMPARE(TTest_Form::PracticeOverText,
                 QStringLiteral("Пробная серия окончена. Нажмите обе клавиши, чтобы начать тест."));
        // White text on black, and no square.
        QVERIFY(!squareShown);
        // Counts light pixels in the grab. More than 200 means text was drawn, while the corner
        // must stay pure black.
        int white = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                white += qGray(picture.pixel(x, y)) > 128;
        QVERIFY2(white > 200, qPrintable(QString::number(white)));
        QCOMPARE(picture.pixel(0, 0), qRgb(0, 0, 0));
        // When TELVA_PRACTICE_SCREENSHOT is set, the grab is saved under that name.
        if (qEnvironmentVariableIsSet("TELVA_PRACTICE_SCREENSHOT"))
            picture.save(qEnvironmentVariable("TELVA_PRACTICE_SCREENSHOT"));
    }

    // Where the window system stamps its key events, a press is timed by its stamp, not by when
    // the program got round to it; a press without a stamp is timed by its handler, and the run
    // records which it was.
    void keyTimesFromTheEventsOwnStamp_data()
    {
        QTest::addColumn<bool>("stampRight");
        QTest::addColumn<QString>("right");
        QTest::addColumn<QString>("method");
        QTest::newRow("both stamped") << true << "190" << KeyTimeFromEvents;
        QTest::newRow("the right key without a stamp") << false << "200" << KeyTimeFromHandler;
    }

    void keyTimesFromTheEventsOwnStamp()
    {
        QFETCH(bool, stampRight);
        // This event clock is installed only for this test and removed after the run.
        const InputEventClock eventClock = InputEventClock::assumed(0);
        TestRunHooks::setInputEventClock(&eventClock);
        TTestData data;
        ScriptedRun run;
        const bool finished = run.run(m_app.get(), data, "S", [&](TTest_Form* form) {
            // The left key pressed 120 ms after the onset and handled 40 ms late; the right one
            // pressed at 190 ms and handled at 200 ms.
            run.clock.advanceMs(160);
            // The run clock counts 1'000'000 per ms. After "S" the clock is at the onset, so 160
            // ms on, a stamp 40 ms back times Q at 120.
            pressStamped(form, Qt::Key_Q, uint64_t(run.clock.now() / 1'000'000 - 40));
            run.clock.advanceMs(40);
            // At 200 ms, a stamp 10 ms back gives 190. A stamp of 0 leaves P timed by its handler
            // at 200.
            pressStamped(form, Qt::Key_P, stampRight ? uint64_t(run.clock.now() / 1'000'000 - 10) : 0);
        });
        TestRunHooks::setInputEventClock(nullptr);
        QVERIFY2(run.unexpected.isEmpty(), qPrintable(run.unexpected.join(QLatin1String("; "))));
        QVERIFY(finished);
        QCOMPARE(data.Result_LeftHand, QStringLiteral("120"));
        QTEST(data.Result_RightHand, "right");
        QTEST(data.KeyTimeMethod, "method");
        // No frame reports without a display: the onsets were timed by the round trip.
        QCOMPARE(data.OnsetMethod, OnsetFromRoundTrip);
        QCOMPARE(data.FrameIntervalUs, NoData);
        QCOMPARE(data.LateStimuli, 0);
    }

    // The square must end the moment the second hand presses: P at 200 and Q at 230 give a display
    // of 230 ms.
    void secondHandEndsTheDisplayAtOnce()
    {
        TTestData data;
        ScriptedRun run;
        bool shownAfterFirstHand = false;
        bool shownAfterSecondHand = true;
        run.run(m_app.get(), data, "S +200 P", [&](TTest_Form* form) {
            shownAfterFirstHand = form->StartTest;
            run.clock.advanceMs(30);
            pressKey(form, Qt::Key_Q);
            shownAfterSecondHand = form->StartTest;
        });
        QVERIFY(shownAfterFirstHand);
        QVERIFY(!shownAfterSecondHand);
        // 230 ms in run-clock counts.
        QCOMPARE(run.probe.end[0] - run.probe.onset[0], int64_t(230'000'000));
    }

    // Twelve squares with intervals drawn between 1 and 3 s, each shown for 200 ms. An empty
    // script lets the wind-down loop run them all.
    void onsetsFollowTheDrawnIntervalsAndDisplayLastsTimeStim()
    {
        options().NumStim = 12;
        options().BeginInterval = 1;
        options().EndInterval = 3;
        options().TimeStim = 0.2;
        TTestData data;
        ScriptedRun run;
        const int64_t begin = run.clock.now();
        QVERIFY(run.run(m_app.get(), data, QString()));
        QCOMPARE(run.probe.onsets.load(), 12);
        // begin is read before the run, so the first onset must come exactly firstIntervalMs after
        // the run started.
        QCOMPARE(run.probe.onset[0] - begin, run.clock.countsOf(run.probe.firstIntervalMs));
        QSet<int32_t> drawn;
        for (int k = 0; k < 12; ++k) {
            QCOMPARE(run.probe.end[k] - run.probe.onset[k], int64_t(200'000'000));
            drawn.insert(run.probe.intervalAfterMs[k]);
            // Each onset follows the previous one by the interval drawn after that square.
            if (k > 0)
                QCOMPARE(run.probe.onset[k] - run.probe.onset[k - 1],
                         run.clock.countsOf(run.probe.intervalAfterMs[k - 1]));
        }
        // Every drawn interval must be a whole second within the bounds.
        for (int32_t interval : drawn)
            QVERIFY2(interval == 1000 || interval == 2000 || interval == 3000, qPrintable(QString::number(interval)));
    }

    // The grab is taken while the first square is up.
    void windowCoversTheScreenBlackWithACentredSquare()
    {
        TTestData data;
        ScriptedRun run;
        QImage picture;
        QRect geometry;
        Qt::WindowFlags flags;
        Qt::CursorShape cursor = Qt::ArrowCursor;
        run.run(m_app.get(), data, "S", [&](TTest_Form* form) {
            picture = form->grab().toImage();
            geometry = form->geometry();
            flags = form->windowFlags();
            cursor = form->cursor().shape();
        });
        QCOMPARE(geometry, QGuiApplication::primaryScreen()->geometry());
        QVERIFY(flags.testFlag(Qt::FramelessWindowHint));
        QVERIFY(flags.testFlag(Qt::WindowStaysOnTopHint));
        QCOMPARE(cursor, Qt::BlankCursor);

        const int w = picture.width();
        const int h = picture.height();
        // The square's side is a tenth of the height. On a 1920×1080 screen that is a side of 108
        // at x 906, y 486: a black outline pixel at 906, white from 907 to 1012, black again at
        // 1013.
        const int side = h / 10;
        const int x = w / 2 - side / 2;
        const int y = h / 2 - side / 2;
        const QRgb white = qRgb(255, 255, 255);
        const QRgb black = qRgb(0, 0, 0);
        QCOMPARE(picture.pixel(0, 0), black);
        QCOMPARE(picture.pixel(w - 1, h - 1), black);
        QCOMPARE(picture.pixel(x, y), black);                       // the outline
        QCOMPARE(picture.pixel(x + 1, y + 1), white);               // first white pixel
        QCOMPARE(picture.pixel(x + side - 2, y + side - 2), white); // last white pixel
        QCOMPARE(picture.pixel(x + side - 1, y + side / 2), black);
        QCOMPARE(picture.pixel(w / 2, h / 2), white);
    }

    void closeAndEscapeDoNotEndTheRun()
    {
        TTestData data;
        ScriptedRun run;
        // Close and Escape before and during the first square leave the window open; otherwise the
        // script would record an early close. Only the first square is answered, with Q at 100 and
        // P at 110.
        QVERIFY(run.run(m_app.get(), data, "Close Esc S Esc Close +100 Q +10 P Close S"));
        QVERIFY2(run.unexpected.isEmpty(), qPrintable(run.unexpected.join(QLatin1String("; "))));
        QCOMPARE(data.Result_LeftHand, QStringLiteral("100"));
        QCOMPARE(run.probe.onsets.load(), 3);
    }

    // With no password set, Ctrl+Alt+End stops the run at once without calling the prompt hook.
    void abortWithoutPasswordEndsTheRunUnfinished()
    {
        TTestData data;
        ScriptedRun run;
        int prompts = 0;
        TestRunHooks::setPasswordPrompt([&](QWidget*) {
            ++prompts;
            return std::optional<QString>();
        });
        const bool finished = run.run(m_app.get(), data, "S +300 Q +20 P S +100 Q ^");
        TestRunHooks::setPasswordPrompt(nullptr);
        QVERIFY(!finished);
        QCOMPARE(prompts, 0);
        // Two onsets: the run ended during the second square, and the first square's pair is kept
        // in the result string.
        QCOMPARE(run.probe.onsets.load(), 2);
        QCOMPARE(data.Result_LeftHand, QStringLiteral("300"));
        QVERIFY(data.DateTest.isValid());
        QVERIFY(data.RunRecordText.isEmpty()); // an unfinished run has nothing to keep
    }

    void abortWithPasswordAsksItFirst()
    {
        m_app->AdminsPassword->setPsychologistPassword(QStringLiteral("secret"));
        ScopedRecordingReporter reporter;

        // Cancelled prompt: the run goes on; the square taken back is shown again later.
        {
            // One answer, a cancel, which leaves the run going.
            std::deque<std::optional<QString>> answers{std::nullopt};
            TestRunHooks::setPasswordPrompt([&](QWidget*) {
                auto answer = answers.front();
                answers.pop_front();
                return answer;
            });
            TTestData data;
            ScriptedRun run;
            // The square interrupted by the cancelled stop does not count and is shown again. That
            // makes four onsets, with pairs 100, 55 and 90 from the following three.
            const bool finished = run.run(m_app.get(), data, "S +100 ^ S +100 Q +10 P S +50 P +5 Q S +90 Q +1 P");
            QVERIFY2(run.unexpected.isEmpty(), qPrintable(run.unexpected.join(QLatin1String("; "))));
            QVERIFY(finished);
            QVERIFY(answers.empty());
            QCOMPARE(run.probe.onsets.load(), 4);
            QCOMPARE(data.Result_LeftHand, QStringLiteral("100/55/90"));
        }

        // A wrong password is refused with a message and asked again.
        // The build always has libsodium: a holder that cannot check the password set above is a fault.
        QVERIFY2(m_app->AdminsPassword->verify(QStringLiteral("secret")),
                 "the psychologist password holder cannot check passwords");
        // The first answer is refused with one message, and the second stops the run. Both answers
        // must be used up.
        std::deque<std::optional<QString>> answers{QStringLiteral("wrong"), QStringLiteral("secret")};
        TestRunHooks::setPasswordPrompt([&](QWidget*) {
            auto answer = answers.front();
            answers.pop_front();
            return answer;
        });
        TTestData data;
        ScriptedRun run;
        const bool finished = run.run(m_app.get(), data, "S +100 ^");
        TestRunHooks::setPasswordPrompt(nullptr);
        QVERIFY(!finished);
        QVERIFY(answers.empty());
        // The reporter collects the messages shown while it is in scope.
        QCOMPARE(reporter->messages.size(), 1);
        QCOMPARE(reporter->messages.first().text, QStringLiteral("Неверный пароль! Повторите ввод."));
    }

    // No prompt hook is set here, so the application's own QInputDialog appears. onModal is
    // registered before the key press opens it.
    void builtInPromptHidesThePasswordAndCancelGoesOn()
    {
        m_app->AdminsPassword->setPsychologistPassword(QStringLiteral("secret"));
        QString caption;
        QLineEdit::EchoMode echo = QLineEdit::Normal;
        TTestData data;
        ScriptedRun run;
        const bool finished = run.run(m_app.get(), data, "S +100 Q", [&](TTest_Form* form) {
            DialogDriver::onModal<QInputDialog>([&](QInputDialog* prompt) {
                caption = prompt->windowTitle();
                echo = prompt->textEchoMode();
                prompt->setTextValue(QStringLiteral("typed"));
                // Rejecting after typing acts as a cancel: the run goes on to the end.
                prompt->reject();
            });
            pressKey(form, Qt::Key_End, Qt::ControlModifier | Qt::AltModifier);
        });
        QVERIFY(finished);
        QCOMPARE(caption, QStringLiteral("Ввод пароля"));
        QCOMPARE(echo, QLineEdit::Password);
        QCOMPARE(run.probe.onsets.load(), 4); // the square taken back was shown again
    }

    void realClockRun()
    {
        options().NumStim = 2;
        options().TimeStim = 0.9;
        TTestRunProbe probe;
        // Only the probe is hooked, so the run uses its real clock.
        TestRunHooks::setProbe(&probe);
        TTestData data;
        QStringList unexpected;
        QTimer::singleShot(0, [&] {
            TTest_Form* form = findTestForm();
            if (!form) {
                unexpected << QStringLiteral("no stimulus window");
                return;
            }
            // qWaitFor keeps processing events, so the run's timers fire while the test waits up
            // to 5 s for the first square.
            if (!QTest::qWaitFor([&] { return form->StartTest; }, 5000)) {
                unexpected << QStringLiteral("no first square");
                return;
            }
            // P is pressed before Q, so right ≤ left. The 100 ms wait makes right at least 100,
            // and both must come before the 900 ms display ends.
            QTest::qWait(100);
            pressKey(form, Qt::Key_P);
            pressKey(form, Qt::Key_Q);
            if (form->StartTest)
                unexpected << QStringLiteral("square still shown after both keys");
            // The second square goes unanswered; the run ends when it times out.
        });
        QElapsedTimer elapsed;
        elapsed.start();
        const bool finished = RunTest(m_app.get(), data);
        TestRunHooks::setProbe(nullptr);
        QVERIFY2(unexpected.isEmpty(), qPrintable(unexpected.join(QLatin1String("; "))));
        QVERIFY(finished);
        QCOMPARE(probe.onsets.load(), 2);
        const int left = data.Result_LeftHand.toInt();
        const int right = data.Result_RightHand.toInt();
        QVERIFY2(right >= 100 && right <= left && left < 900,
                 qPrintable(data.Result_LeftHand + " " + data.Result_RightHand));
        QVERIFY(elapsed.elapsed() >= 2900); // onsets at 1 s and 2 s, the second shown 900 ms
    }
};

QTEST_MAIN(ReactionRunTest)
#include "test_reaction_run.moc"
