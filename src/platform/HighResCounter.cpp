/*
 * Gives a monotonic tick count and its rate, so a duration in seconds is the difference of two
 * now() values divided by frequency().
 */
#include "platform/HighResCounter.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <time.h>
#endif

namespace HighResCounter {

int64_t now()
{
#ifdef _WIN32
    LARGE_INTEGER value;
    QueryPerformanceCounter(&value);
    return value.QuadPart;
#else
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // For example, 2 s and 5 ns give 2000000005.
    return static_cast<int64_t>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
#endif
}

int64_t frequency()
{
#ifdef _WIN32
    LARGE_INTEGER value;
    QueryPerformanceFrequency(&value);
    return value.QuadPart;
#else
    return 1'000'000'000;
#endif
}

} // namespace HighResCounter
