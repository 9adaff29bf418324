// The run's rules fed with timed events, in the order a window might deliver them.
#include "reaction/RunRules.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

constexpr int64_t Ms = 1'000'000; // counter counts (ns) per millisecond

// Plays a script on the rules. Steps, separated by spaces, times in ms:
//   S@t   the square was requested and came on the screen at t (its frame reported);
//   Srt@t the same, timed by the round trip (no frame reports)
//   req   the square was requested (onset not reported yet); on@t its onset came at t
//   lost@t  the frame of the requested square is never reported: it is taken back at t
//   L@t R@t  left/right key pressed at t; l@t r@t  the same as a held key's repeat
//   hide@t   the square left the screen at t; settle  no further press can come for it
//   T        the display time ran out: hidden at onset + limit, then settled
//   back     the square is taken back (stop request); abort  the run is stopped
// The letters of what the rules asked for are collected: H hide, P practice over, A arm the
// first onset of the series, F finish. Each square of the counted series leaves a letter of how
// it was timed: F frame, R round trip, N taken back for a frame never reported, O taken back for
// staying too long (more than 20 ms over), I taken back for the stop request.
struct Played {
    QString actions;
    QString timings;
    QString left, right;
    int missesLeft = 0, missesRight = 0, earlyLeft = 0, earlyRight = 0, counted = 0;
    RunRules::Phase phase = RunRules::Phase::Series;
};

QString letters(RunRules::Actions a)
{
    QString s;
    if (a & RunRules::HideSquare)
        s += QLatin1Char('H');
    if (a & RunRules::ShowPracticeOver)
        s += QLatin1Char('P');
    if (a & RunRules::ArmFirstOnset)
        s += QLatin1Char('A');
    if (a & RunRules::Finish)
        s += QLatin1Char('F');
    return s;
}

