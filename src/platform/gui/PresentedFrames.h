#pragma once

#include <QRect>
#include <cstdint>
#include <memory>
#include <optional>

class QWidget;

// Puts a square (white, with a one-pixel black outline) or black in its place into a window
// through the X Present extension, and tells when the frame that shows it reached the screen:
// the server's CompleteNotify report (ust, microseconds of CLOCK_MONOTONIC, and msc, the frame
// count). The picture appears at a vertical blank, as a real screen shows it: the one nearest
// to the time asked for, or the next one.
//
// Nothing here waits during a run: a request returns at once with its number, and its report is
// picked up later (takeReport), whenever it comes; a report read late still holds the frame's
// own time.
//
// Only where the windowing platform is xcb, the server has Present and the program's counter is
// CLOCK_MONOTONIC in nanoseconds; open() gives nothing elsewhere.
class PresentedFrames {
public:
    static std::unique_ptr<PresentedFrames> open(QWidget* window, const QRect& square);
    virtual ~PresentedFrames() = default;

    struct Report {
        uint32_t request = 0; // the number present() gave
        int64_t shownAt = 0;  // the counter value of the frame that showed it
    };
    // Asks for the square (or black in its place) on the frame nearest to `due` (a counter value;
    // 0 or a time already near: the next frame). Returns the request's number.
    virtual uint32_t present(bool square, int64_t due) = 0;
    // The next report of a picture that has reached the screen, or nothing while none is waiting.
    // Reports come in the order of the requests.
    virtual std::optional<Report> takeReport() = 0;
    // The connection to the window system is lost: no report will come any more.
    virtual bool broken() const = 0;
    // The time from one frame to the next as the reports showed it, ns; 0 while unknown.
    virtual int64_t frameIntervalNs() const = 0;
};
