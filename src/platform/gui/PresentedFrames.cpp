/*
 * Implements PresentedFrames over the X Present extension, and builds only with
 * TELVA_HAVE_XCB_PRESENT; otherwise open() returns nothing. open() checks the platform and
 * counter, then setUp() makes the two pixmaps, routes Present events to a private queue and waits
 * for two frame reports. After that, present() sends a pixmap with a fresh serial and a target
 * frame, and takeReport() drains the queue without blocking. readComplete() runs for every event,
 * and the frame pairs it records (m_first*, m_last*) feed frameIntervalNs() and targetFrame().
 */
#include "platform/gui/PresentedFrames.h"

#include "platform/HighResCounter.h"

#include <QGuiApplication>
#include <QWidget>

#ifdef TELVA_HAVE_XCB_PRESENT
#include <cstdlib>
#include <chrono>
#include <thread>
#include <xcb/present.h>
#include <xcb/xcb.h>
#endif

#ifdef TELVA_HAVE_XCB_PRESENT
namespace {

// HighResCounter counts nanoseconds here, since open() requires that, so this is one second for
// each wait in setUp().
constexpr int64_t ReportWaitNs = 1'000'000'000; // for the two frames before the run

class XcbPresentedFrames final : public PresentedFrames {
public:
    XcbPresentedFrames(xcb_connection_t* c, xcb_window_t window, const QRect& square)
        : m_c(c)
        , m_window(window)
        , m_square(square)
    {
    }

    // Each resource is released only if setUp() got as far as making it, so a half-finished
    // setUp() is undone too. The flush sends the requests before the shared connection goes back
    // to Qt.
    ~XcbPresentedFrames() override
    {
        if (m_events)
            xcb_unregister_for_special_event(m_c, m_events);
        if (m_eventId)
            xcb_present_select_input(m_c, m_eventId, m_window, 0);
        for (xcb_pixmap_t pixmap : {m_white, m_black})
            if (pixmap)
                xcb_free_pixmap(m_c, pixmap);
        xcb_flush(m_c);
    }

    bool setUp()
    {
        const xcb_query_extension_reply_t* extension = xcb_get_extension_data(m_c, &xcb_present_id);
        // The extension data is cached by the connection and is not freed; the version reply only
        // proves Present answers.
        if (!extension || !extension->present)
            return false;
        xcb_present_query_version_reply_t* version = xcb_present_query_version_reply(
            m_c, xcb_present_query_version(m_c, XCB_PRESENT_MAJOR_VERSION, XCB_PRESENT_MINOR_VERSION), nullptr);
        if (!version)
            return false;
        std::free(version);
        xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(m_c, xcb_get_geometry(m_c, m_window), nullptr);
        if (!geometry)
            return false;
        // The pixmaps are created at the window's depth so that Present can copy them into it.
        const uint8_t depth = geometry->depth;
        std::free(geometry);

        // Only the width is used; both pixmaps are side × side.
        const auto side = static_cast<uint16_t>(m_square.width());
        m_white = makePixmap(depth, side, true);
        m_black = makePixmap(depth, side, false);

        m_eventId = xcb_generate_id(m_c);
        xcb_present_select_input(m_c, m_eventId, m_window, XCB_PRESENT_EVENT_MASK_COMPLETE_NOTIFY);
        // Present events for m_eventId go to this special queue, not to Qt's event loop.
        m_events = xcb_register_for_special_xge(m_c, &xcb_present_id, m_eventId, nullptr);
        // Two frame reports before the run: the frame interval is known from the first square on.
        if (!notifyFrame(0) || !notifyFrame(m_lastMsc + 2))
            return false;
        return true;
    }

    uint32_t present(bool square, int64_t due) override
    {
        // Shared with notifyFrame(), so every request, timed or not, gets its own number.
        const uint32_t serial = ++m_serial;
        // The pixmap goes at the square's corner; its target frame comes from targetFrame(), where
        // 0 means the next frame.
        xcb_present_pixmap(m_c, m_window, square ? m_white : m_black, serial, 0, 0, int16_t(m_square.x()),
                           int16_t(m_square.y()), 0, 0, 0, XCB_PRESENT_OPTION_NONE, targetFrame(due), 0, 0, 0, nullptr);
        xcb_flush(m_c);
        return serial;
    }

    std::optional<Report> takeReport() override
    {
        for (;;) {
            xcb_generic_event_t* event = xcb_poll_for_special_event(m_c, m_events);
            if (!event)
                return std::nullopt;
            std::optional<Report> report;
            // A picture replaced before its frame (reported without a time) never reached the screen.
            if (const std::optional<int64_t> shown = readComplete(event, XCB_PRESENT_COMPLETE_KIND_PIXMAP, nullptr);
                shown && *shown > 0)
                report = Report{m_reportSerial, *shown};
            std::free(event);
            if (report)
                return report;
        }
    }

    bool broken() const override { return xcb_connection_has_error(m_c) != 0; }

