#pragma once

#include <QRect>
#include <cstdint>
#include <memory>
#include <optional>

class QWidget;

// Puts a square (white, with a one-pixel black outline) or black in its place into a window
// through the X Present extension, and tells when the frame that shows it reached the screen:
// the server's CompleteNotify report (ust, microseconds of CLOCK_MONOTONIC, and msc, the frame
// count). The picture appears at the next vertical blank, as a real screen shows it.
//
// Only where the windowing platform is xcb, the server has Present and the program's counter is
// CLOCK_MONOTONIC in nanoseconds; open() gives nothing elsewhere.
class PresentedFrames {
public:
    static std::unique_ptr<PresentedFrames> open(QWidget* window, const QRect& square);
    virtual ~PresentedFrames() = default;

    // Shows the square (or black in its place) at the next frame and waits for the server's
    // report: the counter value of that frame, or nothing when no report came in time.
    virtual std::optional<int64_t> show(bool square) = 0;
    // The time from one frame to the next as the reports showed it, ns; 0 while unknown.
    virtual int64_t frameIntervalNs() const = 0;
};
