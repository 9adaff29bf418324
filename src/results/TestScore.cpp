/*
 * Scores a test from its two reaction strings. scoreTest checks that both strings are non-empty,
 * numeric, equally long and summable in 32 bits. scoreHand then works out each hand's
 * distribution, mean, deviation and Pmax, plus the mode, band and three indices when the
 * distribution is not empty. A refusal carries its kind, Russian text and caption, and after
 * parsing also the parsed reactions. The conclusion key comes from the mean of the two UR values,
 * and noConclusionReason explains in Russian why a score gives key 0.
 */
#include "results/TestScore.h"

#include "program/ApplicationOptions.h"

#include <cmath>

// The build fails if the scorer's default minimum of pairs differs from the options' default.
static_assert(DefaultConclusionMinPairs == TApplicationOptions::DefaultMinPairs);

namespace {

const QString DamagedDataCaption = QStringLiteral("Ошибка расчёта");

QString testPhrase(const QString& testName)
{
    return testName.isEmpty() ? QStringLiteral("Результаты тестирования")
                              : QStringLiteral("Результаты тестирования «%1»").arg(testName);
}

QString handGenitive(bool right)
{
    return right ? QStringLiteral("правой") : QStringLiteral("левой");
}

ScoreResult refused(ScoreRefusalKind kind, QString text, QString caption,
                    std::optional<ScoreRefusal::Parsed> read = std::nullopt)
{
    ScoreResult result;
    result.Refusal = {kind, std::move(text), std::move(caption), std::move(read)};
    return result;
}

ScoreResult badWord(const QString& testName, bool right, const QString& word)
{
    return refused(ScoreRefusalKind::NotANumber,
                   QStringLiteral("%1 повреждены: ответ %2 руки «%3» не является целым числом "
                                  "миллисекунд. Расчёт не выполнен.")
                       .arg(testPhrase(testName), handGenitive(right), word),
                   DamagedDataCaption);
}

ScoreResult overflow(const QString& testName, bool right, ScoreRefusal::Parsed read)
{
    return refused(ScoreRefusalKind::SumOverflow,
                   QStringLiteral("%1 повреждены: сумма времён реакции %2 руки выходит за пределы "
                                  "допустимых значений. Расчёт не выполнен.")
                       .arg(testPhrase(testName), handGenitive(right)),
                   DamagedDataCaption, std::move(read));
}

// The reactions are taken by value so they can be moved into the result once the measures that
// read them have run; this is why the move comes after Deviation.
HandScore scoreHand(TReactions reactions, int count, int32_t sum)
{
    using namespace ReactionMeasures;
    HandScore hand;
    hand.Distrib = Distribution(reactions, count);
    hand.Avg = Average(sum, count);
    hand.Dev = Deviation(reactions, count, hand.Avg);
    hand.Pmax = Pmax(hand.Distrib, count);
    hand.Reactions = std::move(reactions);
    if (hand.emptyDistribution()) {
        // No reaction in 121-500 ms: there is no distribution to take a mode, a band or an
        // index from; only the share of the fullest bin (0) is known.
        hand.Moda = hand.DeltaT = hand.T = hand.FUS = hand.UR = hand.UFV = NoValue();
        return hand;
    }
    hand.Moda = Moda(hand.Distrib);
    // hand.T gets no value anywhere else here, so DeltaT is where it is set, and it must run
    // before FUS and UFV read T.
    hand.DeltaT = DeltaT(hand.Distrib, hand.T);
    hand.FUS = FUS(hand.Moda, hand.T);
    hand.UR = UR(hand.Pmax, hand.DeltaT);
    hand.UFV = UFV(hand.Pmax, hand.DeltaT, hand.T);
    return hand;
}

} // namespace

bool HandScore::emptyDistribution() const
{
    // A distribution counts as empty when its fullest bin holds nothing, meaning no reaction fell
    // into any bin.
    return ReactionMeasures::MaxCount(Distrib) == 0;
}

QString tooFewPairsText(int pairs, int minPairs)
{
    return QStringLiteral("Мало ответов для заключения: %1 (нужно не меньше %2)").arg(pairs).arg(minPairs);
}

double meanOfHundredths(double a, double b)
{
    // A UR without a value on either hand leaves the mean without one too.
    if (!HasValue(a) || !HasValue(b))
        return NoValue();
    // Both are whole hundredths: their sum in hundredths is exact, and one division gives the
    // double nearest the decimal, which prints as that decimal.
    const long long sum = std::llround(a * 100) + std::llround(b * 100);
    return static_cast<double>(sum) / 200 + 0.0;
}

