/*
 * Turns a slash-separated string of millisecond reaction times into a vector and derives one
 * hand's statistics from it. ParseReactions fills the vector, Distribution sorts it into bins, and
 * the mode, share and band functions work from that distribution. FUS, UR and UFV take the rounded
 * results of Moda, Pmax and DeltaT as their arguments. A missing result is carried as NaN: each
 * index returns no value when any input has none, and a non-finite logarithm becomes no value too.
 */
#include "results/ReactionMeasures.h"

#include "results/Rounding.h"

#include <cmath>
#include <limits>

// NaN is not finite, so HasValue is false for it; infinities also count as no value.
double NoValue()
{
    return std::numeric_limits<double>::quiet_NaN();
}

bool HasValue(double value)
{
    return std::isfinite(value);
}

namespace {

// The word as a 32-bit whole number: optional blanks, an optional sign, decimal digits.
std::optional<int32_t> toReaction(QStringView word)
{
    // Blanks around the word are dropped first; a blank inside it, as in "1 2", later fails the
    // digit test.
    const QStringView text = word.trimmed();
    qsizetype pos = 0;
    bool negative = false;
    if (pos < text.size() && (text[pos] == u'+' || text[pos] == u'-')) {
        negative = text[pos] == u'-';
        ++pos;
    }
    // A word that is empty after trimming, or is only a sign, is rejected here.
    if (pos == text.size())
        return std::nullopt;
    int64_t value = 0;
    for (; pos < text.size(); ++pos) {
        const char16_t c = text[pos].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c - u'0');
        // The bound is one past INT32_MAX so that "-2147483648" survives until negation; stopping
        // here also keeps long digit runs from overflowing int64_t.
        if (value > int64_t(std::numeric_limits<int32_t>::max()) + 1)
            return std::nullopt;
    }
    if (negative)
        value = -value;
    // Only a positive 2147483648 reaches this check and is rejected.
    if (value > std::numeric_limits<int32_t>::max())
        return std::nullopt;
    return static_cast<int32_t>(value);
}

// A logarithm of zero gives minus infinity and of a negative number NaN; both become no value.
double valueOrNone(long double x)
{
    return std::isfinite(x) ? RoundTo2(x) : NoValue();
}

} // namespace

int ParseReactions(const QString& S, TReactions& A, QString* badWord)
{
    // A is widened to MaxReactions so words can be stored by index, then cut to the number read,
    // also on failure.
    A.assign(MaxReactions, 0);
    int count = 0;
    qsizetype pos = 0;
    // Words after the hundredth are neither read nor checked.
    while (count < MaxReactions) {
        // Leading, doubled and trailing slashes give no word: "/12//34/" yields 12 and 34.
        while (pos < S.size() && S[pos] == u'/')
            ++pos;
        if (pos == S.size())
            break;
        qsizetype end = S.indexOf(u'/', pos);
        if (end < 0)
            end = S.size();
        const QStringView word = QStringView(S).mid(pos, end - pos);
        const std::optional<int32_t> reaction = toReaction(word);
        if (!reaction) {
            if (badWord)
                *badWord = word.toString();
            // On failure A keeps the reactions before the bad word.
            A.resize(count);
            return -1;
        }
        A[count++] = *reaction;
        pos = end;
    }
    A.resize(count);
    return count;
}

