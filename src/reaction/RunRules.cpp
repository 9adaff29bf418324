#include "reaction/RunRules.h"

#include "reaction/StimulusSchedule.h"

#include <algorithm>

RunRules::RunRules(const RunRulesSettings& settings)
    : m_settings(settings)
    , m_record(settings.numStim, settings.frequency)
{
    m_settings.numStim = std::max(m_settings.numStim, 1);
    m_settings.practiceStim = std::max(m_settings.practiceStim, 0);
    m_settings.displayLimit = std::max<int64_t>(m_settings.displayLimit, 1);
    m_phase = m_settings.practiceStim > 0 ? Phase::Practice : Phase::Series;
    // Room for every entry up front: appending during the run never allocates.
    m_resLeft.reserve(StimulusSchedule::ReactionStringCapacity(m_settings.numStim));
    m_resRight.reserve(StimulusSchedule::ReactionStringCapacity(m_settings.numStim));
    m_timings.reserve(static_cast<size_t>(m_settings.numStim) + 32);
}

RunRules::Actions RunRules::squareRequested()
{
    Actions actions = settle();
    if (m_phase != Phase::Practice && m_phase != Phase::Series)
        return actions;
    m_stimulus = Stimulus::Awaited;
    m_leftPressed = m_rightPressed = false;
    m_leftTime = m_rightTime = 0;
    m_heldCount = 0;
    m_hideAsked = false;
    m_overstayed = false;
    return actions;
}

RunRules::Actions RunRules::onsetShown(int64_t t, SquareTiming timing)
{
    if (m_stimulus != Stimulus::Awaited)
        return None;
    m_stimulus = Stimulus::Shown;
    m_onset = t;
    m_timing = timing;
    // The presses that came in while the onset was awaited.
    return replayHeld();
}

// The held presses, in the order they were stamped.
RunRules::Actions RunRules::replayHeld()
{
    std::stable_sort(m_held, m_held + m_heldCount, [](const HeldPress& a, const HeldPress& b) { return a.t < b.t; });
    const int held = m_heldCount;
    m_heldCount = 0;
    Actions actions = None;
    for (int i = 0; i < held; ++i)
        actions |= keyPressed(m_held[i].hand, m_held[i].t, m_held[i].autoRepeat);
    return actions;
}

void RunRules::hold(RunHand hand, int64_t t, bool autoRepeat)
{
    if (m_heldCount < HeldCapacity)
        m_held[m_heldCount++] = {hand, t, autoRepeat};
}

RunRules::Actions RunRules::keyPressed(RunHand hand, int64_t t, bool autoRepeat)
{
    switch (m_stimulus) {
    case Stimulus::Awaited: hold(hand, t, autoRepeat); return None;
    case Stimulus::Shown:
        if (m_hideAsked) {
            hold(hand, t, autoRepeat);
            return None;
        }
        if (t < m_onset)
            return gapPress(hand, t, autoRepeat); // before the square came: the black screen
        if (t >= m_onset + m_settings.displayLimit) {
            // The display time was over before this press, and the square is still counted as
            // shown: it goes now, and the press waits until it is known when it went.
            m_hideAsked = true;
            hold(hand, t, autoRepeat);
            return HideSquare;
        }
        return pressOnSquare(hand, t);
    case Stimulus::Hidden:
        if (t >= m_onset && t < squareEnd())
            return pressOnSquare(hand, t);
        if (t >= m_onset) {
            const Actions actions = settle();
            return actions | gapPress(hand, t, autoRepeat);
        }
        return gapPress(hand, t, autoRepeat);
    case Stimulus::None: break;
    }
    return gapPress(hand, t, autoRepeat);
}

RunRules::Actions RunRules::pressOnSquare(RunHand hand, int64_t t)
{
    // Every press moves that hand's time, a held key's repeats included.
    if (hand == RunHand::Left) {
        m_leftPressed = true;
        m_leftTime = t;
    } else {
        m_rightPressed = true;
        m_rightTime = t;
    }
    if (!(m_leftPressed && m_rightPressed))
        return None;
    const Actions hide = m_stimulus == Stimulus::Shown ? HideSquare : None;
    return hide | endSquare(true, t);
}

RunRules::Actions RunRules::gapPress(RunHand hand, int64_t t, bool autoRepeat)
{
    if (t < m_lastEnd)
        return None; // stamped while an earlier square was still up: it is closed already
    if (m_phase == Phase::PracticeOver)
        return practiceOverPress(hand, autoRepeat);
    // A key held down repeats itself: only its first press is one.
    if (m_phase != Phase::Series || autoRepeat)
        return None;
    if (hand == RunHand::Left)
        ++m_anticipationsLeft;
    else
        ++m_anticipationsRight;
    m_record.prematurePress(hand == RunHand::Right, t);
    return None;
}

