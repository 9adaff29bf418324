#pragma once

#include <QObject>
#include <QTimer>
#include <cstdint>

// Time as the test run sees it: the stopwatch counter (TFastTimer::counter()) and one-shot
// timers that fire at a counter value. The real clock fires within a fraction of a millisecond;
// tests put in a clock they advance by hand.

class TDeadlineTimer : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Fires timeout() once, at `deadline` (a counter value), or as soon as the event loop runs
    // again when it has passed; never inside startAt. Starting an active timer moves its deadline.
    virtual void startAt(int64_t deadline) = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;

Q_SIGNALS:
    void timeout();
};

class TRunClock {
public:
    virtual ~TRunClock() = default;

    virtual int64_t now() const = 0;
    virtual int64_t frequency() const = 0; // counts per second
    // A new stopped timer owned by `parent`.
    virtual TDeadlineTimer* createTimer(QObject* parent) = 0;

    // Counter counts in `milliseconds`.
    int64_t countsOf(int64_t milliseconds) const;
};

// The real clock: the stopwatch counter, and timers that wake a little before the deadline
// and wait out the rest on the counter.
TRunClock& preciseRunClock();

// A timer of the real clock. A long timeout of the system's event loop may run late by about
// 0.1 % of its length; the timer therefore sleeps in steps that stop short of the deadline by
// more than that, and spends the last part of a millisecond reading the counter.
class TPreciseDeadlineTimer final : public TDeadlineTimer {
    Q_OBJECT
public:
    explicit TPreciseDeadlineTimer(QObject* parent = nullptr);

    void startAt(int64_t deadline) override;
    void stop() override;
    bool isActive() const override { return m_active; }

private:
    void step();

    QTimer m_timer;
    int64_t m_deadline = 0;
    bool m_active = false;
};
