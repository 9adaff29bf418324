/*
 * Checks scoreTest, which scores one test from both reaction strings without showing anything,
 * against the TTestResult calculator. A refusal comes back inside ScoreResult with its kind,
 * caption and text and, for some kinds, the strings already read. Given the same inputs, the
 * calculator must report exactly that text as its one message. On success every measure must equal
 * the calculator's bit for bit, and several threads scoring at once must match a single thread.
 * ScopedRecordingReporter collects whatever is shown, so an empty list proves the scorer stayed
 * silent.
 */
#include "results/TestResult.h"
#include "results/TestScore.h"
#include "support/RecordingReporter.h"

#include <gtest/gtest.h>
#include <future>

namespace {

const QString WorkedExample = QStringLiteral(
    "231/244/252/255/258/262/265/268/270/274/279/281/285/290/296/305/318/333/352/410");
const QString OtherHand = QStringLiteral(
    "221/222/223/224/225/226/227/228/229/230/250/260/270/280/290/300/310/320/330/340");

// The nine measures of one hand, in the same order as the calculator's fields listed below.
std::vector<double> values(const HandScore& h)
{
    return {h.Avg, h.Dev, h.Moda, h.Pmax, h.DeltaT, h.T, h.FUS, h.UR, h.UFV};
}

// One refusal: the inputs, the expected kind and caption, the fragments the text must contain, and
// whether the read strings come back.
struct RefusalCase {
    const char* name;
    QString right, left, testName;
    ScoreRefusalKind kind;
    QString caption;
    QStringList textHas;
    bool keepsReadStrings; // both strings were read before the refusal
};

} // namespace

// Every refusal comes back as a value with its reason; nothing is shown.
TEST(TestScore, RefusalsAreValuesWithTheirReason)
{
    const QString calc = QStringLiteral("Ошибка расчёта");
    // clang-format off
    const RefusalCase cases[] = {
        {"empty right", QString(), QStringLiteral("250"), QString(), ScoreRefusalKind::EmptyAnswers, calc, {QStringLiteral("Ответы пустые!")}, false},
        {"empty left", QStringLiteral("250"), QString(), QString(), ScoreRefusalKind::EmptyAnswers, calc, {QStringLiteral("Ответы пустые!")}, false},
        {"word right", QStringLiteral("250/abc"), QStringLiteral("250/260"), QStringLiteral("01.02.2026 10:00:00"), ScoreRefusalKind::NotANumber, calc,
         {QStringLiteral("«01.02.2026 10:00:00»"), QStringLiteral("правой руки «abc»")}, false},
        {"word left", QStringLiteral("250/260"), QStringLiteral("2.5/260"), QString(), ScoreRefusalKind::NotANumber, calc,
         {QStringLiteral("Результаты тестирования повреждены"), QStringLiteral("левой руки «2.5»")}, false},
        {"unequal counts", QStringLiteral("250/260/270"), QStringLiteral("250/260"), QString(), ScoreRefusalKind::CountMismatch, QStringLiteral("Ошибка"),
         {QStringLiteral("Не совпадение количества попыток левой и правой руки!")}, true},
        {"sum beyond 32 bits", QStringLiteral("250/260"), QStringLiteral("2147483647/1"), QStringLiteral("тест 7"), ScoreRefusalKind::SumOverflow, calc,
         {QStringLiteral("«тест 7»"), QStringLiteral("сумма времён реакции левой руки")}, true},
    };
    // clang-format on
    ScopedRecordingReporter reporter;
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.name);
        const ScoreResult result = scoreTest(c.right, c.left, c.testName);
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.Refusal.Kind, c.kind);
        EXPECT_EQ(result.Refusal.Caption, c.caption);
        for (const QString& part : c.textHas)
            EXPECT_TRUE(result.Refusal.Text.contains(part)) << qPrintable(result.Refusal.Text);
        // Empty and non-number refusals carry no read strings; the count-mismatch and sum-overflow
        // refusals do.
        EXPECT_EQ(result.Refusal.Read.has_value(), c.keepsReadStrings);

        // The calculator shows exactly that refusal.
        TTestResult calculator;
        EXPECT_FALSE(calculator.DoCalculation(c.right, c.left, c.testName));
        ASSERT_EQ(reporter->messages.size(), 1);
        EXPECT_EQ(reporter->messages[0].text, result.Refusal.Text);
        EXPECT_EQ(reporter->messages[0].caption, c.caption);
        // Clearing lets the next case again expect exactly one message.
        reporter->messages.clear();
    }
    // The scorer alone never showed anything.
    for (const RefusalCase& c : cases)
        scoreTest(c.right, c.left, c.testName);
    EXPECT_TRUE(reporter->messages.isEmpty());
}

