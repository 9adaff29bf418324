/*
 * Drives TTestResult, a stateful calculator that takes both hands' reaction strings, and checks
 * its public fields against the worked numbers. DoCalculation returns true on success. On refusal
 * it reports one warning through the message reporter, which ScopedRecordingReporter captures, and
 * keeps the distributions and measures from the last successful call. Snapshot and expectSame
 * compare those fields as a whole, so any partial overwrite shows. Depending on the refusal, the
 * stored strings, count and reactions may already belong to the refused call.
 */
#include "results/TestResult.h"
#include "support/RecordingReporter.h"

#include <gtest/gtest.h>

namespace {

const QString WorkedExample = QStringLiteral(
    "231/244/252/255/258/262/265/268/270/274/279/281/285/290/296/305/318/333/352/410");
// Another hand: 20 reactions, 10 of them in bin 5.
const QString OtherHand = QStringLiteral(
    "221/222/223/224/225/226/227/228/229/230/250/260/270/280/290/300/310/320/330/340");

// Both distributions and all eighteen measure fields of a calculator, in a fixed order, so they
// can be compared in one step.
struct Snapshot {
    TDistribTime right, left;
    std::vector<double> values;
};

Snapshot snapshot(const TTestResult& r)
{
    return {r.RightHandDistribTime,
            r.LeftHandDistribTime,
            {r.AvgRight, r.AvgLeft, r.DevRight, r.DevLeft, r.ModaRight, r.ModaLeft, r.PmaxRight, r.PmaxLeft,
             r.DeltaTRight, r.DeltaTLeft, r.TRigth, r.TLeft, r.FUSRight, r.FUSLeft, r.URRight, r.URLeft, r.UFVRight,
             r.UFVLeft}};
}

void expectSame(const Snapshot& a, const Snapshot& b)
{
    EXPECT_EQ(a.right, b.right);
    EXPECT_EQ(a.left, b.left);
    EXPECT_EQ(a.values, b.values);
}

} // namespace

TEST(TestResult, NewCalculatorHoldsZerosAndNoSuccess)
{
    TTestResult result;
    // A fresh calculator has not succeeded yet and holds plain zeros, not no-value markers.
    EXPECT_FALSE(result.lastCalculationSucceeded());
    EXPECT_EQ(result.countStim(), 0);
    EXPECT_TRUE(result.rightHandStr().isEmpty());
    EXPECT_TRUE(result.leftHandReactions().empty());
    const Snapshot s = snapshot(result);
    EXPECT_EQ(s.right, TDistribTime{});
    for (double v : s.values)
        EXPECT_EQ(v, 0.0);
}

TEST(TestResult, WorkedExampleOnEachHand)
{
    ScopedRecordingReporter reporter;
    TTestResult r;
    ASSERT_TRUE(r.DoCalculation(WorkedExample, OtherHand));
    // A successful call reports nothing.
    EXPECT_TRUE(reporter->messages.isEmpty());
    EXPECT_TRUE(r.lastCalculationSucceeded());
    EXPECT_EQ(r.countStim(), 20);

    const TDistribTime expectedBins{0, 0, 0, 0, 0, 1, 4, 6, 4, 2, 1, 1, 0, 0, 1, 0, 0, 0, 0};
    EXPECT_EQ(r.RightHandDistribTime, expectedBins);
    EXPECT_DOUBLE_EQ(r.AvgRight, 286.4);
    EXPECT_NEAR(r.DevRight, 41.6406, 0.00005);
    EXPECT_EQ(r.ModaRight, 0.27);
    EXPECT_EQ(r.PmaxRight, 0.30);
    EXPECT_EQ(r.DeltaTRight, 0.06);
    EXPECT_EQ(r.TRigth, 0.28);
    EXPECT_EQ(r.FUSRight, 2.58);
    EXPECT_EQ(r.URRight, 1.61);
    EXPECT_EQ(r.UFVRight, 2.88);

    // The left hand is worked out on its own: 10 of 20 in bin 5 (221-240 ms).
    EXPECT_EQ(r.LeftHandDistribTime[5], 10);
    // Moda 0.23 fits the middle of bin 5, and Pmax is 10 / 20 = 0.50. Only bin 5 reaches 5, so
    // DeltaT is one bin, 0.02, and t is that bin's upper edge, 0.24.
    EXPECT_EQ(r.ModaLeft, 0.23);
    EXPECT_EQ(r.PmaxLeft, 0.50);
    EXPECT_EQ(r.DeltaTLeft, 0.02);
    EXPECT_EQ(r.TLeft, 0.24);
    EXPECT_EQ(r.URLeft, 3.22); // ln(25)

    // Swapping the strings swaps the hands.
    ASSERT_TRUE(r.DoCalculation(OtherHand, WorkedExample));
    EXPECT_EQ(r.LeftHandDistribTime, expectedBins);
    EXPECT_EQ(r.URLeft, 1.61);
    EXPECT_EQ(r.URRight, 3.22);
}