double TestScore::meanUR() const
{
    return meanOfHundredths(Right.UR, Left.UR);
}

int TestScore::conclusionKey() const
{
    // Too few pairs takes precedence over any UR, so a short test gets key 0 even when both
    // indices have values.
    if (tooFewPairs())
        return 0;
    return conclusionKeyForMeanUR(Right.UR, Left.UR);
}

QString TestScore::noConclusionReason() const
{
    if (tooFewPairs())
        return tooFewPairsText(CountStim, MinPairs);
    // A test with a key has no reason, so the branches below only explain key 0 for a test with
    // enough pairs.
    if (conclusionKey() != 0)
        return QString();
    // With no reactions at all, no hand's distribution is to blame, so this case is named before
    // the per-hand wording.
    if (CountStim == 0)
        return QStringLiteral("В результатах тестирования нет ни одной реакции.");
    const bool rightEmpty = Right.emptyDistribution();
    const bool leftEmpty = Left.emptyDistribution();
    QString hands;
    // Key 0 with enough pairs means the mean UR has no value. An empty distribution explains that
    // and names the hand or hands affected; with both distributions filled, only the general
    // sentence is left.
    if (rightEmpty && leftEmpty)
        hands = QStringLiteral("Ни одна реакция правой и левой руки");
    else if (rightEmpty)
        hands = QStringLiteral("Ни одна реакция правой руки");
    else if (leftEmpty)
        hands = QStringLiteral("Ни одна реакция левой руки");
    else
        return QStringLiteral("Показатель устойчивости реакции не определён.");
    return hands
        + QStringLiteral(" не попала в диапазон от 121 до 500 мс, поэтому распределение "
                         "времени реакции и показатель устойчивости реакции не определены.");
}

int conclusionKeyForMeanUR(double urRight, double urLeft)
{
    // A NaN in either UR makes the mean NaN, which HasValue rejects, so key 0 also covers an
    // uninterpretable test.
    const double m = static_cast<double>((static_cast<long double>(urRight) + urLeft) / 2);
    if (!HasValue(m))
        return 0;
    const long double mean = m;
    // The upper bounds are inclusive and checked in rising order: a mean of 0.5 gives key 2, 2.0
    // gives 4, and 3.2 gives 5.
    if (mean <= 0.1L)
        return 1;
    if (mean <= 0.9L)
        return 2;
    if (mean <= 1.9L)
        return 3;
    if (mean <= 2.9L)
        return 4;
    return 5;
}

ScoreResult scoreTest(const QString& rightStr, const QString& leftStr, const QString& testName, int minPairs)
{
    // Emptiness is checked before parsing, so this refusal carries no parsed reactions, and
    // Calculate keeps its earlier strings.
    if (rightStr.isEmpty() || leftStr.isEmpty())
        return refused(ScoreRefusalKind::EmptyAnswers, QStringLiteral("Ответы пустые!"),
                       QStringLiteral("Ошибка расчёта"));

    ScoreRefusal::Parsed read;
    QString word;
    // The right hand's count becomes the test's count. A negative result means a word that is not
    // a whole number, and word then holds it for the message.
    read.CountStim = ParseReactions(rightStr, read.Right, &word);
    if (read.CountStim < 0)
        return badWord(testName, true, word);
    const int leftCount = ParseReactions(leftStr, read.Left, &word);
    if (leftCount < 0)
        return badWord(testName, false, word);
    // From here on refusals carry the parsed strings and reactions, which Calculate keeps even
    // though no score is made.
    if (leftCount != read.CountStim)
        return refused(ScoreRefusalKind::CountMismatch,
                       QStringLiteral("Не совпадение количества попыток левой и правой руки!"),
                       QStringLiteral("Ошибка"), std::move(read));

    // Both sums are checked before any scoring, so Average only ever receives a total that fit in
    // 32 bits. One hand's overflow refuses the whole test.
    const std::optional<int32_t> rightSum = ReactionMeasures::Sum(read.Right, read.CountStim);
    if (!rightSum)
        return overflow(testName, true, std::move(read));
    const std::optional<int32_t> leftSum = ReactionMeasures::Sum(read.Left, read.CountStim);
    if (!leftSum)
        return overflow(testName, false, std::move(read));

    TestScore score;
    score.CountStim = read.CountStim;
    score.MinPairs = minPairs;
    // The parsed reactions are moved into the hands, and read is not used after this.
    score.Right = scoreHand(std::move(read.Right), score.CountStim, *rightSum);
    score.Left = scoreHand(std::move(read.Left), score.CountStim, *leftSum);
    ScoreResult result;
    result.Score = std::move(score);
    return result;
}
