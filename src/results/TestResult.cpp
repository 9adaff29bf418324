#include "results/TestResult.h"

#include "platform/MessageReporter.h"

namespace {

const QString EmptyAnswersText = QStringLiteral("Ответы пустые!");
const QString EmptyAnswersCaption = QStringLiteral("Ошибка расчёта");
const QString CountMismatchText = QStringLiteral("Не совпадение количества попыток левой и правой руки!");
const QString CountMismatchCaption = QStringLiteral("Ошибка");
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

void reportBadWord(const QString& testName, bool right, const QString& word)
{
    messageReporter().showMessage(QStringLiteral("%1 повреждены: ответ %2 руки «%3» не является целым числом "
                                                 "миллисекунд. Расчёт не выполнен.")
                                      .arg(testPhrase(testName), handGenitive(right), word),
                                  DamagedDataCaption, MessageIcon::Warning);
}

void reportOverflow(const QString& testName, bool right)
{
    messageReporter().showMessage(QStringLiteral("%1 повреждены: сумма времён реакции %2 руки выходит за пределы "
                                                 "допустимых значений. Расчёт не выполнен.")
                                      .arg(testPhrase(testName), handGenitive(right)),
                                  DamagedDataCaption, MessageIcon::Warning);
}

bool isEmptyDistribution(const TDistribTime& distrib)
{
    return ReactionMeasures::MaxCount(distrib) == 0;
}

} // namespace

struct TTestResult::HandValues {
    TDistribTime distrib{};
    double avg = 0, dev = 0, moda = 0, pmax = 0, deltaT = 0, t = 0, fus = 0, ur = 0, ufv = 0;
};

TTestResult::TTestResult() = default;

TTestResult::~TTestResult() = default;

void TTestResult::GetDistribTime(const TReactions& AReactions, TDistribTime& ADistribTime) const
{
    ADistribTime = ReactionMeasures::Distribution(AReactions, CountStim);
}

TTestResult::HandValues TTestResult::computeHand(const TReactions& reactions, int32_t sum) const
{
    using namespace ReactionMeasures;
    HandValues hand;
    GetDistribTime(reactions, hand.distrib);
    hand.avg = Average(sum, CountStim);
    hand.dev = Deviation(reactions, CountStim, hand.avg);
    if (isEmptyDistribution(hand.distrib)) {
        // No reaction in 121-500 ms: there is no distribution to take a mode, a band or an
        // index from; only the share of the fullest bin (0) is known.
        hand.pmax = Pmax(hand.distrib, CountStim);
        hand.moda = hand.deltaT = hand.t = hand.fus = hand.ur = hand.ufv = NoValue();
        return hand;
    }
    hand.moda = Moda(hand.distrib);
    hand.pmax = Pmax(hand.distrib, CountStim);
    hand.deltaT = DeltaT(hand.distrib, hand.t);
    hand.fus = FUS(hand.moda, hand.t);
    hand.ur = UR(hand.pmax, hand.deltaT);
    hand.ufv = UFV(hand.pmax, hand.deltaT, hand.t);
    return hand;
}

bool TTestResult::DoCalculation(const QString& ARightHandStr, const QString& ALeftHandStr, const QString& ATestName)
{
    m_lastSucceeded = false;
    if (ARightHandStr.isEmpty() || ALeftHandStr.isEmpty()) {
        messageReporter().showMessage(EmptyAnswersText, EmptyAnswersCaption, MessageIcon::Warning);
        return false;
    }

    TReactions right;
    TReactions left;
    QString badWord;
    const int rightCount = ParseReactions(ARightHandStr, right, &badWord);
    if (rightCount < 0) {
        reportBadWord(ATestName, true, badWord);
        return false;
    }
    const int leftCount = ParseReactions(ALeftHandStr, left, &badWord);
    if (leftCount < 0) {
        reportBadWord(ATestName, false, badWord);
        return false;
    }

    RightHandStr = ARightHandStr;
    LeftHandStr = ALeftHandStr;
    CountStim = rightCount;
    RightHandReactions = std::move(right);
    LeftHandReactions = std::move(left);
    if (leftCount != CountStim) {
        messageReporter().showMessage(CountMismatchText, CountMismatchCaption, MessageIcon::Warning);
        return false;
    }

    const std::optional<int32_t> rightSum = ReactionMeasures::Sum(RightHandReactions, CountStim);
    if (!rightSum) {
        reportOverflow(ATestName, true);
        return false;
    }
    const std::optional<int32_t> leftSum = ReactionMeasures::Sum(LeftHandReactions, CountStim);
    if (!leftSum) {
        reportOverflow(ATestName, false);
        return false;
    }

    const HandValues r = computeHand(RightHandReactions, *rightSum);
    const HandValues l = computeHand(LeftHandReactions, *leftSum);
    RightHandDistribTime = r.distrib;
    LeftHandDistribTime = l.distrib;
    AvgRight = r.avg;
    AvgLeft = l.avg;
    DevRight = r.dev;
    DevLeft = l.dev;
    ModaRight = r.moda;
    ModaLeft = l.moda;
    PmaxRight = r.pmax;
    PmaxLeft = l.pmax;
    DeltaTRight = r.deltaT;
    DeltaTLeft = l.deltaT;
    TRigth = r.t;
    TLeft = l.t;
    FUSRight = r.fus;
    FUSLeft = l.fus;
    URRight = r.ur;
    URLeft = l.ur;
    UFVRight = r.ufv;
    UFVLeft = l.ufv;
    m_lastSucceeded = true;
    return true;
}

int TTestResult::ConclusionKey(double urRight, double urLeft)
{
    const double m = static_cast<double>((static_cast<long double>(urRight) + urLeft) / 2);
    if (!HasValue(m))
        return 0;
    const long double mean = m;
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

QString TTestResult::noConclusionReason() const
{
    if (!m_lastSucceeded)
        return QStringLiteral("Расчёт показателей для этого тестирования не выполнен: "
                              "результаты пусты или повреждены.");
    if (conclusionKey() != 0)
        return QString();
    if (CountStim == 0)
        return QStringLiteral("В результатах тестирования нет ни одной реакции.");
    const bool rightEmpty = isEmptyDistribution(RightHandDistribTime);
    const bool leftEmpty = isEmptyDistribution(LeftHandDistribTime);
    QString hands;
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
