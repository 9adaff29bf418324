#include "reaction/RunClock.h"

#include "reaction/FastTimer.h"

namespace {

class TPreciseRunClock final : public TRunClock {
public:
    int64_t now() const override { return TFastTimer::counter(); }
    int64_t frequency() const override { return TFastTimer::frequency(); }
    TDeadlineTimer* createTimer(QObject* parent) override { return new TPreciseDeadlineTimer(parent); }
};

int64_t nanosecondsOf(int64_t counts)
{
    const int64_t frequency = TFastTimer::frequency();
    if (frequency <= 0)
        return 0;
    if (frequency == 1'000'000'000)
        return counts;
    return static_cast<int64_t>(static_cast<long double>(counts) * 1e9L / frequency);
}

// Below this much time left the timer waits on the counter instead of the event loop.
constexpr int64_t SpinNs = 1'500'000;

} // namespace

int64_t TRunClock::countsOf(int64_t milliseconds) const
{
    const int64_t f = frequency();
    return milliseconds * (f / 1000) + milliseconds * (f % 1000) / 1000;
}

TRunClock& preciseRunClock()
{
    static TPreciseRunClock clock;
    return clock;
}

TPreciseDeadlineTimer::TPreciseDeadlineTimer(QObject* parent)
    : TDeadlineTimer(parent)
{
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &TPreciseDeadlineTimer::step);
}

void TPreciseDeadlineTimer::startAt(int64_t deadline)
{
    m_deadline = deadline;
    m_active = true;
    // Never fires inside startAt: a deadline that is (almost) due is taken up by the event loop.
    const int64_t left = nanosecondsOf(m_deadline - TFastTimer::counter());
    if (left > SpinNs)
        step();
    else
        m_timer.start(0);
}

void TPreciseDeadlineTimer::stop()
{
    m_active = false;
    m_timer.stop();
}

void TPreciseDeadlineTimer::step()
{
    if (!m_active)
        return;
    const int64_t left = nanosecondsOf(m_deadline - TFastTimer::counter());
    if (left > SpinNs) {
        // The event loop wakes up to 1 ms after a whole-millisecond timeout, and a long poll
        // may overrun by 0.1 %: aim early by both, then look again.
        const int64_t margin = SpinNs + left / 500;
        const int64_t sleepMs = (left - margin) / 1'000'000;
        m_timer.start(static_cast<int>(sleepMs < 0 ? 0 : sleepMs));
        return;
    }
    while (TFastTimer::counter() < m_deadline) { }
    m_active = false;
    Q_EMIT timeout();
}
