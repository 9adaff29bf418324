#include "reaction/StimulusSchedule.h"

#include <algorithm>
#include <cmath>

namespace StimulusSchedule {

uint32_t NextRandom(uint32_t& seed, uint32_t n)
{
    seed = seed * 134775813u + 1u;
    return static_cast<uint32_t>((static_cast<uint64_t>(n) * seed) >> 32);
}

int32_t NextIntervalMs(int32_t beginInterval, int32_t endInterval, uint32_t seed)
{
    const int32_t span = std::max(0, endInterval - beginInterval);
    const uint32_t r = NextRandom(seed, static_cast<uint32_t>(span) + 1u);
    return (beginInterval + static_cast<int32_t>(r)) * 1000;
}

int32_t TimeStimMs(double timeStim)
{
    // nearbyint rounds in the current rounding mode, which is to nearest with halves to even.
    return static_cast<int32_t>(std::nearbyint(timeStim * 1000.0));
}

void AppendReaction(QString& reactions, int64_t milliseconds)
{
    // Digits written by hand into a stack buffer: QString::number would build a temporary.
    char16_t digits[24];
    int count = 0;
    uint64_t value = milliseconds < 0 ? 0 : static_cast<uint64_t>(milliseconds);
    do {
        digits[count++] = static_cast<char16_t>(u'0' + value % 10);
        value /= 10;
    } while (value != 0);
    std::reverse(digits, digits + count);
    if (!reactions.isEmpty())
        reactions.append(QLatin1Char('/'));
    reactions.append(QStringView(digits, count));
}

qsizetype ReactionStringCapacity(int32_t numStim)
{
    // A stimulus is on screen for at most a second: an entry has at most 4 digits, but the
    // stopwatch's value is not bounded by that, so leave room for 10 digits and the separator.
    return static_cast<qsizetype>(std::max(numStim, 1)) * 11;
}

} // namespace StimulusSchedule
