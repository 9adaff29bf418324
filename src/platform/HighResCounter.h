#pragma once

#include <cstdint>

// The platform's monotonic high-resolution counter (Windows: the performance counter;
// elsewhere the monotonic clock in nanoseconds).
namespace HighResCounter {

int64_t now();
int64_t frequency(); // counts per second

} // namespace HighResCounter
