/*
 * Stores raw counter values for each counted square, each premature press and each taken-back mark
 * while the run goes on. record() later turns these into whole milliseconds measured from the
 * first square's onset.
 */
#include "reaction/RunRecordBuilder.h"

#include <algorithm>

RunRecordBuilder::RunRecordBuilder(int32_t numStim, int64_t frequency)
    : m_frequency(frequency > 0 ? frequency : 1'000'000'000)
{
    // At least one square is reserved, and four premature presses per square.
    const auto squares = static_cast<size_t>(std::max(numStim, 1));
    m_squares.reserve(squares);
    m_presses.reserve(4 * squares);
}

void RunRecordBuilder::squareEnded(int64_t onset, bool leftPressed, int64_t leftTime, bool rightPressed,
                                   int64_t rightTime, bool fromFrame)
{
    m_squares.push_back({onset, leftPressed, leftTime, rightPressed, rightTime, fromFrame});
}

void RunRecordBuilder::takenBack(const QString& why)
{
    // This numbers the square shown next: after three ended squares, the mark belongs to square 4.
    m_takenBack.append({why, static_cast<int>(m_squares.size()) + 1});
}

void RunRecordBuilder::prematurePress(bool rightHand, int64_t t)
{
    // The press is tied to the square that follows it, numbered the same way as in takenBack.
    m_presses.push_back({rightHand, t, static_cast<int32_t>(m_squares.size()) + 1});
}

// Whole milliseconds, truncated towards zero, in integers (as the reaction strings have them).
int64_t RunRecordBuilder::wholeMs(int64_t counts) const
{
    // With frequency 10,000,000 and 3,000,000 counts, this gives 0·1000 +
    // 3,000,000·1000/10,000,000 = 300. Splitting the division keeps counts·1000 from overflowing
    // for large counts.
    return counts / m_frequency * 1000 + counts % m_frequency * 1000 / m_frequency;
}

RunRecord RunRecordBuilder::record() const
{
    RunRecord record;
    if (m_squares.empty())
        return record;
    record.TakenBack = m_takenBack;
    const int64_t start = m_squares.front().onset;
    for (size_t i = 0; i < m_squares.size(); ++i) {
        const Square& square = m_squares[i];
        RecordedSquare recorded;
        recorded.Number = static_cast<int>(i) + 1;
        recorded.OnsetMs = wholeMs(square.onset - start);
        // The first square has no earlier onset, so its IntervalMs keeps its default.
        if (i > 0)
            recorded.IntervalMs = wholeMs(square.onset - m_squares[i - 1].onset);
        recorded.Timing = square.fromFrame ? SquareFromFrame : SquareFromRoundTrip;
        if (square.rightPressed)
            recorded.RightMs = static_cast<int>(wholeMs(square.rightTime - square.onset));
        if (square.leftPressed)
            recorded.LeftMs = static_cast<int>(wholeMs(square.leftTime - square.onset));
        record.Squares.append(recorded);
    }
    for (const Press& press : m_presses) {
        // A press after the last square ended (the run stops there) has no square after it.
        if (press.beforeSquare > static_cast<int32_t>(m_squares.size()))
            continue;
        record.Premature.append({press.rightHand, wholeMs(press.t - start), press.beforeSquare});
    }
    return record;
}
