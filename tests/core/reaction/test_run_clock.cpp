/*
 * Tests the precise deadline timer against the run clock's counter. It must fire once, never
 * before a deadline given in clock counts, and then be inactive. stop cancels it, and a second
 * startAt replaces the earlier deadline. firedAt runs a local event loop with a fallback quit, so
 * a timer that never fires yields 0.
 */
#include "reaction/FastTimer.h"
#include "reaction/RunClock.h"

#include <QEventLoop>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Runs the event loop until `timer` fired or `limitMs` passed; the counter value when it fired.
int64_t firedAt(TDeadlineTimer& timer, int limitMs)
{
    // A result of 0 means the timer did not fire, which the tests check with ASSERT_NE.
    int64_t at = 0;
    QEventLoop loop;
    QObject::connect(&timer, &TDeadlineTimer::timeout, &loop, [&] {
        at = TFastTimer::counter();
        loop.quit();
    });
    QTimer::singleShot(limitMs, &loop, &QEventLoop::quit);
    loop.exec();
    return at;
}

} // namespace

TEST(PreciseDeadlineTimer, FiresOnceAndNeverBeforeItsDeadline)
{
    TRunClock& clock = preciseRunClock();
    TPreciseDeadlineTimer timer;
    // A value of 0 ms puts the deadline at the current time, so the timer starts already due.
    for (const int ms : {0, 1, 3, 40}) {
        const int64_t deadline = clock.now() + clock.countsOf(ms);
        timer.startAt(deadline);
        const int64_t at = firedAt(timer, 2000);
        ASSERT_NE(at, 0) << ms;
        EXPECT_GE(at, deadline) << ms;
        EXPECT_FALSE(timer.isActive());
    }
}

TEST(PreciseDeadlineTimer, StopCancelsAndStartMovesTheDeadline)
{
    TRunClock& clock = preciseRunClock();
    TPreciseDeadlineTimer timer;
    timer.startAt(clock.now() + clock.countsOf(20));
    timer.stop();
    EXPECT_EQ(firedAt(timer, 100), 0);

    // The 5 s deadline outlasts firedAt's 2 s limit, so any firing shows the second startAt
    // replaced it.
    timer.startAt(clock.now() + clock.countsOf(5000));
    const int64_t moved = clock.now() + clock.countsOf(30);
    timer.startAt(moved);
    const int64_t at = firedAt(timer, 2000);
    ASSERT_NE(at, 0);
    EXPECT_GE(at, moved);
}
