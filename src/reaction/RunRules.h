#pragma once

#include "reaction/RunRecordBuilder.h"

#include <QString>
#include <cstdint>
#include <vector>

// The rules of one test run, apart from any window: which presses make a reaction pair, which
// are misses or presses between squares, when the practice ends and when the run is over. The
// stimulus window shows and hides the square and forwards what happened, each event with the
// time it happened (counter values of the run clock): the square came on the screen at t, key k
// was pressed at t, the square left the screen at t.
//
// A press belongs to the square shown when it was pressed: from the onset up to the end of the
// display time, or until the square left the screen when that was earlier. The times, not the
// order in which the events arrive, decide:
//  - presses reported while the onset is still awaited (squareRequested, no onsetShown yet) are
//    held and sorted in once the onset is known; one stamped before the onset was a press on the
//    black screen;
//  - a press stamped after the display time ended a square still counted as shown (its hiding not
//    reported yet) ends that square by time-out first;
//  - a press stamped after the display time, while the square's hiding is not reported yet, is
//    held until it is (HideSquare asks for the hiding): only then is it known how long the square
//    really stayed;
//  - after squareHidden the square stays open for presses stamped before it left the screen until
//    settle() closes it (the window waits a moment where key times come from the input events,
//    which may arrive later than the screen's report).
// Presses of the keyboard are taken to arrive in the order they were stamped.
//
// The display time is judged on the screen's clock, from the onset to the moment the square left.
// A square that stayed more than `overstay` beyond its display time (the program was stopped or
// starved and hid it late) and was not answered by both hands within the display time is taken
// back unrecorded, like a square whose frame was never reported: it is shown again, and neither a
// miss nor a pair comes from it. Every square of the counted series leaves an entry saying how it
// was timed (squareTimings()).
//
// Within a square each hand's time is its last press (a held key's repeats included) before the
// other hand's first; the pair is complete at the second hand's first press, which ends the
// square at once. A pair of the counted series appends each hand's time, in whole milliseconds
// from the onset (truncated), to that hand's reaction string. A counted square that ends without
// a hand's press is a miss of that hand; a press of the counted series on the black screen (not a
// repeat) is an anticipation. Practice squares follow the same rules and record nothing; after
// the last one the run waits for both keys before the counted series begins.
enum class RunHand { Left, Right };

// How a shown square of the counted series was timed.
enum class SquareTiming : uint8_t {
    Frame,       // its onset was the frame the display reported
    RoundTrip,   // its onset was the window system's reply (no frame reports in this run)
    NoReport,    // taken back: the frame that showed it was never reported
    Overstayed,  // taken back: it stayed on the screen too long (the program was held up)
    Interrupted, // taken back: the psychologist was asked whether to stop the run
};

struct RunRulesSettings {
    int32_t numStim = 1;
    int32_t practiceStim = 0;
    int64_t displayLimit = 1;          // the longest display of a square, counter counts
    int64_t frequency = 1'000'000'000; // counter counts per second
    int64_t overstay = INT64_MAX / 4;  // how long a square may stay beyond displayLimit (a frame)
};

class RunRules {
public:
    enum class Phase { Practice, PracticeOver, Series, Finished, Aborted };

    // What the window has to do after an event.
    enum Action : unsigned {
        None = 0,
        HideSquare = 1,       // the square's time is over: take it off the screen
        ShowPracticeOver = 2, // the practice ended: show the message, stop the onsets
        ArmFirstOnset = 4,    // the counted series begins: next onset one interval from now
        Finish = 8,           // the run reached its last square
    };
    using Actions = unsigned;

    explicit RunRules(const RunRulesSettings& settings);
    // How long a square may stay beyond its display time (a frame of the screen it runs on).
    void setOverstay(int64_t counts) { m_settings.overstay = counts; }

    // The window has begun to put a square on the screen; its onset follows with onsetShown.
    // A square that left the screen and was not settled yet is settled first.
    Actions squareRequested();
    Actions onsetShown(int64_t t, SquareTiming timing = SquareTiming::Frame);
    Actions keyPressed(RunHand hand, int64_t t, bool autoRepeat);
    // The square left the screen at t (its display time was over or the next onset came).
    Actions squareHidden(int64_t t);
    // Closes a square that left the screen: no press can come for it any more.
    Actions settle();
    // The square on the screen (or on its way there) is taken back unrecorded (the psychologist
    // is asked whether to stop the run, or its frame was never reported); it will be shown again.
    // Presses stamped before `after` are closed with it.
    void takeBack(SquareTiming why = SquareTiming::Interrupted, int64_t after = INT64_MIN);
    void abort();

