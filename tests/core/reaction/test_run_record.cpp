// The run's record of each square, built by the run rules from timed events, against what a
// person reading the script expects, and against the reaction strings and counts the same run
// made.
#include "reaction/RunRules.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

constexpr int64_t Ms = 1'000'000; // counter counts (ns) per millisecond

// Steps as in the run rules' own tests, times in ms: S@t a square came on the screen at t,
// L@t / R@t a press (l@t / r@t a held key's repeat), T the display time ran out, back the square
// was taken back, abort the run was stopped.
RunRules play(const QString& script, int numStim, int practice = 0, int limitMs = 500)
{
    RunRules rules({numStim, practice, limitMs * Ms, 1'000'000'000});
    for (const QString& step : script.split(u' ', Qt::SkipEmptyParts)) {
        const QString name = step.section(u'@', 0, 0);
        const int64_t t = int64_t(step.section(u'@', 1).toDouble() * Ms);
        if (name == u"S") {
            rules.squareRequested();
            rules.onsetShown(t);
        } else if (name == u"T") {
            rules.squareHidden(rules.onsetTime() + limitMs * Ms);
            rules.settle();
        } else if (name == u"back") {
            rules.takeBack();
        } else if (name == u"abort") {
            rules.abort();
        } else {
            const QChar key = name.at(0);
            rules.keyPressed(key.toUpper() == u'L' ? RunHand::Left : RunHand::Right, t, key.isLower());
        }
    }
    return rules;
}

QString ms(const std::optional<qint64>& value)
{
    return value ? QString::number(*value) : QStringLiteral("-");
}

// "onset,interval,right,left" a square; "R@time>square" a premature press.
QString squaresOf(const RunRecord& record)
{
    QStringList out;
    for (const RecordedSquare& s : record.Squares)
        out << QStringLiteral("%1,%2,%3,%4")
                   .arg(s.OnsetMs)
                   .arg(ms(s.IntervalMs), ms(s.RightMs ? std::optional<qint64>(*s.RightMs) : std::nullopt),
                        ms(s.LeftMs ? std::optional<qint64>(*s.LeftMs) : std::nullopt));
    return out.join(u' ');
}

QString prematureOf(const RunRecord& record)
{
    QStringList out;
    for (const PrematurePress& p : record.Premature)
        out << QStringLiteral("%1@%2>%3").arg(QChar(p.RightHand ? u'R' : u'L')).arg(p.TimeMs).arg(p.BeforeSquare);
    return out.join(u' ');
}

struct Case {
    const char* name;
    const char* script;
    int practice;
    const char* squares;
    const char* premature;
};

// Three counted squares, each shown at most 500 ms.
// clang-format off
const Case Cases[] = {
    {"misses of one hand: the other hand's press is kept, the missing hand has none",
     "S@1000 L@1300 T S@2010 L@2200 R@2210 S@3000 R@3100 T", 0,
     "0,-,-,300 1010,1010,200,190 2000,990,100,-", ""},
    {"misses of both hands",
     "S@1000 T S@2000 L@2100 R@2120 S@3000 T", 0, "0,-,-,- 1000,1000,120,100 2000,1000,-,-", ""},
    {"premature presses: before the first square (negative times), between squares, repeats not",
     "L@500 l@600 R@700 S@1000 L@1100 R@1110 L@1200 S@2000 T S@3000 T", 0,
     "0,-,110,100 1000,1000,-,- 2000,1000,-,-", "L@-500>1 R@-300>1 L@200>2"},
    {"practice squares and the presses around them are not recorded",
     "S@1000 L@1100 R@1120 R@1500 S@2000 T L@2600 R@2700 L@3500 S@4000 L@4100 R@4150 S@5000 T S@6000 L@6200 R@6300", 2,
     "0,-,150,100 1000,1000,-,- 2000,1000,300,200", "L@-500>1"},
    {"a square taken back is not recorded; the square shown again is",
     "S@1000 L@1100 back S@3000 L@3100 R@3120 S@4000 T S@5000 T", 0, "0,-,120,100 1000,1000,-,- 2000,1000,-,-", ""},
    {"a held key's time is its last repeat before the other hand, as in the reaction string",
     "S@1000 L@1200 l@1300 l@1330 R@1350 l@1400 S@2000 T S@3000 T", 0, "0,-,350,330 1000,1000,-,- 2000,1000,-,-", ""},
};
// clang-format on

} // namespace

TEST(RunRecord, EachCountedSquareInPlaceFromTheRunRules)
{
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.name);
        const RunRules rules = play(QString::fromLatin1(c.script), 3, c.practice);
        ASSERT_TRUE(rules.isEnd());
        const RunRecord record = rules.runRecord();
        EXPECT_EQ(squaresOf(record), QString::fromLatin1(c.squares));
        EXPECT_EQ(prematureOf(record), QString::fromLatin1(c.premature));

        // Where the record and the run's strings and counts say the same thing, they agree.
        QStringList right, left;
        int missesRight = 0, missesLeft = 0;
        for (const RecordedSquare& s : record.Squares) {
            if (s.answeredByBoth()) {
                right << QString::number(*s.RightMs);
                left << QString::number(*s.LeftMs);
            }
            missesRight += s.RightMs ? 0 : 1;
            missesLeft += s.LeftMs ? 0 : 1;
        }
        EXPECT_EQ(right.join(u'/'), rules.reactions(RunHand::Right));
        EXPECT_EQ(left.join(u'/'), rules.reactions(RunHand::Left));
        EXPECT_EQ(missesRight, rules.misses(RunHand::Right));
        EXPECT_EQ(missesLeft, rules.misses(RunHand::Left));
        EXPECT_EQ(record.Squares.size(), rules.countStim());
        EXPECT_EQ(record.prematureBefore(1, true) + record.prematureBefore(2, true) + record.prematureBefore(3, true),
                  rules.anticipations(RunHand::Right));

        // The stored text reads back as the same record.
        EXPECT_EQ(RunRecord::fromText(record.toText()), record);
    }
}

