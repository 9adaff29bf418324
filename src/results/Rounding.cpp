#include "results/Rounding.h"

namespace {

// The hundredths count of x, as trunc(x / 0.01 ± 0.5) in extended precision.
long double hundredths(long double x)
{
    constexpr long double factor = 0.01L;
    return x < 0 ? std::trunc(x / factor - 0.5L) : std::trunc(x / factor + 0.5L);
}

double fromHundredths(long double count)
{
    if constexpr (ExtendedIsX87)
        return static_cast<double>(count * 0.01L);
    else
        return static_cast<double>(count) / 100.0;
}

} // namespace

double RoundTo2(long double x)
{
    if (!std::isfinite(x))
        return static_cast<double>(x);
    // + 0.0: a value that rounds to zero from below is 0, not -0 (which a reader prints "-0").
    return fromHundredths(hundredths(x)) + 0.0;
}

int64_t RoundToWhole(long double x)
{
    return static_cast<int64_t>(x < 0 ? std::trunc(x - 0.5L) : std::trunc(x + 0.5L));
}

double RoundRatioTo2(int64_t count, int64_t total)
{
    // floor(100 * count / total + 1/2) without leaving whole numbers.
    const int64_t count100 = (200 * count + total) / (2 * total);
    return fromHundredths(static_cast<long double>(count100));
}