    Phase phase() const { return m_phase; }
    bool isEnd() const { return m_phase == Phase::Finished; }
    bool isAborted() const { return m_phase == Phase::Aborted; }
    // A square is on the screen (or on its way) and presses may count for it.
    bool squareOn() const { return m_stimulus == Stimulus::Awaited || m_stimulus == Stimulus::Shown; }
    bool awaitingOnset() const { return m_stimulus == Stimulus::Awaited; }
    // A square left the screen and still takes presses stamped before that.
    bool unsettled() const { return m_stimulus == Stimulus::Hidden; }
    bool pressed(RunHand hand) const { return hand == RunHand::Left ? m_leftPressed : m_rightPressed; }

    int32_t countStim() const { return m_countStim; }
    int32_t practiceShown() const { return m_practiceShown; }
    int32_t misses(RunHand hand) const { return hand == RunHand::Left ? m_missesLeft : m_missesRight; }
    int32_t anticipations(RunHand hand) const
    {
        return hand == RunHand::Left ? m_anticipationsLeft : m_anticipationsRight;
    }
    const QString& reactions(RunHand hand) const { return hand == RunHand::Left ? m_resLeft : m_resRight; }

    // Of the current (or last) square: its onset, and each hand's press time it kept.
    int64_t onsetTime() const { return m_onset; }
    int64_t pressTime(RunHand hand) const { return hand == RunHand::Left ? m_leftTime : m_rightTime; }
    // Squares answered by both hands so far, practice squares included.
    int32_t pairsEnded() const { return m_pairsEnded; }
    // Each square of the counted series shown so far, taken back ones included, in order.
    const std::vector<SquareTiming>& squareTimings() const { return m_timings; }
    int32_t squaresTimed(SquareTiming timing) const;
    // The square left the screen later than its display time allows; it will be taken back
    // unless it was answered in time.
    bool overstayed() const { return m_overstayed; }
    // The record of each counted square so far, from the same events as the reaction strings.
    RunRecord runRecord() const { return m_record.record(); }

private:
    enum class Stimulus { None, Awaited, Shown, Hidden };
    struct HeldPress {
        RunHand hand;
        int64_t t;
        bool autoRepeat;
    };
    static constexpr int HeldCapacity = 32;

    Actions pressOnSquare(RunHand hand, int64_t t);
    Actions gapPress(RunHand hand, int64_t t, bool autoRepeat);
    Actions practiceOverPress(RunHand hand, bool autoRepeat);
    Actions endSquare(bool pair, int64_t end);
    Actions replayHeld();
    void hold(RunHand hand, int64_t t, bool autoRepeat);
    void record(SquareTiming timing);
    int64_t squareEnd() const;
    int64_t wholeMs(int64_t counts) const;

    RunRulesSettings m_settings;
    Phase m_phase = Phase::Series;
    Stimulus m_stimulus = Stimulus::None;
    int64_t m_onset = 0;
    int64_t m_hiddenAt = 0;
    int64_t m_lastEnd = INT64_MIN; // when the last square ended; earlier presses are stale
    int32_t m_pairsEnded = 0;
    bool m_leftPressed = false;
    bool m_rightPressed = false;
    int64_t m_leftTime = 0;
    int64_t m_rightTime = 0;
    HeldPress m_held[HeldCapacity]{};
    int m_heldCount = 0;
    bool m_hideAsked = false; // presses past the display time wait for the hiding's report
    bool m_overstayed = false;
    SquareTiming m_timing = SquareTiming::Frame;
    std::vector<SquareTiming> m_timings;
    bool m_practiceOverLeft = false;
    bool m_practiceOverRight = false;

    int32_t m_countStim = 0;
    int32_t m_practiceShown = 0;
    int32_t m_missesLeft = 0;
    int32_t m_missesRight = 0;
    int32_t m_anticipationsLeft = 0;
    int32_t m_anticipationsRight = 0;
    QString m_resLeft;
    QString m_resRight;
    RunRecordBuilder m_record;
};
