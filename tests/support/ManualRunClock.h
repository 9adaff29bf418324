#pragma once

#include "reaction/RunClock.h"

#include <QList>
#include <QPointer>

// A run clock that stands still until the test moves it. While it exists it is also the
// stopwatches' counter (nanoseconds), so reaction times come out exact.
class ManualRunClock final : public TRunClock {
public:
    ManualRunClock();
    ~ManualRunClock() override;

    int64_t now() const override;
    int64_t frequency() const override { return 1'000'000'000; }
    TDeadlineTimer* createTimer(QObject* parent) override;

    // Moves the clock forward, firing every timer that falls due on the way, in deadline order,
    // each with the clock at its deadline.
    void advanceMs(double milliseconds);
    void advanceTo(int64_t counter);

    // Milliseconds until the earliest active timer, or -1 when none is active.
    double msToNextTimer() const;

private:
    class Timer;
    QList<QPointer<Timer>> m_timers;
};