    int64_t frameIntervalNs() const override
    {
        // Zero until two distinct frames have been reported.
        if (m_lastMsc <= m_firstMsc)
            return 0;
        // ust is in microseconds. Example: msc 100 at ust 1,000,000 and msc 102 at 1,033,334 give
        // 33,334 × 1000 / 2 = 16,667,000 ns.
        return (m_lastUst - m_firstUst) * 1000 / int64_t(m_lastMsc - m_firstMsc);
    }

private:
    // Fills the whole pixmap black, then paints it white one pixel in from each edge; with side 1
    // or 2 the square stays all black.
    xcb_pixmap_t makePixmap(uint8_t depth, uint16_t side, bool square)
    {
        const xcb_pixmap_t pixmap = xcb_generate_id(m_c);
        xcb_create_pixmap(m_c, depth, pixmap, m_window, side, side);
        const xcb_gcontext_t gc = xcb_generate_id(m_c);
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data;
        uint32_t black = screen->black_pixel;
        xcb_create_gc(m_c, gc, pixmap, XCB_GC_FOREGROUND, &black);
        const xcb_rectangle_t all{0, 0, side, side};
        xcb_poly_fill_rectangle(m_c, pixmap, gc, 1, &all);
        if (square && side > 2) {
            uint32_t white = screen->white_pixel;
            xcb_change_gc(m_c, gc, XCB_GC_FOREGROUND, &white);
            const xcb_rectangle_t inner{1, 1, uint16_t(side - 2), uint16_t(side - 2)};
            xcb_poly_fill_rectangle(m_c, pixmap, gc, 1, &inner);
        }
        xcb_free_gc(m_c, gc);
        return pixmap;
    }

    bool notifyFrame(uint64_t targetMsc)
    {
        const uint32_t serial = ++m_serial;
        xcb_present_notify_msc(m_c, m_window, serial, targetMsc, 0, 0);
        xcb_flush(m_c);
        // True only when the report with this serial arrived within ReportWaitNs.
        return waitForReport(serial, XCB_PRESENT_COMPLETE_KIND_NOTIFY_MSC).has_value();
    }

    // The frame nearest to `due` by the frames reported so far; 0 (the next frame) when that is
    // not known or not ahead.
    uint64_t targetFrame(int64_t due) const
    {
        const int64_t interval = frameIntervalNs();
        if (due <= 0 || interval <= 0 || m_lastMsc == 0)
            return 0;
        // m_lastUst × 1000 turns the last frame's time into counter nanoseconds, the same unit as
        // `due`.
        const int64_t ahead = due - m_lastUst * 1000;
        // Within half a frame of the last one, the next frame is the closest choice.
        if (ahead <= interval / 2)
            return 0;
        // Rounds to the nearest frame. Example: with interval 16,667,000 and ahead 50,000,000,
        // (50,000,000 + 8,333,500) / 16,667,000 = 3, so the target is m_lastMsc + 3.
        return m_lastMsc + uint64_t((ahead + interval / 2) / interval);
    }

    // A CompleteNotify of `kind`: the counter value of its frame (the serial is left in
    // m_reportSerial). Every frame report keeps the frame interval up to date.
    std::optional<int64_t> readComplete(xcb_generic_event_t* event, uint8_t kind, const uint32_t* serial)
    {
        auto* generic = reinterpret_cast<xcb_present_generic_event_t*>(event);
        if (generic->evtype != XCB_PRESENT_EVENT_COMPLETE_NOTIFY)
            return std::nullopt;
        auto* complete = reinterpret_cast<xcb_present_complete_notify_event_t*>(event);
        // A report with ust 0 has no time, so it leaves the timing unchanged.
        if (complete->ust != 0) {
            // The first timed report is kept once, as the base for the interval.
            if (m_firstMsc == 0 && m_firstUst == 0) {
                m_firstMsc = complete->msc;
                m_firstUst = int64_t(complete->ust);
            }
            m_lastMsc = complete->msc;
            m_lastUst = int64_t(complete->ust);
        }
        // Timing is recorded before this filter, so reports of another kind or serial still refine
        // the interval; takeReport passes no serial and accepts any.
        if (complete->kind != kind || (serial && complete->serial != *serial))
            return std::nullopt;
        // takeReport() reads this right after the call returns.
        m_reportSerial = complete->serial;
        return int64_t(complete->ust) * 1000;
    }

    // Before the run only: waits for the server's report of `serial`.
    std::optional<int64_t> waitForReport(uint32_t serial, uint8_t kind)
    {
        const int64_t giveUp = HighResCounter::now() + ReportWaitNs;
        for (;;) {
            xcb_generic_event_t* event = xcb_poll_for_special_event(m_c, m_events);
            if (!event) {
                // Polls every 100 µs and gives up on a broken connection or past the deadline;
                // unmatched reports are consumed on the way.
                if (xcb_connection_has_error(m_c) || HighResCounter::now() > giveUp)
                    return std::nullopt;
                std::this_thread::sleep_for(std::chrono::microseconds(100));
                continue;
            }
            const std::optional<int64_t> shown = readComplete(event, kind, &serial);
            std::free(event);
            if (shown)
                return shown;
        }
    }

    xcb_connection_t* m_c;
    xcb_window_t m_window;
    QRect m_square;
    xcb_pixmap_t m_white = 0;
    xcb_pixmap_t m_black = 0;
    uint32_t m_eventId = 0;
    xcb_special_event_t* m_events = nullptr;
    uint32_t m_serial = 0;
    uint32_t m_reportSerial = 0;
    uint64_t m_firstMsc = 0;
    int64_t m_firstUst = 0;
    uint64_t m_lastMsc = 0;
    int64_t m_lastUst = 0;
};

} // namespace
#endif

std::unique_ptr<PresentedFrames> PresentedFrames::open(QWidget* window, const QRect& square)
{
#ifdef TELVA_HAVE_XCB_PRESENT
    // Present times are CLOCK_MONOTONIC microseconds, so they only line up with `due` when the
    // counter runs in nanoseconds.
    if (!window || square.width() < 1 || HighResCounter::frequency() != 1'000'000'000
        || QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection())
        return nullptr;
    // winId() gives the window a native X window, which Present draws into.
    auto frames = std::make_unique<XcbPresentedFrames>(x11->connection(), static_cast<xcb_window_t>(window->winId()),
                                                       square);
    // On failure the destructor releases whatever setUp() had made.
    if (!frames->setUp())
        return nullptr;
    return frames;
#else
    (void)window;
    (void)square;
    return nullptr;
#endif
}
