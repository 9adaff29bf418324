#pragma once

#include "data/Records.h"
#include "reaction/RunRules.h"

#include <QChar>
#include <QDialog>
#include <QRect>
#include <QString>
#include <cstdint>
#include <optional>
#include <memory>

class InputEventClock;
class QTimer;
class PresentedFrames;
class TDeadlineTimer;
class TRunClock;
class TSevrinApplication;
struct TTestRunProbe;

// The full-screen stimulus window: NumStim white squares on black at random whole-second
// intervals, each hand's reaction measured by its stopwatch.
//
// Timing: onsets follow each other at exactly the drawn intervals (each deadline counts from
// the previous one, not from when a timer happened to fire); both stopwatches start once the
// window system has the square, and stop first thing in the key handler. Nothing between an
// onset and the stopwatch start allocates, reads files or touches the database.
//
// The psychologist can end a run with Ctrl+Alt+End (after the psychologist password, when one
// is set); the run then counts as not finished.
//
// Practice: with PracticeStim set, the run begins with that many practice squares under the same
// rules and timing; then the screen shows PracticeOverText until the tester has pressed both keys,
// and the counted series begins one random interval later. Nothing of the practice squares is
// recorded or counted.
//
// Besides the answered pairs the series counts, per hand, the squares that ended without that
// hand's press (misses) and the presses on the black screen between squares (anticipations; a held
// key's auto-repeat is not a new press).
//
// The rules (pairs, misses, practice, display time) are RunRules'; this window shows and hides the
// square, forwards each key press and each change of the screen with its time, and does what the
// rules answer. The fields below mirror the rules after each event.
class TTest_Form final : public QDialog {
    Q_OBJECT
public:
    explicit TTest_Form(TSevrinApplication* app, QWidget* parent = nullptr);
    ~TTest_Form() override;

    // Arms the first onset, one random interval from now.
    void BeginTest();

    TSevrinApplication* App = nullptr;
    int32_t CountStim = 0;
    bool FirstBut = false;
    bool SecondBut = false;
    bool StartTest = false;
    QString Res_LeftHand;
    QString Res_RigthHand;
    bool IsEnd = false;
    int32_t Misses_LeftHand = 0;
    int32_t Misses_RightHand = 0;
    int32_t Anticipations_LeftHand = 0;
    int32_t Anticipations_RightHand = 0;

    static const QString PracticeOverText;

    bool isAborted() const { return m_aborted; }
    bool isPractising() const { return m_rules->phase() == RunRules::Phase::Practice; }
    bool isShowingPracticeOver() const { return m_rules->phase() == RunRules::Phase::PracticeOver; }
    const RunRules& rules() const { return *m_rules; }

    // How the run was timed: onsets from the display's frame reports (or the round trip to the
    // window system), key presses from their events' own times (or the handler's); the frame
    // interval (0 when unknown) and the counted squares shown later than one frame after due.
    // The counted squares timed each way are the rules' squareTimings().
    bool onsetsFromFrames() const;
    bool keyTimesFromEvents() const;
    int64_t frameIntervalNs() const;
    int32_t lateSquares() const { return m_lateSquares; }

    // The run's settings as it used them.
    int32_t beginInterval() const { return m_beginInterval; }
    int32_t endInterval() const { return m_endInterval; }
    int32_t timeStimMs() const { return m_timeStimMs; }

protected:
    void keyPressEvent(QKeyEvent* event) override; // FormKeyDown
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override; // FormShow
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override; // FormClose
    void reject() override;

private:
    void InitTest();
    void DrawStimulus();
    int32_t NextInterval();
    void Interval_TimerTimer();
    void TimeStim_TimerTimer();
    void HideSquare(int64_t due = 0);
    void onsetKnown(int64_t onset, SquareTiming timing);
    void hiddenKnown(int64_t hidden);
    void pollReports();
    void giveUpReports();
    void clearUnreported();
    bool running() const { return !IsEnd && !m_aborted; }
    void apply(RunRules::Actions actions);
    void mirrorRules();
    void BeginPracticeOver();
    void ArmOnsetFromNow();
    int64_t onsetLead() const;
    int64_t clearLead() const;
    void AbortRequested();
    bool confirmAbort();
    void finish();
    QRect squareRect() const;

    TRunClock& m_clock;
    TTestRunProbe* const m_probe;
    TDeadlineTimer* Interval_Timer = nullptr;
    TDeadlineTimer* TimeStim_Timer = nullptr;
    // Where key times come from the events: a square that left the screen stays open this long
    // for presses stamped before it left (their events may come after the screen's report).
    TDeadlineTimer* Settle_Timer = nullptr;
    std::unique_ptr<PresentedFrames> m_frames;
    // The screen's changes asked for and not reported yet (request numbers, 0: none). A report is
    // waited for as long as the program runs, without holding the window up: the onset of the
    // next square waits for it instead.
    QTimer* m_reportPoll = nullptr;
    uint32_t m_showRequest = 0;
    uint32_t m_hideRequest = 0;
    bool m_hideScheduled = false; // the end was asked for a frame ahead, not the next one
    int64_t m_reportWaited = 0;   // running time spent waiting for the reports asked for
    int64_t m_lastPoll = 0;
    bool m_onsetDeferred = false;
    int64_t m_onsetDue = 0;
    int64_t m_drawStart = 0;
    int64_t m_clearStart = 0;
    int32_t m_intervalAfter = 0;
    bool m_onsetCounted = false;
    const InputEventClock* m_eventClock = nullptr;
    int32_t m_handlerStampedKeys = 0;
    int32_t m_lateSquares = 0;
    int32_t m_pairsProbed = 0;

    // Settings taken once when the run is set up.
    int32_t m_numStim = 1;
    int32_t m_beginInterval = 1;
    int32_t m_endInterval = 1;
    int32_t m_timeStimMs = 1;
    int64_t m_timeStimCounts = 0;
    int32_t m_practiceStim = 0;
    QChar m_leftKey;
    QChar m_rigthKey;
    std::unique_ptr<RunRules> m_rules;

    int64_t m_nextOnset = 0; // counter value the next onset is due
    // How long drawing and clearing the square take until the window system has it: the
    // shortest of the last few times, at most 2 ms (a slow moment of the window system does not
    // move later onsets). Timers fire that much early, so the square appears and vanishes on time.
    struct TDrawCost {
        int64_t recent[4]{};
        int count = 0;
        int64_t value = 0;
        void add(int64_t measured, int64_t limit);
    };
    TDrawCost m_drawCost;
    TDrawCost m_clearCost;
    int m_onsetIndex = 0; // onsets shown so far, for the probe
    bool m_squareShown = false;
    bool m_aborted = false;
};

// Runs the stimulus series. Sets TestData.DateTest (when the run is over), both reaction
// strings, what the series counted (stimuli shown, misses and anticipations per hand) and the
// settings it ran with; returns true when all NumStim stimuli were shown, false when the
// psychologist ended the run early (the strings then hold what was answered so far, and nothing
// should be stored).
bool RunTest(TSevrinApplication* app, TTestData& testData);