TEST(RunRecord, AnAbortedRunHasOnlyTheSquaresItEnded)
{
    const RunRules rules = play(QStringLiteral("S@1000 L@1300 R@1320 S@2000 L@2100 back abort S@3000 L@3100 R@3110"),
                                3);
    EXPECT_TRUE(rules.isAborted());
    EXPECT_EQ(squaresOf(rules.runRecord()), QStringLiteral("0,-,320,300"));
}

TEST(RunRecord, StoredTextThatIsNotAWholeRecordIsRefused)
{
    EXPECT_FALSE(RunRecord::fromText(QString()));
    // clang-format off
    const char* damaged[] = {
        "{",                                                             // not JSON
        R"({"v":2,"squares":[[0,null,300,310]]})",                       // a later format
        R"({"v":1,"squares":[]})",                                       // no squares
        R"({"v":1,"squares":[[0,null,300]]})",                           // a square cut short
        R"({"v":1,"squares":[[0,null,-5,310]]})",                        // a negative time
        R"({"v":1,"squares":[[1000,null,300,310],[500,null,1,1]]})",     // onsets going back
        R"({"v":1,"squares":[[0,null,300,310]],"premature":[["X",1,1]]})", // an unknown hand
        R"({"v":1,"squares":[[0,null,300,310]],"premature":[["R",1,2]]})", // before a square not shown
    };
    // clang-format on
    for (const char* text : damaged) {
        SCOPED_TRACE(text);
        QString reason;
        EXPECT_FALSE(RunRecord::fromText(QString::fromLatin1(text), &reason));
        EXPECT_TRUE(reason.startsWith(QStringLiteral("запись хода теста повреждена"))) << qPrintable(reason);
    }
}

// Each recorded square says how its onset was timed, and the squares shown and taken back are
// kept with the reason, before the square shown in their place; the stored text keeps both.
TEST(RunRecord, EachSquareSaysHowItWasTimedAndWhatWasShownAgain)
{
    RunRules rules({3, 0, 500 * Ms, 1'000'000'000});
    rules.squareRequested();
    rules.onsetShown(1000 * Ms, SquareTiming::Frame);
    rules.keyPressed(RunHand::Left, 1200 * Ms, false);
    rules.keyPressed(RunHand::Right, 1210 * Ms, false);
    rules.squareRequested();
    rules.onsetShown(2000 * Ms, SquareTiming::Frame);
    rules.takeBack(SquareTiming::NoReport, 2100 * Ms);
    rules.squareRequested();
    rules.onsetShown(3000 * Ms, SquareTiming::RoundTrip);
    rules.keyPressed(RunHand::Left, 3250 * Ms, false);
    rules.keyPressed(RunHand::Right, 3260 * Ms, false);
    rules.squareRequested();
    rules.onsetShown(4000 * Ms, SquareTiming::Frame);
    rules.takeBack(SquareTiming::Interrupted, 4100 * Ms);
    rules.squareRequested();
    rules.onsetShown(5000 * Ms, SquareTiming::Frame);
    rules.keyPressed(RunHand::Left, 5300 * Ms, false);
    rules.keyPressed(RunHand::Right, 5310 * Ms, false);
    ASSERT_TRUE(rules.isEnd());

    const RunRecord record = rules.runRecord();
    ASSERT_EQ(record.Squares.size(), 3);
    EXPECT_EQ(record.Squares[0].Timing, SquareFromFrame);
    EXPECT_EQ(record.Squares[1].Timing, SquareFromRoundTrip);
    EXPECT_EQ(record.Squares[2].Timing, SquareFromFrame);
    EXPECT_EQ(record.squaresTimed(SquareFromFrame), 2);
    const QVector<TakenBackSquare> expected{{TakenBackNoReport, 2}, {TakenBackInterrupted, 3}};
    EXPECT_EQ(record.TakenBack, expected);
    EXPECT_EQ(RunRecord::fromText(record.toText()), record);
    EXPECT_EQ(rules.reactions(RunHand::Right), QStringLiteral("210/260/310"));
}
