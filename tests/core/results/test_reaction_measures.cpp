/*
 * Checks the reaction-time measures against hand-worked numbers. A slash-separated string is
 * parsed into reactions, the reactions are counted into 20 ms bins, and the bins and raw reactions
 * feed the average, deviation, mode, peak share, central band and the measures built from them.
 * The worked example is traced through every step, so each result must match to the hundredth. The
 * rounding tests pin down how values become two-decimal doubles, with halves going away from zero.
 * Values that cannot be computed are expected as a no-value marker, checked with HasValue, rather
 * than as zeros.
 */
#include "results/ReactionMeasures.h"
#include "results/Rounding.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <limits>

using namespace ReactionMeasures;

namespace {

const QString WorkedExample = QStringLiteral(
    "231/244/252/255/258/262/265/268/270/274/279/281/285/290/296/305/318/333/352/410");

// Builds a distribution where every bin is zero except the listed (bin, count) pairs; a later pair
// for the same bin overwrites an earlier one.
TDistribTime bins(std::initializer_list<std::pair<int, int32_t>> filled)
{
    TDistribTime distrib{};
    for (const auto& [bin, count] : filled)
        distrib[bin] = count;
    return distrib;
}

// Gives count consecutive numbers joined by '/': joined(100, 200) is "200/201/…/299", exactly one
// hundred items.
QString joined(int count, int value)
{
    QStringList words;
    for (int i = 0; i < count; ++i)
        words << QString::number(value + i);
    return words.join(u'/');
}

} // namespace

TEST(ParseReactions, SkipsEmptyItemsAndStopsAtOneHundred)
{
    struct Case {
        QString text;
        TReactions expected;
    };
    // Empty items before, between and after separators are skipped and not counted; signs and
    // surrounding spaces are accepted; both ends of the 32-bit range parse.
    const Case cases[] = {
        {QStringLiteral("250/260//270/"), {250, 260, 270}},
        {QStringLiteral("/250"), {250}},
        {QStringLiteral("///"), {}},
        {QStringLiteral("-5/+7/ 300 "), {-5, 7, 300}},
        {QStringLiteral("2147483647/-2147483648"), {2147483647, std::numeric_limits<int32_t>::min()}},
    };
    for (const Case& c : cases) {
        // Starting from a non-empty vector shows that the result replaces its contents, and "///"
        // leaves it empty with a count of 0.
        TReactions reactions{1, 2, 3, 4};
        EXPECT_EQ(ParseReactions(c.text, reactions), int(c.expected.size())) << c.text.toStdString();
        EXPECT_EQ(reactions, c.expected) << c.text.toStdString();
    }

    TReactions reactions;
    EXPECT_EQ(ParseReactions(joined(100, 200), reactions), 100);
    EXPECT_EQ(reactions.back(), 299);
    // The 101st item is ignored, even when it is not a number.
    EXPECT_EQ(ParseReactions(joined(100, 200) + QStringLiteral("/301"), reactions), 100);
    EXPECT_EQ(ParseReactions(joined(100, 200) + QStringLiteral("/x"), reactions), 100);
    EXPECT_EQ(reactions.back(), 299);
}

TEST(ParseReactions, RejectsWordsThatAreNotThirtyTwoBitIntegers)
{
    // Each bad word sits between two good ones, so the call must fail on that word, return -1 and
    // hand the word back through the third argument; values one past the 32-bit range and hex text
    // are refused too.
    for (const QString& bad : {QStringLiteral("25x"), QStringLiteral("2.5"), QStringLiteral(" "), QStringLiteral("-"),
                               QStringLiteral("2147483648"), QStringLiteral("-2147483649"), QStringLiteral("0x10"),
                               QStringLiteral("99999999999999999999")}) {
        TReactions reactions;
        QString word;
        EXPECT_EQ(ParseReactions(QStringLiteral("250/") + bad + QStringLiteral("/260"), reactions, &word), -1)
            << bad.toStdString();
        EXPECT_EQ(word, bad);
    }
}

TEST(Distribution, BinsAreTwentyMillisecondsClosedAtBothEnds)
{
    // Bins are (120 + 20i, 140 + 20i]: 121 and 140 fall in bin 0, 141 in bin 1 and 500 in bin 18,
    // while 120, 501, -3 and 0 fall in no bin.
    const TReactions reactions{120, 121, 140, 141, 500, 501, -3, 0};
    const TDistribTime distrib = Distribution(reactions, int(reactions.size()));
    EXPECT_EQ(distrib, bins({{0, 2}, {1, 1}, {18, 1}}));
    // Only the first count reactions are taken.
    EXPECT_EQ(Distribution(reactions, 2), bins({{0, 1}}));
    for (int i = 0; i < DistribBins; ++i)
        EXPECT_EQ(BinUpperEdge(i), 140 + 20 * i);
}