// Like the start prompt: both keys, in either order, not necessarily together. A key still held
// from the last practice square (its repeats) does not count.
RunRules::Actions RunRules::practiceOverPress(RunHand hand, bool autoRepeat)
{
    if (autoRepeat)
        return None;
    (hand == RunHand::Left ? m_practiceOverLeft : m_practiceOverRight) = true;
    if (!(m_practiceOverLeft && m_practiceOverRight))
        return None;
    m_phase = Phase::Series;
    return ArmFirstOnset;
}

RunRules::Actions RunRules::squareHidden(int64_t t)
{
    if (m_stimulus != Stimulus::Shown)
        return None;
    m_hiddenAt = std::max(t, m_onset);
    m_stimulus = Stimulus::Hidden;
    m_hideAsked = false;
    m_overstayed = m_hiddenAt - m_onset > m_settings.displayLimit + m_settings.overstay;
    return replayHeld();
}

RunRules::Actions RunRules::settle()
{
    if (m_stimulus != Stimulus::Hidden)
        return None;
    return endSquare(false, squareEnd());
}

int64_t RunRules::squareEnd() const
{
    return std::min(m_hiddenAt, m_onset + m_settings.displayLimit);
}

RunRules::Actions RunRules::endSquare(bool pair, int64_t end)
{
    if (!pair && m_overstayed && (m_phase == Phase::Practice || m_phase == Phase::Series)) {
        // Held on the screen past its time: neither a miss nor a pair; the presses made while it
        // was up belong to nothing.
        m_stimulus = Stimulus::Awaited;
        takeBack(SquareTiming::Overstayed, m_hiddenAt);
        return None;
    }
    m_stimulus = Stimulus::None;
    m_lastEnd = end;
    m_pairsEnded += pair ? 1 : 0;
    record(m_timing);
    if (m_phase == Phase::Practice) {
        if (++m_practiceShown < m_settings.practiceStim)
            return None;
        m_phase = Phase::PracticeOver;
        m_practiceOverLeft = m_practiceOverRight = false;
        return ShowPracticeOver;
    }
    if (m_phase != Phase::Series)
        return None;
    m_record.squareEnded(m_onset, m_leftPressed, m_leftTime, m_rightPressed, m_rightTime,
                         m_timing != SquareTiming::RoundTrip);
    if (pair) {
        StimulusSchedule::AppendReaction(m_resLeft, wholeMs(m_leftTime - m_onset));
        StimulusSchedule::AppendReaction(m_resRight, wholeMs(m_rightTime - m_onset));
    } else {
        m_missesLeft += m_leftPressed ? 0 : 1;
        m_missesRight += m_rightPressed ? 0 : 1;
    }
    if (++m_countStim < m_settings.numStim)
        return None;
    m_phase = Phase::Finished;
    return Finish;
}

void RunRules::takeBack(SquareTiming why, int64_t after)
{
    if (!squareOn())
        return;
    record(why);
    if (m_phase == Phase::Series)
        m_record.takenBack(why == SquareTiming::NoReport         ? TakenBackNoReport
                               : why == SquareTiming::Overstayed ? TakenBackOverstayed
                                                                 : TakenBackInterrupted);
    m_stimulus = Stimulus::None;
    m_lastEnd = std::max(m_lastEnd, after);
    m_leftPressed = m_rightPressed = false;
    m_heldCount = 0;
    m_hideAsked = false;
    m_overstayed = false;
}

void RunRules::record(SquareTiming timing)
{
    if (m_phase == Phase::Series)
        m_timings.push_back(timing);
}

int32_t RunRules::squaresTimed(SquareTiming timing) const
{
    return static_cast<int32_t>(std::count(m_timings.begin(), m_timings.end(), timing));
}

void RunRules::abort()
{
    if (m_phase != Phase::Finished)
        m_phase = Phase::Aborted;
    m_stimulus = Stimulus::None;
}

// Whole milliseconds, truncated, in integers (a floating-point product can land just below a
// whole number and lose a millisecond).
int64_t RunRules::wholeMs(int64_t counts) const
{
    const int64_t f = m_settings.frequency > 0 ? m_settings.frequency : 1'000'000'000;
    return counts / f * 1000 + counts % f * 1000 / f;
}