// The scorer's values are the calculator's, to the last bit, for both hands.
TEST(TestScore, ValuesEqualTheCalculators)
{
    const ScoreResult result = scoreTest(WorkedExample, OtherHand, QStringLiteral("тест"));
    ASSERT_TRUE(result.ok());
    const TestScore& score = *result.Score;
    TTestResult r;
    ASSERT_TRUE(r.DoCalculation(WorkedExample, OtherHand));

    EXPECT_EQ(score.CountStim, 20);
    EXPECT_EQ(score.Right.Distrib, r.RightHandDistribTime);
    EXPECT_EQ(score.Left.Distrib, r.LeftHandDistribTime);
    const std::vector<double> right{r.AvgRight, r.DevRight, r.ModaRight, r.PmaxRight, r.DeltaTRight,
                                    r.TRigth,   r.FUSRight, r.URRight,   r.UFVRight};
    const std::vector<double> left{r.AvgLeft, r.DevLeft, r.ModaLeft, r.PmaxLeft, r.DeltaTLeft,
                                   r.TLeft,   r.FUSLeft, r.URLeft,   r.UFVLeft};
    // Vector equality compares each double with ==, so landing on the same hundredth is not
    // enough: the exact values must agree.
    EXPECT_EQ(values(score.Right), right);
    EXPECT_EQ(values(score.Left), left);
    EXPECT_EQ(score.conclusionKey(), r.conclusionKey());
    // The worked example reaches a conclusion, so the key is non-zero and there is no reason text.
    EXPECT_NE(score.conclusionKey(), 0);
    EXPECT_TRUE(score.noConclusionReason().isEmpty());
    EXPECT_EQ(score.Right.Reactions, r.rightHandReactions());
}

// A hand with no reaction in 121-500 ms: no conclusion, and the reason names that hand.
TEST(TestScore, EmptyDistributionGivesNoConclusionWithTheReason)
{
    // The left hand's 100, 600 and 700 lie outside every bin: UR has no value, Pmax is 0 and the
    // key is 0.
    const ScoreResult result = scoreTest(QStringLiteral("250/260/270"), QStringLiteral("100/600/700"), QString(), 3);
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(result.Score->conclusionKey(), 0);
    EXPECT_FALSE(HasValue(result.Score->Left.UR));
    EXPECT_EQ(result.Score->Left.Pmax, 0.0);
    EXPECT_TRUE(result.Score->noConclusionReason().contains(QStringLiteral("левой руки")));
}

// Worker threads score lists of tests at once: each gets the same values and refusals as one
// thread alone, and nothing is shown from any of them.
TEST(TestScore, ThreadsScoreAlikeAndShowNothing)
{
    QStringList rights, lefts;
    // Two hundred generated tests of 20 to 49 reactions each, with values cycling within 180–479
    // ms on the right and 200–449 ms on the left.
    for (int i = 0; i < 200; ++i) {
        QStringList r, l;
        for (int k = 0; k < 20 + i % 30; ++k) {
            r << QString::number(180 + (i * 7 + k * 13) % 300);
            l << QString::number(200 + (i * 11 + k * 5) % 250);
        }
        // Tests i = 0, 17, 34, … 187 lose one left reaction, so twelve of them are refused for
        // unequal counts.
        if (i % 17 == 0)
            l.removeLast(); // unequal counts
        rights << r.join(u'/');
        lefts << l.join(u'/');
    }
    const auto scoreAll = [&] {
        QStringList out;
        for (int i = 0; i < rights.size(); ++i) {
            const ScoreResult s = scoreTest(rights[i], lefts[i], QString::number(i));
            // Left Dev is written with 17 significant digits, so a difference in any bit between
            // threads shows in the text; a refusal contributes its text instead.
            out << (s.ok() ? QString::number(s.Score->Right.UFV) + u'/' + QString::number(s.Score->Left.Dev, 'g', 17)
                           : s.Refusal.Text);
        }
        return out;
    };
    ScopedRecordingReporter reporter;
    const QStringList alone = scoreAll();
    std::vector<std::future<QStringList>> workers;
    // Four threads run the same scoring at once, and each result list must equal the one-thread
    // list.
    for (int t = 0; t < 4; ++t)
        workers.push_back(std::async(std::launch::async, scoreAll));
    for (auto& worker : workers)
        EXPECT_EQ(worker.get(), alone);
    // No thread reported anything.
    EXPECT_TRUE(reporter->messages.isEmpty());
}