namespace ReactionMeasures {

TDistribTime Distribution(const TReactions& reactions, int count)
{
    TDistribTime distrib{};
    // count is clamped to the vector's length, here as in Sum and Deviation, so a larger count
    // reads nothing past the end.
    const int n = std::min<int>(count, static_cast<int>(reactions.size()));
    for (int i = 0; i < DistribBins; ++i) {
        const int upper = BinUpperEdge(i);
        // Each bin takes the 20 values from upper - 19 to upper: 150 ms falls in bin 1 (141..160),
        // and values below 121 or above 500 fall in no bin.
        for (int k = 0; k < n; ++k)
            if (reactions[k] >= upper - 19 && reactions[k] <= upper)
                ++distrib[i];
    }
    return distrib;
}

std::optional<int32_t> Sum(const TReactions& reactions, int count)
{
    int32_t sum = 0;
    const int n = std::min<int>(count, static_cast<int>(reactions.size()));
    for (int k = 0; k < n; ++k)
        if (__builtin_add_overflow(sum, reactions[k], &sum))
            return std::nullopt;
    return sum;
}

double Average(int32_t sum, int count)
{
    if (count <= 0)
        return NoValue();
    // The quotient is taken in long double before the cast: a sum of 1001 over 2 reactions gives
    // 500.5.
    return static_cast<double>(static_cast<long double>(sum) / count);
}

double Deviation(const TReactions& reactions, int count, double average)
{
    const int n = std::min<int>(count, static_cast<int>(reactions.size()));
    // A no-value average gives no value here too.
    if (n < 2 || !HasValue(average))
        return NoValue();
    double squares = 0;
    for (int k = 0; k < n; ++k) {
        const double difference = reactions[k] - average;
        squares += difference * difference;
    }
    // Divides by n - 1, the sample form.
    return std::sqrt(squares / (n - 1));
}

int ModeBin(const TDistribTime& distrib)
{
    int mode = 0;
    int32_t largest = 0;
    // Strict greater-than keeps the first of several equal counts.
    for (int i = 0; i < DistribBins; ++i)
        if (distrib[i] > largest) {
            largest = distrib[i];
            mode = i;
        }
    return mode;
}

int32_t MaxCount(const TDistribTime& distrib)
{
    return distrib[ModeBin(distrib)];
}

double Moda(const TDistribTime& distrib)
{
    // Bin 1 gives 150 / 1000 = 0.15 s.
    return RoundTo2(static_cast<long double>(130 + 20 * ModeBin(distrib)) / 1000);
}

double Pmax(const TDistribTime& distrib, int count)
{
    if (count <= 0)
        return NoValue();
    // 23 of 40 reactions in the fullest bin give 0.575, rounded up to 0.58.
    return RoundRatioTo2(MaxCount(distrib), count);
}

double DeltaT(const TDistribTime& distrib, double& T)
{
    // Half the largest count may be fractional: with 5 it is 2.5, so a bin needs at least 3.
    const long double half = static_cast<long double>(MaxCount(distrib)) / 2;
    int first = -1;
    int last = -1;
    for (int i = 0; i < DistribBins; ++i)
        if (distrib[i] >= half) {
            if (first < 0)
                first = i;
            last = i;
        }
    // There is always such a bin: the fullest one.
    T = RoundTo2((BinUpperEdge(first) + static_cast<long double>(20 * (last - first)) / 2) / 1000);
    // With first bin 3 and last bin 5, T is (200 + 20) / 1000 = 0.22 and the width is 3 × 0.02 =
    // 0.06.
    return RoundTo2((last - first + 1) * 0.02L);
}

double FUS(double moda, double t)
{
    if (!HasValue(moda) || !HasValue(t))
        return NoValue();
    // With moda 0.25 and t 0.5 the argument is 8, and FUS is ln 8, rounded to 2.08.
    return valueOrNone(std::log(1.0L / (static_cast<long double>(moda) * t)));
}

double UR(double pmax, double deltaT)
{
    if (!HasValue(pmax) || !HasValue(deltaT))
        return NoValue();
    return valueOrNone(std::log(static_cast<long double>(pmax) / deltaT));
}

double UFV(double pmax, double deltaT, double t)
{
    if (!HasValue(pmax) || !HasValue(deltaT) || !HasValue(t))
        return NoValue();
    return valueOrNone(std::log(static_cast<long double>(pmax) / (static_cast<long double>(deltaT) * t)));
}

} // namespace ReactionMeasures