TEST(TestResult, EmptyAnswersAreRefusedAndNothingChanges)
{
    TTestResult r;
    ASSERT_TRUE(r.DoCalculation(WorkedExample, OtherHand));
    const Snapshot before = snapshot(r);

    ScopedRecordingReporter reporter;
    // Either hand being empty is refused with the same message, caption and warning icon.
    EXPECT_FALSE(r.DoCalculation(QStringLiteral("250/260"), QString()));
    EXPECT_FALSE(r.DoCalculation(QString(), QStringLiteral("250/260")));
    ASSERT_EQ(reporter->messages.size(), 2);
    for (const auto& m : reporter->messages) {
        EXPECT_EQ(m.text, QStringLiteral("Ответы пустые!"));
        EXPECT_EQ(m.caption, QStringLiteral("Ошибка расчёта"));
        EXPECT_EQ(m.icon, MessageIcon::Warning);
    }
    // Neither refusal touched the fields or the stored right string, but the success flag now
    // reads false.
    expectSame(snapshot(r), before);
    EXPECT_EQ(r.rightHandStr(), WorkedExample);
    EXPECT_EQ(r.countStim(), 20);
    EXPECT_FALSE(r.lastCalculationSucceeded());
}

TEST(TestResult, UnequalCountsAreRefusedKeepingTheValues)
{
    TTestResult r;
    ASSERT_TRUE(r.DoCalculation(WorkedExample, OtherHand));
    const Snapshot before = snapshot(r);

    ScopedRecordingReporter reporter;
    // The first 19 words of the worked example.
    const QString nineteen = WorkedExample.section(u'/', 0, 18);
    EXPECT_FALSE(r.DoCalculation(WorkedExample, nineteen));
    ASSERT_EQ(reporter->messages.size(), 1);
    EXPECT_EQ(reporter->messages[0].text, QStringLiteral("Не совпадение количества попыток левой и правой руки!"));
    EXPECT_EQ(reporter->messages[0].caption, QStringLiteral("Ошибка"));
    EXPECT_EQ(reporter->messages[0].icon, MessageIcon::Warning);

    // The strings, the count and the reactions are those of the refused call ...
    EXPECT_EQ(r.leftHandStr(), nineteen);
    // The count still reads 20 while the left hand now holds 19 reactions.
    EXPECT_EQ(r.countStim(), 20);
    EXPECT_EQ(r.leftHandReactions().size(), 19u);
    // ... the distributions and the values those of the last successful one.
    expectSame(snapshot(r), before);
    EXPECT_FALSE(r.lastCalculationSucceeded());
}

TEST(TestResult, DamagedDataIsRefusedWithAMessageNamingTheTest)
{
    TTestResult r;
    ASSERT_TRUE(r.DoCalculation(WorkedExample, OtherHand));
    const Snapshot before = snapshot(r);

    ScopedRecordingReporter reporter;
    // The first message must name the test in guillemets, the bad word and the hand. The second,
    // whose right-hand sum goes past 32 bits, must name the test and the sum.
    EXPECT_FALSE(r.DoCalculation(QStringLiteral("250/2x0/260"), QStringLiteral("250/260/270"),
                                 QStringLiteral("12.03.2024 10:15:00")));
    EXPECT_FALSE(r.DoCalculation(QStringLiteral("2147483647/1"), QStringLiteral("250/260"), QStringLiteral("тест 7")));
    ASSERT_EQ(reporter->messages.size(), 2);
    const auto& badWord = reporter->messages[0];
    EXPECT_TRUE(badWord.text.contains(QStringLiteral("«12.03.2024 10:15:00»")));
    EXPECT_TRUE(badWord.text.contains(QStringLiteral("«2x0»")));
    EXPECT_TRUE(badWord.text.contains(QStringLiteral("правой руки")));
    EXPECT_EQ(badWord.icon, MessageIcon::Warning);
    const auto& overflow = reporter->messages[1];
    EXPECT_TRUE(overflow.text.contains(QStringLiteral("«тест 7»")));
    EXPECT_TRUE(overflow.text.contains(QStringLiteral("сумма")));

    // The measures stay the worked example's. The stored left string is "250/260", taken from the
    // overflow call, whose strings were read before its sum was refused.
    expectSame(snapshot(r), before);
    EXPECT_FALSE(r.lastCalculationSucceeded());
    // A word that is not a number leaves even the strings alone.
    EXPECT_EQ(r.leftHandStr(), QStringLiteral("250/260"));
}