TEST(ReactionMeasures, WorkedExampleReproducesExactly)
{
    TReactions reactions;
    const int n = ParseReactions(WorkedExample, reactions);
    ASSERT_EQ(n, 20);
    const TDistribTime distrib = Distribution(reactions, n);
    // Traced: 231 is in bin 5 (221–240); 244–258 make four in bin 6; 262–279 make six in bin 7;
    // 281–296 make four in bin 8; 305 and 318 make two in bin 9; 333, 352 and 410 land in bins 10,
    // 11 and 14.
    EXPECT_EQ(distrib, bins({{5, 1}, {6, 4}, {7, 6}, {8, 4}, {9, 2}, {10, 1}, {11, 1}, {14, 1}}));

    // The 20 reactions sum to 5728, so the average is 5728 / 20 = 286.4.
    const double average = Average(*Sum(reactions, n), n);
    EXPECT_DOUBLE_EQ(average, 286.4);
    EXPECT_NEAR(Deviation(reactions, n, average), 41.6406, 0.00005);
    EXPECT_EQ(ModeBin(distrib), 7);
    // Bin 7 holds the largest count, 6, so Pmax is 6 / 20 = 0.30, and Moda 0.27 fits the middle of
    // bin 7 (261–280 ms) in seconds.
    const double moda = Moda(distrib);
    const double pmax = Pmax(distrib, n);
    double t = 0;
    // Half the largest count is 3, so bins 6–8 form the band: three 20 ms bins give DeltaT 0.06,
    // and t 0.28 lies midway between their upper edges, 260 and 300 ms.
    const double deltaT = DeltaT(distrib, t);
    EXPECT_EQ(moda, 0.27);
    EXPECT_EQ(pmax, 0.30);
    EXPECT_EQ(deltaT, 0.06);
    EXPECT_EQ(t, 0.28);
    EXPECT_EQ(FUS(moda, t), 2.58);
    // UR fits ln(Pmax / DeltaT): ln(0.30 / 0.06) = ln 5 ≈ 1.609, rounded to 1.61.
    EXPECT_EQ(UR(pmax, deltaT), 1.61);
    EXPECT_EQ(UFV(pmax, deltaT, t), 2.88);
}

TEST(ReactionMeasures, ModeTakesTheLowerOfTiedBinsAndBinZeroWhenEmpty)
{
    // Bins 3 and 9 tie at 5 and the lower one wins; an empty distribution yields bin 0, whose Moda
    // 0.13 fits the middle of 121–140 ms.
    EXPECT_EQ(ModeBin(bins({{3, 5}, {9, 5}, {12, 2}})), 3);
    EXPECT_EQ(Moda(bins({{3, 5}, {9, 5}})), 0.19);
    EXPECT_EQ(ModeBin(TDistribTime{}), 0);
    EXPECT_EQ(Moda(TDistribTime{}), 0.13);
}

TEST(ReactionMeasures, CentralBandSpansFromFirstToLastBinAtHalfTheLargestCount)
{
    struct Case {
        TDistribTime distrib;
        double deltaT;
        double t;
    };
    // With a largest count of 4, bins holding 2 qualify, so the second band runs from bin 6 to bin
    // 12: seven bins give 0.14, and t lies midway between 260 and 380 ms. With every bin at zero
    // all 19 bins qualify, giving 0.38 and 0.32.
    const Case cases[] = {
        {bins({{6, 4}, {7, 1}, {8, 4}}), 0.06, 0.28},          // a low bin inside the band
        {bins({{2, 1}, {6, 4}, {7, 2}, {12, 2}}), 0.14, 0.32}, // 2 is half of 4: counts in
        {bins({{6, 5}, {7, 2}}), 0.02, 0.26},                  // 2 is below 2.5
        {bins({{18, 3}}), 0.02, 0.50},
        {TDistribTime{}, 0.38, 0.32}, // every bin qualifies
    };
    for (const Case& c : cases) {
        // t starts at -1 so each case shows that DeltaT writes it.
        double t = -1;
        EXPECT_EQ(DeltaT(c.distrib, t), c.deltaT);
        EXPECT_EQ(t, c.t);
    }
}

