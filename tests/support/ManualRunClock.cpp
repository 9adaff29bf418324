/*
 * A test run clock whose time, a nanosecond count in g_now, moves only when advanceMs or advanceTo
 * is called. While it exists, the same count is the FastTimer counter source. Timers from
 * createTimer only record a deadline and an active flag; advanceTo picks the due ones and fires
 * them itself.
 */
#include "support/ManualRunClock.h"

#include "reaction/FastTimer.h"

#include <cmath>

namespace {

// Shared by now(), the FastTimer counter source and every timer deadline check.
int64_t g_now = 1'000'000'000;
int64_t manualCounter()
{
    return g_now;
}

} // namespace

class ManualRunClock::Timer final : public TDeadlineTimer {
public:
    using TDeadlineTimer::TDeadlineTimer;
    void startAt(int64_t deadline) override
    {
        m_deadline = deadline;
        m_active = true;
    }
    void stop() override { m_active = false; }
    bool isActive() const override { return m_active; }
    int64_t deadline() const { return m_deadline; }
    void fire()
    {
        m_active = false;
        Q_EMIT timeout();
    }

private:
    int64_t m_deadline = 0;
    bool m_active = false;
};

ManualRunClock::ManualRunClock()
{
    TFastTimer::setCounterSource(&manualCounter, frequency());
}

ManualRunClock::~ManualRunClock()
{
    TFastTimer::restoreCounterSource();
}

int64_t ManualRunClock::now() const
{
    return g_now;
}

TDeadlineTimer* ManualRunClock::createTimer(QObject* parent)
{
    auto* timer = new Timer(parent);
    m_timers.append(timer);
    return timer;
}

void ManualRunClock::advanceMs(double milliseconds)
{
    // Milliseconds become rounded nanosecond ticks: 1.5 ms adds 1,500,000.
    advanceTo(g_now + static_cast<int64_t>(std::llround(milliseconds * 1e6)));
}

void ManualRunClock::advanceTo(int64_t counter)
{
    // Searches again after each firing, since a timeout handler may start or stop timers; one
    // started with a deadline up to counter fires in this same call.
    for (;;) {
        Timer* next = nullptr;
        // QPointer turns a destroyed timer into null, so it is skipped.
        for (const QPointer<Timer>& timer : std::as_const(m_timers)) {
            if (timer && timer->isActive() && timer->deadline() <= counter
                && (!next || timer->deadline() < next->deadline()))
                next = timer;
        }
        if (!next)
            break;
        // max keeps the clock from going back when a timer was started with a deadline already
        // past.
        g_now = std::max(g_now, next->deadline());
        next->fire();
    }
    g_now = std::max(g_now, counter);
}

double ManualRunClock::msToNextTimer() const
{
    int64_t earliest = -1;
    for (const QPointer<Timer>& timer : m_timers) {
        if (timer && timer->isActive() && (earliest < 0 || timer->deadline() < earliest))
            earliest = timer->deadline();
    }
    return earliest < 0 ? -1.0 : static_cast<double>(earliest - g_now) / 1e6;
}