Played play(const QString& script, int numStim = 3, int practice = 0, int limitMs = 500)
{
    RunRules rules({numStim, practice, limitMs * Ms, 1'000'000'000, 20 * Ms});
    Played out;
    for (const QString& step : script.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QString name = step.section(QLatin1Char('@'), 0, 0);
        const int64_t t = int64_t(step.section(QLatin1Char('@'), 1).toDouble() * Ms);
        RunRules::Actions a = RunRules::None;
        if (name == QLatin1String("S")) {
            a |= rules.squareRequested();
            a |= rules.onsetShown(t);
        } else if (name == QLatin1String("Srt")) {
            a |= rules.squareRequested();
            a |= rules.onsetShown(t, SquareTiming::RoundTrip);
        } else if (name == QLatin1String("lost")) {
            rules.takeBack(SquareTiming::NoReport, t);
        } else if (name == QLatin1String("req")) {
            a = rules.squareRequested();
        } else if (name == QLatin1String("on")) {
            a = rules.onsetShown(t);
        } else if (name == QLatin1String("hide")) {
            a = rules.squareHidden(t);
        } else if (name == QLatin1String("settle")) {
            a = rules.settle();
        } else if (name == QLatin1String("T")) {
            a |= rules.squareHidden(rules.onsetTime() + limitMs * Ms);
            a |= rules.settle();
        } else if (name == QLatin1String("back")) {
            rules.takeBack();
        } else if (name == QLatin1String("abort")) {
            rules.abort();
        } else {
            const QChar key = name.at(0);
            const RunHand hand = key.toUpper() == QLatin1Char('L') ? RunHand::Left : RunHand::Right;
            a = rules.keyPressed(hand, t, key.isLower());
        }
        out.actions += letters(a);
    }
    out.left = rules.reactions(RunHand::Left);
    out.right = rules.reactions(RunHand::Right);
    out.missesLeft = rules.misses(RunHand::Left);
    out.missesRight = rules.misses(RunHand::Right);
    out.earlyLeft = rules.anticipations(RunHand::Left);
    out.earlyRight = rules.anticipations(RunHand::Right);
    out.counted = rules.countStim();
    for (SquareTiming timing : rules.squareTimings())
        out.timings += QLatin1Char("FRNOI"[int(timing)]);
    out.phase = rules.phase();
    return out;
}

struct Case {
    const char* name;
    const char* script;
    const char* left;
    const char* right;
    int missesLeft, missesRight, earlyLeft, earlyRight, counted;
    const char* actions;
};

// Three counted squares, each shown at most 500 ms.
// clang-format off
const Case Cases[] = {
    {"pairs in order, the last one finishes the run",
     "S@1000 L@1300 R@1320 S@2000 R@2250 L@2300 S@3000 L@3400 R@3400.9", "300/300/400", "320/250/400", 0, 0, 0, 0, 3, "HHHF"},
    {"one hand only adds nothing and is a miss; the next square counts from its own onset",
     "S@1000 L@1300 T S@2000 L@2200 R@2210 S@3000 R@3100 T", "200", "210", 1, 1, 0, 0, 3, "HF"},
    {"a held key counts its last repeat before the other hand",
     "S@1000 L@1200 l@1300 l@1330 R@1350 l@1400 S@2000 T S@3000 T", "330", "350", 2, 2, 0, 0, 3, "HF"},
    {"presses on the black screen are anticipations, repeats are not",
     "L@500 l@600 R@700 S@1000 L@1100 R@1110 L@1200 S@2000 T S@3000 T", "100", "110", 2, 2, 2, 1, 3, "HF"},
    {"a press at the end of the display time is too late",
     "S@1000 L@1499 R@1500 hide@1500 settle S@2000 L@2100 R@2499.999 S@3000 T", "100", "499", 1, 2, 0, 1, 3, "HHF"},
    {"a press stamped after the display time ends the square still counted as shown",
     "S@1000 L@1100 R@1600 hide@1505 settle S@2000 T S@3000 T", "", "", 2, 3, 0, 1, 3, "HF"},
    {"keys stamped after the onset but reported before it",
     "req L@1010 R@1020 on@1000 S@2000 T S@3000 T", "10", "20", 2, 2, 0, 0, 3, "HF"},
    {"a key stamped before the onset reported with it was a press on the black screen",
     "req L@995 R@1020 on@1000 L@1030 S@2000 T S@3000 T", "30", "20", 2, 2, 1, 0, 3, "HF"},
    {"a press stamped before the square left, reported after it left",
     "S@1000 L@1100 hide@1450 R@1449 settle S@2000 T S@3000 T", "100", "449", 2, 2, 0, 0, 3, "F"},
    {"a press stamped after the square left is not its press",
     "S@1000 L@1100 hide@1400 R@1450 settle S@2000 T S@3000 T", "", "", 2, 3, 0, 1, 3, "F"},
    {"a press reported late for a square already closed counts for nothing",
     "S@1000 L@1100 R@1200 L@1150 S@2000 T S@3000 T", "100", "200", 2, 2, 0, 0, 3, "HF"},
    {"the next request closes a square that left the screen",
     "S@1000 L@1100 hide@1500 S@2000 L@2100 R@2110 S@3000 R@3001 L@3002", "100/2", "110/1", 0, 1, 0, 0, 3, "HHF"},
    {"a square taken back is not counted and shown again",
     "S@1000 L@1100 back S@3000 L@3100 R@3120 S@4000 T S@5000 T", "100", "120", 2, 2, 0, 0, 3, "HF"},
    {"nothing answered", "S@1000 T S@2000 T S@3000 T", "", "", 3, 3, 0, 0, 3, "F"},
    {"after the run nothing counts",
     "S@1000 T S@2000 T S@3000 T L@3600 S@4000 L@4100 R@4110", "", "", 3, 3, 0, 0, 3, "F"},
};
// clang-format on

} // namespace

TEST(RunRules, PairsMissesAndAnticipationsFromTimedEvents)
{
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.name);
        const Played p = play(QString::fromLatin1(c.script));
        EXPECT_EQ(p.left, QString::fromLatin1(c.left));
        EXPECT_EQ(p.right, QString::fromLatin1(c.right));
        EXPECT_EQ(p.missesLeft, c.missesLeft);
        EXPECT_EQ(p.missesRight, c.missesRight);
        EXPECT_EQ(p.earlyLeft, c.earlyLeft);
        EXPECT_EQ(p.earlyRight, c.earlyRight);
        EXPECT_EQ(p.counted, c.counted);
        EXPECT_EQ(p.actions, QString::fromLatin1(c.actions));
        EXPECT_EQ(p.phase, RunRules::Phase::Finished);
    }
}

TEST(RunRules, PracticeRecordsNothingAndWaitsForBothKeys)
{
    // Two practice squares (one answered, then a stray press; one missed), the message closed by
    // R, a repeat and L, then a press before the first counted square.
    const Played p = play(QStringLiteral("S@1000 L@1100 R@1110 L@1400 S@2000 L@2050 T R@2600 l@2650 L@2700 "
                                         "R@3000 S@4000 L@4200 R@4205 S@5000 R@5300 L@5303 S@6000 L@6100 R@6101"),
                          3, 2);
    EXPECT_EQ(p.left, QStringLiteral("200/303/100"));
    EXPECT_EQ(p.right, QStringLiteral("205/300/101"));
    EXPECT_EQ(p.missesLeft + p.missesRight, 0);
    EXPECT_EQ(p.earlyLeft, 0);
    EXPECT_EQ(p.earlyRight, 1);
    EXPECT_EQ(p.actions, QStringLiteral("HPAHHHF"));

    const Played waiting = play(QStringLiteral("S@1000 T R@1600 R@1700 r@1800"), 3, 1);
    EXPECT_EQ(waiting.phase, RunRules::Phase::PracticeOver);
    EXPECT_EQ(waiting.actions, QStringLiteral("P"));
}

