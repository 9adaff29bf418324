#pragma once

#include <QString>
#include <cstdint>

// Stopwatch on the high-resolution counter. Start and Stop each read the counter once;
// nothing records whether the stopwatch runs, and a second Stop overwrites the first.
class TFastTimer {
public:
    using CounterSource = int64_t (*)();

    TFastTimer() = default;
    virtual ~TFastTimer() = default;

    void Start() { nStart = s_counter(); }
    void Stop() { nStop = s_counter(); }

    // Seconds between Start and Stop (negative when Start came after the last Stop).
    long double Elapsed() const;
    // Whole milliseconds between Start and Stop, truncated toward zero.
    int64_t ElapsedMilliseconds() const;
    // The historic name of ElapsedMilliseconds, kept for the code that knows the stopwatch by
    // it: the value is in milliseconds, not microseconds.
    int64_t ElapsedMicroseconds() const { return ElapsedMilliseconds(); }
    // "Seconds: " followed by Elapsed in general number format.
    QString ElapsedTime() const;

    // The counter values Start and Stop took.
    int64_t startCount() const { return nStart; }
    int64_t stopCount() const { return nStop; }

    // The counter every stopwatch reads, and its counts per second. Tests replace it with a
    // clock they drive; restoreCounterSource() puts the platform's counter back.
    static void setCounterSource(CounterSource source, int64_t frequency);
    static void restoreCounterSource();
    static int64_t frequency() { return s_frequency; }
    // The current value of that counter (what Start and Stop read).
    static int64_t counter() { return s_counter(); }

private:
    int64_t nStart = 0;
    int64_t nStop = 0;

    static CounterSource s_counter;
    static int64_t s_frequency;
};

// The two stopwatches of the test run, shared by all runs.
extern TFastTimer LeftHandTimer;
extern TFastTimer RightHandTimer;
