/*
 * Tests TFastTimer against a counter the test sets by hand; TearDown puts the real source back.
 * Elapsed milliseconds are truncated from the counts, a second Stop moves the end, and a Start
 * after Stop leaves a negative span. The last test uses the real counter with a real sleep.
 */
#include "reaction/FastTimer.h"

#include <QLocale>
#include <QThread>
#include <gtest/gtest.h>

namespace {

// A counter the test drives, in nanoseconds.
int64_t fakeNow = 0;
int64_t fakeCounter()
{
    return fakeNow;
}

class FastTimerTest : public ::testing::Test {
protected:
    // The second argument is counts per second, so a billion makes fakeNow read directly in
    // nanoseconds.
    void SetUp() override { TFastTimer::setCounterSource(&fakeCounter, 1'000'000'000); }
    void TearDown() override { TFastTimer::restoreCounterSource(); }

    TFastTimer timer;
};

TEST_F(FastTimerTest, MillisecondsAreTruncatedNeverRounded)
{
    struct Case {
        int64_t nanoseconds;
        int64_t milliseconds;
    };
    // 0.3 s and 0.7 s are the values a floating-point product would turn into 299 and 699.
    const Case cases[] = {{249'900'000, 249}, {250'000'000, 250}, {300'000'000, 300},     {700'000'000, 700},
                          {999'999, 0},       {1'000'000, 1},     {12'345'678'901, 12345}};
    for (const Case& c : cases) {
        // Each row restarts from a non-zero base, so only the span between Start and Stop is
        // measured.
        fakeNow = 1'000;
        timer.Start();
        fakeNow += c.nanoseconds;
        timer.Stop();
        EXPECT_EQ(timer.ElapsedMilliseconds(), c.milliseconds) << c.nanoseconds;
        EXPECT_EQ(timer.ElapsedMicroseconds(), c.milliseconds) << "the historic name gives milliseconds too";
    }
}

TEST_F(FastTimerTest, SecondStopMovesTheEndAndStartAfterStopIsNegative)
{
    fakeNow = 0;
    timer.Start();
    fakeNow = 150'000'000;
    timer.Stop();
    fakeNow = 420'500'000;
    timer.Stop();
    EXPECT_EQ(timer.ElapsedMilliseconds(), 420);

    fakeNow = 1'000'000'000;
    timer.Start();
    EXPECT_LT(timer.Elapsed(), 0);
    // A Start at 1 s after a Stop at 420.5 ms gives -579.5 ms, reported as -579: truncated toward
    // zero, not floored to -580.
    EXPECT_EQ(timer.ElapsedMilliseconds(), -579);
}

TEST_F(FastTimerTest, ElapsedTimeReadsSecondsInTheLocaleNotation)
{
    fakeNow = 0;
    timer.Start();
    fakeNow = 1'500'000'000;
    timer.Stop();
    EXPECT_EQ(timer.ElapsedTime(), QStringLiteral("Seconds: ") + QLocale().toString(1.5, 'g', 15));
}

TEST_F(FastTimerTest, TwoHandTimersAreIndependent)
{
    fakeNow = 0;
    LeftHandTimer.Start();
    RightHandTimer.Start();
    fakeNow = 201'000'000;
    LeftHandTimer.Stop();
    fakeNow = 333'000'000;
    RightHandTimer.Stop();
    EXPECT_EQ(LeftHandTimer.ElapsedMilliseconds(), 201);
    EXPECT_EQ(RightHandTimer.ElapsedMilliseconds(), 333);
}

TEST(FastTimerRealClockTest, MeasuresARealSleepWithinReason)
{
    TFastTimer timer;
    timer.Start();
    QThread::msleep(30);
    timer.Stop();
    // The upper bound is kept loose because a busy machine can oversleep.
    EXPECT_GE(timer.ElapsedMilliseconds(), 30);
    EXPECT_LT(timer.ElapsedMilliseconds(), 1000);
}

} // namespace