TEST(RunRules, AbortedRunKeepsWhatWasAnsweredAndTakesNoMore)
{
    const Played p = play(QStringLiteral("S@1000 L@1300 R@1320 S@2000 L@2100 back abort S@3000 L@3100 R@3110"));
    EXPECT_EQ(p.phase, RunRules::Phase::Aborted);
    EXPECT_EQ(p.left, QStringLiteral("300"));
    EXPECT_EQ(p.counted, 1);
}

TEST(RunRules, ReactionTimesAreTruncatedWholeMillisecondsOfTheCounter)
{
    // A counter of 10 MHz (Windows' usual frequency): 2 499 999 counts are 249.9999 ms.
    RunRules rules({1, 0, 5'000'000, 10'000'000});
    rules.squareRequested();
    rules.onsetShown(1'000'000);
    rules.keyPressed(RunHand::Left, 1'000'000 + 2'499'999, false);
    EXPECT_EQ(rules.keyPressed(RunHand::Right, 1'000'000 + 3'000'000, false),
              RunRules::Actions(RunRules::HideSquare | RunRules::Finish));
    EXPECT_EQ(rules.reactions(RunHand::Left), QStringLiteral("249"));
    EXPECT_EQ(rules.reactions(RunHand::Right), QStringLiteral("300"));
}

// Onsets known late or never, squares held on the screen by a stopped program: what is stored
// is measured from the frames, and no miss or pair comes from a square the tester did not see
// for its display time. Three counted squares, 500 ms each.
struct TimingCase {
    const char* name;
    const char* script;
    const char* left;
    const char* right;
    int missesLeft, missesRight, earlyLeft, earlyRight;
    const char* timings;
};

// clang-format off
const TimingCase TimingCases[] = {
    {"the frame reported 150 ms after both presses",
     "req L@1190 R@1217 on@1000 S@2000 L@2100 R@2101 S@3000 L@3200 R@3201", "190/100/200", "217/101/201", 0, 0, 0, 0, "FFF"},
    {"the frame reported 2 s after both presses, the next onset following it",
     "req L@1190 R@1217 on@1000 S@3300 L@3400 R@3401 S@4300 L@4400 R@4450", "190/100/100", "217/101/150", 0, 0, 0, 0, "FFF"},
    {"a press before a late-reported onset was on the black screen",
     "req L@990 L@1190 R@1217 on@1000 S@2000 L@2100 R@2101 S@3000 L@3200 R@3201", "190/100/200", "217/101/201", 0, 0, 1, 0, "FFF"},
    {"a frame never reported: taken back and shown again, its presses count for nothing",
     "req L@1190 R@1300 lost@2500 L@2400 S@3000 L@3100 R@3120 S@4000 T S@5000 T", "100", "120", 2, 2, 0, 0, "NFFF"},
    {"stopped for 3 s with the square up and one hand answered: taken back, no miss",
     "S@1000 L@1100 R@3900 hide@4016 settle S@5000 L@5100 R@5110 S@6000 T S@7000 T", "100", "110", 2, 2, 0, 0, "OFFF"},
    {"stopped with the square up and nothing answered: taken back, no miss",
     "S@1000 hide@4016 settle L@4100 S@5000 T S@6000 T S@7000 T", "", "", 3, 3, 1, 0, "OFFF"},
    {"stopped after both hands answered in time: the pair stays",
     "S@1000 L@1100 hide@4016 R@1200 settle S@5000 T S@6000 T", "100", "200", 2, 2, 0, 0, "FFF"},
    {"hidden a frame late is not a stall: a miss",
     "S@1000 L@1100 hide@1515 settle S@2000 T S@3000 T", "", "", 2, 3, 0, 0, "FFF"},
    {"squares timed two ways",
     "S@1000 L@1100 R@1110 Srt@2000 L@2100 R@2120 S@3000 L@3100 R@3130", "100/100/100", "110/120/130", 0, 0, 0, 0, "FRF"},
    {"the stop request takes a square back",
     "S@1000 back S@2000 T S@3000 T S@4000 T", "", "", 3, 3, 0, 0, "IFFF"},
};
// clang-format on

TEST(RunRules, OnsetsOnlyFromReportedFramesAndStallsTakenBack)
{
    for (const TimingCase& c : TimingCases) {
        SCOPED_TRACE(c.name);
        const Played p = play(QString::fromLatin1(c.script));
        EXPECT_EQ(p.left, QString::fromLatin1(c.left));
        EXPECT_EQ(p.right, QString::fromLatin1(c.right));
        EXPECT_EQ(p.missesLeft, c.missesLeft);
        EXPECT_EQ(p.missesRight, c.missesRight);
        EXPECT_EQ(p.earlyLeft, c.earlyLeft);
        EXPECT_EQ(p.earlyRight, c.earlyRight);
        EXPECT_EQ(p.timings, QString::fromLatin1(c.timings));
        EXPECT_EQ(p.counted, 3);
        EXPECT_EQ(p.phase, RunRules::Phase::Finished);
    }
}
