/*
 * Checks the stimulus schedule helpers and the RTF instruction reader against fixed inputs. The
 * generator is a seeded linear congruential one that advances its seed in place, and intervals are
 * drawn from it in whole seconds. Display times are rounded to whole milliseconds, reactions are
 * joined with slashes into room reserved beforehand, and an instruction stored as RTF is turned
 * into plain text.
 */
#include "reaction/RtfText.h"
#include "reaction/StimulusSchedule.h"

#include <QSet>
#include <gtest/gtest.h>

using namespace StimulusSchedule;

TEST(StimulusSchedule, GeneratorIsTheThirtyTwoBitLinearCongruentialOne)
{
    // Worked case from the formula below: seed 0 gives nextSeed 0 * 134775813 + 1 = 1, and r = (3
    // * 1) >> 32 = 0.
    struct Case {
        uint32_t seed;
        uint32_t n;
        uint32_t r;
        uint32_t nextSeed;
    };
    // nextSeed = seed * 134775813 + 1 mod 2^32; r = (n * nextSeed) >> 32.
    const Case cases[] = {{0, 3, 0, 1},
                          {0xFFFFFFFFu, 3, 2, 4160191484u},
                          {123456789, 5, 2, 2335298922u},
                          {0x80000000u, 9, 4, 0x80000001u},
                          {987654321, 1, 0, 2715504502u}};
    for (const Case& c : cases) {
        uint32_t seed = c.seed;
        // NextRandom takes the seed by reference, so each call both returns a value below n and
        // advances the seed.
        EXPECT_EQ(NextRandom(seed, c.n), c.r) << c.seed;
        EXPECT_EQ(seed, c.nextSeed) << c.seed;
    }
}

TEST(StimulusSchedule, IntervalsAreWholeSecondsOverTheWholeRange)
{
    QSet<int32_t> seen;
    for (uint32_t seed = 0; seed < 4000; ++seed) {
        // Spreading the seeds by 1'000'003 must reach each of 3000, 4000 and 5000 at least once,
        // and equal bounds must always give that bound.
        const int32_t interval = NextIntervalMs(3, 5, seed * 1'000'003u);
        ASSERT_TRUE(interval == 3000 || interval == 4000 || interval == 5000) << interval;
        seen.insert(interval);
    }
    EXPECT_EQ(seen.size(), 3);
    EXPECT_EQ(NextIntervalMs(1, 1, 0xDEADBEEF), 1000);
    EXPECT_EQ(NextIntervalMs(10, 10, 7), 10000);
}

TEST(StimulusSchedule, DisplayTimeRoundsHalvesToEven)
{
    // Per the test's name, 2.5 ms and 1.5 ms both round to 2 and 0.5 ms rounds to 0.
    EXPECT_EQ(TimeStimMs(1.0), 1000);
    EXPECT_EQ(TimeStimMs(0.2), 200);
    EXPECT_EQ(TimeStimMs(0.7), 700);
    EXPECT_EQ(TimeStimMs(0.0025), 2);
    EXPECT_EQ(TimeStimMs(0.0015), 2);
    EXPECT_EQ(TimeStimMs(0.0005), 0);
}

TEST(StimulusSchedule, ReactionStringsJoinWholeMillisecondsWithSlashes)
{
    QString reactions;
    reactions.reserve(ReactionStringCapacity(4));
    // The data pointer is kept to prove afterwards that appending, even a value past 32 bits,
    // stayed inside the reserved room.
    const auto* buffer = reactions.constData();
    AppendReaction(reactions, 312);
    EXPECT_EQ(reactions, QStringLiteral("312"));
    AppendReaction(reactions, 0);
    AppendReaction(reactions, 1000);
    AppendReaction(reactions, 4294967296LL);
    EXPECT_EQ(reactions, QStringLiteral("312/0/1000/4294967296"));
    EXPECT_EQ(reactions.constData(), buffer) << "appending within the reserved room reallocated";
}

TEST(RtfText, ShowsTheTextOfAnInstructionFile)
{
    const QByteArray rtf =
        "{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl{\\f0\\fnil\\fcharset204 Arial;}}"
        "{\\colortbl ;\\red255\\green0\\blue0;}{\\*\\generator Msftedit;}"
        "\\viewkind4\\uc1\\pard\\b\\f0\\fs24 \\'c8\\'ed\\'f1\\'f2\\'f0\\'f3\\'ea\\'f6\\'e8\\'ff\\b0\\par\n"
        "\\u1058?\\u1077?\\u1089?\\u1090? \\{1\\}\\tab end\\par}";
    ASSERT_TRUE(RtfText::isRtf(rtf));
    EXPECT_EQ(RtfText::toPlainText(rtf), QStringLiteral("Инструкция\nТест {1}\tend"));
    EXPECT_FALSE(RtfText::isRtf("<html>"));
}
