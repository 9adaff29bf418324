#include "reaction/FastTimer.h"

#include "platform/HighResCounter.h"

#include <QLocale>
#include <stdexcept>

TFastTimer::CounterSource TFastTimer::s_counter = &HighResCounter::now;
int64_t TFastTimer::s_frequency = HighResCounter::frequency();

TFastTimer LeftHandTimer;
TFastTimer RightHandTimer;

namespace {

int64_t checkedDifference(int64_t stop, int64_t start)
{
    int64_t difference = 0;
    if (__builtin_sub_overflow(stop, start, &difference))
        throw std::overflow_error("stopwatch counter difference overflows");
    return difference;
}

} // namespace

long double TFastTimer::Elapsed() const
{
    if (s_frequency <= 0) // no high-resolution counter: nothing can be measured
        return 0;
    return static_cast<long double>(checkedDifference(nStop, nStart)) / s_frequency;
}

int64_t TFastTimer::ElapsedMilliseconds() const
{
    if (s_frequency <= 0)
        return 0;
    // Whole milliseconds in integers: a floating-point product such as 0.3 s x 1000 can land
    // just below 300 and truncate to 299, a wrong millisecond.
    const int64_t counts = checkedDifference(nStop, nStart);
    return counts / s_frequency * 1000 + counts % s_frequency * 1000 / s_frequency;
}

QString TFastTimer::ElapsedTime() const
{
    return QStringLiteral("Seconds: ") + QLocale().toString(static_cast<double>(Elapsed()), 'g', 15);
}

void TFastTimer::setCounterSource(CounterSource source, int64_t frequency)
{
    s_counter = source;
    s_frequency = frequency;
}

void TFastTimer::restoreCounterSource()
{
    s_counter = &HighResCounter::now;
    s_frequency = HighResCounter::frequency();
}