TEST(TestResult, ValuesWithoutFiniteResultHaveNoValueAndNoConclusion)
{
    ScopedRecordingReporter reporter;
    TTestResult r;

    // No reactions at all: both strings hold only separators.
    ASSERT_TRUE(r.DoCalculation(QStringLiteral("/"), QStringLiteral("//")));
    EXPECT_EQ(r.countStim(), 0);
    for (double v : snapshot(r).values)
        EXPECT_FALSE(HasValue(v));
    // Zero pairs is below the ten needed, so there is no conclusion key, and the reason states the
    // count.
    EXPECT_EQ(r.conclusionKey(), 0);
    EXPECT_EQ(r.noConclusionReason(), QStringLiteral("Мало ответов для заключения: 0 (нужно не меньше 10)"));

    // One reaction: no deviation, the rest is defined.
    ASSERT_TRUE(r.DoCalculation(QStringLiteral("250"), QStringLiteral("260")));
    EXPECT_FALSE(HasValue(r.DevRight));
    EXPECT_EQ(r.AvgRight, 250.0);
    // 250 falls in bin 6, so Pmax is 1 / 1; UR fits ln(1 / 0.02) = ln 50 ≈ 3.912, giving 3.91.
    EXPECT_EQ(r.PmaxRight, 1.0);
    EXPECT_EQ(r.URRight, 3.91);

    // The left hand never within 121-500 ms: its distribution values have none, Pmax is 0.
    r.MinPairs = 2; // enough pairs: the reason is the distribution
    // Left reactions 100, 600 and 700 all lie outside 121–500 ms, yet their mean still counts:
    // 1400 / 3.
    ASSERT_TRUE(r.DoCalculation(QStringLiteral("250/260/270"), QStringLiteral("100/600/700")));
    EXPECT_DOUBLE_EQ(r.AvgLeft, 1400.0 / 3);
    EXPECT_EQ(r.PmaxLeft, 0.0);
    for (double v : {r.ModaLeft, r.DeltaTLeft, r.TLeft, r.FUSLeft, r.URLeft, r.UFVLeft})
        EXPECT_FALSE(HasValue(v));
    EXPECT_TRUE(HasValue(r.URRight));
    // A hand without a UR value gives key 0 even though the other hand has one.
    EXPECT_EQ(r.conclusionKey(), 0); // never the "very high" conclusion
    EXPECT_TRUE(r.noConclusionReason().contains(QStringLiteral("левой руки")));
    EXPECT_TRUE(r.lastCalculationSucceeded());
    EXPECT_TRUE(reporter->messages.isEmpty());
}

TEST(TestResult, ConclusionKeyBorders)
{
    struct Case {
        double right, left;
        int key;
    };
    // The mixed pairs fit the mean of the two values: (0.05, 0.14) averages 0.095 and gets 1,
    // while (5.0, 0.8) averages 2.90 and gets 4, like (2.90, 2.90).
    const Case cases[] = {
        {0.09, 0.09, 1}, {0.10, 0.10, 2}, {0.05, 0.14, 1}, {-1.5, -0.2, 1}, {0.90, 0.90, 3}, {0.89, 0.89, 2},
        {1.90, 1.90, 3}, {1.91, 1.91, 4}, {2.90, 2.90, 4}, {2.91, 2.91, 5}, {1.61, 1.61, 3}, {5.0, 0.8, 4},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TTestResult::ConclusionKey(c.right, c.left), c.key) << c.right << " " << c.left;
    // A missing value on either hand gives 0.
    EXPECT_EQ(TTestResult::ConclusionKey(NoValue(), 3.5), 0);
    EXPECT_EQ(TTestResult::ConclusionKey(3.5, NoValue()), 0);
}