TEST(ReactionMeasures, ValuesWithoutFiniteResultHaveNoValue)
{
    const TReactions one{250};
    // An average over zero reactions, the deviation of one reaction and a Pmax over zero reactions
    // have no value, while zero hits among seven give 0.0. UR and UFV stay without value when Pmax
    // is 0 or any input has no value.
    EXPECT_FALSE(HasValue(Average(0, 0)));
    EXPECT_FALSE(HasValue(Deviation(one, 1, 250.0)));
    EXPECT_FALSE(HasValue(Pmax(TDistribTime{}, 0)));
    EXPECT_EQ(Pmax(TDistribTime{}, 7), 0.0);
    EXPECT_FALSE(HasValue(UR(0.0, 0.38)));
    EXPECT_FALSE(HasValue(UFV(0.0, 0.38, 0.32)));
    EXPECT_FALSE(HasValue(UR(NoValue(), 0.02)));
    EXPECT_FALSE(HasValue(FUS(NoValue(), 0.28)));
    EXPECT_EQ(UR(1.0, 0.02), 3.91);
}

TEST(ReactionMeasures, SumOverflowIsDetectedNotWrapped)
{
    // The sum is checked against both ends of the 32-bit range: INT_MAX + 1 and INT_MIN − 1 each
    // give an empty optional instead of a wrapped number.
    const TReactions big{2147483647, 1};
    EXPECT_FALSE(Sum(big, 2).has_value());
    EXPECT_EQ(Sum(big, 1), 2147483647);
    const TReactions low{-2147483647 - 1, -1};
    EXPECT_FALSE(Sum(low, 2).has_value());
}

TEST(Rounding, HalvesGoAwayFromZero)
{
    // RoundTo2 takes a long double and returns a double; ±0.125 go to ±0.13, away from zero, and
    // NaN gives no value.
    EXPECT_EQ(RoundTo2(0.125L), 0.13);
    EXPECT_EQ(RoundTo2(-0.125L), -0.13);
    EXPECT_EQ(RoundTo2(1.6094379124341003L), 1.61);
    EXPECT_EQ(RoundTo2(0.0L), 0.0);
    EXPECT_FALSE(HasValue(RoundTo2(std::numeric_limits<long double>::quiet_NaN())));
    EXPECT_EQ(RoundToWhole(287.775L), 288);
    EXPECT_EQ(RoundToWhole(2.5L), 3);
    EXPECT_EQ(RoundToWhole(-2.5L), -3);
    EXPECT_EQ(RoundToWhole(-0.4L), 0);
    EXPECT_EQ(Pmax(bins({{4, 5}}), 40), 0.13);
    EXPECT_EQ(Pmax(bins({{4, 3}}), 8), 0.38);
}

// Shares of whole counts round exactly, halves up, and give the double nearest the hundredth.
// Where long double is the x87 type this is also what trunc(x / 0.01 + 0.5) * 0.01 gives in
// that precision; elsewhere (64- or 128-bit long double) the same steps differ at some exact
// halves (3/40 with double, 23/40 with 128 bits) and in the last bit (0.83 from 83 * 0.01 in
// double is 0.8300000000000001), which is why the shares are rounded in integers.
TEST(Rounding, SharesOfUpToOneHundredReactionsRoundExactly)
{
    for (int n = 1; n <= MaxReactions; ++n) {
        for (int k = 0; k <= n; ++k) {
            // Rounds half up in integers: (200k + n) / (2n) is floor(100k/n + 0.5). For example k
            // = 1, n = 8 gives 208 / 16 = 13, that is 0.13; the decimal text then converts to the
            // nearest double.
            const int hundredths = (200 * k + n) / (2 * n);
            const double expected =
                QStringLiteral("%1.%2").arg(hundredths / 100).arg(hundredths % 100, 2, 10, QLatin1Char('0')).toDouble();
            ASSERT_EQ(RoundRatioTo2(k, n), expected) << k << "/" << n;
            // RoundTo2 of the long double quotient is required to agree only where ExtendedIsX87
            // holds at compile time.
            if constexpr (ExtendedIsX87) {
                ASSERT_EQ(RoundTo2(static_cast<long double>(k) / n), expected) << k << "/" << n;
            }
        }
    }
}

TEST(Rounding, HundredthsComeOutAsTheNearestDouble)
{
    // Covers every hundredth from -1000.00 to 1000.00, checking that RoundTo2 gives the same
    // double as the direct division.
    for (int hundredths = -100000; hundredths <= 100000; ++hundredths) {
        const double expected = hundredths / 100.0; // correctly rounded division
        ASSERT_EQ(RoundTo2(static_cast<long double>(hundredths) / 100), expected) << hundredths;
    }
}
