#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <algorithm>

// The longest gap between the ticks of a 5 ms timer on the window's thread, less the 5 ms: how
// long the event loop stood still at worst while it ran.
class Heartbeat {
public:
    Heartbeat()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(TickMs);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            m_longest = std::max(m_longest, m_clock.nsecsElapsed() / 1e6 - TickMs);
            m_clock.restart();
        });
    }
    void start()
    {
        m_longest = 0;
        m_clock.start();
        m_timer.start();
    }
    // Stops; the longest stall, counting the time since the last tick as well.
    double stop()
    {
        m_longest = std::max(m_longest, m_clock.nsecsElapsed() / 1e6 - TickMs);
        m_timer.stop();
        return std::max(0.0, m_longest);
    }

private:
    static constexpr int TickMs = 5;
    QTimer m_timer;
    QElapsedTimer m_clock;
    double m_longest = 0;
};
