#include "platform/gui/InputEventTime.h"

#include "platform/HighResCounter.h"

#include <QGuiApplication>
#include <algorithm>
#include <cstdlib>

#ifdef TELVA_HAVE_XCB
#include <time.h>
#include <xcb/xcb.h>
#endif

namespace {

constexpr int64_t NsPerMs = 1'000'000;

#ifdef TELVA_HAVE_XCB
// The X server's current time, read through a property change on a window of a connection of
// our own (the server stamps the PropertyNotify event with its time), bracketed by this program's
// clock. False when the server cannot be reached.
bool readServerTime(uint32_t& serverMs, int64_t& beforeNs, int64_t& afterNs)
{
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (!c || xcb_connection_has_error(c)) {
        if (c)
            xcb_disconnect(c);
        return false;
    }
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    bool ok = false;
    if (screen) {
        const xcb_window_t window = xcb_generate_id(c);
        const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                          XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &mask);
        std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr)); // the window exists
        beforeNs = HighResCounter::now();
        xcb_change_property(c, XCB_PROP_MODE_APPEND, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, 0, nullptr);
        xcb_flush(c);
        while (xcb_generic_event_t* event = xcb_wait_for_event(c)) {
            const bool property = (event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY;
            if (property)
                serverMs = reinterpret_cast<xcb_property_notify_event_t*>(event)->time;
            std::free(event);
            if (property) {
                ok = true;
                break;
            }
        }
        afterNs = HighResCounter::now();
        xcb_destroy_window(c, window);
    }
    xcb_disconnect(c);
    return ok;
}

// Half of what the server's clock may lag behind the true time: half its millisecond, and half a
// tick of the coarse clock where the server reads that one (it does when the tick is 1 ms or finer).
int64_t halfStepNs()
{
    timespec res{};
    int64_t half = NsPerMs / 2;
    if (clock_getres(CLOCK_MONOTONIC_COARSE, &res) == 0 && res.tv_sec == 0 && res.tv_nsec <= NsPerMs)
        half += res.tv_nsec / 2;
    return half;
}
#endif

} // namespace

const InputEventClock& InputEventClock::forThisDisplay()
{
    static const InputEventClock clock = [] {
        InputEventClock c;
#ifdef TELVA_HAVE_XCB
        if (HighResCounter::frequency() != 1'000'000'000 || QGuiApplication::platformName() != QLatin1String("xcb"))
            return c;
        uint32_t serverMs = 0;
        int64_t before = 0, after = 0;
        if (!readServerTime(serverMs, before, after))
            return c;
        // The server's time, in full, must fall between the two readings of ours (it truncates to
        // the millisecond, and a coarse clock may lag by its tick).
        const auto low = static_cast<uint32_t>(before / NsPerMs - 5);
        const uint32_t span = static_cast<uint32_t>(after / NsPerMs + 1 - before / NsPerMs + 5);
        c.m_usable = static_cast<uint32_t>(serverMs - low) <= span;
        c.m_halfStepNs = halfStepNs();
#endif
        return c;
    }();
    return clock;
}

InputEventClock InputEventClock::assumed(int64_t halfStepNs)
{
    InputEventClock c;
    c.m_usable = true;
    c.m_halfStepNs = halfStepNs;
    return c;
}

std::optional<int64_t> InputEventClock::counterOf(uint64_t timestamp, int64_t now) const
{
    if (!m_usable || timestamp == 0)
        return std::nullopt;
    // The server's time is 32 bits of milliseconds: its full value is the one nearest to now.
    const int64_t nowMs = now / NsPerMs;
    const auto behind = static_cast<int32_t>(static_cast<uint32_t>(nowMs) - static_cast<uint32_t>(timestamp));
    const int64_t eventMs = nowMs - behind;
    return std::min(eventMs * NsPerMs + m_halfStepNs, now);
}
