#pragma once

#include "data/RunRecord.h"

#include <cstdint>
#include <vector>

// Builds the run's record of each counted square from the same events that make the reaction
// strings: the run rules tell it when a counted square ended (its onset and what each hand
// pressed) and when a premature press was counted. Times come as counter values of the run
// clock and are turned into whole milliseconds (truncated) only when the record is taken, so
// that feeding it during the run costs no allocation (room for every square is made up front).
class RunRecordBuilder {
public:
    RunRecordBuilder(int32_t numStim, int64_t frequency);

    // A counted square ended; a hand that did not press missed it. A pressed hand's time is the
    // one the rules kept for it.
    void squareEnded(int64_t onset, bool leftPressed, int64_t leftTime, bool rightPressed, int64_t rightTime,
                     bool fromFrame = true);
    // A counted square was shown and taken back unrecorded (it is shown again): why, as the
    // record's TakenBack marks say.
    void takenBack(const QString& why);
    // A premature press of the counted series (a press on the black screen, not a repeat).
    void prematurePress(bool rightHand, int64_t t);

    // The record so far; empty before the first counted square ended.
    RunRecord record() const;

private:
    struct Square {
        int64_t onset;
        bool leftPressed;
        int64_t leftTime;
        bool rightPressed;
        int64_t rightTime;
        bool fromFrame;
    };
    struct Press {
        bool rightHand;
        int64_t t;
        int32_t beforeSquare;
    };
    int64_t wholeMs(int64_t counts) const;

    int64_t m_frequency;
    std::vector<Square> m_squares;
    std::vector<Press> m_presses;
    QVector<TakenBackSquare> m_takenBack;
};
