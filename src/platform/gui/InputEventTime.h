#pragma once

#include <cstdint>
#include <optional>

// When an input event happened, as the window system stamped it, on the program's monotonic
// counter (HighResCounter, nanoseconds on Linux).
//
// On X11 every key event carries the X server's time: milliseconds of its monotonic clock
// (CLOCK_MONOTONIC, or CLOCK_MONOTONIC_COARSE where that ticks every millisecond or finer), 32 bits
// wide; Qt hands it on as QKeyEvent::timestamp(). Before a run the server's time is compared with
// this program's clock once; only when they agree (a local server) are event times used. Events
// made inside the program carry no time (0) and are stamped by their handler, as everywhere else.
class InputEventClock {
public:
    // The check for the display the program runs on, made once. Unusable unless the windowing
    // platform is xcb and the program's counter is the platform's monotonic clock in ns.
    static const InputEventClock& forThisDisplay();

    // A clock that takes every event time as one of this program's clock (for tests), read as
    // `halfStepNs` into the millisecond.
    static InputEventClock assumed(int64_t halfStepNs);

    bool usable() const { return m_usable; }

    // The counter value of an event stamped `timestamp` (the server's milliseconds), read as the
    // middle of the step the server's clock was in; `now` is the counter when the event is
    // handled (an event cannot be later than that). Nothing for an event without a time.
    std::optional<int64_t> counterOf(uint64_t timestamp, int64_t now) const;

private:
    bool m_usable = false;
    int64_t m_halfStepNs = 500'000; // the middle of the server's millisecond (and coarse tick)
};
